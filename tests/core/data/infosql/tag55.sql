-- ファンクション一覧
select * from USER_OBJECTS
 where OBJECT_TYPE = 'FUNCTION'
 order by OBJECT_NAME
