/*
 * Checks how CMySqlAnalyze turns a script into statements: words come back joined by single
 * spaces, comments and block keywords are dropped, VAR values and SET directives are applied, and
 * each statement gets a kind, a table name and counts. Refused scripts must give both a code and a
 * message. Text may be fed whole or line by line, and input that does not fit the word limit is
 * refused rather than cut. Each pass starts with Reset and calls NextStatement until an empty
 * statement ends it or a missing one reports an error.
 */
#include <gtest/gtest.h>

#include "SqlTestUtil.h"
#include "platform/MsgBox.h"

using Lines = std::vector<std::string>;

namespace {

// Runs the whole text without comments; when the pass fails, the result ends with "!" and the
// message.
Lines Statements(std::u16string_view text) {
    CMySqlAnalyze a;
    a.SetText(text, CMyWord::kDropComments);
    return StatementsOf(a);
}

// The error of the first failing statement: its code and text.
std::pair<int, std::string> ErrorOf(std::u16string_view text) {
    // A failed pass counts -1, and only then are the code and message of the failing statement
    // read.
    CMySqlAnalyze a;
    a.SetText(text, CMyWord::kDropComments);
    EXPECT_EQ(a.CountStatements(), -1) << U16ToUtf8(text);
    return {a.GetErrCode(), U16ToUtf8(a.GetErrMsg())};
}

}  // namespace

TEST(SqlAnalyze, EmptyText) {
    CMySqlAnalyze a;
    a.SetText(u"", CMyWord::kDropComments);
    // The end of the text is an empty statement, not a missing one; a missing one would mean an
    // error.
    auto s = a.NextStatement();
    ASSERT_TRUE(s);
    EXPECT_TRUE(s->empty());
    EXPECT_EQ(a.CountStatements(), 0);
    // Text made only of comments holds no statement.
    a.SetText(u"-- only a comment\r\n/* and another */", CMyWord::kDropComments);
    EXPECT_EQ(a.CountStatements(), 0);
}

