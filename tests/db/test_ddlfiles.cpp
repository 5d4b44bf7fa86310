// Definition SQL files: each kind's file against the demo schema compared
// byte for byte with an expected file (tests/db/data/ddl), a table's file run
// back into an empty schema, the line breaking, and the failures.
#include "DdlFixture.h"
#include "support/QueryRows.h"

#include "platform/CMyFile.h"
#include "settings/CMyGlobal.h"

#include <cstdlib>
#include <functional>
#include "platform/GccWarnings.h"

namespace {

// The notice texts compared with boxes_; kForcedBreak is the extra notice shown when a long line
// has to be broken where it has no blank.
const std::u16string kCaution = u"注意";
const std::u16string kNotFound = u"オブジェクトが見つかりません。";
const std::u16string kOpenFailed = u"ファイルのオープンに失敗しました。";
const std::u16string kForcedBreak = u"１行の内容が長いため途中で折り返しが発生しました。";

// "VelmoErr.log" as the error log writes it for the fixed clock.
std::string ErrLogBytes(std::u16string_view message, std::u16string_view sql) {
    // The header is a time-stamp line from the fixed clock, then the message, an empty line, the
    // SQL and a final CR LF, all UTF-16LE after kBom.
    return kBom + Utf16Le(u"-- 2026/01/02 03:04:05\r\n-- " + std::u16string(message) + u"\r\n\r\n" +
                          std::u16string(sql) + u"\r\n");
}

// For example, golden "user_quoted/TB_SQL_DEPT.sql" resolves to VELMO_TEST_DATA +
// "/ddl/user_quoted/TB_SQL_DEPT.sql".
std::string GoldenPath(const std::string& golden) { return std::string(VELMO_TEST_DATA) + "/ddl/" + golden; }

// The file against its expected bytes; with VELMO_UPDATE_GOLDEN set the
// expected file is written instead (to be read through before it is kept).
void ExpectGolden(const std::u16string& path, const std::string& golden) {
    const std::string actual = ReadBytes(path);
    // ASSERT_FALSE returns from this helper on an empty file, so a writer that produced nothing is
    // neither compared nor written out as an expected file.
    ASSERT_FALSE(actual.empty()) << golden;
    if (std::getenv("VELMO_UPDATE_GOLDEN")) {
        // Creates subfolders such as user_quoted and metadata, which may not exist yet when an
        // expected file is first written.
        std::filesystem::create_directories(std::filesystem::path(GoldenPath(golden)).parent_path());
        WriteBytes(Utf8ToU16(GoldenPath(golden)), actual);
        return;
    }
    EXPECT_EQ(actual, ReadBytes(Utf8ToU16(GoldenPath(golden)))) << golden;
}

// The settings object of the run while it lives, with the dbms_metadata options.
class MetadataOptions {
public:
    // Puts a fresh settings object in MyGlobal for the scope, with the three dbms_metadata options
    // for tables, views and other kinds; the destructor resets MyGlobal, and copying is deleted so
    // that only one object resets it.
    MetadataOptions(bool table, bool view, bool etc) {
        MyGlobal = std::make_unique<CMyGlobal>();
        MyGlobal->SetToolFmtDdlTable(table);
        MyGlobal->SetToolFmtDdlView(view);
        MyGlobal->SetToolFmtDdlEtc(etc);
    }
    ~MetadataOptions() { MyGlobal.reset(); }
    MetadataOptions(const MetadataOptions&) = delete;
    MetadataOptions& operator=(const MetadataOptions&) = delete;
};

using Writer = std::function<std::u16string(TDB&)>;

struct GoldenCase {
    const char* golden;       // expected file under data/ddl
    const char16_t* fileName; // the file's name in the project folder
    // Returns the path that the writer reports, which must equal the project file named by
    // fileName.
    Writer write;
};

class DdlFileTest : public DemoSchemaTest {};

// Argument meanings, as these tests use them: the second argument is the user flag, the fourth the
// quote flag, and the third the wrapping width (120, or 20 for the narrow view). The last argument
// of MakeSourceSql set to 1 writes the package and its body together under the PKG_ prefix.
TEST_F(DdlFileTest, EachKindsFileMatchesItsExpectedBytes) {
    const GoldenCase cases[] = {
        // composite keys in key order, not in column or name order
        {"TB_SQL_EMP_HISTORY.sql", u"TB_SQL_EMP_HISTORY.sql", [](TDB& db) { return db.MakeTableSql(u"EMP_HISTORY", 0, 120, 0); }},
        {"TB_SQL_SALES.sql", u"TB_SQL_SALES.sql", [](TDB& db) { return db.MakeTableSql(u"SALES", 0, 120, 0); }},
        {"TB_SQL_EMP.sql", u"TB_SQL_EMP.sql", [](TDB& db) { return db.MakeTableSql(u"EMP", 0, 120, 0); }},
        {"TB_SQL_TYPE_SAMPLE.sql", u"TB_SQL_TYPE_SAMPLE.sql", [](TDB& db) { return db.MakeTableSql(u"TYPE_SAMPLE", 0, 120, 0); }},
        {"user_quoted/TB_SQL_DEPT.sql", u"TB_SQL_DEPT.sql", [](TDB& db) { return db.MakeTableSql(u"DEPT", 1, 120, 1); }},
        {"VI_SQL_EMP_VIEW.sql", u"VI_SQL_EMP_VIEW.sql", [](TDB& db) { return db.MakeViewSql(u"EMP_VIEW", 0, 120, 0); }},
        // a narrow column list wraps; user and quotes on the name
        {"user_quoted/VI_SQL_EMP_VIEW.sql", u"VI_SQL_EMP_VIEW.sql", [](TDB& db) { return db.MakeViewSql(u"EMP_VIEW", 1, 20, 1); }},
        {"SYNONYM_ITEM.sql", u"SYNONYM_ITEM.sql", [](TDB& db) { return db.MakeSynonymSql(u"ITEM", 0, 120, 0); }},
        // owner, table and link; the user flag puts no owner before the synonym
        {"user_quoted/SYNONYM_REMOTE_ITEM.sql", u"SYNONYM_REMOTE_ITEM.sql", [](TDB& db) { return db.MakeSynonymSql(u"REMOTE_ITEM", 1, 120, 1); }},
        // the body chosen, the package comes first
        {"PKG_EMP_PKG.sql", u"PKG_EMP_PKG.sql", [](TDB& db) { return db.MakeSourceSql(OBJ_PACKAGEBODY, u"EMP_PKG", 1); }},
        {"PACKAGE_EMP_PKG.sql", u"PACKAGE_EMP_PKG.sql", [](TDB& db) { return db.MakeSourceSql(OBJ_PACKAGE, u"EMP_PKG", 0); }},
        {"PROCEDURE_RAISE_SALARY.sql", u"PROCEDURE_RAISE_SALARY.sql", [](TDB& db) { return db.MakeSourceSql(OBJ_PROCEDURE, u"RAISE_SALARY", 0); }},
        {"FUNCTION_DEPT_TOTAL.sql", u"FUNCTION_DEPT_TOTAL.sql", [](TDB& db) { return db.MakeSourceSql(OBJ_FUNCTION, u"DEPT_TOTAL", 0); }},
    };
    // boxes_ is not cleared between cases, so a notice from any case also fails every case after
    // it.
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.golden);
        const std::u16string path = c.write(db_);
        EXPECT_EQ(path, ProjectFile(c.fileName));
        ExpectGolden(path, c.golden);
        EXPECT_EQ(boxes_.Count(), 0u);
        EXPECT_EQ(db_.GetErrFlag(), 0);
    }
}

