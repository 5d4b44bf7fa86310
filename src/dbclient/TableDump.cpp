#include "dbclient/TableDump.h"

#include "platform/Quoting.h"

#include <charconv>

namespace {

bool StartsWith(std::string_view s, std::string_view head) { return s.substr(0, head.size()) == head; }

std::string UpperAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::optional<std::int64_t> Count(std::string_view text) {
    std::int64_t n = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), n);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || n < 0) return std::nullopt;
    return n;
}

std::string SqlString(std::string_view text) { return Enclosed(text, '\'', '\''); }

// Unescapes text into value, reusing its storage; false on a broken escape.
bool UnescapeInto(std::string_view text, std::optional<std::string>& value) {
    if (text == "\\N") {
        value.reset();
        return true;
    }
    std::string& out = value ? *value : value.emplace();
    out.clear();
    // Most values have no escape: the text between two is copied as one run.
    for (std::size_t i = 0;;) {
        const std::size_t slash = text.find('\\', i);
        out.append(text.substr(i, slash - i));
        if (slash == std::string_view::npos) return true;
        i = slash + 1;
        if (i >= text.size()) return false;
        switch (text[i++]) {
            case '\\': out += '\\'; break;
            case 't': out += '\t'; break;
            case 'n': out += '\n'; break;
            case 'r': out += '\r'; break;
            default: return false;
        }
    }
}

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
    std::optional<std::string> value;
    if (!UnescapeInto(text, value)) return std::nullopt;
    return value;
}

std::string DumpLine(std::string_view key, std::string_view value) {
    std::string line(key);
    line += '\t';
    AppendDumpValue(line, std::string(value));
    return line += '\n';
}

void AppendDumpRowLine(std::string& out, const std::vector<std::optional<std::string>>& values) {
    out += "ROW";
    for (const auto& v : values) {
        out += '\t';
        AppendDumpValue(out, v);
    }
    out += '\n';
}

std::string DumpEndLine(std::int64_t tables, std::int64_t rows) {
    return "END\t" + std::to_string(tables) + "\t" + std::to_string(rows) + "\n";
}

// ---- reading ------------------------------------------------------------------------------

namespace {

void SplitFields(std::string_view line, std::vector<std::string_view>& out) {
    out.clear();
    std::size_t pos = 0;
    for (;;) {
        const std::size_t tab = line.find('\t', pos);
        if (tab == std::string_view::npos) {
            out.push_back(line.substr(pos));
            return;
        }
        out.push_back(line.substr(pos, tab - pos));
        pos = tab + 1;
    }
}

}  // namespace

TableDumpReader::TableDumpReader(const std::string& path) : path_(path), in_(path, std::ios::binary) {}

TableDumpReader::Part TableDumpReader::Fail(const std::string& why) {
    error_ = path_ + ":" + std::to_string(lineNo_) + ": " + why;
    return *(final_ = Part::Broken);
}

TableDumpReader::Part TableDumpReader::Next() {
    if (final_) return *final_;
    if (!in_.is_open()) {
        error_ = path_ + " を開けません";
        return *(final_ = Part::Broken);
    }
    for (;;) {
        if (replay_) {
            replay_ = false;
        } else {
            if (!std::getline(in_, line_)) {
                if (in_.bad()) {
                    error_ = path_ + " を読み込めません";
                    return *(final_ = Part::Broken);
                }
                if (!ended_) {
                    error_ = path_ + ": 終了マークがありません(ダンプが完全ではありません)";
                    return *(final_ = Part::Broken);
                }
                return *(final_ = Part::End);
            }
            ++lineNo_;
            if (in_.eof()) return Fail("最後の行が途中で切れています");
            if (ended_) return Fail("終了マークの後に行があります");
        }
        if (lineNo_ == 1) {
            if (line_ != kDumpHeader) return Fail("このツールのダンプ・ファイルではありません");
            continue;
        }
        if (const std::optional<Part> part = Take(line_)) return *part;
    }
}

