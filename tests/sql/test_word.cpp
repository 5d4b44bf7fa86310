#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "SqlTestUtil.h"
#include "platform/FileIo.h"
#include "support/TestFiles.h"

using Words = std::vector<std::string>;

namespace {

Words Split(std::u16string_view text, int mode = CMyWord::kKeepComments) {
    CMyWord w;
    w.SetMode(mode);
    w.Split(text);
    return WordsOf(w);
}

Words SplitLines(std::initializer_list<std::u16string_view> lines, int mode = CMyWord::kKeepComments) {
    CMyWord w;
    w.Clear(mode);
    for (auto line : lines) w.AddLine(line);
    w.Flush();
    return WordsOf(w);
}

}  // namespace

TEST(SqlWord, EmptyTextHasNoWords) {
    CMyWord w;
    EXPECT_EQ(w.Split(u""), 0);
    EXPECT_EQ(w.GetCount(), 0);
    EXPECT_TRUE(w.GetWord(0).empty());
    EXPECT_TRUE(w.GetWord(-1).empty());
    EXPECT_EQ(w.Split(u" \t\r\n "), 0);
}

TEST(SqlWord, WordClasses) {
    struct Case {
        std::u16string text;
        Words words;
    } cases[] = {
        {u"select a_1, 表名 from t", {"Tselect", "Ta_1", "S,", "T表名", "Tfrom", "Tt"}},
        // numbers: a letter makes a text word; one point at most
        {u"1e5 12ab 12.5 1.2.3 7.", {"T1e5", "T12ab", "N12.5", "N1.2", "R.", "N3", "N7."}},
        // the exponent's sign stays with its number; a number may start with its point
        {u"1.5e-3 2E+10 (.5)", {"T1.5e-3", "T2E+10", "S(", "N.5", "S)"}},
        {u"x(+) a<=b a<>b a>=b a||b x:=1", {"Tx", "S(+)", "Ta", "S<=", "Tb", "Ta", "S<>", "Tb", "Ta", "S>=", "Tb",
                                              "Ta", "S||", "Tb", "Tx", "S:=", "N1"}},
        // inequality operators stay one symbol
        {u"a!=b a^=b a~=b", {"Ta", "S!=", "Tb", "Ta", "S^=", "Tb", "Ta", "S~=", "Tb"}},
        // quoted texts: doubled quote, the other quote and # are plain text
        {u"'it''s' \"a'b\" 'x#y' ''", {"T'it''s'", "T\"a'b\"", "T'x#y'", "T''"}},
        // N'..' and q'[..]' are one literal with their prefix
        {u"N'äb' q'[it's]' nq'{x'y}' Q'!a'!'", {"TN'äb'", "Tq'[it's]'", "Tnq'{x'y}'", "TQ'!a'!'"}},
        // names may hold $ and #
        {u"v$session order# sys.obj$", {"Tv$session", "Torder#", "Tsys", "R.", "Tobj$"}},
        // joiners and host prefixes
        {u"a.b a . b a. b t@lnk", {"Ta", "R.", "Tb", "Ta", "S.", "Tb", "Ta", "S.", "Tb", "Tt", "R@", "Tlnk"}},
        {u"&name :name a&name & x a:b", {"H&", "Tname", "H:", "Tname", "Ta", "R&", "Tname", "S&", "Tx", "Ta", "R:", "Tb"}},
        // a quoted text counts as a word for the joiner rule; after a comment nothing does
        {u"'a'.b a/*x*/.b", {"T'a'", "R.", "Tb", "Ta", "C/*x*/", "S.", "Tb"}},
        // # opens a quoted text only as the value of VAR
        {u"VAR d = #2024/05/31#; a # b", {"TVAR", "Td", "S=", "T#2024/05/31#", "S;", "Ta", "S#", "Tb"}},
        {u"VAR d = #20##", {"TVAR", "Td", "S=", "T#20#", "S#"}},
        // comments kept, with their markers, without the line break
        {u"-- c\r\nselect /* b\r\n */ 1 --x", {"C-- c", "Tselect", "C/* b\r\n */", "N1", "C--x"}},
        {u"-- lone LF ends it\nselect", {"C-- lone LF ends it", "Tselect"}},
        {u"--a\rb\r\nc", {"C--a\rb", "Tc"}},
        // unterminated quote and comment run to the end
        {u"x 'abc\r\ndef", {"Tx", "T'abc\r\ndef"}},
        {u"x /* abc", {"Tx", "C/* abc"}},
        // control characters: blanks outside, part of the text inside a quote
        {std::u16string(u"a\x01" u"b '\x01\n" u"\0x'", 10), {"Ta", "Tb", std::string("T'\x01\n\0x'", 7)}},
        {u"a`b \x7f", {"Ta`b", "T\x7f"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Split(c.text), c.words) << U16ToUtf8(c.text);
}

TEST(SqlWord, DroppedCommentsAndFind) {
    EXPECT_EQ(Split(u"-- c\r\nselect /* x */ a", CMyWord::kDropComments), (Words{"Tselect", "Ta"}));
    CMyWord w;
    w.Split(u"SELECT rowid FROM t");
    EXPECT_TRUE(w.Find(u"select"));
    EXPECT_TRUE(w.Find(u"ROWID"));
    EXPECT_FALSE(w.Find(u"row"));
}

TEST(SqlWord, LineByLineCarriesCommentsAndQuotes) {
    // a block comment across lines is one word in keep mode, gone in mode 0
    EXPECT_EQ(SplitLines({u"/* a", u"b */ c"}), (Words{"C/* a\r\nb */", "Tc"}));
    EXPECT_EQ(SplitLines({u"/* a", u"b */ c"}, CMyWord::kDropComments), (Words{"Tc"}));
    // a quoted text across lines: pieces joined by CR LF, leading blanks kept
    EXPECT_EQ(SplitLines({u"x = 'ab", u"  cd' y"}), (Words{"Tx", "S=", "T'ab\r\n  cd'", "Ty"}));
    EXPECT_EQ(SplitLines({u"q'[a", u"b']", u"c]' z"}), (Words{"Tq'[a\r\nb']\r\nc]'", "Tz"}));
    // stored source lines come with their line feed
    EXPECT_EQ(SplitLines({u"insert into t values ('a\n", u"b');\n"}),
              (Words{"Tinsert", "Tinto", "Tt", "Tvalues", "S(", "T'a\r\nb'", "S)", "S;"}));
    // Flush: an open quote is a text word, an open comment a word only in keep mode
    EXPECT_EQ(SplitLines({u"a 'open"}), (Words{"Ta", "T'open"}));
    EXPECT_EQ(SplitLines({u"a /* open", u"more"}), (Words{"Ta", "C/* open\r\nmore"}));
    EXPECT_EQ(SplitLines({u"a /* open", u"more"}, CMyWord::kDropComments), (Words{"Ta"}));
    // the # rule counts words across lines
    EXPECT_EQ(SplitLines({u"VAR d =", u"#2024/1/2#;"}), (Words{"TVAR", "Td", "S=", "T#2024/1/2#", "S;"}));
}

TEST(SqlWord, ClearStartsOverAndSplitLeavesNothingOpen) {
    CMyWord w;
    w.Clear(CMyWord::kKeepComments);
    w.AddLine(u"a 'open");
    w.Clear(CMyWord::kKeepComments);  // nothing carried into the next text
    w.AddLine(u"b'");
    w.Flush();
    EXPECT_EQ(WordsOf(w), (Words{"Tb", "T'"}));
    w.Clear(CMyWord::kKeepComments);
    w.AddLine(u"/* open");
    w.Split(u"x");
    EXPECT_EQ(WordsOf(w), (Words{"Tx"}));
}

TEST(SqlWord, SaveToFileWritesAnsiRecords) {
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / "velmo_sqlword_save";
    std::filesystem::create_directories(dir);
    const std::u16string path = Utf8ToU16((dir / "words.tmp").string());
    CMyWord w;
    w.Split(u"select 表 from t;");
    ASSERT_TRUE(w.SaveToFile(path));
    const std::string bytes = ReadFileBytes(NativePath(path));
    EXPECT_EQ(bytes, "Tselect\r\nT\x95\x5C\r\nTfrom\r\nTt\r\nS;\r\n");
    EXPECT_FALSE(w.SaveToFile(Utf8ToU16((dir / "missing" / "words.tmp").string())));
    std::filesystem::remove_all(dir);
}