TEST_F(DdlFileTest, BothPartsFromEitherPartGiveTheSameFile) {
    // Each file is read right after its call, before the next writer runs.
    const std::string fromBody = ReadBytes(db_.MakeSourceSql(OBJ_PACKAGEBODY, u"EMP_PKG", 1));
    const std::string fromPackage = ReadBytes(db_.MakeSourceSql(OBJ_PACKAGE, u"EMP_PKG", 1));
    EXPECT_EQ(fromBody, fromPackage);
    // A body alone takes its own prefix.
    EXPECT_EQ(db_.MakeSourceSql(OBJ_PACKAGEBODY, u"EMP_PKG", 0), ProjectFile(u"PACKAGEBODY_EMP_PKG.sql"));
    const std::string body = ReadBytes(ProjectFile(u"PACKAGEBODY_EMP_PKG.sql"));
    // The first line ends with a bare LF, while the file closes with CR LF, a slash and a CR LF.
    EXPECT_TRUE(body.starts_with("CREATE OR REPLACE PACKAGE BODY EMP_PKG IS\n")) << body;
    EXPECT_TRUE(body.ends_with("END EMP_PKG;\r\n/\r\n")) << body;
}

TEST_F(DdlFileTest, MetadataOptionsTakeTheDbmsMetadataText) {
    // All three options are on, so the table, the view and the synonym files are all built from
    // dbms_metadata text.
    MetadataOptions options(true, true, true);
    const GoldenCase cases[] = {
        {"metadata/TB_SQL_EMP_HISTORY.sql", u"TB_SQL_EMP_HISTORY.sql", [](TDB& db) { return db.MakeTableSql(u"EMP_HISTORY", 1, 120, 1); }},
        {"metadata/VI_SQL_EMP_VIEW.sql", u"VI_SQL_EMP_VIEW.sql", [](TDB& db) { return db.MakeViewSql(u"EMP_VIEW", 0, 120, 0); }},
        {"metadata/SYNONYM_REMOTE_ITEM.sql", u"SYNONYM_REMOTE_ITEM.sql", [](TDB& db) { return db.MakeSynonymSql(u"REMOTE_ITEM", 0, 120, 0); }},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.golden);
        const std::u16string path = c.write(db_);
        EXPECT_EQ(path, ProjectFile(c.fileName));
        ExpectGolden(path, c.golden);
        const std::string bytes = ReadBytes(path);
        // Besides the byte comparison, the file must start with CREATE, end with ';' and CR LF,
        // and contain no two LFs in a row.
        EXPECT_TRUE(bytes.starts_with("CREATE")) << "leading line ends and blanks skipped";
        EXPECT_TRUE(bytes.ends_with(";\r\n"));
        EXPECT_EQ(bytes.find("\n\n"), std::string::npos) << "every line ends with CR LF";
    }
    EXPECT_EQ(boxes_.Count(), 0u);
}

