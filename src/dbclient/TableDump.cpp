#include "dbclient/TableDump.h"

#include "platform/Quoting.h"

#include <charconv>
#include <fstream>
#include <iterator>

namespace {

bool StartsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

// The fields of a line split at TAB.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t pos = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', pos);
        if (tab == std::string_view::npos) {
            out.push_back(line.substr(pos));
            return out;
        }
        out.push_back(line.substr(pos, tab - pos));
        pos = tab + 1;
    }
}

std::optional<std::int64_t> Count(std::string_view text) {
    std::int64_t n = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || n < 0) return std::nullopt;
    return n;
}

std::string SqlString(std::string_view text) { return Enclosed(text, '\'', '\''); }

}  // namespace

DumpValueKind DumpKindOfType(std::string_view declaredType) {
    const std::string t = UpperAscii(declaredType);
    if (StartsWith(t, "BINARY_DOUBLE")) return DumpValueKind::BinaryDouble;
    if (StartsWith(t, "BINARY_FLOAT")) return DumpValueKind::BinaryFloat;
    if (StartsWith(t, "NUMBER") || StartsWith(t, "FLOAT") || StartsWith(t, "INTEGER") || StartsWith(t, "DECIMAL") ||
        StartsWith(t, "NUMERIC") || StartsWith(t, "INT") || StartsWith(t, "SMALLINT"))
        return DumpValueKind::Number;
    if (StartsWith(t, "DATE")) return DumpValueKind::Date;
    if (StartsWith(t, "TIMESTAMP")) return DumpValueKind::Timestamp;
    if (StartsWith(t, "RAW")) return DumpValueKind::Raw;
    return DumpValueKind::Text;
}

// ---- values -------------------------------------------------------------------------------

void AppendDumpValue(std::string& out, const std::optional<std::string>& value) {
    if (!value) {
        out += "\\N";
        return;
    }
    for (char c : *value) {
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            default: out += c; break;
        }
    }
}

std::optional<std::optional<std::string>> UnescapeDumpValue(std::string_view text) {
    if (text == "\\N") return std::optional<std::string>();
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out += text[i];
            continue;
        }
        if (++i >= text.size()) return std::nullopt;
        switch (text[i]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return std::nullopt;
        }
    }
    return std::optional<std::string>(std::move(out));
}

std::string DumpLine(std::string_view key, std::string_view value) {
    std::string line(key);
    line += '\t';
    AppendDumpValue(line, std::string(value));
    return line += '\n';
}

std::string DumpRowLine(const std::vector<std::optional<std::string>>& values) {
    std::string line("ROW");
    for (const auto& v : values) {
        line += '\t';
        AppendDumpValue(line, v);
    }
    return line += '\n';
}

std::string DumpEndLine(std::int64_t tables, std::int64_t rows) {
    return "END\t" + std::to_string(tables) + "\t" + std::to_string(rows) + "\n";
}

// ---- reading ------------------------------------------------------------------------------

