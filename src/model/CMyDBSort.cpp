// Local sort keys and the in-memory sort of a record set's rows.
#include <algorithm>
#include <cstring>
#include <cstdint>
#include <new>
#include <string>

#include "model/CMyDB.h"
#include "platform/Collation.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

int Sign(int v) { return (v > 0) - (v < 0); }

// Sort keys are turned into byte strings whose plain byte order is the order
// of the values, so the sort compares bytes instead of parsing and
// upper-casing in every comparison. Each key's bytes are self-delimiting, so
// the keys of a row can stand back to back.

// Text: the Japanese locale's sort key (letter case ignored), taken up to
// the value's first zero character. Same order as CompareLocaleNoCase.
void AppendTextKey(std::string& out, std::u16string_view v) {
    const std::size_t end = v.find(u'\0');
    AppendLocaleSortKey(out, end == std::u16string_view::npos ? v : v.substr(0, end));
}

// Number: the exact value of a decimal text (leading blanks, sign, digits,
// fraction, exponent; the first other character ends it; no digits is 0) as
// a sign byte, the biased power of ten of the first significant digit (4
// bytes, high first), the significant digits and a zero byte; for a negative
// number the bytes after the sign are inverted.
void AppendNumberKey(std::string& out, std::u16string_view t) {
    const std::size_t head = out.size();
    out.append(5, '\0');
    std::size_t i = 0;
    while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) neg = t[i++] == u'-';
    long long intDigits = 0, leadZeros = 0;
    bool any = false;
    for (; i < t.size() && IsDigit(t[i]); ++i) {
        any = true;
        if (out.size() == head + 5 && t[i] == u'0') continue;
        out += static_cast<char>(t[i]);
        ++intDigits;
    }
    if (i < t.size() && t[i] == u'.') {
        for (++i; i < t.size() && IsDigit(t[i]); ++i) {
            any = true;
            if (out.size() == head + 5 && t[i] == u'0') {
                ++leadZeros;
                continue;
            }
            out += static_cast<char>(t[i]);
        }
    }
    long long e10 = 0;
    if (any && i + 1 < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        std::size_t j = i + 1;
        bool eneg = false;
        if (j < t.size() && (t[j] == u'-' || t[j] == u'+')) eneg = t[j++] == u'-';
        for (; j < t.size() && IsDigit(t[j]); ++j)
            if (e10 < 1'000'000'000) e10 = e10 * 10 + (t[j] - u'0');
        if (eneg) e10 = -e10;
    }
    while (out.size() > head + 5 && out.back() == '0') out.pop_back();
    if (out.size() == head + 5) {  // zero
        out.resize(head);
        out += '\x02';
        return;
    }
    const long long exp = std::clamp<long long>((intDigits > 0 ? intDigits : -leadZeros) + e10,
                                                -0x7FFFFFFFLL, 0x7FFFFFFFLL);
    const auto biased = static_cast<std::uint32_t>(exp + 0x80000000LL);
    out[head] = neg ? '\x01' : '\x03';
    for (int k = 0; k < 4; ++k) out[head + 1 + k] = static_cast<char>((biased >> (24 - 8 * k)) & 0xFF);
    out += '\0';
    if (neg)
        for (std::size_t k = head + 1; k < out.size(); ++k) out[k] = static_cast<char>(~out[k]);
}

void AppendKey(std::string& out, bool number, bool desc, std::u16string_view v) {
    const std::size_t start = out.size();
    if (number)
        AppendNumberKey(out, v);
    else
        AppendTextKey(out, v);
    // Inverting a self-delimiting key reverses its order.
    if (desc)
        for (std::size_t k = start; k < out.size(); ++k) out[k] = static_cast<char>(~out[k]);
}

int CompareKeyText(bool number, std::u16string_view a, std::u16string_view b) {
    if (!number) return Sign(CompareLocaleNoCase(a, b));
    std::string x, y;
    AppendNumberKey(x, a);
    AppendNumberKey(y, b);
    return Sign(x.compare(y));
}