std::optional<TableDumpReader::Part> TableDumpReader::Take(std::string_view line) {
    SplitFields(line, fields_);
    const std::string_view key = fields_[0];
    // The first line after a table's TABLE, DDL and COLUMN lines ends its head:
    // the head is given first, and the line is taken again after it.
    const bool headEnds = key == "ROW" || key == "ROWS";
    if (inTable_ && !announced_ && headEnds) {
        announced_ = true;
        replay_ = true;
        return Part::Table;
    }
    if (key == "ROW") {
        if (!inTable_ || fields_.size() != table_.columns.size() + 1)
            return Fail("表の外の行、または列数の合わない行があります");
        row_.resize(table_.columns.size());
        for (std::size_t i = 1; i < fields_.size(); ++i)
            if (!UnescapeInto(fields_[i], row_[i - 1])) return Fail("値のエスケープが壊れています");
        ++tableRows_;
        ++rowsRead_;
        return Part::Row;
    }
    if (fields_.size() < 2) return Fail("不明な行があります");
    std::optional<std::string> value;
    const bool text = UnescapeInto(fields_[1], value) && value;
    if (key == "USER" && fields_.size() == 2 && text && tables_ == 0) {
        user_ = std::move(*value);
    } else if (key == "TABLE" && fields_.size() == 2 && text && !inTable_) {
        if (user_.empty()) return Fail("ユーザーの行がありません");
        // A second block of one table would replace or double the first one's rows.
        if (!tableNames_.insert(*value).second) return Fail("表 " + *value + " がダンプに2回あります");
        table_ = DumpTableHead{std::move(*value), {}, {}, 0};
        inTable_ = true;
        announced_ = false;
        tableRows_ = 0;
        ++tables_;
    } else if (key == "DDL" && fields_.size() == 2 && text && inTable_ && !announced_) {
        table_.ddlBody = std::move(*value);
    } else if (key == "COLUMN" && fields_.size() == 3 && inTable_ && !announced_) {
        table_.columns.push_back({std::string(fields_[1]), std::string(fields_[2])});
    } else if (key == "ROWS" && fields_.size() == 2 && inTable_) {
        const std::optional<std::int64_t> n = Count(fields_[1]);
        if (!n || *n != tableRows_) return Fail("行数が一致しません");
        table_.rows = *n;
        inTable_ = false;
    } else if (key == "END" && fields_.size() == 3 && !inTable_) {
        const std::optional<std::int64_t> tables = Count(fields_[1]), rows = Count(fields_[2]);
        if (!tables || !rows || *tables != tables_ || *rows != rowsRead_) return Fail("終了マークの件数が一致しません");
        if (user_.empty()) return Fail("ユーザーの行がありません");
        ended_ = true;
    } else {
        return Fail("不明な行、または位置の誤った行があります");
    }
    return std::nullopt;
}

bool IsCompleteTableDump(const std::string& path) {
    TableDumpReader reader(path);
    TableDumpReader::Part part;
    while ((part = reader.Next()) == TableDumpReader::Part::Table || part == TableDumpReader::Part::Row) {
    }
    return part == TableDumpReader::Part::End;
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
            return "TO_TIMESTAMP(" + SqlString(*value) + ", " + SqlString(DumpTimestampMask(*value)) + ")";
        case DumpValueKind::Raw:
        case DumpValueKind::Text: return SqlString(*value);
    }
    return SqlString(*value);
}

namespace {

std::string BindName(int number) {
    std::string name(":");
    return name += std::to_string(number);
}

}  // namespace

std::string DumpValueExpression(DumpValueKind kind, int number) {
    const std::string bind = BindName(number);
    switch (kind) {
        case DumpValueKind::Number: return "TO_NUMBER(" + bind + ")";
        case DumpValueKind::BinaryDouble: return "CAST(" + bind + " AS BINARY_DOUBLE)";
        case DumpValueKind::BinaryFloat: return "CAST(" + bind + " AS BINARY_FLOAT)";
        case DumpValueKind::Date: return "TO_DATE(" + bind + ", 'YYYY/MM/DD HH24:MI:SS')";
        case DumpValueKind::Timestamp: return "TO_TIMESTAMP(" + bind + ", " + BindName(number + 1) + ")";
        case DumpValueKind::Raw:
        case DumpValueKind::Text: return bind;
    }
    return bind;
}

std::string_view DumpTimestampMask(std::string_view value) {
    return value.find('.') == std::string_view::npos ? "YYYY/MM/DD HH24:MI:SS" : "YYYY/MM/DD HH24:MI:SS.FF";
}

std::string DumpQuotedName(std::string_view name) { return Enclosed(name, '"', '"'); }