// Rows of one table's columns in COLUMN_ID order, as text, so the same columns in two schemas give
// equal strings.
std::u16string ColumnRows(DbConnection& c, std::u16string_view table) {
    return QueryRows(c, u"select * from USER_TAB_COLUMNS where TABLE_NAME = '" + std::u16string(table) +
                       u"' order by COLUMN_ID");
}

// Primary-key rows in key position order; the loop below also requires them to be non-empty, so
// each table listed there must have a primary key.
std::u16string KeyRows(DbConnection& c, std::u16string_view table) {
    return QueryRows(c, u"select uc.CONSTRAINT_NAME, uc.CONSTRAINT_TYPE, ucc.COLUMN_NAME, ucc.POSITION"
                   u" from USER_CONSTRAINTS uc, USER_CONS_COLUMNS ucc"
                   u" where uc.TABLE_NAME = '" + std::u16string(table) + u"' and uc.CONSTRAINT_TYPE = 'P'"
                   u" and ucc.CONSTRAINT_NAME = uc.CONSTRAINT_NAME order by ucc.POSITION");
}

TEST_F(DdlFileTest, TableFileRunIntoAnEmptySchemaRecreatesTheSameDictionaryRows) {
    // An empty schema in a store of its own.
    const std::string store = temp_.Path() + "/EMPTY";
    // A second store whose DEMO user owns an empty schema; scripts run through session, while copy
    // reads that schema's dictionary through the registered EMPTYDB service.
    CreateStore(store);
    AddStoreUser(store, "DEMO", "empty", false, PasswordCost::Minimal);
    const std::u16string services = Utf8ToU16(temp_.Path() + "/netservices.ini");
    ASSERT_TRUE(RegisterNetService(services, u"EMPTYDB", NetService{"embedded", store}));
    std::unique_ptr<DbSession> session = OpenEmbeddedSession(store, "DEMO", "empty");
    DbConnection copy;
    copy.SetServicesFile(services);
    copy.SetConnectionString(MakeOracleConnString(u"empty", u"DEMO", u"EMPTYDB"));

    // Each table is written twice, unquoted and quoted. The drop at the end of each pass lets the
    // quoted pass create the table again from nothing.
    for (int quote = 0; quote <= 1; ++quote) {
        for (const char16_t* table : {u"EMP_HISTORY", u"SALES", u"TYPE_SAMPLE", u"EMP", u"DEPT", u"BIG_TABLE"}) {
            SCOPED_TRACE(U16ToUtf8(table) + (quote ? " quoted" : ""));
            const std::u16string path = db_.MakeTableSql(table, 0, 120, quote);
            ASSERT_FALSE(path.empty());
            // The written file is in the ANSI code page, so it is converted to UTF-8 before
            // RunScriptStatements runs it.
            const std::string script = U16ToUtf8(AnsiToU16(ReadBytes(path)));
            const std::vector<std::string> failures = RunScriptStatements(*session, script);
            EXPECT_TRUE(failures.empty()) << failures.front() << "\n" << script;
            // The recreated table must give the same column rows and key rows as the demo schema's
            // table.
            EXPECT_EQ(ColumnRows(copy, table), ColumnRows(db_.dbConnection, table));
            EXPECT_EQ(KeyRows(copy, table), KeyRows(db_.dbConnection, table));
            EXPECT_FALSE(KeyRows(copy, table).empty());
            RunScriptStatements(*session, "drop table " + U16ToUtf8(table));
        }
    }
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(DdlFileTest, MissingObjectsWriteNoFileAndKeepTheOldOne) {
    // A file with the table writer's name for NO_SUCH, which must survive every failed writer
    // unchanged.
    WriteBytes(ProjectFile(u"TB_SQL_NO_SUCH.sql"), "old");
    const Writer writers[] = {
        [](TDB& db) { return db.MakeTableSql(u"NO_SUCH", 0, 120, 0); },
        [](TDB& db) { return db.MakeViewSql(u"NO_SUCH", 0, 120, 0); },
        [](TDB& db) { return db.MakeSynonymSql(u"NO_SUCH", 0, 120, 0); },
        [](TDB& db) { return db.MakeSourceSql(OBJ_PACKAGE, u"NO_SUCH", 1); },
        [](TDB& db) { return db.MakeSourceSql(OBJ_FUNCTION, u"NO_SUCH", 0); },
        // a table asked for as a view has no view text
        [](TDB& db) { return db.MakeViewSql(u"DEPT", 0, 120, 0); },
    };
    for (const Writer& write : writers) {
        boxes_.Clear();
        // Each writer returns an empty path, shows one not-found notice and leaves the flag at 0;
        // the last writer shows that asking for a table as a view counts as not found.
        EXPECT_EQ(write(db_), u"");
        ASSERT_EQ(boxes_.Count(), 1u);
        EXPECT_EQ(boxes_.Last().caption, kCaution);
        EXPECT_EQ(boxes_.Last().text, kNotFound);
        EXPECT_EQ(db_.GetErrFlag(), 0);
    }
    // The folder still lists only the pre-written file, so no writer left a file of its own.
    EXPECT_EQ(ProjectFiles(), std::vector<std::string>{"TB_SQL_NO_SUCH.sql"});
    EXPECT_EQ(ReadBytes(ProjectFile(u"TB_SQL_NO_SUCH.sql")), "old");
}

TEST_F(DdlFileTest, OtherSourceTypesAreRefused) {
    // Each of these four kinds is refused with one notice and no file, while the expected-file
    // cases show the package, body, procedure and function kinds accepted.
    for (OBJ_TYPE type : {OBJ_TABLE, OBJ_VIEW, OBJ_TRIGGER, OBJ_PKG}) {
        boxes_.Clear();
        EXPECT_EQ(db_.MakeSourceSql(type, u"EMP_PKG", 1), u"");
        ASSERT_EQ(boxes_.Count(), 1u);
        EXPECT_EQ(boxes_.Last().text, u"対象外です。");
    }
    EXPECT_TRUE(ProjectFiles().empty());
}

TEST_F(DdlFileTest, AFileThatCannotBeCreatedIsReported) {
    // The file's place is taken by a folder.
    std::filesystem::create_directories(U16ToUtf8(ProjectFile(u"TB_SQL_EMP.sql")));
    EXPECT_EQ(db_.MakeTableSql(u"EMP", 0, 120, 0), u"");
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().caption, kCaution);
    EXPECT_EQ(boxes_.Last().text, kOpenFailed);

    // The project folder is gone.
    boxes_.Clear();
    // Setting the project path to a missing folder succeeds; the next writer then cannot open its
    // file there.
    ASSERT_EQ(SetProjectPath(work_ + u"gone/"), 0);
    EXPECT_EQ(db_.MakeSourceSql(OBJ_PROCEDURE, u"RAISE_SALARY", 0), u"");
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text, kOpenFailed);
}

