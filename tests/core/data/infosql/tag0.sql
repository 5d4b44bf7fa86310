-- テーブル一覧
select * from USER_TABLES
 order by TABLE_NAME
