#include "dbclient/ConnString.h"

#include "platform/Quoting.h"
#include "platform/Text.h"

namespace {

// What the reader skips around keys and values: an unquoted value that begins
// or ends with one of these would come back shorter, so it is quoted.
bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

}  // namespace

std::optional<std::vector<ConnStringItem>> ParseConnString(std::u16string_view s) {
    std::vector<ConnStringItem> items;
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        // skip blanks and empty items
        while (i < n && (IsBlank(s[i]) || s[i] == u';')) ++i;
        if (i >= n) break;
        const std::size_t eq = s.find(u'=', i);
        const std::size_t semi = s.find(u';', i);
        if (eq == std::u16string_view::npos || (semi != std::u16string_view::npos && semi < eq)) return std::nullopt;
        std::u16string_view rawKey = s.substr(i, eq - i);
        while (!rawKey.empty() && IsBlank(rawKey.back())) rawKey.remove_suffix(1);
        std::u16string key(rawKey);
        if (key.empty()) return std::nullopt;
        i = eq + 1;
        while (i < n && IsBlank(s[i])) ++i;
        std::u16string value;
        if (i < n && (s[i] == u'"' || s[i] == u'\'')) {
            const char16_t quote = s[i++];
            bool closed = false;
            while (i < n) {
                if (s[i] == quote) {
                    if (i + 1 < n && s[i + 1] == quote) {
                        value += quote;
                        i += 2;
                        continue;
                    }
                    ++i;
                    closed = true;
                    break;
                }
                value += s[i++];
            }
            if (!closed) return std::nullopt;
            while (i < n && IsBlank(s[i])) ++i;
            if (i < n && s[i] != u';') return std::nullopt;
        } else {
            const std::size_t end = s.find(u';', i);
            const std::size_t stop = end == std::u16string_view::npos ? n : end;
            std::u16string_view raw = s.substr(i, stop - i);
            while (!raw.empty() && IsBlank(raw.back())) raw.remove_suffix(1);
            value = std::u16string(raw);
            i = stop;
        }
        for (const ConnStringItem& item : items)
            if (EqualsNoCase(item.key, key)) return std::nullopt;
        items.push_back({std::move(key), std::move(value)});
    }
    return items;
}

std::optional<std::u16string> ConnStringValue(const std::vector<ConnStringItem>& items, std::u16string_view key) {
    for (const ConnStringItem& item : items)
        if (EqualsNoCase(item.key, key)) return item.value;
    return std::nullopt;
}

std::u16string QuoteConnValue(std::u16string_view value) {
    bool quote = !value.empty() && (IsBlank(value.front()) || IsBlank(value.back()));
    for (char16_t c : value)
        if (c == u';' || c == u'"' || c == u'\'') quote = true;
    if (!quote) return std::u16string(value);
    return Enclosed(value, u'"', u'"');
}

std::u16string MakeOracleConnString(std::u16string_view password, std::u16string_view user,
                                    std::u16string_view dataSource) {
    return u"Provider=OraOLEDB.Oracle.1;Password=" + QuoteConnValue(password) +
           u";Persist Security Info=True;User ID=" + QuoteConnValue(user) + u";Data Source=" +
           QuoteConnValue(dataSource);
}
