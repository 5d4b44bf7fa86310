#include "orastore/OraLexer.h"
#include "orastore/OraSqlTokTree.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Kinds and texts of the significant tokens, one letter per kind.
std::string Shape(std::string_view sql) {
    std::string out;
    for (const OraToken& t : OraLexSignificant(sql)) {
        const char* k = "WQSNBYCPX";
        out += k[static_cast<int>(t.kind)];
        out += std::string(t.text) + (t.closed ? " " : "! ");
    }
    return out;
}

std::string Dialect(std::string_view sql) {
    auto toks = oradialect::TokenizeOracleSql(sql);
    if (!toks) return "<unreadable>";
    std::string out;
    for (const auto& t : *toks) out += t.text + " ";
    return out;
}

}  // namespace

TEST(OraLexer, OneLexerForDefinitionsAndTheDialect) {
    const std::pair<const char*, const char*> shapes[] = {
        {"a.b||'x''y'", "Wa Y. Wb Y|| S'x''y' "},
        {"q'[it's]' N'ab' nq'{c}' x'0A'", "Sq'[it's]' SN'ab' Snq'{c}' Xx'0A' "},
        {"n:=:new.id <> ? =>", "Wn Y:= B:new Y. Wid Y<> B? Y=> "},
        {"1..2 1.5e3 .5", "N1 Y. N.2 N1.5e3 N.5 "},
        {"'open", "S'open! "},
        {"\"Mixed \"\"Q\"\"\" q x", "Q\"Mixed \"\"Q\"\"\" Wq Wx "},
    };
    for (const auto& [sql, shape] : shapes) EXPECT_EQ(Shape(sql), shape) << sql;
    EXPECT_EQ(OraStringValue(OraLexSignificant("q'<a'b>'")[0]), "a'b");
    EXPECT_EQ(OraStringValue(OraLexSignificant("N'it''s'")[0]), "it's");
    EXPECT_EQ(OraNameOf(OraLexSignificant("\"a\"\"b\"")[0]), "a\"b");

    // The rewriter's view of the same tokens: texts in SQLite's form, (+) one token.
    EXPECT_EQ(Dialect("select q'[it's]' from t where a.x = b.x ( + ) -- c"),
              "select 'it''s' from t where a . x = b . x (+) ");
    for (const char* bad : {"select 'open", "select /* open", "select \"\" from t", "select \"open"})
        EXPECT_EQ(Dialect(bad), "<unreadable>") << bad;
}