TEST_F(DdlFileTest, AWriteThatFailsPartWayKeepsTheOldFile) {
    WriteBytes(ProjectFile(u"TB_SQL_EMP.sql"), "old");
    {
        // FileSizeLimit caps written size at 64 bytes inside this block only, so the table file
        // cannot be written in full.
        FileSizeLimit limit(64);
        EXPECT_EQ(db_.MakeTableSql(u"EMP", 0, 120, 0), u"");
    }
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text, u"書き込みに失敗しました。");
    EXPECT_EQ(ProjectFiles(), std::vector<std::string>{"TB_SQL_EMP.sql"});
    // The old contents survive the failed write, and no other file is left in the folder.
    EXPECT_EQ(ReadBytes(ProjectFile(u"TB_SQL_EMP.sql")), "old");
}

TEST_F(DdlFileTest, ADatabaseErrorIsNoticedAndLoggedAndLeavesNoFile) {
    // Only the table option is on, so the table writer asks dbms_metadata; for a missing table
    // this ends in a database error rather than the not-found notice.
    MetadataOptions options(true, false, false);
    WriteBytes(ProjectFile(u"TB_SQL_NO_SUCH.sql"), "old");
    EXPECT_EQ(db_.MakeTableSql(u"NO_SUCH", 0, 120, 0), u"");
    ASSERT_EQ(boxes_.Count(), 1u);
    const std::u16string error = boxes_.Last().text;
    EXPECT_EQ(boxes_.Last().caption, kCaution);
    // The notice carries the database's text, checked here only by its leading error code.
    EXPECT_TRUE(error.starts_with(u"ORA-31603")) << U16ToUtf8(error);
    const std::u16string sql = u"select dbms_metadata.get_ddl('TABLE', 'NO_SUCH') as TEXT from dual\r\n";
    // err.log holds the exact query sent, VelmoErr.log holds the header form around it, and the
    // flag is 1.
    EXPECT_EQ(ReadBytes(WorkFile(u"err.log")), Utf16Le(sql));
    EXPECT_EQ(ReadBytes(WorkFile(u"VelmoErr.log")), ErrLogBytes(error, sql));
    EXPECT_EQ(db_.GetErrFlag(), 1);
    EXPECT_EQ(ProjectFiles(), std::vector<std::string>{"TB_SQL_NO_SUCH.sql"});
    EXPECT_EQ(ReadBytes(ProjectFile(u"TB_SQL_NO_SUCH.sql")), "old");

    // The next writer starts with the flag cleared.
    EXPECT_EQ(db_.MakeSynonymSql(u"ITEM", 0, 120, 0), ProjectFile(u"SYNONYM_ITEM.sql"));
    EXPECT_EQ(db_.GetErrFlag(), 0);
}