std::optional<DumpContent> ReadTableDump(const std::string& path, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + " を開けません";
        return std::nullopt;
    }
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = path + " を読み込めません";
        return std::nullopt;
    }
    DumpContent dump;
    DumpTable* table = nullptr;  // the table being read (before its ROWS line)
    bool ended = false;
    std::size_t pos = 0;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        error = path + ":" + std::to_string(lineNo) + ": " + why;
        return std::nullopt;
    };
    while (pos < text.size()) {
        const std::size_t lf = text.find('\n', pos);
        if (lf == std::string::npos) return fail("最後の行が途中で切れています");
        const std::string_view line(text.data() + pos, lf - pos);
        pos = lf + 1;
        ++lineNo;
        if (ended) return fail("終了マークの後に行があります");
        if (lineNo == 1) {
            if (line != kDumpHeader) return fail("このツールのダンプ・ファイルではありません");
            continue;
        }
        const std::vector<std::string_view> f = Fields(line);
        const std::string_view key = f[0];
        if (key == "ROW") {
            if (!table || f.size() != table->columns.size() + 1) return fail("表の外の行、または列数の合わない行があります");
            std::vector<std::optional<std::string>>& row = table->rows.emplace_back();
            row.reserve(table->columns.size());
            for (std::size_t i = 1; i < f.size(); ++i) {
                std::optional<std::optional<std::string>> v = UnescapeDumpValue(f[i]);
                if (!v) return fail("値のエスケープが壊れています");
                row.push_back(std::move(*v));
            }
            continue;
        }
        if (f.size() < 2) return fail("不明な行があります");
        std::optional<std::optional<std::string>> value = UnescapeDumpValue(f[1]);
        if (key == "USER" && f.size() == 2 && value && *value && dump.tables.empty()) {
            dump.user = **value;
        } else if (key == "TABLE" && f.size() == 2 && value && *value && !table) {
            table = &dump.tables.emplace_back();
            table->name = **value;
        } else if (key == "DDL" && f.size() == 2 && value && *value && table) {
            table->ddlBody = **value;
        } else if (key == "COLUMN" && f.size() == 3 && table && table->rows.empty()) {
            table->columns.push_back({std::string(f[1]), std::string(f[2])});
        } else if (key == "ROWS" && f.size() == 2 && table) {
            const std::optional<std::int64_t> n = Count(f[1]);
            if (!n || static_cast<std::size_t>(*n) != table->rows.size()) return fail("行数が一致しません");
            dump.rowCount += *n;
            table = nullptr;
        } else if (key == "END" && f.size() == 3 && !table) {
            const std::optional<std::int64_t> tables = Count(f[1]), rows = Count(f[2]);
            if (!tables || !rows || static_cast<std::size_t>(*tables) != dump.tables.size() || *rows != dump.rowCount)
                return fail("終了マークの件数が一致しません");
            ended = true;
        } else {
            return fail("不明な行、または位置の誤った行があります");
        }
    }
    if (!ended) {
        error = path + ": 終了マークがありません(ダンプが完全ではありません)";
        return std::nullopt;
    }
    if (dump.user.empty()) {
        error = path + ": ユーザーの行がありません";
        return std::nullopt;
    }
    return dump;
}

bool IsCompleteTableDump(const std::string& path) {
    std::string error;
    return ReadTableDump(path, error).has_value();
}

// ---- literals -------------------------------------------------------------------------------

bool IsDumpNumber(std::string_view text) {
    std::size_t i = 0;
    auto digits = [&] {
        const std::size_t from = i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i;
        return i - from;
    };
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
    std::size_t mantissa = digits();
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digits();
    }
    if (mantissa == 0) return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '-' || text[i] == '+')) ++i;
        if (digits() == 0) return false;
    }
    return i == text.size();
}

std::optional<std::string> DumpValueLiteral(DumpValueKind kind, const std::optional<std::string>& value) {
    if (!value) return "NULL";
    switch (kind) {
        case DumpValueKind::Number:
            // Exact decimal text as the store showed it; it goes into the statement bare.
            if (!IsDumpNumber(*value)) return std::nullopt;
            return *value;
        case DumpValueKind::BinaryDouble: return "CAST(" + SqlString(*value) + " AS BINARY_DOUBLE)";
        case DumpValueKind::BinaryFloat: return "CAST(" + SqlString(*value) + " AS BINARY_FLOAT)";
        case DumpValueKind::Date: return "TO_DATE(" + SqlString(*value) + ", 'YYYY/MM/DD HH24:MI:SS')";
        case DumpValueKind::Timestamp:
            if (value->find('.') == std::string::npos) return "TO_TIMESTAMP(" + SqlString(*value) + ", 'YYYY/MM/DD HH24:MI:SS')";
            return "TO_TIMESTAMP(" + SqlString(*value) + ", 'YYYY/MM/DD HH24:MI:SS.FF')";
        case DumpValueKind::Raw:
        case DumpValueKind::Text: return SqlString(*value);
    }
    return SqlString(*value);
}

std::string DumpQuotedName(std::string_view name) { return Enclosed(name, '"', '"'); }
