-- 依存性情報
select 1 as 区分
 , NAME as 基準名
 , '→' as 参照
 , REFERENCED_TYPE as 種類
 , REFERENCED_OWNER as 所有者
 , REFERENCED_NAME as 名前
  from USER_DEPENDENCIES
 where NAME = 'EMP_PKG'
   and REFERENCED_OWNER not in ('SYS')
   and REFERENCED_NAME <> NAME
union all
select 2 as 区分
 , REFERENCED_NAME as 基準名
 , '←' as 参照
 , TYPE as 種類
 , '' as 所有者
 , NAME as 名前
  from USER_DEPENDENCIES
 where REFERENCED_NAME = 'EMP_PKG'
   and REFERENCED_NAME <> NAME
order by 区分, 種類, 名前
