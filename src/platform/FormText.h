// Text at the Qt edge of the forms: QString and std::u16string are both
// UTF-16, so nothing is re-encoded.
#pragma once

#include <QString>
#include <string>
#include <string_view>

// Copied unit for unit: QString::fromUtf16 would drop a leading U+FEFF.
inline QString QStr(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

inline std::u16string U16(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), static_cast<std::size_t>(text.size()));
}