// One row's place in the sort: the first 16 key bytes inline (most
// comparisons end there), the rest (from off, len - 16 bytes) in a shared pool.
struct SortEntry {
    std::uint64_t head0 = 0;
    std::uint64_t head1 = 0;
    std::size_t off = 0;
    std::uint32_t len = 0;
    std::uint32_t row = 0;
};

std::uint64_t LoadHigh(const unsigned char* p, std::size_t n) {
    std::uint64_t v = 0;
    for (std::size_t k = 0; k < 8; ++k) v = (v << 8) | (k < n ? p[k] : 0);
    return v;
}

}  // namespace

int CompareNumberText(std::u16string_view a, std::u16string_view b) { return CompareKeyText(true, a, b); }

int CMyDB::AddSortKey(int column, int desc) {
    if (sortCount_ >= kMaxSortKeys) return -1;
    if (column < 0 || column >= GetFieldCount()) return -2;
    sortCol_[sortCount_] = column;
    sortDesc_[sortCount_] = desc ? 1 : 0;
    ++sortCount_;
    MarkLayout();
    return 0;
}

int CMyDB::PushSortKey(int column, int desc) {
    if (column < 0 || column >= GetFieldCount()) return -2;
    int n = 0;
    std::array<int, kMaxSortKeys> cols{};
    std::array<unsigned char, kMaxSortKeys> descs{};
    cols[n] = column;
    descs[n++] = desc ? 1 : 0;
    for (int i = 0; i < sortCount_ && n < kMaxSortKeys; ++i) {
        if (sortCol_[i] == column) continue;
        cols[n] = sortCol_[i];
        descs[n++] = sortDesc_[i];
    }
    sortCol_ = cols;
    sortDesc_ = descs;
    sortCount_ = n;
    MarkLayout();
    return 0;
}

int CMyDB::GetSortKeyCol(int i) const { return i >= 0 && i < sortCount_ ? sortCol_[i] : -1; }

bool CMyDB::IsSortKeyDesc(int i) const { return i >= 0 && i < sortCount_ && sortDesc_[i] != 0; }

bool CMyDB::Sort() {
    if (sortCount_ == 0) {
        MsgBox(u"注意", u"ソートする項目を指定してください。", MsgStyle::OkExclamation);
        return false;
    }
    for (int k = 0; k < sortCount_; ++k) {
        if (sortCol_[k] < 0 || sortCol_[k] >= GetFieldCount()) {
            MsgBox(u"注意", u"ソート番号がフィールド数をオーバーしました。", MsgStyle::OkExclamation);
            return false;
        }
    }
    try {
        SortRows();
    } catch (const std::bad_alloc&) {
        // The rows move only after every buffer was had, so they stay as they were.
        MsgBox(u"注意", u"メモリが足りません。", MsgStyle::OkExclamation);
        return false;
    }
    return true;
}

