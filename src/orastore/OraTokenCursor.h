// A cursor over the significant tokens of one Oracle statement, for the
// store's definition statements: accept/expect words and symbols, names as
// Oracle reads them, balanced groups and source spans. Failures throw
// DbProviderError with the "ORA-nnnnn: ..." text given.
#pragma once

#include "dbclient/DbProvider.h"
#include "orastore/OraLexer.h"
#include "orastore/OraValues.h"
#include "platform/OraReservedWords.h"
#include "platform/Text.h"

#include <string>
#include <string_view>
#include <utility>
#include <vector>

class OraTokenCursor {
public:
    explicit OraTokenCursor(std::string_view sql) : sql_(sql), t_(OraLexSignificant(sql)) {}

    [[noreturn]] static void Fail(const std::string& text) { throw DbProviderError(text); }

    bool AtEnd() const { return i_ >= t_.size(); }
    const OraToken* Peek(std::size_t ahead = 0) const { return i_ + ahead < t_.size() ? &t_[i_ + ahead] : nullptr; }
    bool IsWord(std::string_view w, std::size_t ahead = 0) const {
        const OraToken* t = Peek(ahead);
        return t && OraIsWord(*t, w);
    }
    bool IsSymbol(std::string_view s, std::size_t ahead = 0) const {
        const OraToken* t = Peek(ahead);
        return t && t->kind == OraTokKind::Symbol && t->text == s;
    }
    bool AcceptWord(std::string_view w) {
        if (!IsWord(w)) return false;
        ++i_;
        return true;
    }
    bool AcceptSymbol(std::string_view s) {
        if (!IsSymbol(s)) return false;
        ++i_;
        return true;
    }
    void ExpectWord(std::string_view w, const char* error) {
        if (!AcceptWord(w)) Fail(error);
    }
    void ExpectSymbol(std::string_view s, const char* error) {
        if (!AcceptSymbol(s)) Fail(error);
    }
    const OraToken& Next() {
        if (AtEnd()) Fail("ORA-00900: invalid SQL statement");
        return t_[i_++];
    }
    // An identifier (word or quoted), as Oracle names it.
    std::string Name(const char* error = "ORA-00904: : invalid identifier") {
        const OraToken* t = Peek();
        if (!t || (t->kind != OraTokKind::Word && t->kind != OraTokKind::Quoted)) Fail(error);
        ++i_;
        std::string name = OraNameOf(*t);
        if (name.empty() || name.size() > 128) Fail("ORA-00904: : invalid identifier");
        return name;
    }
    // [owner.]name
    std::pair<std::string, std::string> QualifiedName(const std::string& user,
                                                      const char* error = "ORA-00903: invalid table name") {
        std::string first = Name(error);
        if (AcceptSymbol(".")) return {first, Name(error)};
        return {user, first};
    }
    // The name of an object or column being made: a reserved word names
    // nothing unless it is quoted.
    std::string NewName(const char* error = "ORA-00904: : invalid identifier") {
        const OraToken* t = Peek();
        if (t && t->kind == OraTokKind::Word && IsOraReservedWord(Utf8ToU16(OraNameOf(*t)))) Fail(error);
        return Name(error);
    }
    std::pair<std::string, std::string> NewQualifiedName(const std::string& user,
                                                         const char* error = "ORA-00903: invalid table name") {
        std::string first = NewName(error);
        if (AcceptSymbol(".")) return {first, NewName(error)};
        return {user, first};
    }
    long long Integer(const char* error) {
        const OraToken* t = Peek();
        if (!t || t->kind != OraTokKind::Number) Fail(error);
        ++i_;
        return TextToInt64(t->text);
    }
    // Skips one balanced parenthesised group starting at "(" and returns its inner text.
    std::string_view Group() {
        ExpectSymbol("(", "ORA-00906: missing left parenthesis");
        int depth = 1;
        const std::size_t startIndex = i_;
        while (!AtEnd()) {
            if (IsSymbol("(")) ++depth;
            if (IsSymbol(")") && --depth == 0) {
                std::string_view inner = Span(startIndex, i_);
                ++i_;
                return inner;
            }
            ++i_;
        }
        Fail("ORA-00907: missing right parenthesis");
    }
    // Source text of tokens [from, to).
    std::string_view Span(std::size_t from, std::size_t to) const {
        if (from >= to) return {};
        const char* b = t_[from].text.data();
        const char* e = t_[to - 1].text.data() + t_[to - 1].text.size();
        return std::string_view(b, static_cast<std::size_t>(e - b));
    }
    std::size_t Pos() const { return i_; }
    // The source from the current token to the end of the statement.
    std::string_view Rest() const {
        if (AtEnd()) return {};
        const char* b = t_[i_].text.data();
        return std::string_view(b, static_cast<std::size_t>(sql_.data() + sql_.size() - b));
    }
    void SkipToEnd() { i_ = t_.size(); }

private:
    std::string_view sql_;
    std::vector<OraToken> t_;
    std::size_t i_ = 0;
};
