// The data module's own sheet load over the ODBC provider: a 100,000-row
// table of an SQLite database read into a slot through TDB::MakeDB. The
// column dictionary query (USER_TAB_COLUMNS with an outer join "(+)") is the
// server's own and cannot run on SQLite; the test's session answers only that
// statement, the way the server's dictionary would, and hands every other one
// (the login probe, the row count, the SELECT of the sheet) to the driver.
#include "OdbcFixture.h"

#include "db/DbFixture.h"
#include "model/ObjType.h"

#include <sqlite3.h>

namespace {

// A fixed result set.
class TableCursor final : public DbCursor {
public:
    TableCursor(std::vector<std::u16string> names, std::vector<std::vector<std::optional<std::u16string>>> rows)
        : names_(std::move(names)), rows_(std::move(rows)) {}
    int ColumnCount() const override { return static_cast<int>(names_.size()); }
    const std::u16string& ColumnName(int i) const override { return names_[static_cast<std::size_t>(i)]; }
    DbFieldKind ColumnKind(int) const override { return DbFieldKind::Text; }
    const std::u16string& ColumnType(int) const override { return empty_; }
    bool Step() override { return ++row_ < static_cast<int>(rows_.size()); }
    void Rewind() override { row_ = -1; }
    bool IsNull(int i) const override { return !Cell(i); }
    void AppendText(int i, std::u16string& out) const override {
        if (Cell(i)) out += *Cell(i);
    }
    std::int64_t Integer(int i) const override { return Cell(i) ? std::stoll(U16ToUtf8(*Cell(i))) : 0; }
    std::int64_t RowsAffected() const override { return 0; }

private:
    const std::optional<std::u16string>& Cell(int i) const {
        return rows_[static_cast<std::size_t>(row_)][static_cast<std::size_t>(i)];
    }
    std::vector<std::u16string> names_;
    std::vector<std::vector<std::optional<std::u16string>>> rows_;
    std::u16string empty_;
    int row_ = -1;
};

// Answers the column dictionary query of table BIG; passes every other
// statement on and keeps them.
class DictionarySession final : public DbSession {
public:
    DictionarySession(std::unique_ptr<DbSession> inner, std::vector<std::string>& passed)
        : inner_(std::move(inner)), passed_(passed) {}
    std::unique_ptr<DbCursor> Prepare(std::string_view sql) override {
        if (sql.find("from USER_TAB_COLUMNS tb") != std::string_view::npos) {
            return std::make_unique<TableCursor>(
                std::vector<std::u16string>{u"COLUMN_NAME", u"PK_UMU", u"DATA_LENGTH", u"DATA_TYPE", u"DATA_PRECISION"},
                std::vector<std::vector<std::optional<std::u16string>>>{
                    {u"ID", u"ID", u"22", u"NUMBER", u"9"},
                    {u"NAME", std::nullopt, u"40", u"VARCHAR2", std::nullopt},
                    {u"AMOUNT", std::nullopt, u"22", u"NUMBER", u"12"},
                    {u"NOTE", std::nullopt, u"200", u"NVARCHAR2", std::nullopt},
                });
        }
        passed_.emplace_back(sql);
        return inner_->Prepare(sql);
    }
    void Begin() override { inner_->Begin(); }
    void Commit() override { inner_->Commit(); }
    void Rollback() override { inner_->Rollback(); }
    bool InTransaction() const override { return inner_->InTransaction(); }

private:
    std::unique_ptr<DbSession> inner_;
    std::vector<std::string>& passed_;
};

constexpr int kRows = 100000;

class OdbcSheetTest : public DbModuleTest {
protected:
    void SetUp() override {
        DbModuleTest::SetUp();
        ASSERT_FALSE(OdbcTestSetup::Get().DriverLibrary().empty());
        const std::string database = temp_.Path() + "/sheet.db";
        MakeDatabase(database);
        ASSERT_TRUE(RegisterNetService(services_, u"ODBCDB", NetService{"odbc", "", "Driver=SQLite3;Database=" + database}));
        db_.dbConnection.SetSessionFilter([this](std::unique_ptr<DbSession> inner) -> std::unique_ptr<DbSession> {
            return std::make_unique<DictionarySession>(std::move(inner), passed_);
        });
        ASSERT_EQ(db_.Connect(u"ODBCDB", u"DEMO", u"pw"), 1);
        boxes_.Clear();
    }

    // BIG (ID 1..100,000; NAME, AMOUNT with cents, NOTE in Japanese) and the
    // object list the login probes, written by SQLite itself.
    static void MakeDatabase(const std::string& path) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        const char* sql =
            "create table USER_OBJECTS (OBJECT_NAME text, OBJECT_TYPE text);"
            "insert into USER_OBJECTS values ('BIG', 'TABLE');"
            "create table BIG (ID integer primary key, NAME varchar(40), AMOUNT text, NOTE varchar(200));"
            "with recursive n(i) as (select 1 union all select i + 1 from n where i < 100000) "
            "insert into BIG select i, 'name ' || i, (i * 7) || '.' || substr('0' || (i % 100), -2), "
            "'行' || i || '　備考' from n;";
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    }

    std::vector<std::string> passed_;
};

}  // namespace

TEST_F(OdbcSheetTest, ATableSheetLoadsEveryRowThroughTheDataModule) {
    boxes_.Queue(IDYES);  // all rows, past the row-count question
    ASSERT_EQ(db_.MakeDB(0, u"DEMO", u"BIG", u"", OBJ_TABLE), 0);
    const CMyDB* sheet = db_.GetMyDB(0);
    ASSERT_NE(sheet, nullptr);
    ASSERT_EQ(sheet->GetFieldCount(), 4);
    ASSERT_EQ(sheet->GetRecordCount(), kRows);
    auto row = [&](int r) {
        std::u16string out;
        for (int c = 0; c < 4; ++c) out += std::u16string(sheet->GetValue(c, r)) + u"|";
        return out;
    };
    EXPECT_EQ(row(0), u"1|name 1|7.01|行1　備考|");
    EXPECT_EQ(row(kRows - 1), u"100000|name 100000|700000.00|行100000　備考|");
    EXPECT_EQ(boxes_.Count(), 1u);  // the row-count question only

    // What went to the driver: the probes, the count and the sheet's SELECT.
    ASSERT_GE(passed_.size(), 3u);
    EXPECT_EQ(passed_[passed_.size() - 2], "select count(*) as cu from \r\n\"BIG\"\r\n");
    EXPECT_EQ(passed_.back().rfind("select \r\n * \r\n from \"BIG\" \r\n order by \r\n1\r\n", 0), 0u) << passed_.back();
}
