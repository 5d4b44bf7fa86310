#include <gtest/gtest.h>

#include <vector>

#include "files/MyPath.h"
#include "files/OwnSqlFile.h"
#include "files/TestFolder.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"

namespace {

using Lines = std::vector<std::u16string>;

OwnSqlContent Parse(const Lines& file, OwnSqlReader reader) {
    OwnSqlParser parser(reader);
    for (const std::u16string& line : file)
        if (!parser.Feed(line)) break;
    return parser.Take();
}

constexpr OwnSqlReader kAllReaders[] = {OwnSqlReader::DataModule, OwnSqlReader::RunFile, OwnSqlReader::Editor,
                                        OwnSqlReader::Preview};

std::string ReaderName(OwnSqlReader r) {
    switch (r) {
        case OwnSqlReader::DataModule: return "DataModule";
        case OwnSqlReader::RunFile: return "RunFile";
        case OwnSqlReader::Editor: return "Editor";
        case OwnSqlReader::Preview: return "Preview";
    }
    return "?";
}

}  // namespace

TEST(OwnSqlFile, HeaderRulesOfEachReader) {
    struct Expect {
        Lines body;
        bool anaSel = false;
        int objListKind = 0;
    };
    struct Case {
        const char* what;
        Lines file;
        Expect dataModule, runFile, editor;  // the preview reads as the editor here
    } cases[] = {
        {"plain",
         {u"--&&SQL", u"select *", u"  from t\tx", u""},
         {{u"select *", u"  from t\tx", u""}},
         {{u"select *", u"  from t\tx", u""}},
         {{u"select *", u"  from t\tx", u""}}},
        {"blanks before the marker",
         {u"junk", u"   --&&SQL", u"select 1"},
         {{u"select 1"}},
         {{u"select 1"}},
         {{}}},
        {"multi-select header",
         {u"--&&ANA_SEL", u"--&&SQL", u"select 1;", u"select 2;"},
         {{u"select 1;", u"select 2;"}, true},
         {{u"select 1;", u"select 2;"}},
         {{u"select 1;", u"select 2;"}}},
        {"action header is read like none",
         {u"--&&ANA_AC", u"--&&SQL", u"delete from t;"},
         {{u"delete from t;"}},
         {{u"delete from t;"}},
         {{u"delete from t;"}}},
        {"object list",
         {u"--&&OBJLIST_1", u"EMP", u"", u"--&&SQL"},
         {{u"EMP", u"", u"--&&SQL"}, false, 1},
         {{}},
         {{}}},
        {"object list of kind 0 is none",
         {u"--&&OBJLIST_0", u"--&&SQL", u"select 1"},
         {{u"select 1"}},
         {{u"select 1"}},
         {{u"select 1"}}},
        {"list kind with blanks and sign",
         {u"--&&OBJLIST_ +2", u"A"},
         {{u"A"}, false, 2},
         {{}},
         {{}}},
        {"list kind not a number",
         {u"--&&OBJLIST_x", u"A", u"--&&SQL", u"B"},
         {{u"B"}},
         {{u"B"}},
         {{u"B"}}},
        {"no marker", {u"select 1", u"from dual"}, {{}}, {{}}, {{}}},
        {"empty file", {}, {{}}, {{}}, {{}}},
        {"marker followed by more text", {u"--&&SQLX", u"b"}, {{u"b"}}, {{u"b"}}, {{u"b"}}},
    };
    for (const Case& c : cases) {
        const std::pair<OwnSqlReader, const Expect*> checks[] = {{OwnSqlReader::DataModule, &c.dataModule},
                                                                 {OwnSqlReader::RunFile, &c.runFile},
                                                                 {OwnSqlReader::Editor, &c.editor},
                                                                 {OwnSqlReader::Preview, &c.editor}};
        for (const auto& [reader, expect] : checks) {
            OwnSqlContent got = Parse(c.file, reader);
            SCOPED_TRACE(std::string(c.what) + " / " + ReaderName(reader));
            EXPECT_EQ(got.lines, expect->body);
            EXPECT_EQ(got.anaSel, expect->anaSel);
            EXPECT_EQ(got.objListKind, expect->objListKind);
            EXPECT_FALSE(got.more);
        }
    }
}

TEST(OwnSqlFile, PreviewShowsFourteenLines) {
    for (std::size_t n : {14u, 15u, 40u}) {
        Lines file{u"--&&SQL"};
        for (std::size_t i = 1; i <= n; ++i) file.push_back(IntToU16(static_cast<long long>(i)));
        OwnSqlContent got = Parse(file, OwnSqlReader::Preview);
        Lines expect(file.begin() + 1, file.begin() + 15);
        if (n > 14) expect.push_back(u"(以降も処理あり）");
        EXPECT_EQ(got.lines, expect) << n;
        EXPECT_EQ(got.more, n > 14);
        // The other readers take the whole body.
        EXPECT_EQ(Parse(file, OwnSqlReader::Editor).lines.size(), n);
    }
}

