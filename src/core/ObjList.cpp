#include "core/ObjList.h"

#include "model/CMyLine.h"
#include "model/ObjType.h"
#include "platform/CMyFile.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"

namespace {

constexpr std::u16string_view kItemsTable[] = {u"(全て)", u"TABLE", u"VIEW", u"SYNONYM"};
constexpr std::u16string_view kItemsSource[] = {u"(全て)", u"PACKAGE", u"PACKAGE BODY", u"PROCEDURE", u"FUNCTION"};
constexpr std::u16string_view kItemsEtc[] = {u"(未選択)", u"INDEX", u"CLUSTER", u"SEQUENCE", u"DB LINK", u"TRIGGER"};

// ASCII a-z as A-Z; every other unit as it is.
constexpr char16_t AsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

}  // namespace

std::u16string_view ObjTypeName(int type) {
    switch (type) {
        case OBJ_TABLE: return u"TABLE";
        case OBJ_VIEW: return u"VIEW";
        case OBJ_SYNONYM: return u"SYNONYM";
        case OBJ_MYSQL: return u"MY";
        case OBJ_PACKAGE: return u"PACKAGE";
        case OBJ_PACKAGEBODY: return u"PACKAGE BODY";
        case OBJ_PROCEDURE: return u"PROCEDURE";
        case OBJ_FUNCTION: return u"FUNCTION";
        case OBJ_INDEX: return u"INDEX";
        case OBJ_CLUSTER: return u"CLUSTER";
        case OBJ_SEQUENCE: return u"SEQUENCE";
        case OBJ_DBLINK: return u"DBLINK";
        case OBJ_TRIGGER: return u"TRIGGER";
        default: return u"";
    }
}

std::u16string_view ObjDictTypeName(int type) {
    return type == OBJ_DBLINK ? std::u16string_view(u"DATABASE LINK") : ObjTypeName(type);
}

std::u16string MakeObjListSql(std::span<const int> types) {
    std::u16string in;
    std::u16string decode;
    for (int t : types) {
        if (t == -1) continue;
        // The kind names are fixed texts of the program; SqlLiteral-safe as they are.
        const std::u16string_view name = ObjDictTypeName(t);
        in += u",'" + std::u16string(name) + u"'";
        decode += u",'" + std::u16string(name) + u"'," + IntToU16(t);
    }
    if (in.empty()) return {};
    std::u16string sql;
    sql += u"select ob.OBJECT_NAME, decode(ob.OBJECT_TYPE";
    sql += decode;
    sql += u",99) as TYPE_NO ";
    sql += u" ,cm.COMMENTS ";
    sql += u" from USER_OBJECTS ob ";
    sql += u"    , USER_TAB_COMMENTS cm ";
    sql += u" where ob.OBJECT_TYPE IN (";
    sql += std::u16string_view(in).substr(1);
    sql += u")";
    sql += u"   and cm.TABLE_NAME(+) = ob.OBJECT_NAME";
    sql += u" order by ob.OBJECT_NAME ";
    return sql;
}

std::span<const std::u16string_view> EtcItems(int tab) {
    switch (tab) {
        case kTabTable: return kItemsTable;
        case kTabSource: return kItemsSource;
        case kTabEtc: return kItemsEtc;
        default: return {};
    }
}

std::vector<int> TabLoadKinds(int tab, int etcIndex) {
    switch (tab) {
        case kTabTable: return {OBJ_TABLE, OBJ_VIEW, OBJ_SYNONYM};
        case kTabSource: return {OBJ_PACKAGE, OBJ_PACKAGEBODY, OBJ_PROCEDURE, OBJ_FUNCTION};
        case kTabEtc:
            if (etcIndex >= 1 && etcIndex <= 5) return {OBJ_INDEX + etcIndex - 1};
            return {};
        default: return {};
    }
}

bool IsMatch(std::u16string_view text, std::u16string_view filter) {
    if (filter.empty()) return true;
    if (filter.size() > text.size()) return false;
    const char16_t first = filter.front();
    const std::size_t last = text.size() - filter.size();
    for (std::size_t i = 0; i <= last; ++i) {
        if (AsciiUpper(text[i]) != first) continue;
        std::size_t k = 1;
        while (k < filter.size() && AsciiUpper(text[i + k]) == filter[k]) ++k;
        if (k == filter.size()) return true;
    }
    return false;
}

ObjFilter MakeObjFilter(int tab, int etcIndex, const CMyGlobal* global, bool marksChecked, std::u16string_view text) {
    ObjFilter f;
    const int k = etcIndex;
    auto flag = [global](int pos) { return global && global->GetViewFlag(pos); };
    switch (tab) {
        case kTabMy:
            f.kinds.set(OBJ_MYSQL);
            break;
        case kTabTable:
            if (flag(0) && (k == 0 || k == 1)) f.kinds.set(OBJ_TABLE);
            if (flag(1) && (k == 0 || k == 2)) f.kinds.set(OBJ_VIEW);
            if (flag(2) && (k == 0 || k == 3)) f.kinds.set(OBJ_SYNONYM);
            f.marksOnly = marksChecked;
            break;
        case kTabSource:
            for (int i = 0; i < 4; ++i)
                if (flag(10 + i) && (k == 0 || k == i + 1)) f.kinds.set(static_cast<std::size_t>(OBJ_PACKAGE + i));
            break;
        case kTabEtc:
            if (k >= 1 && k <= 5) f.kinds.set(static_cast<std::size_t>(OBJ_INDEX + k - 1));
            break;
        default:
            break;
    }
    f.byComment = global && global->GetFilterObjCom();
    f.filter = UpperStr(text);
    return f;
}

