-- パッケージ一覧
select * from USER_OBJECTS
 where OBJECT_TYPE = 'PACKAGE'
 order by OBJECT_NAME