TEST(SqlAnalyze, StatementsAreJoinedAsTheServerReadsThem) {
    // Words are joined by single spaces, so "a.b, c" reads "a.b , c" and "(1)" reads "( 1 )".
    // Quoted text, CR LF inside it included, and operators such as !=, ^=, (+) and || stay whole.
    // Of a PL/SQL block only the inner statements, END and END LOOP are kept. An open quote runs
    // to the end of the text, while an open comment simply ends it.
    struct Case {
        std::u16string script;
        Lines statements;
    } cases[] = {
        {u"select a.b, c from t where x = 1;", {"select a.b , c from t where x = 1"}},
        {u"insert into t values (1);\r\n-- c\r\nupdate t set a = 2;\r\n/* x; */ delete from t",
         {"insert into t values ( 1 )", "update t set a = 2", "delete from t"}},
        // texts, names and operators keep their meaning
        {u"select 'a;b''c', \"My Col\", q'[it's]', N'x' from t@lnk where a != 1 and b ^= 2 and c <> 3",
         {"select 'a;b''c' , \"My Col\" , q'[it's]' , N'x' from t@lnk where a != 1 and b ^= 2 and c <> 3"}},
        {u"select 1.5e-3, .5, obj#, v$x.y from sys.obj$ where a(+) = b and s || 'x' >= :=",
         {"select 1.5e-3 , .5 , obj# , v$x.y from sys.obj$ where a (+) = b and s || 'x' >= :="}},
        {u"select 'line1\r\nline2' from dual", {"select 'line1\r\nline2' from dual"}},
        // PL/SQL block words
        {u"BEGIN\r\nFOR i IN 1..3 LOOP\r\ninsert into t values (i);\r\nEND LOOP;\r\nEND;",
         {"insert into t values ( i )", "END LOOP", "END"}},
        {u"DECLARE x NUMBER;", {"DECLARE x NUMBER"}},
        {u"DECLARE x NUMBER BEGIN null; END;", {"DECLARE x NUMBER", "null", "END"}},
        {u"PROCEDURE p(a NUMBER) IS BEGIN delete from t; END; WHILE x LOOP commit; END LOOP;",
         {"delete from t", "END", "commit", "END LOOP"}},
        // an unterminated quote or comment runs to the end
        {u"select 'abc from t; delete from t", {"select 'abc from t; delete from t"}},
        {u"select 1 from dual /* delete from t;", {"select 1 from dual"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Statements(c.script), c.statements) << U16ToUtf8(c.script);
}

TEST(SqlAnalyze, CountersKindAndTableName) {
    CMySqlAnalyze a;
    // GetCount(0) counts the VAR line too, giving 2, but only the select is returned, with &n
    // replaced by its value.
    a.SetText(u"VAR n := 10;\r\nselect * from t where a = &n;", CMyWord::kDropComments);
    EXPECT_EQ(StatementsOf(a), (Lines{"select * from t where a = 10"}));
    EXPECT_EQ(a.GetCount(0), 2);
    EXPECT_EQ(a.GetSelectCount(), 1);
    EXPECT_EQ(a.GetActionCount(), 0);

    a.SetText(u"insert into s.t@l values (1); update \"My\"\"T\" set a = 1; delete t where x = 1;"
              u" delete from u; insert all into t1 values (1) select * from dual; merge into m; select 1 from t",
              CMyWord::kDropComments);
    // The kinds are 1 for select, 2 insert, 3 update, 4 delete and 9 merge. The table name loses
    // its schema, database link and quotes, with "" undone. Insert all names its first table, and
    // merge and select give none here.
    struct Expect {
        int kind;
        std::u16string table;
    } expected[] = {{2, u"t"}, {3, u"My\"T"}, {4, u"t"}, {4, u"u"}, {2, u"t1"}, {9, u""}, {1, u""}};
    a.Reset();
    for (const auto& e : expected) {
        auto s = a.NextStatement();
        ASSERT_TRUE(s && !s->empty());
        EXPECT_EQ(a.GetKind(), e.kind) << U16ToUtf8(*s);
        EXPECT_EQ(a.GetTableName(), e.table) << U16ToUtf8(*s);
    }
    // There are seven statements but six semicolons, because the last has none; every statement
    // except the select counts as an action, hence 6.
    EXPECT_EQ(a.CountStatements(), 7);
    EXPECT_EQ(a.CountSemicolons(), 6);
    EXPECT_EQ(a.GetCount(1), 1);
    EXPECT_EQ(a.GetCount(2), 2);
    EXPECT_EQ(a.GetCount(3), 1);
    EXPECT_EQ(a.GetCount(4), 2);
    EXPECT_EQ(a.GetCount(5), 1);
    EXPECT_EQ(a.GetActionCount(), 6);
    // FindWord looks only in the current text and ignores case, so "rowid" is found once the text
    // holds ROWID.
    EXPECT_FALSE(a.FindWord(u"rowid"));
    a.SetText(u"select ROWID from t", CMyWord::kDropComments);
    EXPECT_TRUE(a.FindWord(u"rowid"));
}

TEST(SqlAnalyze, VariablesAndDates) {
    // &name and :name are both replaced, even after a dot, by VAR's value as written. Both = and
    // := assign, names ignore case, and a later VAR applies only from its own place on. A #...#
    // value becomes to_date with month and day padded to two digits, whether it uses slashes or
    // dashes.
    struct Case {
        std::u16string script;
        Lines statements;
    } cases[] = {
        {u"VAR s = 'x''y'; VAR n = v; select &s, :n, t.&n from t", {"select 'x''y' , v , t.v from t"}},
        // a later definition replaces the value from there on
        {u"VAR n = 1; select &n from t; VAR N := 2; select &n from t", {"select 1 from t", "select 2 from t"}},
        {u"VAR d = #2024/5/31#; select * from t where d = &d",
         {"select * from t where d = to_date('2024/05/31','yyyy/mm/dd')"}},
        {u"VAR d = #2024-2-29#; select &d from t", {"select to_date('2024/02/29','yyyy/mm/dd') from t"}},
    };
    for (const auto& c : cases) EXPECT_EQ(Statements(c.script), c.statements) << U16ToUtf8(c.script);
}

TEST(SqlAnalyze, RefusedScriptsGiveTheirMessage) {
    // Thirty-one characters is too long for a variable name.
    const std::u16string name31(31, u'v');
    std::u16string vars21;
    // Twenty-one VAR lines, more than the number allowed.
    for (int i = 0; i < 21; ++i) vars21 += u"VAR v" + IntToU16(i) + u" = 1;";
    // Code -1 is a statement that starts with no statement word. Code -2 is a variable badly
    // written or never defined. Code -5 is a date part out of range, -4 a part with too many
    // digits, and 0 an error inside a VAR or SET line. The TITLE text of 59 x plus its two quotes
    // is 61 characters and too long, and FIELD_MAX must lie from 3 to 500.
    struct Case {
        std::u16string script;
        int code;
        std::string message;
    } cases[] = {
        {u"( select 1 from dual)", -1, "処理できません。(()"},
        {u"1 from dual", -1, "処理できません。(1)"},
        {u"select &1 from t", -2, "不正な変数です。(1)"},
        {u"select * from t where a = &-- nothing follows", -2, "不正な変数です。()"},
        {u"select &x from t", -2, "定義されていない変数が指定されました。(x)"},
        {u"VAR d = #2024/5#; select &d from t", -5, "指定された変数が不正な日付です。(d)"},
        {u"VAR d = #2024/0/1#; select &d from t", -5, "指定された変数が不正な日付です。(d)"},
        {u"VAR d = #2024/2/30#; select &d from t", -5, "指定された変数が不正な日付です。(d)"},
        {u"VAR d = #2024/13/1#; select &d from t", -5, "指定された変数が不正な日付です。(d)"},
        {u"VAR d = #20245/1/1#; select &d from t", -4, "指定された変数が不正な日付です。(d)"},
        {u"VAR d = #2024/123/1#; select &d from t", -4, "指定された変数が不正な日付です。(d)"},
        {u"VAR ( = 1;", 0, "不正な変数が記述されました。(()"},
        {u"VAR " + name31 + u" = 1;", 0, "変数の文字数が長すぎます。(" + U16ToUtf8(name31) + ")"},
        {vars21, 0, "変数の指定最大数を超えました。"},
        {u"VAR x 1;", 0, "変数の代入式がありません。"},
        {u"VAR x = (;", 0, "変数の値は文字、数値で指定してください。"},
        {u"VAR x = 1", 0, "変数の終端文字がありません。"},
        {u"SET ( = 1;", 0, "不正なシステム変数が記述されました。(()"},
        {u"SET TITLE 'x';", 0, "システム変数の代入式がありません。"},
        {u"SET TITLE = 1;", 0, "システム変数(TITLE)の値は文字列である必要があります。(1)"},
        {u"SET TITLE = '" + std::u16string(59, u'x') + u"';", 0,
         "システム変数(TITLE)のサイズが大きすぎます。('" + std::string(59, 'x') + "')"},
        {u"SET FIELD_MAX = 'a';", 0, "システム変数(FIELD_MAX)の値は数字である必要があります。('a')"},
        {u"SET FIELD_MAX = 2;", 0, "システム変数(FIELD_MAX)は3から500の間を指定してください。(2)"},
        {u"SET FIELD_MAX = 501;", 0, "システム変数(FIELD_MAX)は3から500の間を指定してください。(501)"},
        {u"SET SERVEROUTPUT = 1;", 0, "定義にないシステム変数が指定されました。(SERVEROUTPUT)"},
        {u"SET TITLE = 'x'", 0, "システム変数の終端文字がありません。"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorOf(c.script), std::make_pair(c.code, c.message)) << U16ToUtf8(c.script);
    }
}

TEST(SqlAnalyze, ErrorTextCutsALongWord) {
    // For a 100-character name the message keeps 94 characters: the 20 of the prefix and bracket
    // plus 74 of the name, then ".." and ")".
    const std::u16string name(100, u'x');
    auto [code, text] = ErrorOf(u"select &" + name + u" from t");
    EXPECT_EQ(code, -2);
    const std::u16string msg = Utf8ToU16(text);
    EXPECT_EQ(msg.size(), 97u);  // 94 characters, "..", ")"
    EXPECT_EQ(msg, u"定義されていない変数が指定されました。(" + std::u16string(74, u'x') + u"..)");
}

TEST(SqlAnalyze, SetDirectivesHoldForLaterStatementsAndEveryPass) {
    CMySqlAnalyze a;
    a.SetText(u"select 1 from dual; SET TITLE = '売上'; SET FIELD_MAX := 3; select 2 from dual;"
              u" SET FIELD_MAX = 500; select 3 from dual",
              CMyWord::kDropComments);
    // Each pass after Reset starts with no title and FIELD_MAX 50, and a SET holds only for the
    // statements after it.
    for (int pass = 0; pass < 2; ++pass) {
        a.Reset();
        ASSERT_EQ(a.NextStatement(), std::u16string_view(u"select 1 from dual"));
        EXPECT_FALSE(a.GetTitle());
        EXPECT_EQ(a.GetFieldMax(), 50);
        ASSERT_EQ(a.NextStatement(), std::u16string_view(u"select 2 from dual"));
        EXPECT_EQ(a.GetTitle(), std::u16string_view(u"'売上'"));
        EXPECT_EQ(a.GetFieldMax(), 3);
        ASSERT_EQ(a.NextStatement(), std::u16string_view(u"select 3 from dual"));
        EXPECT_EQ(a.GetFieldMax(), 500);
        EXPECT_EQ(a.NextStatement(), std::u16string_view(u""));
    }
    // Two passes still give six, three selects and three SET lines, so a second pass does not add
    // to the count.
    EXPECT_EQ(a.GetCount(0), 6);
}

TEST(SqlAnalyze, NamesStayAcrossResetsValuesDoNot) {
    CMySqlAnalyze a;
    a.SetText(u"select &x from dual; VAR x = 1;", CMyWord::kDropComments);
    EXPECT_EQ(a.CountStatements(), -1);
    EXPECT_EQ(a.GetErrMsg(), u"定義されていない変数が指定されました。(x)");
    a.SetText(u"VAR x = 1;", CMyWord::kDropComments);
    EXPECT_EQ(a.CountStatements(), 0);
    // the name is known from the earlier text, its value is not
    a.SetText(u"select &x from dual", CMyWord::kDropComments);
    EXPECT_EQ(a.CountStatements(), -1);
    // Code -3 is a name known but without a value, unlike -2 for a name never seen.
    EXPECT_EQ(a.GetErrCode(), -3);
    EXPECT_EQ(a.GetErrMsg(), u"指定されていない変数です。(x)");
}

TEST(SqlAnalyze, LineByLineInput) {
    CMySqlAnalyze a;
    // Lines are fed one at a time. A quote spanning them keeps a CR LF where each line ended, and
    // a comment across lines is dropped.
    a.BeginText(CMyWord::kDropComments);
    for (auto line : {u"  insert into t -- note\n", u"  values ('a\n", u"b'); /* x\n", u"*/ update u\n",
                      u"  set a = 1;\n"}) {
        a.AddText(line);
    }
    a.EndText();
    EXPECT_EQ(StatementsOf(a), (Lines{"insert into t values ( 'a\r\nb' )", "update u set a = 1"}));
    // After the last statement has been read the kind is back to 0.
    EXPECT_EQ(a.GetKind(), 0);
}

// Junk never crashes or stalls; a 10 MB script without ";" is one statement.
TEST(SqlAnalyze, BadInput) {
    std::u16string junk;
    // A linear congruential generator with a fixed seed, so the junk is the same on every run.
    unsigned seed = 12345;
    for (int i = 0; i < 200000; ++i) {
        seed = seed * 1103515245u + 12345u;
        // Takes bits 16 to 30 of the seed. One value in seven becomes a wide character from U+3000
        // up, and the rest may be any ASCII code, controls included.
        const unsigned r = (seed >> 16) & 0x7fff;
        // mostly ASCII with the characters that drive the splitter, some wide ones
        junk += static_cast<char16_t>(r % 7 == 0 ? 0x3000 + r % 300 : r % 128);
    }
    for (int mode : {0, 1}) {
        CMySqlAnalyze a;
        a.SetText(junk, mode);
        (void)a.CountStatements();
        a.Reset();
        std::size_t lines = 0, chars = 0;
        while (auto line = a.NextFormatLine()) {
            ++lines;
            chars += line->size();
        }
        // A loose bound: the formatted output may not exceed 300 characters per input character.
        EXPECT_LT(chars, junk.size() * 300);
        CMySqlAnalyze b;
        b.BeginText(mode);
        // Pieces of 997 characters, so the breaks fall inside words, quotes and comments.
        for (std::size_t p = 0; p < junk.size(); p += 997) b.AddText(std::u16string_view(junk).substr(p, 997));
        b.EndText();
        (void)b.CountStatements();
    }

    std::u16string big;
    // 10u << 20 is 10,485,760 characters.
    big.reserve(10u << 20);
    big += u"select ";
    while (big.size() < (10u << 20)) big += u"column_value_00001 , ";
    big += u"x from t";
    CMySqlAnalyze a;
    a.SetText(big, CMyWord::kDropComments);
    a.Reset();
    auto s = a.NextStatement();
    ASSERT_TRUE(s);
    // The words are already one space apart, so the joined statement is exactly as long as the
    // input.
    EXPECT_EQ(s->size(), big.size());
    EXPECT_EQ(a.NextStatement(), std::u16string_view(u""));
}

// Words that do not fit are never left out silently: the splitter says so
// once, and the analyser and the formatter refuse the text.
TEST(SqlAnalyze, TextBeyondTheLimitIsRefusedNotCut) {
    ScriptedAnswerer answers;
    // 40 is the word limit, and the quoted name in the second statement does not fit.
    CMySqlAnalyze a(40);
    a.SetText(u"select a from t; delete from t where name = 'a long name that does not fit';",
              CMyWord::kDropComments);
    // The splitter shows its box once, when the text is set, not once per pass.
    ASSERT_EQ(answers.Count(), 1u);
    EXPECT_EQ(answers.Last().caption, u"単語取得中");
    EXPECT_EQ(answers.Last().text, u"領域の確保に失敗しました。");
    EXPECT_EQ(a.CountStatements(), -1);
    EXPECT_EQ(a.GetErrCode(), CMySqlAnalyze::kErrNoRoom);
    EXPECT_EQ(a.GetErrMsg(), u"領域の確保に失敗しました。");
    // Formatting refuses the text too and gives no line at all.
    a.Reset();
    EXPECT_FALSE(a.NextFormatLine());
    EXPECT_EQ(a.GetErrCode(), CMySqlAnalyze::kErrNoRoom);

    // a quoted text that spans lines counts against the limit while it is pending
    CMySqlAnalyze b(40);
    // The three pieces pass the limit only because the quote stays open across them; the failure
    // shows on NextStatement, and the splitter shows one more box.
    b.BeginText(CMyWord::kDropComments);
    b.AddText(u"insert into t values ('first line");
    b.AddText(u"second line of the same text");
    b.AddText(u"');");
    b.EndText();
    EXPECT_FALSE(b.NextStatement());
    EXPECT_EQ(b.GetErrCode(), CMySqlAnalyze::kErrNoRoom);
    EXPECT_EQ(answers.Count(), 2u);

    // within the limit nothing is refused
    CMySqlAnalyze c(200);
    // With a limit of 200 a text of the same form gives two statements and no box.
    c.SetText(u"select a from t; delete from t where name = 'a long name that does fit';", CMyWord::kDropComments);
    EXPECT_EQ(c.CountStatements(), 2);
    EXPECT_EQ(answers.Count(), 2u);
}
