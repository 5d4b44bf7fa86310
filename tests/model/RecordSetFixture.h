// Small helpers for record-set tests: columns by type and rows by values.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "model/CMyDB.h"

struct ColumnSpec {
    std::u16string name;
    FIELD_TYPE type = FIELD_TEXT;
    int inputMax = 100;
    int key = 0;
};

inline FIELD_REC MakeField(const ColumnSpec& spec) {
    FIELD_REC rec{};
    rec.SetName(spec.name);
    rec.type = spec.type;
    rec.inputMax = spec.inputMax;
    rec.key = spec.key;
    rec.dataLen = spec.inputMax / 2;
    rec.width = 70;
    return rec;
}

inline void SetColumns(CMyDB& db, std::initializer_list<ColumnSpec> specs) {
    CMyField fields;
    for (const ColumnSpec& s : specs) fields.Add(MakeField(s));
    db.SetFields(fields);
}

// Appends one row through the edit buffer; returns the StoreRow result.
inline int AddRow(CMyDB& db, std::initializer_list<std::u16string_view> values) {
    db.NewRow();
    int c = 0;
    for (std::u16string_view v : values) db.SetValue(c++, v);
    return db.StoreRow();
}

// Every value of row r, read with one positioned read and sequential reads.
inline std::vector<std::u16string> RowValues(const CMyDB& db, int r) {
    std::vector<std::u16string> out;
    for (int c = 0; c < db.GetFieldCount(); ++c) out.emplace_back(c == 0 ? db.GetValue(0, r) : db.GetNextValue());
    return out;
}

inline std::vector<std::u16string> Column(const CMyDB& db, int c) {
    std::vector<std::u16string> out;
    for (int r = 0; r < db.GetRecordCount(); ++r) out.emplace_back(db.GetValue(c, r));
    return out;
}
