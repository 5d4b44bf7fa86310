SELECT a.b -- first
     , /* two */ c
FROM t1 a, t2 b WHERE a.id = b.id(+) AND (a.x = 1 OR a.y = 2) AND nvl(a.z, -- why
0) > 0
GROUP BY a.b HAVING count(*) > 1;
insert into t (a, b) select x, y from u;
delete from t where id in (select id from u where d < &d);
VAR d = #2024/5/31#;
select ((((((((((((1)))))))))))) from dual;
