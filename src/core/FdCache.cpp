#include "core/FdCache.h"

#include <algorithm>

#include "core/ObjList.h"
#include "db/DB_Main.h"
#include "model/CMyLine.h"
#include "model/ObjType.h"
#include "platform/Text.h"

namespace {

constexpr std::size_t kFilterSpare = 30;

}  // namespace

const FD_REC* FdAt(const CMyLine& cache, int index) {
    const LINE_ENTRY* e = cache.GetEntry(index);
    if (!e || !e->ptr || e->len < static_cast<int>(sizeof(FD_REC))) return nullptr;
    return reinterpret_cast<const FD_REC*>(e->ptr);
}

FD_REC* FdAt(CMyLine& cache, int index) {
    const LINE_ENTRY* e = cache.GetEntry(index);
    if (!e || !e->ptr || e->len < static_cast<int>(sizeof(FD_REC))) return nullptr;
    return reinterpret_cast<FD_REC*>(cache.GetPtr(index));
}

bool ResetFdCache(CMyLine& cache, CMyLine& pool) {
    cache.Clear();
    pool.Clear();
    bool ok = true;
    for (int i = 0; i < kFdFirstPoolText; ++i) ok = pool.SetStr(i, u"") == 1 && ok;
    for (int j = 0; j < kFdPreviewRows; ++j) {
        FD_REC rec;
        rec.comment = j + 1;
        ok = cache.Set(j, &rec, static_cast<int>(sizeof rec)) == 1 && ok;
    }
    return ok;
}

int AddPoolText(CMyLine& pool, std::u16string_view text) {
    const int index = pool.GetCount();
    return pool.SetStr(index, text) == 1 ? index : 0;
}

std::u16string CleanAlias(std::u16string_view text) {
    std::u16string out;
    out.reserve(std::min(text.size(), kFdAliasChars));
    for (char16_t c : text) {
        if (c == u'\t' || c == u'\r' || c == u'\n') continue;
        if (out.size() == kFdAliasChars) break;
        out.push_back(c);
    }
    return out;
}

void SetPoolAlias(CMyLine& pool, FD_REC& rec, std::u16string_view text) {
    const std::u16string alias = CleanAlias(text);
    if (alias.empty()) {
        rec.alias = 0;
    } else if (rec.alias >= kFdFirstPoolText) {
        pool.SetStr(rec.alias, alias);
    } else {
        rec.alias = AddPoolText(pool, alias);
    }
}

// ---- dictionary statements --------------------------------------------------------

std::u16string MakeFdSynonymSql(std::u16string_view synonym) {
    return u"select sn.*, ob.OBJECT_TYPE "
           u" from USER_SYNONYMS sn "
           u" ,  DBA_OBJECTS ob "
           u" where sn.SYNONYM_NAME = '" + SqlLiteralText(synonym) + u"'" +
           u"   and ob.OWNER = sn.TABLE_OWNER"
           u"   and ob.OBJECT_NAME = sn.TABLE_NAME"
           u"   and ob.OBJECT_TYPE in ('TABLE','VIEW')"
           u" order by sn.SYNONYM_NAME ";
}

std::u16string MakeFdColumnSql(bool dba, std::u16string_view owner, std::u16string_view table) {
    const std::u16string t = SqlLiteralText(table);
    if (dba) {
        return u"select tb.*, cm.COMMENTS"
               u" from DBA_TAB_COLUMNS tb"
               u"    , DBA_COL_COMMENTS cm "
               u" where tb.OWNER = '" + SqlLiteralText(owner) + u"' " +
               u"   and tb.TABLE_NAME = '" + t + u"'" +
               u"   and cm.OWNER(+) = tb.OWNER "
               u"   and cm.TABLE_NAME(+) = tb.TABLE_NAME"
               u"   and cm.COLUMN_NAME(+) = tb.COLUMN_NAME"
               u" order by tb.COLUMN_ID ";
    }
    return u"select tb.*, cm.COMMENTS"
           u" from USER_TAB_COLUMNS tb"
           u"    , USER_COL_COMMENTS cm "
           u" where tb.TABLE_NAME = '" + t + u"'" +
           u"   and cm.TABLE_NAME(+) = tb.TABLE_NAME"
           u"   and cm.COLUMN_NAME(+) = tb.COLUMN_NAME"
           u" order by tb.COLUMN_ID ";
}