TEST(OwnSqlFile, IsSqlHead) {
    EXPECT_TRUE(IsSqlHead(u"  --&&SQL", u"--&&SQL", true));
    EXPECT_FALSE(IsSqlHead(u"  --&&SQL", u"--&&SQL", false));
    EXPECT_FALSE(IsSqlHead(u"\t--&&SQL", u"--&&SQL", true));  // only the space is skipped
    EXPECT_FALSE(IsSqlHead(u"--&&sql", u"--&&SQL", true));
    EXPECT_TRUE(IsSqlHead(u"anything", u"", false));
    EXPECT_FALSE(IsSqlHead(u"--&&SQ", u"--&&SQL", true));
}

namespace {

class OwnSqlFileIo : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(SetProjectPath(dir.Path()), 0); }
    TestFolder dir;
    ScriptedAnswerer boxes;
};

}  // namespace

TEST_F(OwnSqlFileIo, NamedByKeyInTheProjectFolder) {
    EXPECT_EQ(OwnSqlFilePath(u"売上:月次"), dir.Path() + u"MY_売上：月次.sql");
    EXPECT_EQ(OwnSqlFilePath(kObjListSqlName), dir.Path() + u"MY_＊依存情報.sql");
}

TEST_F(OwnSqlFileIo, WrittenByteForByte) {
    const Lines sql{u"select a,\tb", u"", u"  from t"};
    struct Case {
        SqlHead head;
        std::u16string text;
    } cases[] = {
        {SqlHead::None, u"--&&SQL\r\nselect a,\tb\r\n\r\n  from t\r\n"},
        {SqlHead::AnaSel, u"--&&ANA_SEL\r\n--&&SQL\r\nselect a,\tb\r\n\r\n  from t\r\n"},
        {SqlHead::AnaAc, u"--&&ANA_AC\r\n--&&SQL\r\nselect a,\tb\r\n\r\n  from t\r\n"},
    };
    std::u16string path = OwnSqlFilePath(u"q");
    for (const Case& c : cases) {
        ASSERT_EQ(WriteOwnSqlFile(path, c.head, sql), 0);
        EXPECT_EQ(ReadBytes(path), Utf16Le(c.text));  // no byte-order mark
        for (OwnSqlReader reader : kAllReaders) {
            OwnSqlContent got;
            ASSERT_EQ(ReadOwnSqlFile(path, reader, got), 0);
            EXPECT_EQ(got.lines, sql) << ReaderName(reader);
            EXPECT_EQ(got.anaSel, c.head == SqlHead::AnaSel && reader == OwnSqlReader::DataModule);
        }
    }

    std::u16string list = OwnSqlFilePath(kObjListSqlName);
    const Lines names{u"EMP", u"DEPT"};
    ASSERT_EQ(WriteObjListSqlFile(list, names), 0);
    EXPECT_EQ(ReadBytes(list), Utf16Le(u"--&&OBJLIST_1\r\nEMP\r\nDEPT\r\n"));
    OwnSqlContent got;
    ASSERT_EQ(ReadOwnSqlFile(list, OwnSqlReader::DataModule, got), 0);
    EXPECT_EQ(got.objListKind, 1);
    EXPECT_EQ(got.lines, names);
    ASSERT_EQ(ReadOwnSqlFile(list, OwnSqlReader::Editor, got), 0);
    EXPECT_TRUE(got.lines.empty());
    EXPECT_EQ(boxes.Count(), 0u);
}

TEST_F(OwnSqlFileIo, ReadsAFileWithAMarkAndReportsAMissingOne) {
    std::u16string path = OwnSqlFilePath(u"bom");
    WriteBytes(path, "\xFF\xFE" + Utf16Le(u"--&&SQL\r\nselect 1\r\n"));
    OwnSqlContent got;
    ASSERT_EQ(ReadOwnSqlFile(path, OwnSqlReader::Editor, got), 0);
    EXPECT_EQ(got.lines, Lines{u"select 1"});

    std::u16string err;
    EXPECT_EQ(ReadOwnSqlFile(OwnSqlFilePath(u"none"), OwnSqlReader::RunFile, got, &err), -1);
    EXPECT_FALSE(err.empty());
    EXPECT_TRUE(got.lines.empty());
}

TEST_F(OwnSqlFileIo, FailedSaveKeepsTheOldFile) {
    std::u16string path = OwnSqlFilePath(u"keep");
    ASSERT_EQ(WriteOwnSqlFile(path, SqlHead::None, Lines{u"select 1"}), 0);
    std::string before = ReadBytes(path);
    std::u16string err;
    {
        FileSizeLimit limit(64);
        EXPECT_EQ(WriteOwnSqlFile(path, SqlHead::None, Lines(20, u"select * from a_long_table_name"), &err), -1);
    }
    EXPECT_EQ(err, u"書き込みに失敗しました。");
    EXPECT_EQ(ReadBytes(path), before);

    // A folder that does not exist: the file object's reason.
    err.clear();
    EXPECT_EQ(WriteOwnSqlFile(dir.File(u"no/such.sql"), SqlHead::None, Lines{u"x"}, &err), -1);
    EXPECT_EQ(err, u"ファイルオープンに失敗しました。");
}
