#include "dbclient/OraSqlTok.h"

namespace oradialect {
namespace {

bool IsIdStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool IsIdChar(unsigned char c) { return IsIdStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

char CloserOf(char open) {
    switch (open) {
        case '[': return ']';
        case '{': return '}';
        case '(': return ')';
        case '<': return '>';
        default: return open;
    }
}

}  // namespace

bool OraTok::IsWord(std::string_view keyword) const {
    if (kind != OraTokKind::Word || text.size() != keyword.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char a = text[i], b = keyword[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 32);
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 32);
        if (a != b) return false;
    }
    return true;
}

std::string UpperAscii(std::string_view word) {
    std::string out(word);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

std::string OraNameOf(const OraTok& tok) {
    if (tok.kind == OraTokKind::QuotedName) {
        std::string name;
        for (std::size_t i = 1; i + 1 < tok.text.size(); ++i) {
            name += tok.text[i];
            if (tok.text[i] == '"') ++i;  // doubled quote
        }
        return name;
    }
    return UpperAscii(tok.text);
}

std::string SqlStringLiteral(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

std::string SqlQuotedName(std::string_view name) {
    std::string out = "\"";
    for (char c : name) {
        out += c;
        if (c == '"') out += '"';
    }
    out += '"';
    return out;
}

std::optional<std::vector<OraTok>> TokenizeOracleSql(std::string_view sql) {
    std::vector<OraTok> toks;
    const std::size_t n = sql.size();
    std::size_t i = 0;
    auto push = [&](OraTokKind kind, std::string text) { toks.push_back(OraTok{kind, std::move(text)}); };

    while (i < n) {
        const char c = sql[i];
        if (IsBlank(c)) {
            ++i;
            continue;
        }
        if (c == '-' && i + 1 < n && sql[i + 1] == '-') {  // line comment
            while (i < n && sql[i] != '\n') ++i;
            continue;
        }
        if (c == '/' && i + 1 < n && sql[i + 1] == '*') {  // block comment (hints too)
            std::size_t end = sql.find("*/", i + 2);
            if (end == std::string_view::npos) return std::nullopt;
            i = end + 2;
            continue;
        }
        // q'[...]' and N'...' / NQ'...' literals
        std::size_t p = i;
        bool national = false;
        if ((c == 'n' || c == 'N') && p + 1 < n && (sql[p + 1] == '\'' || ((sql[p + 1] == 'q' || sql[p + 1] == 'Q') && p + 2 < n && sql[p + 2] == '\''))) {
            national = true;
            ++p;
        }
        if ((sql[p] == 'q' || sql[p] == 'Q') && p + 2 < n && sql[p + 1] == '\'') {
            const char open = sql[p + 2];
            if (IsBlank(open)) return std::nullopt;
            const char close = CloserOf(open);
            std::size_t start = p + 3;
            std::size_t j = start;
            while (j + 1 < n && !(sql[j] == close && sql[j + 1] == '\'')) ++j;
            if (j + 1 >= n) return std::nullopt;
            push(OraTokKind::String, SqlStringLiteral(sql.substr(start, j - start)));
            i = j + 2;
            continue;
        }
        if (sql[p] == '\'' && (national || p == i)) {
            std::string body;
            std::size_t j = p + 1;
            bool closed = false;
            while (j < n) {
                if (sql[j] == '\'') {
                    if (j + 1 < n && sql[j + 1] == '\'') {
                        body += '\'';
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                body += sql[j++];
            }
            if (!closed) return std::nullopt;
            push(OraTokKind::String, SqlStringLiteral(body));
            i = j;
            continue;
        }
        if (c == '"') {
            std::size_t j = i + 1;
            bool closed = false;
            while (j < n) {
                if (sql[j] == '"') {
                    if (j + 1 < n && sql[j + 1] == '"') {
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                ++j;
            }
            if (!closed || j - i <= 2) return std::nullopt;  // "" is no name in Oracle
            push(OraTokKind::QuotedName, std::string(sql.substr(i, j - i)));
            i = j;
            continue;
        }
        if (IsIdStart(static_cast<unsigned char>(c))) {
            std::size_t j = i + 1;
            while (j < n && IsIdChar(static_cast<unsigned char>(sql[j]))) ++j;
            push(OraTokKind::Word, std::string(sql.substr(i, j - i)));
            i = j;
            continue;
        }
        if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(sql[i + 1]))) {
            std::size_t j = i;
            while (j < n && IsDigit(sql[j])) ++j;
            if (j < n && sql[j] == '.' && !(j + 1 < n && sql[j + 1] == '.')) {
                ++j;
                while (j < n && IsDigit(sql[j])) ++j;
            }
            if (j < n && (sql[j] == 'e' || sql[j] == 'E')) {
                std::size_t k = j + 1;
                if (k < n && (sql[k] == '+' || sql[k] == '-')) ++k;
                if (k < n && IsDigit(sql[k])) {
                    while (k < n && IsDigit(sql[k])) ++k;
                    j = k;
                }
            }
            push(OraTokKind::Number, std::string(sql.substr(i, j - i)));
            i = j;
            continue;
        }
        if (c == ':' && i + 1 < n && (IsIdStart(static_cast<unsigned char>(sql[i + 1])) || IsDigit(sql[i + 1]))) {
            std::size_t j = i + 1;
            while (j < n && IsIdChar(static_cast<unsigned char>(sql[j]))) ++j;
            push(OraTokKind::Bind, std::string(sql.substr(i, j - i)));
            i = j;
            continue;
        }
        if (c == '?') {
            push(OraTokKind::Bind, "?");
            ++i;
            continue;
        }
        if (c == '(') {  // (+), blanks allowed inside
            std::size_t j = i + 1;
            while (j < n && IsBlank(sql[j])) ++j;
            if (j < n && sql[j] == '+') {
                std::size_t k = j + 1;
                while (k < n && IsBlank(sql[k])) ++k;
                if (k < n && sql[k] == ')') {
                    push(OraTokKind::OuterJoin, "(+)");
                    i = k + 1;
                    continue;
                }
            }
        }
        if (i + 1 < n) {
            const std::string_view two = sql.substr(i, 2);
            if (two == "||" || two == "<=" || two == ">=" || two == "<>" || two == "!=" || two == "^=" || two == ":=" || two == "=>") {
                push(OraTokKind::Symbol, std::string(two));
                i += 2;
                continue;
            }
        }
        push(OraTokKind::Symbol, std::string(1, c));
        ++i;
    }
    return toks;
}

}  // namespace oradialect
