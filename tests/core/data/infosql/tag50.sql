-- オブジェクト一覧
select * from USER_OBJECTS
 order by OBJECT_NAME
