-- ユーザー一覧
select * from DBA_USERS
 order by USERNAME, USER_ID
