// A query's rows as one text to compare: fields joined by '|', every row
// ended by ';', a NULL field written as nullText ("<null>" where a test tells
// NULL from an empty text).
#pragma once

#include "dbclient/DbClient.h"
#include "dbclient/DbProvider.h"
#include "platform/GccWarnings.h"
#include "platform/Text.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline std::u16string QueryRows(DbConnection& c, std::u16string_view sql, std::u16string_view nullText = u"") {
    DbQuery q(c);
    q.SQL.Add(sql);
    q.Open();
    std::u16string out;
    for (; !q.Eof(); q.Next()) {
        for (int i = 0; i < q.FieldCount(); ++i) {
            if (i) out += u'|';
            VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
            if (q.Field(i).IsNull())
                out += nullText;
            else
                out += q.Field(i).AsText();
            VELMO_STRING_COPY_WARNINGS_ON
        }
        out += u';';
    }
    return out;
}

// A provider session's query, one text a row: each field followed by '|', a
// NULL field written "<null>".
inline std::vector<std::string> SessionRows(DbSession& session, std::string_view sql) {
    std::unique_ptr<DbCursor> c = session.Prepare(sql);
    std::vector<std::string> out;
    while (c->Step()) {
        std::u16string line;
        for (int i = 0; i < c->ColumnCount(); ++i) {
            if (c->IsNull(i)) line += u"<null>";
            else c->AppendText(i, line);
            line += u'|';
        }
        out.push_back(U16ToUtf8(line));
    }
    return out;
}
