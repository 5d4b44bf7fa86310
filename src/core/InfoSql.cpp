#include "core/InfoSql.h"

#include "db/DB_Main.h"

namespace {

std::u16string ObjectList(std::u16string_view title, std::u16string_view condition) {
    return u"-- " + std::u16string(title) + u"\r\nselect * from USER_OBJECTS" + u"\r\n where OBJECT_TYPE " +
           std::u16string(condition) + u"\r\n order by OBJECT_NAME\r\n";
}

std::u16string ViewList(std::u16string_view title, std::u16string_view source, std::u16string_view order) {
    return u"-- " + std::u16string(title) + u"\r\nselect * from " + std::u16string(source) + u"\r\n order by " +
           std::u16string(order) + u"\r\n";
}

}  // namespace

std::u16string MakeInfoSql(int tag) {
    switch (tag) {
        case 100:
            return u"-- プロセス情報\r\n"
                   u"select SID\r\n"
                   u", USERNAME\r\n"
                   u", LOCKWAIT\r\n"
                   u", STATUS\r\n"
                   u", SCHEMANAME\r\n"
                   u", OSUSER\r\n"
                   u", PROCESS\r\n"
                   u", MACHINE\r\n"
                   u", TERMINAL\r\n"
                   u", PROGRAM\r\n"
                   u", TYPE\r\n"
                   u", MODULE\r\n"
                   u", ACTION\r\n"
                   u", LOGON_TIME\r\n"
                   u"from V$SESSION\r\n"
                   u"order by SID\r\n";
        case 52: return ObjectList(u"ビュー一覧", u"= 'VIEW'");
        case 53: return ObjectList(u"シノニム一覧", u"= 'SYNONYM'");
        case 54: return ObjectList(u"パッケージ一覧", u"= 'PACKAGE'");
        case 55: return ObjectList(u"ファンクション一覧", u"= 'FUNCTION'");
        case 56: return ObjectList(u"プロシージャ一覧", u"= 'PROCEDURE'");
        case 0: return ViewList(u"テーブル一覧", u"USER_TABLES", u"TABLE_NAME");
        case 40: return ViewList(u"ユーザー一覧", u"DBA_USERS", u"USERNAME, USER_ID");
        case 41: return ViewList(u"データベース・バージョン情報", u"V$VERSION", u"1");
        case 42: return ViewList(u"アクティブなプロセス一覧", u"V$PROCESS", u"PID");
        case 50: return ViewList(u"オブジェクト一覧", u"USER_OBJECTS", u"OBJECT_NAME");
        default: return {};
    }
}

std::u16string MakeDependSql(std::u16string_view name) {
    const std::u16string n = SqlLiteralText(name);
    return u"-- 依存性情報\r\n"
           u"select 1 as 区分\r\n"
           u" , NAME as 基準名\r\n"
           u" , '→' as 参照\r\n"
           u" , REFERENCED_TYPE as 種類\r\n"
           u" , REFERENCED_OWNER as 所有者\r\n"
           u" , REFERENCED_NAME as 名前\r\n"
           u"  from USER_DEPENDENCIES\r\n"
           u" where NAME = '" + n + u"'\r\n"
           u"   and REFERENCED_OWNER not in ('SYS')\r\n"
           u"   and REFERENCED_NAME <> NAME\r\n"
           u"union all\r\n"
           u"select 2 as 区分\r\n"
           u" , REFERENCED_NAME as 基準名\r\n"
           u" , '←' as 参照\r\n"
           u" , TYPE as 種類\r\n"
           u" , '' as 所有者\r\n"
           u" , NAME as 名前\r\n"
           u"  from USER_DEPENDENCIES\r\n"
           u" where REFERENCED_NAME = '" + n + u"'\r\n"
           u"   and REFERENCED_NAME <> NAME\r\n"
           u"order by 区分, 種類, 名前\r\n";
}

std::u16string MakeFieldListSql(std::u16string_view name, bool viaDba) {
    const std::u16string n = SqlLiteralText(name);
    if (viaDba) {
        return u"-- フィールド一覧\r\n"
               u"select fd.TABLE_NAME, fd.COLUMN_NAME, fd.DATA_TYPE\r\n"
               u"  , fd.DATA_LENGTH, fd.DATA_PRECISION, fd.DATA_SCALE\r\n"
               u"  , fd.NULLABLE, fd.DATA_DEFAULT\r\n"
               u" from USER_SYNONYMS sn\r\n"
               u"    , DBA_TAB_COLUMNS fd\r\n"
               u" where sn.SYNONYM_NAME = '" + n + u"'\r\n"
               u" and fd.OWNER = sn.TABLE_OWNER\r\n"
               u" and fd.TABLE_NAME = sn.TABLE_NAME\r\n"
               u"order by COLUMN_ID\r\n";
    }
    return u"-- フィールド一覧\r\n"
           u"select COLUMN_NAME, DATA_TYPE\r\n"
           u"  , DATA_LENGTH, DATA_PRECISION, DATA_SCALE\r\n"
           u"  , NULLABLE, DATA_DEFAULT\r\n"
           u"  from USER_TAB_COLUMNS\r\n"
           u" where TABLE_NAME = '" + n + u"'\r\n"
           u"order by COLUMN_ID\r\n";
}
