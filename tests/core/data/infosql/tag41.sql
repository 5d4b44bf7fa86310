-- データベース・バージョン情報
select * from V$VERSION
 order by 1
