-- プロシージャ一覧
select * from USER_OBJECTS
 where OBJECT_TYPE = 'PROCEDURE'
 order by OBJECT_NAME
