// A script split whole (the formatter, the SQL window) and line by line
// (saved-SQL sheets, dependency analysis) gives the same words and the same
// statements.
#include <gtest/gtest.h>

#include "SqlTestUtil.h"

namespace {

// The script's lines, cut at CR LF.
std::vector<std::u16string> LinesOf(std::u16string_view text) {
    std::vector<std::u16string> lines;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(u"\r\n", start);
        lines.emplace_back(text.substr(start, end == std::u16string_view::npos ? std::u16string_view::npos : end - start));
        if (end == std::u16string_view::npos) return lines;
        start = end + 2;
    }
}

struct BothWays {
    std::vector<std::string> wholeWords, lineWords, wholeStatements, lineStatements;
};

BothWays SplitBothWays(std::u16string_view script, int mode) {
    BothWays r;
    CMySqlAnalyze whole;
    whole.SetText(script, mode);
    CMySqlAnalyze byLine;
    byLine.BeginText(mode);
    for (const std::u16string& line : LinesOf(script)) byLine.AddText(line);
    byLine.EndText();
    for (int i = 0; i < whole.GetWordCount(); ++i) r.wholeWords.push_back(U16ToUtf8(whole.GetWord(i)));
    for (int i = 0; i < byLine.GetWordCount(); ++i) r.lineWords.push_back(U16ToUtf8(byLine.GetWord(i)));
    r.wholeStatements = StatementsOf(whole);
    r.lineStatements = StatementsOf(byLine);
    return r;
}

}  // namespace

TEST(SplitModes, WholeAndLineByLineAgree) {
    struct Case {
        std::u16string script;
        std::vector<std::string> statements;  // as the database gets them
    } cases[] = {
        // A joiner or host prefix at a line's end stands before a line break: a symbol.
        {u"select a.\r\nb from t;", {"select a . b from t"}},
        {u"select * from t@\r\nlink;", {"select * from t @ link"}},
        {u"select 'x'$\r\n1 from dual;", {"select 'x' $ 1 from dual"}},
        {u"select a\\\r\nb from dual;", {"select a \\ b from dual"}},
        {u"VAR X = 5;\r\nselect &\r\nX from dual;", {"select & X from dual"}},
        {u"VAR X = 5;\r\nselect 1 from dual where 5 = :\r\nX;", {"select 1 from dual where 5 = : X"}},
        {u"select a :\r\n= 1 from dual;", {"select a : = 1 from dual"}},
        // Host variables on the next line are still substituted.
        {u"VAR X = 5;\r\nselect 1 from dual\r\n where 5 = &X\r\n   and 5 = :X;",
         {"select 1 from dual where 5 = 5 and 5 = 5"}},
        {u"VAR D = #2024/05/31#;\r\nselect &D,\r\n:D from dual;",
         {"select to_date('2024/05/31','yyyy/mm/dd') , to_date('2024/05/31','yyyy/mm/dd') from dual"}},
        // A point and digits after a quoted text that spans lines join that text.
        {u"select 'a\r\nb'.5 from dual;", {"select 'a\r\nb'.5 from dual"}},
        {u"select \"a\r\n b\".5, 'c\r\n\r\nd'.e from dual;", {"select \"a\r\n b\".5 , 'c\r\n\r\nd'.e from dual"}},
        {u"select q'[a\r\nb]'.5 from dual;", {"select q'[a\r\nb]'.5 from dual"}},
        {u"select 1 from dual /* a\r\nb */.5;", {"select 1 from dual .5"}},
        {u"select 'open\r\n.5", {"select 'open\r\n.5"}},
        // The end of the text is a line's end too: a prefix there is a plain symbol.
        {u"select a from t where b = &", {"select a from t where b = &"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(U16ToUtf8(c.script));
        for (int mode : {CMyWord::kDropComments, CMyWord::kKeepComments}) {
            const BothWays r = SplitBothWays(c.script, mode);
            EXPECT_EQ(r.lineWords, r.wholeWords) << "mode " << mode;
            EXPECT_EQ(r.lineStatements, r.wholeStatements) << "mode " << mode;
            EXPECT_EQ(r.wholeStatements, c.statements) << "mode " << mode;
        }
    }
}
