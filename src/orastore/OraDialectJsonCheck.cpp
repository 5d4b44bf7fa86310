#include "orastore/OraDialectJsonCheck.h"

#include <sqlite3.h>

#include <set>
#include <string>

#include "orastore/OraDialectArgs.h"
#include "orastore/OraLexer.h"

namespace oradialect {
namespace {

// Deeper nesting is not well-formed here (it would only cost stack).
constexpr int kMaxNesting = 1000;

bool IsDigit(char c) { return c >= '0' && c <= '9'; }
bool IsHex(char c) { return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
bool IsNameChar(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == '$' ||
           static_cast<unsigned char>(c) >= 0x80;
}

// Reads a document by the syntax asked, and writes it in strict syntax (names
// quoted, literals in lower case, numerals as JSON has them) where asked to.
struct JsonSyntax {
    bool strict = false, scalars = false, uniqueKeys = false;
};

class JsonReader {
public:
    JsonReader(std::string_view text, const JsonSyntax& syntax, std::string* strict)
        : t_(text), s_(syntax), out_(strict) {}

    bool Document() {
        Skip();
        if (pos_ >= t_.size() || (!s_.scalars && t_[pos_] != '{' && t_[pos_] != '[')) return false;
        if (!Value(0)) return false;
        Skip();
        return pos_ == t_.size();
    }

private:
    void Put(std::string_view s) {
        if (out_) *out_ += s;
    }
    void Put(char c) {
        if (out_) *out_ += c;
    }
    bool Peek(char c) const { return pos_ < t_.size() && t_[pos_] == c; }
    bool Take(char c) {
        Skip();
        if (!Peek(c)) return false;
        ++pos_;
        Put(c);
        return true;
    }
    void Skip() {
        while (pos_ < t_.size() && (t_[pos_] == ' ' || t_[pos_] == '\t' || t_[pos_] == '\n' || t_[pos_] == '\r')) ++pos_;
    }
    bool IsQuote() const { return Peek('"') || (!s_.strict && Peek('\'')); }

    bool Value(int depth) {
        Skip();
        if (pos_ >= t_.size() || depth > kMaxNesting) return false;
        const char c = t_[pos_];
        if (c == '{') return Object(depth);
        if (c == '[') return Array(depth);
        if (IsQuote()) {
            std::string ignored;
            return String(ignored);
        }
        if (c == '-' || c == '+' || c == '.' || IsDigit(c)) return Number();
        return Literal();
    }

    bool Object(int depth) {
        Take('{');
        if (Take('}')) return true;
        std::set<std::string> keys;
        do {
            Skip();
            std::string key;
            if (!(IsQuote() ? String(key) : !s_.strict && Name(key))) return false;
            if (s_.uniqueKeys && !keys.insert(key).second) return false;
            if (!Take(':') || !Value(depth + 1)) return false;
        } while (Take(','));
        return Take('}');
    }

    bool Array(int depth) {
        Take('[');
        if (Take(']')) return true;
        do {
            if (!Value(depth + 1)) return false;
        } while (Take(','));
        return Take(']');
    }

    // A quoted string; key gets its characters (escapes as written but for the quote).
    bool String(std::string& key) {
        const char quote = t_[pos_++];
        Put('"');
        while (pos_ < t_.size()) {
            const char c = t_[pos_++];
            if (c == quote) {
                Put('"');
                return true;
            }
            if (c == '\\') {
                if (pos_ >= t_.size()) return false;
                const char e = t_[pos_++];
                if (e == 'u') {
                    if (pos_ + 4 > t_.size()) return false;
                    for (std::size_t k = 0; k < 4; ++k)
                        if (!IsHex(t_[pos_ + k])) return false;
                    Put(t_.substr(pos_ - 2, 6));
                    key += t_.substr(pos_ - 2, 6);
                    pos_ += 4;
                    continue;
                }
                if (std::string_view("\"\\/bfnrt").find(e) == std::string_view::npos && !(e == '\'' && !s_.strict))
                    return false;
                if (e == '\'') Put(e);
                else Put(t_.substr(pos_ - 2, 2));
                key += '\\';
                key += e;
                continue;
            }
            if (static_cast<unsigned char>(c) < 0x20) {
                if (s_.strict) return false;
                static constexpr char kHex[] = "0123456789abcdef";
                Put("\\u00");
                Put(kHex[c >> 4]);
                Put(kHex[c & 15]);
            } else if (c == '"') {
                Put("\\\"");  // inside a string quoted by '
            } else {
                Put(c);
            }
            key += c;
        }
        return false;
    }

    bool Name(std::string& key) {
        while (pos_ < t_.size() && IsNameChar(t_[pos_])) key += t_[pos_++];
        Put('"');
        Put(key);
        Put('"');
        return !key.empty();
    }

    std::string_view Digits() {
        const std::size_t from = pos_;
        while (pos_ < t_.size() && IsDigit(t_[pos_])) ++pos_;
        return t_.substr(from, pos_ - from);
    }

    // Strict: -?(0|[1-9][0-9]*)(.[0-9]+)?([eE][+-]?[0-9]+)?; lax also a leading
    // plus, leading zeros, and a point with digits on one side only.
    bool Number() {
        if (Peek('-')) Put('-');
        if (Peek('-') || (!s_.strict && Peek('+'))) ++pos_;
        std::string_view whole = Digits();
        if (s_.strict && (whole.empty() || (whole.size() > 1 && whole[0] == '0'))) return false;
        std::string_view fraction;
        const bool point = Peek('.');
        if (point) {
            ++pos_;
            fraction = Digits();
            if (s_.strict && fraction.empty()) return false;
        }
        if (whole.empty() && fraction.empty()) return false;
        while (whole.size() > 1 && whole[0] == '0') whole.remove_prefix(1);
        Put(whole.empty() ? std::string_view("0") : whole);
        if (!fraction.empty()) {
            Put('.');
            Put(fraction);
        }
        if (Peek('e') || Peek('E')) {
            Put(t_[pos_++]);
            if (Peek('+') || Peek('-')) Put(t_[pos_++]);
            const std::string_view exponent = Digits();
            if (exponent.empty()) return false;
            Put(exponent);
        }
        return true;
    }

    bool Literal() {
        std::string word;
        while (pos_ < t_.size() && IsNameChar(t_[pos_])) word += t_[pos_++];
        for (const char* w : {"true", "false", "null"})
            if (word == w || (!s_.strict && OraUpperAscii(word) == OraUpperAscii(w))) {  // lax: any letter case
                Put(w);
                return true;
            }
        return false;
    }

    std::string_view t_;
    const JsonSyntax& s_;
    std::string* out_;
    std::size_t pos_ = 0;
};

// Where the operand of IS JSON begins: after the nearest of these before it.
bool IsOperandBoundary(const Node& n) {
    if (n.group) return false;
    for (const char* sym : {",", "=", "<", ">", "<=", ">=", "<>", "!=", "^=", ";"})
        if (IsSym(n, sym)) return true;
    for (const char* word : {"AND", "OR", "NOT", "WHERE", "WHEN", "THEN", "ELSE", "ON", "HAVING", "SELECT", "CASE", "SET",
                             "RETURN", "CHECK"})
        if (IsKw(n, word)) return true;
    return false;
}

// The JSON text a value holds: its text, or where that is no JSON and is hex
// digits alone (the store keeps a RAW or BLOB as hex text), the bytes they
// spell when those are. False when neither is well-formed; strict, when
// given, gets the document in strict syntax.
bool ReadJsonValue(sqlite3_value* v, const JsonSyntax& syntax, std::string* strict) {
    std::string_view text = TextOf(v);
    if (sqlite3_value_type(v) == SQLITE_BLOB)
        text = {static_cast<const char*>(sqlite3_value_blob(v)), static_cast<std::size_t>(sqlite3_value_bytes(v))};
    auto withoutMark = [](std::string_view t) { return t.substr(0, 3) == "\xEF\xBB\xBF" ? t.substr(3) : t; };
    auto read = [&](std::string_view t) {
        if (strict) strict->clear();
        return JsonReader(withoutMark(t), syntax, strict).Document();
    };
    std::string bytes;
    return read(text) || (BytesOfHex(text, bytes) && read(bytes));
}

// ora_json_text(value): the document JSON_TABLE reads, in strict syntax; NULL
// when it is not well-formed (the table then has no rows, as a server's
// JSON_TABLE gives by default).
void FnJsonText(sqlite3_context* ctx, int, sqlite3_value** argv) {
    std::string strict;
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || !ReadJsonValue(argv[0], JsonSyntax{false, true, false}, &strict))
        return sqlite3_result_null(ctx);
    ResultText(ctx, strict);
}

// ora_is_json(value, flags): flags hold N (IS NOT JSON), S (strict), A
// (scalars allowed), U (unique keys).
void FnIsJson(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    if (argc != 2) return ResultError(ctx, kErrArgCount);
    // NULL and a zero-length value are unknown
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL || sqlite3_value_bytes(argv[0]) == 0) return sqlite3_result_null(ctx);
    const std::string_view flags = TextOf(argv[1]);
    auto has = [&](char f) { return flags.find(f) != std::string_view::npos; };
    const bool wellFormed = ReadJsonValue(argv[0], JsonSyntax{has('S'), has('A'), has('U')}, nullptr);
    sqlite3_result_int(ctx, wellFormed != has('N') ? 1 : 0);
}

}  // namespace