TEST_F(DdlFileTest, NamesInTheQueriesAreLiterals) {
    // A quote in a name cannot end the literal: the object is simply not found.
    EXPECT_EQ(db_.MakeTableSql(u"X' or '1'='1", 0, 120, 0), u"");
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text, kNotFound);
    EXPECT_EQ(db_.GetErrFlag(), 0);
}

// Edge cases on objects made for the test in a store of its own.
class DdlScratchTest : public DbModuleTest {
protected:
    // Logs in only; each test creates its own objects through Admin before it calls a writer.
    void SetUp() override {
        DbModuleTest::SetUp();
        Login();
    }
    std::string File(const std::u16string& path) { return ReadBytes(path); }
};

TEST_F(DdlScratchTest, TypeColumnAndSizesOfATable) {
    // NOTE's 201-character default is dropped with a notice, while K's short default is kept in
    // the file.
    const std::u16string longDefault(201, u'x');
    // A Japanese name of 16 characters takes 32 bytes in the ANSI code page.
    Admin(u"create table \"A/B\" (\"長い日本語の列名は三十バイトを超える\" NUMBER(3), ID INTEGER,"
          u" NOTE VARCHAR2(300) DEFAULT '" + longDefault + u"', K CHAR(2) DEFAULT 'a' NOT NULL)");
    // The slash in the table name becomes a full-width slash in the file name.
    const std::u16string path = db_.MakeTableSql(u"A/B", 0, 120, 0);
    EXPECT_EQ(path, ProjectFile(u"TB_SQL_A／B.sql"));
    // INTEGER is written back as NUMBER(*, 0). The other names are padded to a common width, while
    // the long name is followed by a single blank, and K's line ends with a blank.
    const std::string expected = U16ToAnsi(
        u"CREATE TABLE A/B\r\n"
        u" ( 長い日本語の列名は三十バイトを超える NUMBER(3)\r\n"
        u" , ID                              NUMBER(*, 0)\r\n"
        u" , NOTE                            VARCHAR2(300)\r\n"
        u" , K                               CHAR(2) DEFAULT 'a' NOT NULL ENABLE \r\n"
        u" );\r\n");
    EXPECT_EQ(File(path), expected);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text, u"デフォルト値が長すぎます。デフォルト値は取得しません。");
}

