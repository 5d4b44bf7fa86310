// Record set: identity, columns, layout values, packed rows and the edit buffer.
#include "model/CMyDB.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstring>
#include <new>
#include <type_traits>

#include "platform/Collation.h"
#include "platform/Text.h"

static_assert(std::endian::native == std::endian::little, "packed rows hold UTF-16LE read in place");

namespace {

constexpr unsigned char kTagEnd = 0;
constexpr unsigned char kTagByte = 1;   // one byte per character
constexpr unsigned char kTagWide = 3;   // UTF-16LE

std::u16string Cut(std::u16string_view text, int chars) {
    return std::u16string(text.substr(0, std::min<std::size_t>(text.size(), chars)));
}

// Room for the packed form of a row of these values: each value wide.
std::size_t PackedRoom(std::span<const std::u16string> values) {
    std::size_t need = 2;
    for (const auto& v : values) need += 1 + 2 * (v.size() + 1);
    return need;
}

// A character a value keeps in its one-byte form.
constexpr bool FitsByte(unsigned ch) { return ch >= 0x14 && ch <= 0x7D; }

// FitsByte of each of the eight bytes of w. While no byte has its high bit,
// adding to each byte carries into no other: b + 0x6C has its high bit from
// b >= 0x14 on, b + 0x02 from b >= 0x7E on.
constexpr bool WordFitsBytes(std::uint64_t w) {
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    return ((w | ~(w + 0x6C6C6C6C6C6C6C6Cull) | (w + 0x0202020202020202ull)) & kHigh) == 0;
}

// Writes a value one byte per character at out + n when it is short and
// every character fits, n then after it; false (nothing written) otherwise.
// One pass: a character or the length that rules it out ends it.
template <class Char>
bool PackNarrow(std::basic_string_view<Char> v, unsigned char* out, std::size_t& n) {
    if (v.size() > static_cast<std::size_t>(CMyDB::kShortValueChars)) return false;
    std::size_t at = n;
    out[at++] = kTagByte;
    std::size_t i = 0;
    if constexpr (sizeof(Char) == 1) {
        // The store's readers pack UTF-8: eight bytes checked and copied at once.
        for (; i + 8 <= v.size(); i += 8) {
            std::uint64_t w;
            std::memcpy(&w, v.data() + i, sizeof w);
            if (!WordFitsBytes(w)) return false;
            std::memcpy(out + at, &w, sizeof w);
            at += sizeof w;
        }
    }
    for (; i < v.size(); ++i) {
        const auto ch = static_cast<std::make_unsigned_t<Char>>(v[i]);
        if (!FitsByte(ch)) return false;
        out[at++] = static_cast<unsigned char>(ch);
    }
    out[at++] = 0;
    n = at;
    return true;
}

// Packs one value at out + n (room for it wide); n then stands after it.
void PackValue(std::u16string_view v, unsigned char* out, std::size_t& n) {
    if (PackNarrow(v, out, n)) return;
    out[n++] = kTagWide;
    std::memcpy(out + n, v.data(), v.size() * 2);  // UTF-16LE on this machine
    n += v.size() * 2;
    out[n++] = 0;
    out[n++] = 0;
}

// Packs the values into out (PackedRoom bytes of room); the bytes written.
std::size_t PackTexts(std::span<const std::u16string> values, unsigned char* out) {
    std::size_t n = 0;
    out[n++] = 0;  // row flags
    for (const auto& v : values) PackValue(v, out, n);
    out[n++] = kTagEnd;
    assert(n <= PackedRoom(values));  // every value fits the room counted for it wide
    return n;
}

// Texts read from the database as a row keeps them: each up to its first
// zero character, a date or timestamp completed (one that does not read as
// a date is kept as it came). fields: the columns of the texts, in order.
template <class Fields>
void FinishReadTexts(std::span<std::u16string> texts, const Fields& fields, std::u16string_view year,
                     std::u16string& dateText) {
    for (std::size_t c = 0; c < texts.size(); ++c) {
        std::u16string& v = texts[c];
        v.resize(std::min(v.size(), v.find(u'\0')));  // as PutValue keeps it
        const int type = fields[c].type;
        if ((type == FIELD_DATE || type == FIELD_TIMESTAMP) &&
            NormalizeDateInto(type == FIELD_DATE ? 0 : 1, v, year, dateText))
            v.swap(dateText);
    }
}

}  // namespace

