#include "platform/Collation.h"

#include <QCollator>
#include <QLocale>
#include <QStringView>
#include <memory>
#include <unicode/ucol.h>

namespace {

// Hyphens and apostrophes, half- and full-width: left out of the main comparison.
bool IsIgnorable(char16_t c) { return c == u'-' || c == u'\'' || c == u'－' || c == u'＇'; }

bool HasIgnorable(std::u16string_view t) {
    for (char16_t c : t)
        if (IsIgnorable(c)) return true;
    return false;
}

std::u16string WithoutIgnorable(std::u16string_view t) {
    std::u16string out;
    out.reserve(t.size());
    for (char16_t c : t)
        if (!IsIgnorable(c)) out += c;
    return out;
}

// The collators of one thread (QCollator and ICU's collators are not to be
// shared between threads while in use). Both are set as QCollator sets ICU
// for a case-insensitive comparison, so that they give one order.
struct Collators {
    Collators() : qt(QLocale(QStringLiteral("ja_JP"))), qtCase(QLocale(QStringLiteral("ja_JP"))) {
        qt.setCaseSensitivity(Qt::CaseInsensitive);
        qt.setNumericMode(false);
        qt.setIgnorePunctuation(false);
        qtCase.setCaseSensitivity(Qt::CaseSensitive);
        qtCase.setNumericMode(false);
        qtCase.setIgnorePunctuation(false);
        UErrorCode status = U_ZERO_ERROR;
        icu.reset(ucol_open("ja_JP", &status));
        if (U_FAILURE(status)) icu.reset();
        if (icu) {
            status = U_ZERO_ERROR;
            ucol_setAttribute(icu.get(), UCOL_NORMALIZATION_MODE, UCOL_ON, &status);
            ucol_setAttribute(icu.get(), UCOL_STRENGTH, UCOL_SECONDARY, &status);  // case ignored
            ucol_setAttribute(icu.get(), UCOL_NUMERIC_COLLATION, UCOL_OFF, &status);
            ucol_setAttribute(icu.get(), UCOL_ALTERNATE_HANDLING, UCOL_NON_IGNORABLE, &status);
        }
    }
    struct Close {
        void operator()(UCollator* c) const { ucol_close(c); }
    };
    QCollator qt;      // letter case ignored
    QCollator qtCase;  // letter case respected
    std::unique_ptr<UCollator, Close> icu;
};

Collators& ThreadCollators() {
    thread_local Collators collators;
    return collators;
}

int Sign(int v) { return (v > 0) - (v < 0); }

int Collate(std::u16string_view a, std::u16string_view b, bool caseToo) {
    const Collators& c = ThreadCollators();
    return Sign((caseToo ? c.qtCase : c.qt)
                    .compare(QStringView(a.data(), static_cast<qsizetype>(a.size())),
                             QStringView(b.data(), static_cast<qsizetype>(b.size()))));
}

// Hyphens and apostrophes are set aside first; a text that differs only by
// them comes after the same text without them, then the whole texts decide.
int CompareWords(std::u16string_view a, std::u16string_view b, bool caseToo) {
    const bool ha = HasIgnorable(a), hb = HasIgnorable(b);
    if (!ha && !hb) return Collate(a, b, caseToo);
    const int c = Collate(ha ? WithoutIgnorable(a) : std::u16string(a), hb ? WithoutIgnorable(b) : std::u16string(b),
                          caseToo);
    if (c != 0) return c;
    if (ha != hb) return ha ? 1 : -1;
    return Collate(a, b, caseToo);
}

// ICU's key of a text, with its terminating zero byte.
void AppendIcuKey(std::string& out, std::u16string_view t) {
    UCollator* icu = ThreadCollators().icu.get();
    const std::size_t at = out.size();
    if (!icu) {
        // No collation data: the units themselves, made free of zero bytes.
        for (char16_t c : t) {
            out += static_cast<char>(0x01 + (c >> 9));
            out += static_cast<char>(0x01 + ((c >> 2) & 0x7F));
            out += static_cast<char>(0x01 + (c & 0x03));
        }
        out += '\0';
        return;
    }
    const auto length = static_cast<int32_t>(t.size());
    std::size_t room = t.size() * 3 + 16;
    for (;;) {
        out.resize(at + room);
        const int32_t need = ucol_getSortKey(icu, t.data(), length, reinterpret_cast<uint8_t*>(out.data() + at),
                                             static_cast<int32_t>(room));
        if (need <= 0) {  // cannot happen with valid arguments; an empty key keeps the bytes well formed
            out.resize(at);
            out += '\0';
            return;
        }
        if (static_cast<std::size_t>(need) <= room) {
            out.resize(at + static_cast<std::size_t>(need));
            return;
        }
        room = static_cast<std::size_t>(need);
    }
}

}  // namespace

int CompareLocaleNoCase(std::u16string_view a, std::u16string_view b) { return CompareWords(a, b, false); }

int CompareLocale(std::u16string_view a, std::u16string_view b) { return CompareWords(a, b, true); }

bool EqualsLocaleNoCase(std::u16string_view a, std::u16string_view b) { return CompareLocaleNoCase(a, b) == 0; }

void AppendLocaleSortKey(std::string& out, std::u16string_view text) {
    // The key of the text without hyphens and apostrophes; then 0x01 for a
    // text that has none, or 0x02 and the key of the whole text.
    if (!HasIgnorable(text)) {
        AppendIcuKey(out, text);
        out += '\x01';
        return;
    }
    AppendIcuKey(out, WithoutIgnorable(text));
    out += '\x02';
    AppendIcuKey(out, text);
}