std::u16string MakeFdKeySql(bool dba, std::u16string_view owner, std::u16string_view table) {
    const std::u16string t = SqlLiteralText(table);
    if (dba) {
        return u"select ucc.*"
               u"  FROM DBA_CONS_COLUMNS ucc, DBA_CONSTRAINTS uc "
               u" WHERE ucc.OWNER = '" + SqlLiteralText(owner) + u"' " +
               u"   AND ucc.TABLE_NAME = '" + t + u"' " +
               u"   AND uc.OWNER = ucc.OWNER"
               u"   AND uc.CONSTRAINT_NAME = ucc.CONSTRAINT_NAME"
               u"   AND uc.CONSTRAINT_TYPE = 'P' ";
    }
    return u"select ucc.*"
           u"  FROM USER_CONS_COLUMNS ucc, USER_CONSTRAINTS uc "
           u" WHERE ucc.TABLE_NAME = '" + t + u"' " +
           u"   AND uc.CONSTRAINT_NAME = ucc.CONSTRAINT_NAME"
           u"   AND uc.CONSTRAINT_TYPE = 'P' ";
}

std::optional<std::u16string> SourceTypeList(int type, bool bothParts) {
    switch (type) {
        case OBJ_PACKAGE: return bothParts ? u"'PACKAGE','PACKAGE BODY'" : u"'PACKAGE'";
        case OBJ_PACKAGEBODY: return bothParts ? u"'PACKAGE BODY','PACKAGE'" : u"'PACKAGE BODY'";
        case OBJ_PROCEDURE: return u"'PROCEDURE'";
        case OBJ_FUNCTION: return u"'FUNCTION'";
        default: return std::nullopt;
    }
}

std::u16string MakeSourcePreviewSql(std::u16string_view name, std::u16string_view typeList) {
    return u"select TEXT, length(TYPE) as len from user_source"
           u" where NAME = '" + SqlLiteralText(name) + u"' " +
           u"   and TYPE in (" + std::u16string(typeList) + u") " +
           u" order by TYPE, LINE";
}

std::u16string_view SourcePreviewLine(std::u16string_view text) {
    while (!text.empty() && (text.back() == u'\n' || text.back() == u'\r')) text.remove_suffix(1);
    return text;
}

// ---- rules of the pane ---------------------------------------------------------------

std::u16string FdSizeText(std::u16string_view dataType, int length, int scale) {
    const std::u16string_view head = dataType.substr(0, 5);
    if (head == u"DATE" || head == u"TIMES") return {};
    if (length == 0 && scale == 0) return {};
    if (scale > 0) return IntToU16(length) + u"," + IntToU16(scale);
    return IntToU16(length);
}

void FilterFd(const CMyLine& cache, const CMyLine& pool, int first, int last, const FdFilter& filter,
              std::vector<int>& visible) {
    visible.clear();
    const std::size_t count = last >= first ? static_cast<std::size_t>(last - first + 1) : 0;
    if (visible.capacity() <= count) visible.reserve(count + kFilterSpare);
    for (int i = first; i <= last; ++i) {
        const FD_REC* rec = FdAt(cache, i);
        if (!rec) continue;
        bool shown = IsMatch(pool.GetStr(rec->name), filter.text);
        if (!shown && filter.byComment && rec->comment != 0) shown = IsMatch(pool.GetStr(rec->comment), filter.text);
        if (!shown && filter.byAlias && rec->alias != 0) shown = IsMatch(pool.GetStr(rec->alias), filter.text);
        if (shown) visible.push_back(i);
    }
}

std::u16string FdCopyText(int mode, std::u16string_view name, std::u16string_view alias) {
    const std::u16string n(name);
    switch (mode) {
        case 1: return alias.empty() ? n : n + u"_" + std::u16string(alias);
        case 2: return alias.empty() ? u", " + n : u", " + n + u" as " + n + u"_" + std::u16string(alias);
        default: return n;
    }
}