CMyDB::CMyDB() : rows_(CMyLine::kRowsBlock) {}
CMyDB::~CMyDB() = default;

// ---- identity ---------------------------------------------------------------

void CMyDB::SetOwner(std::u16string_view text) { owner_ = Cut(text, kOwnerChars); }
void CMyDB::SetName(std::u16string_view text) { name_ = Cut(text, kNameChars); }
void CMyDB::SetAlias(std::u16string_view text) { alias_ = Cut(text, kAliasChars); }

void CMyDB::SetYear(std::u16string_view year) {
    if (year.size() != 4) return;
    for (char16_t c : year)
        if (c < u'0' || c > u'9') return;
    year_ = std::u16string(year);
}

// ---- columns ----------------------------------------------------------------

int CMyDB::SetFields(const CMyField& fields) {
    const int n = fields.GetCount();
    if (n <= 0) return kNoColumn;
    std::vector<FIELD_REC> cols;
    std::vector<std::u16string> edit;
    try {
        cols.reserve(n);
        edit.resize(n);
    } catch (const std::bad_alloc&) {
        return kNoMemory;
    }
    int keyMode = 0;
    for (int i = 0; i < n; ++i) {
        FIELD_REC rec{};
        if (const FIELD_REC* src = fields.GetItem(i)) rec = *src;
        // A record filled to the brim still reads as terminated text.
        rec.name[FIELD_REC::kNameChars - 1] = u'\0';
        rec.alias[FIELD_REC::kNameChars - 1] = u'\0';
        if (rec.key > 0) keyMode = rec.key;
        cols.push_back(rec);
    }
    fields_ = std::move(cols);
    edit_ = std::move(edit);
    keyMode_ = keyMode;
    pack_.clear();
    rows_.Clear();
    Changed();
    editing_ = false;
    editRow_ = -1;
    layoutChanged_ = false;
    sortCount_ = 0;
    fixCol_ = std::min(fixCol_, n);
    return kDone;
}

FIELD_REC* CMyDB::GetField(int i) {
    return i >= 0 && i < GetFieldCount() ? &fields_[i] : nullptr;
}

const FIELD_REC* CMyDB::GetField(int i) const {
    return i >= 0 && i < GetFieldCount() ? &fields_[i] : nullptr;
}

int CMyDB::FindField(std::u16string_view name) const {
    for (int i = 0; i < GetFieldCount(); ++i)
        if (EqualsLocaleNoCase(fields_[i].Name(), name)) return i;
    return -1;
}

// ---- layout -----------------------------------------------------------------

int CMyDB::GetFdWidth(int i) const {
    const FIELD_REC* f = GetField(i);
    return f && f->width >= 1 ? f->width : 32;
}

void CMyDB::SetFdWidth(int i, int width) {
    FIELD_REC* f = GetField(i);
    if (!f) return;
    f->width = std::max(width, 10);
    MarkLayout();
}

void CMyDB::SetHeadHeight(int height) {
    headHeight_ = std::clamp(height, 10, 100);
    MarkLayout();
}

void CMyDB::SetFixCol(int count) {
    fixCol_ = std::clamp(count, 0, GetFieldCount());
    MarkLayout();
}

// ---- rows -------------------------------------------------------------------

const unsigned char* CMyDB::RowBytes(int r, std::size_t& len) const {
    const LINE_ENTRY* e = rows_.GetEntry(r);
    if (r < 0 || !e || !e->ptr || e->len < 1) return nullptr;
    len = static_cast<std::size_t>(e->len);
    return e->ptr;
}

