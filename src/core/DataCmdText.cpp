// The texts of the data window's commands: the paste scan and the
// information queries.
#include "core/DataCmdText.h"

#include "platform/OraReservedWords.h"
#include "platform/Quoting.h"
#include "platform/Text.h"

namespace {

// Upper-case letters, digits, _, $ and # after a letter: the server reads
// such a name unquoted as itself unless it is a reserved word.
bool IsPlainUpperName(std::u16string_view name) {
    if (name.empty() || name[0] < u'A' || name[0] > u'Z') return false;
    for (char16_t c : name)
        if (!((c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_' || c == u'$' || c == u'#')) return false;
    return true;
}

}  // namespace

std::u16string InfoSqlName(std::u16string_view name) {
    const bool plain = IsPlainUpperName(name) && !IsOraReservedWord(name);
    return plain ? std::u16string(name) : Enclosed(name, u'"', u'"');
}

PasteKind ScanPasteText(std::u16string& text) {
    PasteKind kind = PasteKind::Value;
    bool quoted = false;
    int count = 0;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n; ++i) {
        const char16_t c = text[i];
        if (quoted) {
            if (c == u'"') {
                if (i + 1 < n && text[i + 1] == u'"')
                    ++i;
                else
                    quoted = false;
            }
        } else if (c == u'\r') {
            std::size_t next = i + 1;
            if (next < n && text[next] == u'\n') ++next;
            if (next < n) return PasteKind::Records;
            if (kind == PasteKind::Value) text.resize(i);
            return kind;
        } else if (c == u'\t') {
            kind = PasteKind::Values;
        } else if (OpensQuotedValue(text, i, u'\t')) {
            kind = PasteKind::Values;
            quoted = true;
        }
        if (++count > kSingleValueMax) kind = PasteKind::Values;
    }
    return kind;
}

InfoColumnList MakeInfoColumnList(std::span<const std::u16string> items) {
    InfoColumnList list;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i == 0) {
            list.text = items[0];
            continue;
        }
        if (list.text.size() + items[i].size() > static_cast<std::size_t>(kInfoListMax)) {
            list.cut = true;
            break;
        }
        list.text += u",";
        list.text += items[i];
    }
    return list;
}

std::u16string MakeGroupSql(std::u16string_view table, std::u16string_view list, bool duplicates) {
    std::u16string sql = u"select ";
    sql += list;
    sql += u", count(*) as cu\r\n from ";
    sql += InfoSqlName(table);
    sql += u"\r\n group by ";
    sql += list;
    if (duplicates) sql += u"\r\n having count(*) > 1 ";
    sql += u"\r\n order by ";
    sql += list;
    sql += u"\r\n";
    return sql;
}

std::u16string MakeMinMaxItem(std::u16string_view function, std::u16string_view column) {
    std::u16string item(function);
    item += u"(";
    item += InfoSqlName(column);
    item += u") as ";
    // The server reads an unquoted alias upper-cased: "min" and US make MINUS.
    const std::u16string alias = std::u16string(function) + std::u16string(column);
    const bool plain = IsPlainUpperName(column) && !IsOraReservedWord(UpperStr(alias));
    item += plain ? alias : Enclosed(alias, u'"', u'"');
    return item;
}

std::u16string MakeMinMaxSql(std::u16string_view table, std::u16string_view list) {
    std::u16string sql = u"select ";
    sql += list;
    sql += u" \r\n from ";
    sql += InfoSqlName(table);
    sql += u"\r\n";
    return sql;
}
