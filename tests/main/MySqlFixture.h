// The own-SQL list's and the ready-made SQL's tests: the main window logged
// in to the demo schema with the fetch window installed, and an SQL window
// that the main window fills.
#pragma once

#include <QPlainTextEdit>

#include "files/MyPath.h"
#include "files/OwnSqlFile.h"
#include "platform/CMyFile.h"
#include "sheet/DataFormFixture.h"
#include "sqlwin/F_Sql.h"

class MySqlTest : public DataFormTest {
protected:
    void SetUp() override {
        DataFormTest::SetUp();
        sql_ = std::make_unique<TfrmSql>();
        frmSql = sql_.get();
    }
    void TearDown() override {
        frmSql = nullptr;
        sql_.reset();
        DataFormTest::TearDown();
    }

    // A saved SQL registered as the SQL window registers a new one.
    void Register(std::u16string_view name, std::u16string_view select = u"select * from DEPT") {
        ASSERT_EQ(WriteOwnSqlFile(OwnSqlFilePath(name), SqlHead::None, std::vector<std::u16string>{std::u16string(select)}),
                  0);
        main_->SetMySql(name, name, true);
    }
    // The list's own SQLs in list order.
    std::vector<std::u16string> ListNames() const {
        std::vector<std::u16string> names;
        for (int i = 0; i < main_->GetObjCount(); ++i)
            if (const OBJ_REC* rec = main_->GetObj(i); rec && rec->type == OBJ_MYSQL) names.emplace_back(RecText(rec->name));
        return names;
    }
    // The records of "mylist.lst" as the file holds them now: name TAB kind.
    static std::vector<std::u16string> SavedList() {
        CMyFile file;
        std::vector<std::u16string> records;
        if (file.Open(MakeFileName(FK_PLAIN, -1, u"mylist.lst"), CMyFile::kRead, CMyFile::kCodeUnicode) != 0) return records;
        while (file.ReadLine(1) > 0) records.push_back(std::u16string(file.GetField(1)) + u"\t" + std::u16string(file.GetField(3)));
        return records;
    }
    // The visible row showing the name; -1 when none does.
    int RowOf(std::u16string_view name) const {
        for (int row = 0; row < main_->GetObjVisibleCount(); ++row)
            if (RecText(VisibleObj(*main_, row)->name) == name) return row;
        return -1;
    }
    void Select(int row) { main_->SelectObj(row); }
    std::u16string SqlText() const { return U16(sql_->txt_Sql->toPlainText()); }
    // The SQL window closed again, as its close button does.
    void CloseSql() { sql_->hide(); }

    std::unique_ptr<TfrmSql> sql_;
};