void CMyDB::SortRows() {
    const int n = rows_.GetCount();
    if (n < 2) return;

    // Every row's keys as one byte string, read in one walk of the row.
    int lastCol = 0;
    for (int k = 0; k < sortCount_; ++k) lastCol = std::max(lastCol, sortCol_[k]);
    std::vector<std::string> colKey(lastCol + 1);
    std::vector<char> byValue(lastCol + 1, 0);
    for (int k = 0; k < sortCount_; ++k) byValue[sortCol_[k]] = SortsByValue(sortCol_[k]) ? 1 : 0;
    std::string rowKey;
    std::string pool;  // key bytes beyond the first 16 of each row
    std::vector<SortEntry> entries(n);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c <= lastCol; ++c) {
            std::u16string_view v = c == 0 ? GetValue(0, r) : GetNextValue();
            colKey[c].clear();
            for (int k = 0; k < sortCount_; ++k)
                if (sortCol_[k] == c) {
                    AppendKey(colKey[c], byValue[c] != 0, false, v);
                    break;
                }
        }
        rowKey.clear();
        for (int k = 0; k < sortCount_; ++k) {
            const std::size_t at = rowKey.size();
            rowKey += colKey[sortCol_[k]];
            if (sortDesc_[k])
                for (std::size_t i = at; i < rowKey.size(); ++i) rowKey[i] = static_cast<char>(~rowKey[i]);
        }
        SortEntry& e = entries[r];
        const auto* key = reinterpret_cast<const unsigned char*>(rowKey.data());
        e.head0 = LoadHigh(key, rowKey.size());
        e.head1 = rowKey.size() > 8 ? LoadHigh(key + 8, rowKey.size() - 8) : 0;
        e.len = static_cast<std::uint32_t>(rowKey.size());
        e.off = pool.size();
        if (rowKey.size() > 16) pool.append(rowKey, 16);
        e.row = static_cast<std::uint32_t>(r);
    }
    const auto* bytes = reinterpret_cast<const unsigned char*>(pool.data());

    // Equal keys keep their row order, so the result is that of a stable sort.
    std::sort(entries.begin(), entries.end(), [bytes](const SortEntry& a, const SortEntry& b) {
        if (a.head0 != b.head0) return a.head0 < b.head0;
        if (a.head1 != b.head1) return a.head1 < b.head1;
        if (a.len > 16 && b.len > 16) {
            const std::size_t m = std::min(a.len, b.len) - 16;
            const int c = std::memcmp(bytes + a.off, bytes + b.off, m);
            if (c != 0) return c < 0;
            if (a.len != b.len) return a.len < b.len;
        }
        return a.row < b.row;
    });
    std::vector<std::uint32_t> order(n);
    for (int i = 0; i < n; ++i) order[i] = entries[i].row;
    entries = {};
    pool = {};

    // Row i takes the old row order[i]: follow each cycle with swaps of the
    // item records (the row bytes stay where they are).
    std::vector<bool> placed(n, false);
    for (int i = 0; i < n; ++i) {
        if (placed[i]) continue;
        int cur = i;
        while (static_cast<int>(order[cur]) != i) {
            int next = static_cast<int>(order[cur]);
            rows_.Swap(cur, next);
            placed[cur] = true;
            cur = next;
        }
        placed[cur] = true;
    }
    if (editRow_ >= 0) {
        // The edit buffer keeps pointing at its own row.
        for (int i = 0; i < n; ++i)
            if (static_cast<int>(order[i]) == editRow_) {
                editRow_ = i;
                break;
            }
    }
    Changed();
}

bool CMyDB::ValuesDecideNumbers(int c) const {
    if (c < 0 || c >= GetFieldCount()) return false;
    const FIELD_TYPE type = fields_[c].type;
    return type == FIELD_OTHER || (sqlSheet_ && type == FIELD_TEXT);
}

bool CMyDB::SortsByValue(int c) const {
    if (fields_[c].HoldsNumbers()) return true;
    if (!ValuesDecideNumbers(c)) return false;
    for (int r = 0; r < rows_.GetCount(); ++r) {
        const std::u16string_view v = GetValue(c, r);
        if (!v.empty() && !IsNumberText(v)) return false;
    }
    return true;
}

int CMyDB::CompareRow(int r, std::span<const std::u16string> keys) const {
    const int n = std::min<int>(sortCount_, static_cast<int>(keys.size()));
    for (int k = 0; k < n; ++k) {
        const int c = sortCol_[k];
        const bool number = c >= 0 && c < GetFieldCount() && SortsByValue(c);
        int cmp = CompareKeyText(number, GetValue(c, r), keys[k]);
        if (sortDesc_[k]) cmp = -cmp;
        if (cmp != 0) return cmp;
    }
    return 0;
}