bool CMyDB::NextRawValue(const unsigned char* p, std::size_t len, std::size_t& pos, RawValue& out) {
    out = RawValue{};
    if (pos >= len || p[pos] == kTagEnd) return false;
    const std::size_t start = pos + 1;
    if (p[pos] & 0x02) {
        std::size_t end = start;
        while (end + 1 < len && (p[end] | p[end + 1])) end += 2;
        out = RawValue{p + start, end - start, true};
        pos = std::min(end + 2, len);
    } else {
        const void* z = start < len ? std::memchr(p + start, 0, len - start) : nullptr;
        const std::size_t end = z ? static_cast<std::size_t>(static_cast<const unsigned char*>(z) - p) : len;
        out = RawValue{p + start, end - start, false};
        pos = std::min(end + 1, len);
    }
    return true;
}

bool CMyDB::ReadValue(const unsigned char* p, std::size_t len, std::size_t& pos,
                      std::u16string_view& out) const {
    out = {};
    RawValue raw;
    if (!NextRawValue(p, len, pos, raw)) return false;
    const std::size_t chars = raw.wide ? raw.size / 2 : raw.size;
    if (raw.wide && reinterpret_cast<std::uintptr_t>(raw.bytes) % alignof(char16_t) == 0) {
        // Items start 8-byte aligned, so a value at an even offset is read in place.
        out = {reinterpret_cast<const char16_t*>(raw.bytes), chars};
        return true;
    }
    convert_.resize(chars);
    if (raw.wide)
        std::memcpy(convert_.data(), raw.bytes, chars * 2);
    else
        for (std::size_t i = 0; i < chars; ++i) convert_[i] = raw.bytes[i];
    out = convert_;
    return true;
}

std::u16string_view CMyDB::GetValue(int c, int r) const {
    cursor_ = Cursor{};
    std::size_t len = 0;
    const unsigned char* p = RowBytes(r, len);
    if (!p || c < 0 || c >= GetFieldCount()) return {};
    std::size_t pos = 1;  // after the flag byte
    std::u16string_view v;
    for (int i = 0; i < c; ++i)
        if (!ReadValue(p, len, pos, v)) return {};
    if (!ReadValue(p, len, pos, v)) return {};
    cursor_ = Cursor{r, c, pos, version_};
    return v;
}

std::u16string_view CMyDB::GetNextValue() const {
    if (cursor_.row < 0) return {};
    if (cursor_.version != version_) {
        // The rows changed since: find the same place again, or nothing.
        Cursor old = cursor_;
        GetValue(old.col, old.row);
        if (cursor_.row < 0) return {};
    }
    std::size_t len = 0;
    const unsigned char* p = RowBytes(cursor_.row, len);
    std::u16string_view v;
    if (!p || !ReadValue(p, len, cursor_.pos, v)) return {};
    ++cursor_.col;
    return v;
}

std::optional<std::u16string_view> CMyDB::GetValueByName(std::u16string_view name, int r) const {
    int c = FindField(name);
    if (c < 0) return std::nullopt;
    return GetValue(c, r);
}

int CMyDB::DeleteRow(int r) {
    if (r < 0 || r >= rows_.GetCount()) return 0;
    rows_.Delete(r);
    Changed();
    // The edit buffer follows its row; a deleted row can no longer be written.
    if (editRow_ == r) {
        editRow_ = -1;
        editing_ = false;
    } else if (editRow_ > r) {
        --editRow_;
    }
    return 1;
}

int CMyDB::ClearRows() {
    rows_.Clear();
    Changed();
    return 1;
}

bool CMyDB::TestRowFlag(int r, unsigned mask) const {
    std::size_t len = 0;
    const unsigned char* p = RowBytes(r, len);
    return p && (p[0] & mask) != 0;
}

void CMyDB::SetRowFlag(int r, unsigned mask, int set) {
    std::size_t len = 0;
    if (!RowBytes(r, len)) return;
    unsigned char* p = rows_.GetPtr(r);
    if (set == 1)
        p[0] = static_cast<unsigned char>(p[0] | mask);
    else
        p[0] = static_cast<unsigned char>(p[0] & mask);
}