TEST_F(DdlScratchTest, QuotedNamesAndIntegerColumnsRunBack) {
    // Only the quote flag makes these names valid in the file.
    Admin(u"create table \"a/b\" (\"Mixed Case\" INTEGER, \"x\"\"y\" NUMBER(*, 2) not null,"
          u" constraint \"pk a\" primary key (\"x\"\"y\", \"Mixed Case\"))");
    // Both columns must exist before the file is written, so the comparison after the round trip
    // covers them.
    const std::u16string columns = AdminValue(u"select count(*) from USER_TAB_COLUMNS where TABLE_NAME = 'a/b'");
    ASSERT_EQ(columns, u"2");
    // Column name, type, precision, scale, nullability and position for every column, followed by
    // the key constraint's name, as one string.
    auto dictionary = [&] {
        std::u16string rows;
        DbQuery q(admin_);
        q.SQL.Add(u"select COLUMN_NAME, DATA_TYPE, DATA_PRECISION, DATA_SCALE, NULLABLE, COLUMN_ID from USER_TAB_COLUMNS"
                  u" where TABLE_NAME = 'a/b' order by COLUMN_ID");
        for (q.Open(); !q.Eof(); q.Next())
            for (int i = 0; i < q.FieldCount(); ++i) rows += q.Field(i).AsText() + u"|";
        rows += AdminValue(u"select CONSTRAINT_NAME from USER_CONSTRAINTS where TABLE_NAME = 'a/b' and CONSTRAINT_TYPE = 'P'");
        return rows;
    };
    const std::u16string before = dictionary();
    // The user and quote flags are on, so the mixed-case names and the doubled quote are written
    // quoted.
    const std::u16string path = db_.MakeTableSql(u"a/b", 1, 120, 1);
    ASSERT_EQ(path, ProjectFile(u"TB_SQL_a／b.sql"));
    // Dropping the table means the session below recreates it only from the file.
    Admin(u"drop table \"a/b\"");
    std::unique_ptr<DbSession> session = OpenEmbeddedSession(store_, "DEMO", kDemoPassword);
    const std::string script = U16ToUtf8(AnsiToU16(File(path)));
    const std::vector<std::string> failures = RunScriptStatements(*session, script);
    EXPECT_TRUE(failures.empty()) << failures.front() << "\n" << script;
    // The recreated table must give the same dictionary string, including the key's name and
    // column order.
    EXPECT_EQ(dictionary(), before);
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(DdlScratchTest, LongViewLinesBreakAtABlankOrByForce) {
    // 950 characters with a blank after the 901st, then 1200 without any.
    const std::u16string lineA = u"select '" + std::u16string(892, u'a') + u"' as A , '" + std::u16string(33, u'b') + u"' as B,";
    ASSERT_EQ(lineA.size(), 950u);
    ASSERT_EQ(lineA[901], u' ');
    const std::u16string lineB = u"'" + std::u16string(1198, u'c') + u"'";
    // The view text has a 950-character line, a line break, then a 1200-character line with no
    // blank.
    Admin(u"create view V as " + lineA + u"\n" + lineB + u" as C from dual");

    const std::u16string path = db_.MakeViewSql(u"V", 0, 120, 0);
    ASSERT_EQ(path, ProjectFile(u"VI_SQL_V.sql"));
    const std::string bytes = File(path);
    // The view text starts after the " ) AS " line, whose 8 bytes include its CR LF.
    const std::string viewText = bytes.substr(bytes.find(" ) AS \r\n") + 8);
    const std::string a = U16ToUtf8(lineA), b = U16ToUtf8(lineB);
    // The line breaks at the blank at index 901: 901 characters, the blank dropped, then the last
    // 48. lineB has no blank, so it is cut after 1001 characters and its last 199 stay joined to
    // the rest of the view.
    EXPECT_EQ(viewText, a.substr(0, 901) + "\r\n" + a.substr(902) + "\r\n" + b.substr(0, 1001) + "\r\n" +
                            b.substr(1001) + " as C from dual\r\n;\r\n");
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text, kForcedBreak);
}

TEST_F(DdlScratchTest, ALongMetadataLineBreaksTheSameWay) {
    // A 1500-character default, which the metadata text for the table must carry on a single line
    // unless it is broken.
    Admin(u"create table T (C VARCHAR2(4000) DEFAULT '" + std::u16string(1500, u'd') + u"')");
    MetadataOptions options(true, false, false);
    const std::u16string path = db_.MakeTableSql(u"T", 0, 120, 0);
    ASSERT_FALSE(path.empty());
    std::size_t longest = 0;
    const std::string bytes = File(path);
    // Measures each line up to its CR LF; all characters are ASCII, so bytes count as characters.
    for (std::size_t start = 0, end; (end = bytes.find("\r\n", start)) != std::string::npos; start = end + 2)
        longest = std::max(longest, end - start);
    // The longest line is exactly 1001 characters, the same forced limit as in the view text, and
    // the forced-break notice is shown once.
    EXPECT_EQ(longest, 1001u);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text, kForcedBreak);
}

}  // namespace
