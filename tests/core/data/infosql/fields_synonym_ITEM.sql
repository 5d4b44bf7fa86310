-- フィールド一覧
select fd.TABLE_NAME, fd.COLUMN_NAME, fd.DATA_TYPE
  , fd.DATA_LENGTH, fd.DATA_PRECISION, fd.DATA_SCALE
  , fd.NULLABLE, fd.DATA_DEFAULT
 from USER_SYNONYMS sn
    , DBA_TAB_COLUMNS fd
 where sn.SYNONYM_NAME = 'ITEM'
 and fd.OWNER = sn.TABLE_OWNER
 and fd.TABLE_NAME = sn.TABLE_NAME
order by COLUMN_ID