void CMyDB::SetShortRow(int r, bool on) { SetRowFlag(r, on ? kShortRow : ~kShortRow, on ? 1 : 0); }
void CMyDB::SetStatusRow(int r, bool on) { SetRowFlag(r, on ? kStatusRow : ~kStatusRow, on ? 1 : 0); }

std::span<const unsigned char> CMyDB::GetRowData(int r) const {
    std::size_t len = 0;
    const unsigned char* p = RowBytes(r, len);
    return p ? std::span<const unsigned char>(p, len) : std::span<const unsigned char>();
}

std::size_t CMyDB::MemoryBytes() const {
    std::size_t n = sizeof(*this) + rows_.MemoryBytes() + fields_.capacity() * sizeof(FIELD_REC) +
                    pack_.capacity() + edit_.capacity() * sizeof(std::u16string) + convert_.capacity() * 2;
    for (const auto& v : edit_) n += v.capacity() * 2;
    if (where_) n += where_->MemoryBytes();
    return n;
}

// ---- edit buffer --------------------------------------------------------------

int CMyDB::LoadRow(int r) {
    editRow_ = -1;
    if (r < 0 || r >= rows_.GetCount()) {
        NewRow();
        return kNoRow;
    }
    const int n = GetFieldCount();
    for (int c = 0; c < n; ++c) edit_[c] = c == 0 ? GetValue(0, r) : GetNextValue();
    editing_ = true;
    editRow_ = r;
    return kDone;
}

int CMyDB::NewRow() {
    for (auto& v : edit_) v.clear();
    editing_ = true;
    editRow_ = -1;
    return kDone;
}

int CMyDB::SetValue(int c, std::u16string_view text) {
    if (c == -1) return kNoColumnGiven;
    if (c < 0 || c >= GetFieldCount()) return kNoColumn;
    if (text.size() > static_cast<std::size_t>(std::max(fields_[c].inputMax, 0))) return kTooLong;
    return PutValue(c, text, true);
}

bool CMyDB::IsEditable(int c) const { return c >= 0 && c < GetFieldCount() && fields_[c].Editable(); }

int CMyDB::ClearEditValues(int c1, int c2) {
    int kept = 0;
    for (int c = std::max(c1, 0); c <= std::min(c2, GetFieldCount() - 1); ++c) {
        if (IsEditable(c)) {
            SetValue(c, u"");
        } else {
            ++kept;
        }
    }
    return kept;
}

int CMyDB::SetReadValue(int c, std::u16string_view text) {
    if (c == -1) return kNoColumnGiven;
    if (c < 0 || c >= GetFieldCount()) return kNoColumn;
    return PutValue(c, text, false);
}

void CMyDB::FinishReadRow(int n) {
    n = std::min({n, GetFieldCount(), static_cast<int>(edit_.size())});
    FinishReadTexts(std::span(edit_).first(static_cast<std::size_t>(n)), fields_, year_, dateText_);
}

int CMyDB::PutValue(int c, std::u16string_view text, bool strict) {
    const FIELD_REC& f = fields_[c];
    // A row keeps text up to its first zero character.
    text = text.substr(0, std::min(text.size(), text.find(u'\0')));
    if (f.type == FIELD_DATE || f.type == FIELD_TIMESTAMP) {
        // Completed beside the buffer, which keeps its value when the text is no date.
        if (NormalizeDateInto(f.type == FIELD_DATE ? 0 : 1, text, year_, dateText_)) {
            edit_[c].swap(dateText_);
            return kDone;
        }
        if (strict) return kBadDate;
    }
    edit_[c].assign(text);
    return kDone;
}

int CMyDB::SetValueByName(std::u16string_view name, std::u16string_view text) {
    int c = FindField(name);
    return c < 0 ? kNoColumn : SetValue(c, text);
}

std::u16string_view CMyDB::GetEditValue(int c) const {
    return c >= 0 && c < static_cast<int>(edit_.size()) ? std::u16string_view(edit_[c]) : std::u16string_view();
}

std::size_t CMyDB::PackEditBuffer() {
    const std::size_t need = PackedRoom(edit_);
    if (pack_.size() < need) pack_.resize(need);
    return PackTexts(edit_, pack_.data());
}

