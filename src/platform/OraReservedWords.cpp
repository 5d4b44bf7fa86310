// The reserved words of an Oracle server, in sorted order for a binary search.
#include "platform/OraReservedWords.h"

#include <algorithm>
#include <iterator>

namespace {

constexpr std::u16string_view kReserved[] = {
    u"ACCESS",    u"ADD",       u"ALL",        u"ALTER",     u"AND",       u"ANY",        u"AS",
    u"ASC",       u"AUDIT",     u"BETWEEN",    u"BY",        u"CHAR",      u"CHECK",      u"CLUSTER",
    u"COLUMN",    u"COMMENT",   u"COMPRESS",   u"CONNECT",   u"CREATE",    u"CURRENT",    u"DATE",
    u"DECIMAL",   u"DEFAULT",   u"DELETE",     u"DESC",      u"DISTINCT",  u"DROP",       u"ELSE",
    u"EXCLUSIVE", u"EXISTS",    u"FILE",       u"FLOAT",     u"FOR",       u"FROM",       u"GRANT",
    u"GROUP",     u"HAVING",    u"IDENTIFIED", u"IMMEDIATE", u"IN",        u"INCREMENT",  u"INDEX",
    u"INITIAL",   u"INSERT",    u"INTEGER",    u"INTERSECT", u"INTO",      u"IS",         u"LEVEL",
    u"LIKE",      u"LOCK",      u"LONG",       u"MAXEXTENTS", u"MINUS",    u"MLSLABEL",   u"MODE",
    u"MODIFY",    u"NOAUDIT",   u"NOCOMPRESS", u"NOT",       u"NOWAIT",    u"NULL",       u"NUMBER",
    u"OF",        u"OFFLINE",   u"ON",         u"ONLINE",    u"OPTION",    u"OR",         u"ORDER",
    u"PCTFREE",   u"PRIOR",     u"PUBLIC",     u"RAW",       u"RENAME",    u"RESOURCE",   u"REVOKE",
    u"ROW",       u"ROWID",     u"ROWNUM",     u"ROWS",      u"SELECT",    u"SESSION",    u"SET",
    u"SHARE",     u"SIZE",      u"SMALLINT",   u"START",     u"SUCCESSFUL", u"SYNONYM",   u"SYSDATE",
    u"TABLE",     u"THEN",      u"TO",         u"TRIGGER",   u"UID",       u"UNION",      u"UNIQUE",
    u"UPDATE",    u"USER",      u"VALIDATE",   u"VALUES",    u"VARCHAR",   u"VARCHAR2",   u"VIEW",
    u"WHENEVER",  u"WHERE",     u"WITH",
};
static_assert(std::is_sorted(std::begin(kReserved), std::end(kReserved)));

}  // namespace

bool IsOraReservedWord(std::u16string_view word) {
    return std::binary_search(std::begin(kReserved), std::end(kReserved), word);
}
