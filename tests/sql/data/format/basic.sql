select a, b from t where x = 1 and y = 2;
select count(*), nvl(a, 0) from t where x in (1, 2) and y in (select a from u where z = 1)
order by a, b;
-- note
insert into t (a, b) values (1, 2);
update t set a = :x, b = A.B where v$x = &y;