int CMyDB::StoreRow() {
    if (editRow_ >= rows_.GetCount()) return -1;
    std::size_t n = 0;
    try {
        n = PackEditBuffer();
    } catch (const std::bad_alloc&) {
        return -1;  // rows unchanged, editing stays on
    }
    if (n > static_cast<std::size_t>(INT_MAX / 2)) return -1;
    const int at = editRow_ < 0 ? rows_.GetCount() : editRow_;
    if (!rows_.Set(at, pack_.data(), static_cast<int>(n))) return -1;
    Changed();
    editing_ = false;
    return kDone;
}

int CMyDB::StorePackedRow(std::span<const unsigned char> row) {
    if (row.empty() || row.size() > static_cast<std::size_t>(INT_MAX / 2)) return -1;
    if (!rows_.Set(rows_.GetCount(), row.data(), static_cast<int>(row.size()))) return -1;
    Changed();
    editing_ = false;
    return kDone;
}

CMyDBReadPacker::CMyDBReadPacker(const CMyDB& db) : year_(db.GetYear()) {
    for (const FIELD_REC& f : db.GetFields()) types_.push_back(ColumnType{f.type});
}

namespace {

// "yyyy/mm/dd hh:mm:ss" in UTF-8, as the store gives a DATE: its completed
// form is the text cut to the parts that are not zero (NormalizeDateInto).
std::optional<std::size_t> FullDateTimeKeeps(std::string_view t) {
    if (t.size() != 19) return std::nullopt;
    for (std::size_t i = 0; i < 19; ++i) {
        const char want = i == 4 || i == 7 ? '/' : i == 10 ? ' ' : i == 13 || i == 16 ? ':' : '0';
        if (want == '0' ? t[i] < '0' || t[i] > '9' : t[i] != want) return std::nullopt;
    }
    const bool secZero = t[17] == '0' && t[18] == '0';
    const bool midnight = t[11] == '0' && t[12] == '0' && t[14] == '0' && t[15] == '0';
    return !secZero ? 19 : midnight ? 10 : 16;
}

}  // namespace

void CMyDBReadPacker::Pack(std::span<const std::string_view> texts, std::vector<unsigned char>& out) {
    assert(texts.size() == types_.size());
    // Room for every value wide: a UTF-8 text has no more UTF-16 units than bytes.
    std::size_t need = 2;
    for (const std::string_view v : texts) need += 1 + 2 * (v.size() + 1);
    if (pack_.size() < need) pack_.resize(need);
    // Packed beside, its room kept: the row's bytes are copied once, never cleared first.
    unsigned char* p = pack_.data();
    std::size_t n = 0;
    p[n++] = 0;  // row flags
    for (std::size_t c = 0; c < texts.size(); ++c) {
        const std::string_view v = texts[c];
        const int type = types_[c].type;
        const bool dated = type == FIELD_DATE || type == FIELD_TIMESTAMP;
        // Plain ASCII goes straight to its one-byte form, a full date cut to its
        // kept parts; anything else is read as UTF-16 and kept as FinishReadRow keeps it.
        if (!dated && PackNarrow(v, p, n)) continue;
        if (dated) {
            const std::optional<std::size_t> keep = FullDateTimeKeeps(v);
            if (keep && PackNarrow(v.substr(0, *keep), p, n)) continue;
        }
        wide_.clear();
        AppendUtf8ToU16(wide_, v);
        FinishReadTexts(std::span<std::u16string>(&wide_, 1), std::span<const ColumnType>(&types_[c], 1), year_, dateText_);
        PackValue(wide_, p, n);
    }
    p[n++] = kTagEnd;
    assert(n <= need);
    out.insert(out.end(), p, p + n);
}

std::optional<std::u16string> CMyDB::NormalizeDate(int mode, std::u16string_view text) const {
    return NormalizeDateText(mode, text, year_);
}

// ---- filter lines -------------------------------------------------------------

ConditionList* CMyDB::GetWhere(int create) {
    if (!where_ && create == 1) where_ = std::make_unique<ConditionList>();
    return where_.get();
}