void RewriteIsJson(Seq& s) {
    for (std::size_t i = 1; i + 1 < s.size(); ++i) {
        if (!IsKw(s[i], "IS")) continue;
        std::size_t j = i + 1;
        std::string flags;
        if (IsKw(s[j], "NOT")) {
            flags += 'N';
            ++j;
        }
        if (j >= s.size() || !IsKw(s[j], "JSON")) continue;
        ++j;
        auto at = [&](std::size_t k, const char* w) { return k < s.size() && IsKw(s[k], w); };
        for (;;) {
            if (at(j, "FORMAT") && at(j + 1, "JSON")) {
                j += 2;
            } else if (at(j, "STRICT") || at(j, "LAX")) {
                if (at(j, "STRICT")) flags += 'S';
                ++j;
            } else if ((at(j, "ALLOW") || at(j, "DISALLOW")) && at(j + 1, "SCALARS")) {
                if (at(j, "ALLOW")) flags += 'A';
                j += 2;
            } else if ((at(j, "WITH") || at(j, "WITHOUT")) && at(j + 1, "UNIQUE") && at(j + 2, "KEYS")) {
                if (at(j, "WITH")) flags += 'U';
                j += 3;
            } else {
                break;
            }
        }
        std::size_t b = i;
        while (b > 0 && !IsOperandBoundary(s[b - 1])) --b;
        if (b == i) continue;
        const Seq args = JoinWith({Seq{MakeGroup(Slice(s, b, i))}, Seq{MakeTok(TokKind::String, "'" + flags + "'")}}, MakeSym(","));
        const Seq call{MakeWord("ora_is_json"), MakeGroup(args)};
        s.erase(s.begin() + static_cast<std::ptrdiff_t>(b), s.begin() + static_cast<std::ptrdiff_t>(j));
        s.insert(s.begin() + static_cast<std::ptrdiff_t>(b), call.begin(), call.end());
        i = b + call.size() - 1;
    }
}

void RegisterJsonCheckFunctions(sqlite3* db) {
    constexpr int kFlags = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    sqlite3_create_function_v2(db, "ora_is_json", 2, kFlags, nullptr, FnIsJson, nullptr, nullptr, nullptr);
    sqlite3_create_function_v2(db, "ora_json_text", 1, kFlags, nullptr, FnJsonText, nullptr, nullptr, nullptr);
}

}  // namespace oradialect
