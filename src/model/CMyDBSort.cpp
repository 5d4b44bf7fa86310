// Local sort keys and the in-memory sort of a record set's rows.
#include <algorithm>
#include <cstdint>
#include <limits>

#include "model/CMyDB.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"

namespace {

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A decimal number as sign, significant digits (no leading or trailing zeros)
// and the power of ten of the place just before the first digit:
// value = sign * 0.d1d2d3... * 10^exp.
struct Decimal {
    int sign = 0;  // -1, 0, 1
    long long exp = 0;
    std::u16string digits;
};

Decimal ParseDecimal(std::u16string_view t) {
    Decimal d;
    std::size_t i = 0;
    while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) neg = t[i++] == u'-';
    long long intDigits = 0;  // significant digits before the point
    bool any = false;
    for (; i < t.size() && IsDigit(t[i]); ++i) {
        any = true;
        if (d.digits.empty() && t[i] == u'0') continue;
        d.digits += t[i];
        ++intDigits;
    }
    long long leadZeros = 0;  // zeros right after the point, before any digit
    if (i < t.size() && t[i] == u'.') {
        for (++i; i < t.size() && IsDigit(t[i]); ++i) {
            any = true;
            if (d.digits.empty() && t[i] == u'0') {
                ++leadZeros;
                continue;
            }
            d.digits += t[i];
        }
    }
    long long e10 = 0;
    if (any && i < t.size() && (t[i] == u'e' || t[i] == u'E')) {
        std::size_t j = i + 1;
        bool eneg = false;
        if (j < t.size() && (t[j] == u'-' || t[j] == u'+')) eneg = t[j++] == u'-';
        if (j < t.size() && IsDigit(t[j])) {
            for (; j < t.size() && IsDigit(t[j]); ++j)
                if (e10 < 1'000'000'000) e10 = e10 * 10 + (t[j] - u'0');
            if (eneg) e10 = -e10;
        }
    }
    while (!d.digits.empty() && d.digits.back() == u'0') d.digits.pop_back();
    if (d.digits.empty()) return Decimal{};
    d.sign = neg ? -1 : 1;
    d.exp = (intDigits > 0 ? intDigits : -leadZeros) + e10;
    return d;
}

int Sign(int v) { return (v > 0) - (v < 0); }

// Exact: sign first, then the place of the first digit, then the digits.
int CompareDecimal(int aSign, long long aExp, std::u16string_view aDigits, int bSign, long long bExp,
                   std::u16string_view bDigits) {
    if (aSign != bSign) return aSign < bSign ? -1 : 1;
    if (aSign == 0) return 0;
    const int mag = aExp != bExp ? (aExp < bExp ? -1 : 1) : Sign(aDigits.compare(bDigits));
    return aSign < 0 ? -mag : mag;
}

int CompareKeyText(bool number, std::u16string_view a, std::u16string_view b) {
    if (number) {
        Decimal x = ParseDecimal(a), y = ParseDecimal(b);
        return CompareDecimal(x.sign, x.exp, x.digits, y.sign, y.exp, y.digits);
    }
    return Sign(CompareNoCase(a, b));
}

// One key's values of every row, prepared once so that the sort compares
// without walking rows: upper-cased text, or a number's parts.
struct KeyColumn {
    bool number = false;
    bool desc = false;
    std::u16string pool;  // text or digits of every row, back to back
    struct Item {
        std::size_t off = 0;
        std::uint32_t len = 0;
        int sign = 0;
        long long exp = 0;
    };
    std::vector<Item> items;

    void Add(std::u16string_view v) {
        Item it;
        it.off = pool.size();
        if (number) {
            Decimal d = ParseDecimal(v);
            it.sign = d.sign;
            it.exp = d.exp;
            pool += d.digits;
            it.len = static_cast<std::uint32_t>(d.digits.size());
        } else {
            for (char16_t c : v) pool += UpperChar(c);
            it.len = static_cast<std::uint32_t>(v.size());
        }
        items.push_back(it);
    }

    int Compare(std::uint32_t a, std::uint32_t b) const {
        const Item& x = items[a];
        const Item& y = items[b];
        std::u16string_view xs(pool.data() + x.off, x.len), ys(pool.data() + y.off, y.len);
        int r;
        if (number)
            r = CompareDecimal(x.sign, x.exp, xs, y.sign, y.exp, ys);
        else
            r = Sign(xs.compare(ys));
        return desc ? -r : r;
    }
};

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
    const int n = rows_.GetCount();
    if (n < 2) return true;

    // Each key's values, read in one walk per row.
    std::vector<KeyColumn> keys(sortCount_);
    int lastCol = 0;
    for (int k = 0; k < sortCount_; ++k) {
        keys[k].number = fields_[sortCol_[k]].type == FIELD_NUMBER;
        keys[k].desc = sortDesc_[k] != 0;
        keys[k].items.reserve(n);
        lastCol = std::max(lastCol, sortCol_[k]);
    }
    std::vector<std::u16string> rowValues(lastCol + 1);
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c <= lastCol; ++c) rowValues[c] = c == 0 ? GetValue(0, r) : GetNextValue();
        for (int k = 0; k < sortCount_; ++k) keys[k].Add(rowValues[sortCol_[k]]);
    }

    std::vector<std::uint32_t> order(n);
    for (int i = 0; i < n; ++i) order[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(order.begin(), order.end(), [&keys](std::uint32_t a, std::uint32_t b) {
        for (const KeyColumn& key : keys) {
            int r = key.Compare(a, b);
            if (r != 0) return r < 0;
        }
        return false;
    });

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
    return true;
}

int CMyDB::CompareRow(int r, std::span<const std::u16string> keys) const {
    const int n = std::min<int>(sortCount_, static_cast<int>(keys.size()));
    for (int k = 0; k < n; ++k) {
        const int c = sortCol_[k];
        const bool number = c >= 0 && c < GetFieldCount() && fields_[c].type == FIELD_NUMBER;
        int cmp = CompareKeyText(number, GetValue(c, r), keys[k]);
        if (sortDesc_[k]) cmp = -cmp;
        if (cmp != 0) return cmp;
    }
    return 0;
}
