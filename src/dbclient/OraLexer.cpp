#include "dbclient/OraLexer.h"

namespace {

bool IsWordStart(unsigned char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c >= 0x80; }
bool IsWordChar(unsigned char c) { return IsWordStart(c) || (c >= '0' && c <= '9') || c == '$' || c == '#'; }
bool IsDigit(unsigned char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::vector<OraToken> OraLex(std::string_view s) {
    std::vector<OraToken> out;
    std::size_t i = 0;
    const std::size_t n = s.size();
    while (i < n) {
        const std::size_t start = i;
        const unsigned char c = static_cast<unsigned char>(s[i]);
        OraTokKind kind = OraTokKind::Symbol;
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v') {
            while (i < n && (s[i] == ' ' || s[i] == '\t' || s[i] == '\r' || s[i] == '\n' || s[i] == '\f' || s[i] == '\v')) ++i;
            kind = OraTokKind::Space;
        } else if (c == '-' && i + 1 < n && s[i + 1] == '-') {
            while (i < n && s[i] != '\n') ++i;
            kind = OraTokKind::Comment;
        } else if (c == '/' && i + 1 < n && s[i + 1] == '*') {
            const std::size_t end = s.find("*/", i + 2);
            i = end == std::string_view::npos ? n : end + 2;
            kind = OraTokKind::Comment;
        } else if ((c == 'x' || c == 'X') && i + 1 < n && s[i + 1] == '\'') {
            const std::size_t end = s.find('\'', i + 2);
            i = end == std::string_view::npos ? n : end + 1;
            kind = OraTokKind::Blob;
        } else if (c == '\'') {
            ++i;
            while (i < n) {
                if (s[i] == '\'') {
                    if (i + 1 < n && s[i + 1] == '\'') { i += 2; continue; }
                    ++i;
                    break;
                }
                ++i;
            }
            kind = OraTokKind::String;
        } else if (c == '"') {
            ++i;
            while (i < n) {
                if (s[i] == '"') {
                    if (i + 1 < n && s[i + 1] == '"') { i += 2; continue; }
                    ++i;
                    break;
                }
                ++i;
            }
            kind = OraTokKind::Quoted;
        } else if (IsDigit(c) || (c == '.' && i + 1 < n && IsDigit(static_cast<unsigned char>(s[i + 1])))) {
            while (i < n && IsDigit(static_cast<unsigned char>(s[i]))) ++i;
            if (i < n && s[i] == '.') {
                ++i;
                while (i < n && IsDigit(static_cast<unsigned char>(s[i]))) ++i;
            }
            if (i < n && (s[i] == 'e' || s[i] == 'E')) {
                std::size_t j = i + 1;
                if (j < n && (s[j] == '+' || s[j] == '-')) ++j;
                if (j < n && IsDigit(static_cast<unsigned char>(s[j]))) {
                    i = j;
                    while (i < n && IsDigit(static_cast<unsigned char>(s[i]))) ++i;
                }
            }
            kind = OraTokKind::Number;
        } else if (IsWordStart(c)) {
            while (i < n && IsWordChar(static_cast<unsigned char>(s[i]))) ++i;
            kind = OraTokKind::Word;
        } else {
            ++i;
            kind = OraTokKind::Symbol;
        }
        out.push_back({kind, s.substr(start, i - start)});
    }
    return out;
}

std::vector<OraToken> OraLexSignificant(std::string_view sql) {
    std::vector<OraToken> all = OraLex(sql);
    std::vector<OraToken> out;
    out.reserve(all.size());
    for (const OraToken& t : all)
        if (t.kind != OraTokKind::Space && t.kind != OraTokKind::Comment) out.push_back(t);
    return out;
}

std::string OraUpperAscii(std::string_view text) {
    std::string out(text);
    for (char& ch : out)
        if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    return out;
}

std::string OraNameOf(const OraToken& token) {
    if (token.kind == OraTokKind::Quoted) {
        std::string_view body = token.text.substr(1);
        if (!body.empty() && body.back() == '"') body.remove_suffix(1);
        std::string out;
        for (std::size_t i = 0; i < body.size(); ++i) {
            out += body[i];
            if (body[i] == '"' && i + 1 < body.size() && body[i + 1] == '"') ++i;
        }
        return out;
    }
    return OraUpperAscii(token.text);
}

std::string OraStringValue(const OraToken& token) {
    std::string_view body = token.text.substr(1);
    if (!body.empty() && body.back() == '\'') body.remove_suffix(1);
    std::string out;
    for (std::size_t i = 0; i < body.size(); ++i) {
        out += body[i];
        if (body[i] == '\'' && i + 1 < body.size() && body[i + 1] == '\'') ++i;
    }
    return out;
}

std::string SqlQuoteName(std::string_view name) {
    std::string out = "\"";
    for (char ch : name) {
        out += ch;
        if (ch == '"') out += '"';
    }
    out += '"';
    return out;
}

std::string SqlQuoteText(std::string_view text) {
    std::string out = "'";
    for (char ch : text) {
        out += ch;
        if (ch == '\'') out += '\'';
    }
    out += '\'';
    return out;
}

bool OraIsWord(const OraToken& token, std::string_view keyword) {
    if (token.kind != OraTokKind::Word || token.text.size() != keyword.size()) return false;
    for (std::size_t i = 0; i < keyword.size(); ++i) {
        char a = token.text[i];
        if (a >= 'a' && a <= 'z') a = static_cast<char>(a - 'a' + 'A');
        char b = keyword[i];
        if (b >= 'a' && b <= 'z') b = static_cast<char>(b - 'a' + 'A');
        if (a != b) return false;
    }
    return true;
}