const OBJ_REC* ObjAt(const CMyLine& list, int index) {
    const LINE_ENTRY* e = list.GetEntry(index);
    if (!e || !e->ptr || e->len < static_cast<int>(sizeof(OBJ_REC))) return nullptr;
    return reinterpret_cast<const OBJ_REC*>(e->ptr);
}

OBJ_REC* ObjAt(CMyLine& list, int index) {
    const LINE_ENTRY* e = list.GetEntry(index);
    if (!e || !e->ptr || e->len < static_cast<int>(sizeof(OBJ_REC))) return nullptr;
    return reinterpret_cast<OBJ_REC*>(list.GetPtr(index));
}

void ObjSearchIndex::Build(const CMyLine& list) {
    items_.clear();
    text_.clear();
    const int n = list.GetCount();
    items_.reserve(static_cast<std::size_t>(n));
    auto append = [this](std::u16string_view t) {
        const auto at = static_cast<std::uint32_t>(text_.size());
        for (char16_t c : t) text_.push_back(AsciiUpper(c));
        return at;
    };
    for (int i = 0; i < n; ++i) {
        const OBJ_REC* rec = ObjAt(list, i);
        if (!rec) continue;
        const std::u16string_view name = RecText(rec->name);
        const std::u16string_view comment = RecText(rec->comment);
        Item item{i, rec->type, 0, static_cast<std::uint32_t>(name.size()), 0, static_cast<std::uint32_t>(comment.size())};
        item.name = append(name);
        item.comment = append(comment);
        items_.push_back(item);
    }
}

void ObjSearchIndex::Filter(const CMyLine& list, const ObjFilter& filter, std::vector<int>& visible) const {
    visible.clear();
    const std::size_t n = static_cast<std::size_t>(list.GetCount());
    if (visible.capacity() <= n) visible.reserve(n + 30);
    const std::u16string_view text(text_);
    for (const Item& item : items_) {
        if (item.type < 0 || item.type >= 100 || !filter.kinds.test(static_cast<std::size_t>(item.type))) continue;
        if (filter.marksOnly) {
            const OBJ_REC* rec = ObjAt(list, item.index);
            if (!rec || rec->mark != 1) continue;
        }
        bool shown = IsMatch(text.substr(item.name, item.nameLen), filter.filter);
        if (!shown && filter.byComment && item.commentLen > 0)
            shown = IsMatch(text.substr(item.comment, item.commentLen), filter.filter);
        if (shown) visible.push_back(item.index);
    }
}

int RemoveObjType(CMyLine& list, int type, int& badItems) {
    // Kept items move forward by swapping entries (no bytes are copied); the
    // removed ones end up behind them and go from the end, each in O(1).
    const int n = list.GetCount();
    int kept = 0;
    int removed = 0;
    badItems = 0;
    for (int i = 0; i < n; ++i) {
        const OBJ_REC* rec = ObjAt(list, i);
        if (!rec) {
            ++badItems;
            continue;
        }
        if (rec->type == type) {
            ++removed;
            continue;
        }
        if (kept != i) list.Swap(kept, i);
        ++kept;
    }
    for (int i = n - 1; i >= kept; --i) list.Delete(i);
    return removed;
}

namespace {

// The record's name equals the text (without measuring the name first).
bool NameEquals(const OBJ_REC* rec, std::u16string_view name) {
    if (!rec || name.size() >= OBJ_REC::kNameUnits) return false;
    for (std::size_t i = 0; i < name.size(); ++i)
        if (rec->name[i] != name[i]) return false;
    return rec->name[name.size()] == u'\0';
}

}  // namespace

void MatchObjMarks(CMyLine& list, int first, CMyFile& file) {
    const int end = list.GetCount();
    if (first < 0 || first >= end) return;
    int expected = first;
    for (;;) {
        const int fields = file.ReadLine(1);
        if (fields <= 0) break;
        const std::u16string_view name = file.GetField(0);
        int found = -1;
        if (NameEquals(ObjAt(list, expected), name)) {
            found = expected;
        } else {
            // The first appended row of that name. The rows of one load come
            // in name order, so equal names lie next to each other: the search
            // goes on from the expected row (where a file in list order has its
            // next name), then from the first row, and steps back over a run
            // of equal names. A file in list order costs one pass in all.
            for (int i = expected + 1; i < end && found < 0; ++i)
                if (NameEquals(ObjAt(list, i), name)) found = i;
            for (int i = first; i < expected && found < 0; ++i)
                if (NameEquals(ObjAt(list, i), name)) found = i;
            while (found > first && NameEquals(ObjAt(list, found - 1), name)) --found;
        }
        if (found < 0) continue;
        expected = found + 1 < end ? found + 1 : first;
        if (fields >= 2 && U16ToInt(file.GetField(1)) == 1) {
            if (OBJ_REC* rec = ObjAt(list, found)) rec->mark = 1;
        }
    }
}
