-- シノニム一覧
select * from USER_OBJECTS
 where OBJECT_TYPE = 'SYNONYM'
 order by OBJECT_NAME
