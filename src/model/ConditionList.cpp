#include "model/ConditionList.h"

#include <algorithm>

#include "platform/Text.h"

namespace {

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }

std::u16string_view SkipBlanks(std::u16string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsBlank(s[i])) ++i;
    return s.substr(i);
}

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// The last sort line of the list, or an empty view.
std::u16string_view LastSortLine(const CMyLine* lines) {
    std::u16string_view found;
    if (!lines) return found;
    for (int i = 0; i < lines->GetCount(); ++i) {
        std::u16string_view line = lines->GetStr(i);
        if (IsSortLine(line)) found = line;
    }
    return found;
}

}  // namespace

bool IsDirectiveLine(std::u16string_view line) { return SkipBlanks(line).starts_with(kDirectiveHead); }

bool IsSortLine(std::u16string_view line) { return SkipBlanks(line).starts_with(kSortLineHead); }

bool ConditionApplies(const CMyLine* lines) {
    if (!lines) return false;
    bool condition = false;
    for (int i = 0; i < lines->GetCount(); ++i) {
        std::u16string_view line = lines->GetStr(i);
        if (line == kFullDataLine) return false;
        std::u16string_view text = SkipBlanks(line);
        // A blank line is no condition: " where " followed by nothing but
        // blank lines would only make the statement fail.
        if (!text.empty() && !text.starts_with(u"--")) condition = true;
    }
    return condition;
}

std::u16string OrderByText(const CMyLine* lines) {
    std::u16string_view line = SkipBlanks(LastSortLine(lines));
    if (line.empty()) return {};
    std::u16string_view rest = line.substr(kSortLineHead.size());
    if (!rest.empty() && rest.front() == u',') rest.remove_prefix(1);
    return std::u16string(rest);
}

std::vector<SqlSortKey> ReadSortKeys(std::u16string_view line, int columnCount) {
    std::vector<SqlSortKey> keys;
    line = SkipBlanks(line);
    if (!line.starts_with(kSortLineHead)) return keys;
    std::size_t i = kSortLineHead.size() + 1;  // the head and its ','
    while (keys.size() < static_cast<std::size_t>(kMaxSqlSortKeys) && i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        long long n = 0;
        std::size_t digits = i;
        while (i < line.size() && IsDigit(line[i])) {
            if (n <= columnCount) n = n * 10 + (line[i] - u'0');
            ++i;
        }
        if (i == digits || n < 1 || n > columnCount) break;
        SqlSortKey key{static_cast<int>(n), false};
        while (i < line.size() && IsBlank(line[i])) ++i;
        if (i < line.size() && line[i] == u',') {
            ++i;
        } else if (i < line.size()) {
            // Any other text (" desc") up to and including the next ','.
            key.desc = true;
            std::size_t comma = line.find(u',', i);
            i = comma == std::u16string_view::npos ? line.size() : comma + 1;
        }
        keys.push_back(key);
    }
    return keys;
}

std::vector<SqlSortKey> ReadSortKeys(const CMyLine* lines, int columnCount) {
    std::u16string_view line = LastSortLine(lines);
    if (line.empty()) return {};
    return ReadSortKeys(line, columnCount);
}

std::u16string MakeSortLine(std::span<const SqlSortKey> keys) {
    std::u16string line(kSortLineHead);
    for (std::size_t k = 0; k < keys.size() && k < static_cast<std::size_t>(kMaxSqlSortKeys); ++k) {
        line += u',';
        line += IntToU16(keys[k].column);
        if (keys[k].desc) line += u" desc";
    }
    return line;
}

int WriteConditionList(CMyLine& list, bool fullData, std::span<const SqlSortKey> keys,
                       std::span<const std::u16string> whereLines) {
    list.Clear();
    bool ok = true;
    if (fullData) ok = list.SetStr(list.GetCount(), kFullDataLine) && ok;
    if (!keys.empty()) ok = list.SetStr(list.GetCount(), MakeSortLine(keys)) && ok;
    for (const std::u16string& line : whereLines) ok = list.SetStr(list.GetCount(), line) && ok;
    return ok ? 0 : -1;
}

std::vector<std::u16string> ConditionTextLines(const CMyLine* lines) {
    std::vector<std::u16string> out;
    if (!lines) return out;
    for (int i = 0; i < lines->GetCount(); ++i) {
        std::u16string_view line = lines->GetStr(i);
        if (!IsDirectiveLine(line)) out.emplace_back(line);
    }
    return out;
}
