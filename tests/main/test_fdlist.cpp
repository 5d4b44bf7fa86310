// The detail cache: columns read once per object, text previews of saved
// SQL and PL/SQL units, local aliases and marks and their file.
#include <QLineEdit>

#include "FdFixture.h"
#include "model/CMyDB.h"
#include "model/MyField.h"
#include "sheet/F_FieldPropaty.h"

namespace {

class FdListTest : public FdTest {
protected:
    // Runs statements as DEMO through a connection of its own.
    void RunAsDemo(std::initializer_list<const char*> statements) {
        std::unique_ptr<DbSession> session = OpenEmbeddedSession(root_ + "/demo", "DEMO", kUserPassword);
        for (const char* sql : statements) {
            std::unique_ptr<DbCursor> cursor = session->Prepare(sql);
            while (cursor->Step()) {
            }
        }
    }

    const OBJ_REC* Named(TfrmMain& w, std::u16string_view name) {
        for (int i = 0; i < w.GetObjCount(); ++i)
            if (RecText(w.GetObj(i)->name) == name) return w.GetObj(i);
        return nullptr;
    }

    // Answers the alias dialog with a text (or cancels it).
    void AnswerAlias(TfrmMain& w, const QString& text, bool ok, std::u16string* caption = nullptr) {
        ModalDriver driver;
        driver.Then<TfrmFieldPropaty>([&](TfrmFieldPropaty& d) {
            if (caption) *caption = U16(d.windowTitle());
            d.txt_Alias->setText(text);
            if (ok) {
                d.cmd_OkClick();
            } else {
                d.cmd_CancelClick();
            }
        });
        driver.Start();
        w.msnusSetAliasClick();
        driver.Stop();
        EXPECT_EQ(driver.Done(), 1u);
    }
};

TEST_F(FdListTest, TableColumnsCarryKeysCommentsAndSizes) {
    RunAsDemo({"CREATE TABLE \"O'NE\" (A NUMBER(3) PRIMARY KEY, B VARCHAR2(5))"});
    auto w = StartLoggedIn();
    SwitchTab(*w, 1);
    SelectNamed(*w, u"EMP");
    EXPECT_EQ(Rows(*w), (std::vector<std::u16string>{u"EMP_NO", u"EMP_NAME", u"KANA_NAME", u"MAIL", u"DEPT_CD",
                                                     u"HIRE_DATE", u"SALARY", u"BONUS_RATE", u"UPDATED_AT"}));
    // The grid's cells: the key mark before the name, a blank before others.
    auto cells = [&](int row) {
        std::vector<std::u16string> out;
        for (int c = 0; c < 5; ++c) out.push_back(w->FdCellText(w->GetFdVisibleIndex(row), c));
        return out;
    };
    EXPECT_EQ(cells(0), (std::vector<std::u16string>{u"1", u"*EMP_NO", u"NUMBER", u"6", u"社員番号"}));
    EXPECT_EQ(cells(1), (std::vector<std::u16string>{u"2", u" EMP_NAME", u"VARCHAR2", u"160", u"氏名"}));
    const OBJ_REC* emp = Named(*w, u"EMP");
    EXPECT_EQ(emp->fdFirst, w->GetFdFirst());
    EXPECT_EQ(emp->fdLast - emp->fdFirst + 1, 9);

    SelectNamed(*w, u"TYPE_SAMPLE");
    struct Case {
        std::u16string_view column, size;
    };
    const Case cases[] = {{u"ID", u"10"},          {u"C_DECIMAL", u"7,3"}, {u"C_NUMBER", u""}, {u"C_DATE", u""},
                          {u"C_STAMP", u""},       {u"C_VARCHAR", u"20"},  {u"C_NUM20", u"20"}};
    for (const Case& c : cases) {
        const int row = RowOf(*w, c.column);
        ASSERT_GE(row, 0) << U16ToUtf8(c.column);
        EXPECT_EQ(w->FdCellText(w->GetFdVisibleIndex(row), 3), c.size) << U16ToUtf8(c.column);
    }
    EXPECT_EQ(Row(*w, RowOf(*w, u"C_CHAR"))->comment, 0);  // no comment in the dictionary

    // A synonym reads its target's columns and primary key through the DBA views.
    SelectNamed(*w, u"ITEM");
    EXPECT_EQ(Rows(*w), (std::vector<std::u16string>{u"ITEM_CD", u"ITEM_NAME", u"PRICE", u"ON_SALE"}));
    EXPECT_EQ(Row(*w, 0)->key, 1);
    EXPECT_EQ(Text(*w, Row(*w, 0)->comment), u"商品コード");
    // A view has no primary key; a quote in a name stays inside its literal.
    SelectNamed(*w, u"EMP_VIEW");
    EXPECT_EQ(Row(*w, 0)->key, 0);
    SelectNamed(*w, u"O'NE");
    EXPECT_EQ(Rows(*w), (std::vector<std::u16string>{u"A", u"B"}));
    EXPECT_EQ(Row(*w, 0)->key, 1);
    EXPECT_EQ(boxes_.Count(), 0u);
    w->close();
}

TEST_F(FdListTest, ReselectionTakesTheColumnsFromTheCache) {
    auto w = StartLoggedIn();
    SwitchTab(*w, 1);
    SelectNamed(*w, u"TYPE_SAMPLE");
    const std::vector<std::u16string> columns = Rows(*w);
    ASSERT_EQ(columns.size(), 15u);
    const int cached = w->GetFdCacheCount();
    SelectNamed(*w, u"TYPE_SAMPLE");
    EXPECT_EQ(w->GetFdCacheCount(), cached);

    // Another connection drops two tables: the one already read stays in the
    // cache, the other one reads nothing and is asked for again each time.
    RunAsDemo({"DROP TABLE TYPE_SAMPLE", "DROP TABLE SALES"});
    SelectNamed(*w, u"DEPT");
    const int withDept = w->GetFdCacheCount();
    EXPECT_EQ(withDept, cached + 4);
    SelectNamed(*w, u"TYPE_SAMPLE");
    EXPECT_EQ(Rows(*w), columns);
    EXPECT_EQ(w->GetFdCacheCount(), withDept);
    SelectNamed(*w, u"SALES");
    EXPECT_EQ(w->GetFdVisibleCount(), 0);
    EXPECT_EQ(Named(*w, u"SALES")->fdLast, -1);

    // F5 empties the cache: every object is read again.
    w->tbt_RequeryClick();
    EXPECT_EQ(Named(*w, u"DEPT")->fdLast, -1);
    EXPECT_EQ(w->GetFdCacheCount(), kFdPreviewRows);
    EXPECT_EQ(boxes_.Count(), 0u);
    w->close();
}

TEST_F(FdListTest, AliasAndMarkSurviveARestartAndReachTheSheetLayout) {
    {
        auto w = StartLoggedIn();
        SwitchTab(*w, 1);
        SelectNamed(*w, u"EMP");
        // Without a selected column both commands ask for one.
        w->msnusSetFdFavoriteClick();
        EXPECT_EQ(boxes_.Last().text, u"選択してください。");
        ClickRow(*w, 1);
        ASSERT_EQ(w->GetFdSelRow(), 1);

        std::u16string caption;
        AnswerAlias(*w, QStringLiteral("仮名"), false, &caption);
        EXPECT_EQ(caption, u"EMP_NAME");
        EXPECT_EQ(Row(*w, 1)->alias, 0);  // cancelled
        AnswerAlias(*w, QStringLiteral("氏名"), true);
        w->msnusSetFdFavoriteClick();
        EXPECT_EQ(Row(*w, 1)->mark, 1);
        w->popFieldPopup();
        EXPECT_TRUE(w->msnusSetFdFavorite->isChecked());
        // The column list window's path: TAB, CR and LF never reach the file.
        ASSERT_TRUE(w->SetFdAlias(3, u"mail\t\r\naddr"));
        EXPECT_EQ(Text(*w, Row(*w, 3)->alias), u"mailaddr");
        EXPECT_FALSE(w->SetFdAlias(20, u"x"));
        EXPECT_EQ(boxes_.Last().text, u"p)範囲外です。");
        ASSERT_EQ(w->SaveFdLocal(Named(*w, u"EMP")), 0);
        EXPECT_EQ(ReadBytes(ProjectFile("_FD_EMP.fd2")),
                  "\xFF\xFE" + Utf16Bytes(u"--&&ALIAS\t\t氏名\t\tmailaddr\t\t\t\t\t\r\n"
                                          u"--&&FAVORITE\t0\t1\t0\t0\t0\t0\t0\t0\t0\r\n"));
        w->close();
    }
    // The data module lays out a sheet of EMP with the same file.
    CMyDB sheet;
    sheet.SetName(u"EMP");
    sheet.SetType(OBJ_TABLE);
    ASSERT_EQ(DB->ReadFieldDefs(&sheet, u"EMP", OBJ_TABLE), 9);
    DB->LoadLayout(&sheet);
    EXPECT_EQ(sheet.GetField(1)->Alias(), u"氏名");
    EXPECT_EQ(sheet.GetField(1)->mark, 1);

    NewRun();
    auto w = StartLoggedIn();
    SwitchTab(*w, 1);
    SelectNamed(*w, u"EMP");
    EXPECT_EQ(Text(*w, Row(*w, 1)->alias), u"氏名");
    EXPECT_EQ(Row(*w, 1)->mark, 1);
    // An emptied alias clears the column's alias and its field in the file.
    ClickRow(*w, 1);
    AnswerAlias(*w, QString(), true);
    EXPECT_EQ(Row(*w, 1)->alias, 0);
    EXPECT_EQ(ReadBytes(ProjectFile("_FD_EMP.fd2")),
              "\xFF\xFE" + Utf16Bytes(u"--&&ALIAS\t\t\t\tmailaddr\t\t\t\t\t\r\n"
                                      u"--&&FAVORITE\t0\t1\t0\t0\t0\t0\t0\t0\t0\r\n"));
    w->close();
}

TEST_F(FdListTest, MarksFromTheFileAreKeptAsReadAndWrittenAsHeld) {
    auto w = StartLoggedIn();
    std::filesystem::create_directories(ProjectFile(""));
    std::ofstream(ProjectFile("_FD_DEPT.fd2"), std::ios::binary)
        << "\xFF\xFE" + Utf16Bytes(u"--&&ALIAS\tA\r\n--&&FAVORITE\t2\t0\tx\r\n");
    SwitchTab(*w, 1);
    SelectNamed(*w, u"DEPT");
    EXPECT_EQ(Text(*w, Row(*w, 0)->alias), u"A");
    EXPECT_EQ(Row(*w, 1)->alias, 0);  // fewer fields than columns
    EXPECT_EQ(Row(*w, 0)->mark, 2);
    EXPECT_EQ(Row(*w, 2)->mark, 0);
    ClickRow(*w, 1);
    w->msnusSetFdFavoriteClick();
    EXPECT_EQ(ReadBytes(ProjectFile("_FD_DEPT.fd2")),
              "\xFF\xFE" + Utf16Bytes(u"--&&ALIAS\tA\t\t\t\r\n--&&FAVORITE\t2\t1\t0\t0\r\n"));
    // A table whose columns were never read has nothing to save.
    EXPECT_EQ(w->SaveFdLocal(Named(*w, u"EMP")), -1);
    EXPECT_EQ(boxes_.Last().text, u"フィールド情報の取得ができていません。");
    w->close();
}

TEST_F(FdListTest, SavedSqlPreviewShowsFourteenLinesAndTheContinuation) {
    auto w = StartLoggedIn();
    struct Case {
        std::u16string name;
        int lines;
        bool head;
        int rows;
    };
    const Case cases[] = {{u"S14", 14, true, 14}, {u"S15", 15, true, 15}, {u"S30", 30, true, 15}, {u"NOHEAD", 3, false, 0}};
    for (const Case& c : cases) {
        std::vector<std::u16string> lines;
        for (int i = 1; i <= c.lines; ++i) lines.push_back(std::u16string(u"L").append(IntToU16(i)));
        if (c.head) {
            ASSERT_EQ(WriteOwnSqlFile(OwnSqlFilePath(c.name), SqlHead::None, lines), 0);
        } else {
            ASSERT_EQ(WriteObjListSqlFile(OwnSqlFilePath(c.name), lines), 0);  // no "--&&SQL" line
        }
        OBJ_REC rec;
        rec.type = OBJ_MYSQL;
        SetRecText(rec.name, c.name);
        ASSERT_TRUE(w->AddObj(rec));
    }
    w->txt_FilterChange();
    for (const Case& c : cases) {
        SelectNamed(*w, c.name);
        const std::vector<std::u16string> rows = Rows(*w, true);
        ASSERT_EQ(static_cast<int>(rows.size()), c.rows) << U16ToUtf8(c.name);
        if (c.rows == 0) continue;
        EXPECT_EQ(rows[0], u"L1");
        EXPECT_EQ(rows[13], u"L14");
        if (c.rows == 15) {
            EXPECT_EQ(rows[14], u"(以降も処理あり）");
        }
    }
    // A saved SQL without its file leaves the rows as they were, silently.
    SelectNamed(*w, u"S14");
    EXPECT_LT(w->LoadMySqlText(u"GONE"), 0);
    EXPECT_EQ(w->GetFdVisibleCount(), 14);
    EXPECT_EQ(boxes_.Count(), 0u);
    w->close();
}

TEST_F(FdListTest, PackagePreviewMarksWhereTheBodyBegins) {
    auto w = StartLoggedIn();
    SwitchTab(*w, 2);
    SelectNamed(*w, u"EMP_PKG", OBJ_PACKAGE);
    const std::vector<std::u16string> rows = Rows(*w, true);
    ASSERT_EQ(rows.size(), 15u);
    EXPECT_EQ(rows[0], u"PACKAGE EMP_PKG IS");
    EXPECT_EQ(rows[4], u"END EMP_PKG;");
    EXPECT_EQ(rows[5], u"");  // in place of "PACKAGE BODY EMP_PKG IS"
    EXPECT_EQ(rows[6], u"  PROCEDURE MOVE_DEPT(p_emp_no IN NUMBER, p_dept_cd IN VARCHAR2) IS");
    EXPECT_EQ(rows[14], u"(以降も処理あり）");
    for (const std::u16string& row : rows) EXPECT_EQ(row.find_first_of(u"\r\n"), std::u16string::npos);

    SelectNamed(*w, u"RAISE_SALARY");
    const std::vector<std::u16string> proc = Rows(*w, true);
    ASSERT_EQ(proc.size(), 6u);
    EXPECT_EQ(proc[0].substr(0, 23), u"PROCEDURE RAISE_SALARY(");
    EXPECT_EQ(proc[5], u"END RAISE_SALARY;");

    // An index has no source to show.
    OBJ_REC other;
    for (int i = 0; i < w->GetObjCount(); ++i)
        if (w->GetObj(i)->type == OBJ_PROCEDURE) other = *w->GetObj(i);
    other.type = OBJ_INDEX;
    other.name[0] = u'X';
    w->LoadSourceText(&other, 1);
    EXPECT_EQ(boxes_.Last().text, u"対象外です。");
    w->close();
}

TEST_F(FdListTest, DatabaseErrorEndsTheLoadAndTheNextSelectionReadsAgain) {
    auto w = StartLoggedIn();
    SwitchTab(*w, 1);
    SelectNamed(*w, u"DEPT");
    // The connection is lost while EMP is read.
    const std::u16string conn = DB->dbConnection.ConnectionString();
    DB->dbConnection.SetConnectionString(u"Provider=OraOLEDB.Oracle.1;Password=x;User ID=DEMO;Data Source=NOWHERE");
    SelectNamed(*w, u"EMP");
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().caption, u"注意");
    EXPECT_FALSE(boxes_.Last().text.empty());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Named(*w, u"EMP")->fdLast, -1);
    EXPECT_EQ(w->GetShownObjName(), u"");
    EXPECT_EQ(w->GetFdVisibleCount(), 0);

    DB->dbConnection.SetConnectionString(conn);
    SelectNamed(*w, u"EMP");
    EXPECT_EQ(w->GetFdVisibleCount(), 9);
    EXPECT_EQ(boxes_.Count(), 1u);
    w->close();
}

}  // namespace
