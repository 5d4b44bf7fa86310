#include "model/MyField.h"

#include <algorithm>
#include <cstring>

namespace {

std::u16string_view FixedText(const char16_t* buf, int cap) {
    const char16_t* end = std::find(buf, buf + cap, u'\0');
    return {buf, static_cast<std::size_t>(end - buf)};
}

void CopyFixed(char16_t* buf, int cap, std::u16string_view text) {
    std::size_t n = std::min<std::size_t>(text.size(), cap - 1);
    std::copy_n(text.data(), n, buf);
    std::fill(buf + n, buf + cap, u'\0');
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

}  // namespace

bool IsNumberText(std::u16string_view text) {
    std::size_t i = 0;
    const std::size_t n = text.size();
    while (i < n && text[i] == u' ') ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
    std::size_t digits = 0;
    while (i < n && IsDigit(text[i])) ++i, ++digits;
    if (i < n && text[i] == u'.') {
        ++i;
        while (i < n && IsDigit(text[i])) ++i, ++digits;
    }
    if (digits == 0) return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-')) ++i;
        std::size_t exponent = 0;
        while (i < n && IsDigit(text[i])) ++i, ++exponent;
        if (exponent == 0) return false;
    }
    while (i < n && text[i] == u' ') ++i;
    return i == n;
}

std::u16string_view FIELD_REC::Name() const { return FixedText(name, kNameChars); }
std::u16string_view FIELD_REC::Alias() const { return FixedText(alias, kNameChars); }
void FIELD_REC::SetName(std::u16string_view text) { CopyFixed(name, kNameChars, text); }
void FIELD_REC::SetAlias(std::u16string_view text) { CopyFixed(alias, kNameChars, text); }

CMyField::CMyField() : list_(CMyLine::kDefaultBlock) {}
CMyField::~CMyField() = default;

void CMyField::Clear() { list_.Clear(); }

int CMyField::Add(const FIELD_REC& rec) { return list_.Add(&rec, sizeof(FIELD_REC)) ? 0 : -1; }

int CMyField::GetCount() const { return list_.GetCount(); }

const FIELD_REC* CMyField::GetItem(int i) const {
    const LINE_ENTRY* e = list_.GetEntry(i);
    if (i < 0 || !e || e->len != static_cast<int>(sizeof(FIELD_REC))) return nullptr;
    // Items start on an 8-byte boundary, so the record is read in place.
    return reinterpret_cast<const FIELD_REC*>(list_.GetPtr(i));
}
