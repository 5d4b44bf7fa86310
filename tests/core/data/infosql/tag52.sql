-- ビュー一覧
select * from USER_OBJECTS
 where OBJECT_TYPE = 'VIEW'
 order by OBJECT_NAME
