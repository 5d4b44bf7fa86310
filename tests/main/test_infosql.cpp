// Ready-made SQL of the main window: the information lists, the dependency and
// column-list queries as the SQL window receives them (byte for byte against
// the files in tests/core/data/infosql), their runs on the demo store, the dependency runs of one object and of the object
// list window, that window's selections and copy, and the error-log viewer.
#include <QMenu>
#include <QTableWidget>

#include "MySqlFixture.h"
#include "core/InfoSql.h"
#include "files/MyLog.h"
#include "files/MyPath.h"
#include "main/F_ObjMainSel.h"
#include "platform/FileIo.h"
#include "platform/Services.h"

namespace {

constexpr int kInfoTags[] = {50, 40, 0, 52, 53, 54, 55, 56, 100, 42, 41};

std::u16string Expected(const std::string& name) {
    return Utf8ToU16(ReadBytes(std::string(VELMO_SOURCE_DIR) + "/tests/core/data/infosql/" + name));
}

// The text as the SQL window's memo holds it.
std::u16string MemoForm(std::u16string text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')) out += text[i];
    return out;
}

std::vector<std::u16string> Lines(std::u16string_view text) {
    std::vector<std::u16string> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find(u"\r\n", at);
        if (end == std::u16string_view::npos) end = text.size();
        lines.emplace_back(text.substr(at, end - at));
        at = end + 2;
    }
    return lines;
}

std::u16string Rows(const CMyDB* rs) {
    if (!rs) return u"<none>";
    std::u16string out;
    for (int r = 0; r < rs->GetRecordCount(); ++r) {
        for (int c = 0; c < rs->GetFieldCount(); ++c) {
            if (c) out += u"|";
            out += rs->GetValue(c, r);
        }
        out += u";";
    }
    return out;
}

}  // namespace

class InfoSqlTest : public MySqlTest {
protected:
    // Runs a text as the SQL window runs a registered SELECT.
    RunResult RunText(std::u16string_view name, std::u16string_view text) {
        EXPECT_EQ(WriteOwnSqlFile(OwnSqlFilePath(name), SqlHead::None, Lines(text)), 0);
        return main_->RunMySql(name, name, false);
    }
    const CMyDB* Sheet(int slot = 0) const {
        const TfrmData* f = Form(slot);
        return f ? DB->GetMyDB(f->GetDBNo()) : nullptr;
    }
};

TEST_F(InfoSqlTest, EveryInformationItemOpensItsTextAsATemporarySql) {
    int items = 0;
    for (QAction* item : main_->mnuData->actions()) {
        if (item->isSeparator()) continue;
        ++items;
        ASSERT_TRUE(item->isEnabled());
        item->trigger();
        ASSERT_TRUE(sql_->isVisible());
        const int tag = item->data().toInt();
        EXPECT_EQ(SqlText(), MemoForm(Expected("tag" + std::to_string(tag) + ".sql"))) << tag;
        EXPECT_EQ(sql_->GetSqlName(), u"一時SQL1");
        EXPECT_TRUE(sql_->GetKeepText());
        CloseSql();
    }
    EXPECT_EQ(items, 11);
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(InfoSqlTest, EveryInformationSqlRunsOnTheDemoStoreAndTheUserListNeedsTheDbaViews) {
    for (int tag : kInfoTags) {
        const std::u16string name = u"info" + IntToU16(tag);
        ASSERT_EQ(RunText(name, MakeInfoSql(tag)), RunResult::Done) << tag;
        ASSERT_NE(Sheet(), nullptr);
        EXPECT_GT(Sheet()->GetRecordCount(), 0) << tag;
    }
    EXPECT_EQ(RunText(u"dep", MakeDependSql(u"EMP_PKG")), RunResult::Done);
    EXPECT_EQ(Rows(Sheet()).substr(0, 22), u"1|EMP_PKG|→|TABLE|DEMO");
    EXPECT_EQ(RunText(u"fields", MakeFieldListSql(u"ITEM", true)), RunResult::Done);
    EXPECT_EQ(Sheet()->GetValue(0, 0), u"ITEM_MASTER");
    // The version list orders by its first column.
    ASSERT_EQ(RunText(u"ver", MakeInfoSql(41)), RunResult::Done);
    EXPECT_EQ(Sheet()->GetValue(0, 0), u"NLSRTL Version 11.2.0.4.0 - Production");
    EXPECT_EQ(boxes_.Count(), 0u);

    // A user without the DBA views gets the database's notice.
    ASSERT_EQ(DB->Connect(u"TESTDB", u"DEMO2", u"demo2"), 1);
    ASSERT_FALSE(DB->IsDbaOn());
    EXPECT_EQ(RunText(u"users", MakeInfoSql(40)), RunResult::Failed);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().caption, u"注意");
    EXPECT_EQ(boxes_.Last().text.substr(0, 4), u"ORA-");
}

TEST_F(InfoSqlTest, DependencyAndColumnListMenusOpenTheirTextsAndTheSynonymFormNeedsTheDbaViews) {
    main_->mnusMakeSqlIzon->trigger();
    EXPECT_EQ(boxes_.Last().text, u"選択してください。");
    EXPECT_FALSE(sql_->isVisible());
    SwitchTab(*main_, 1);
    Select(RowOf(u"EMP"));
    main_->mnusMakeSqlField->trigger();
    EXPECT_EQ(SqlText(), MemoForm(Expected("fields_EMP.sql")));
    CloseSql();
    Select(RowOf(u"ITEM"));
    main_->mnusMakeSqlField->trigger();
    EXPECT_EQ(SqlText(), MemoForm(Expected("fields_synonym_ITEM.sql")));
    CloseSql();
    SwitchTab(*main_, 2);
    Select(RowOf(u"EMP_PKG"));
    main_->mnusMakeSql2Izon->trigger();
    EXPECT_EQ(SqlText(), MemoForm(Expected("depend_EMP_PKG.sql")));
    CloseSql();

    // Without the DBA views a synonym's columns are asked under its own name.
    ASSERT_EQ(DB->Connect(u"TESTDB", u"DEMO2", u"demo2"), 1);
    SwitchTab(*main_, 1);
    Select(RowOf(u"ITEM"));
    main_->mnusMakeSqlField->trigger();
    EXPECT_EQ(SqlText(), MemoForm(Expected("fields_ITEM.sql")));
}

TEST_F(InfoSqlTest, ObjectListWindowRunsTheSelectedRowsAndASecondRunReReadsTheSheet) {
    SwitchTab(*main_, 2);
    const int top = RowOf(u"EMP_PKG");
    const int bottom = RowOf(u"RAISE_SALARY");
    ASSERT_GE(top, 0);
    ASSERT_EQ(bottom, top + 1) << U16ToUtf8(Names(*main_)[0]);
    ModalDriver driver;
    driver.Then<TfrmObjMainSel>([&](TfrmObjMainSel& d) {
        EXPECT_TRUE(d.mnuRunDep->isEnabled());
        d.SetSelection({1, top + 1, 3, bottom + 1});
        driver.Stop();  // the progress window of the run is not ours to answer
        d.mnuRunDepClick();
    });
    driver.Start();
    main_->tbt_ObjList->trigger();
    driver.Stop();
    EXPECT_TRUE(driver.Unexpected().empty());
    ASSERT_EQ(driver.Done(), 1u);
    ASSERT_GE(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Boxes()[0].text, u"選択したテーブル 2つの依存情報を取得します。\nよろしいですか？");
    EXPECT_EQ(boxes_.Boxes()[0].style, MsgStyle::YesNoQuestion);
    EXPECT_EQ(ReadBytes(U16ToUtf8(OwnSqlFilePath(kObjListSqlName))),
              Utf16Bytes(u"--&&OBJLIST_1\r\nEMP_PKG\r\nRAISE_SALARY\r\n"));
    ASSERT_NE(Form(0), nullptr);
    EXPECT_EQ(Captions(*Form(0)), std::vector<std::u16string>{u"*依存情報"});
    EXPECT_EQ(Rows(Sheet()),
              u"1|EMP_PKG|DEMO|EMP|TABLE||1|;"
              u"2|EMP_PKG|DEMO|EMP_HISTORY|TABLE|2||;"
              u"3|EMP_PKG|DEMO|SALES|TABLE|||1;"
              u"4|RAISE_SALARY|DEMO|EMP|TABLE||1|;"
              u"5|RAISE_SALARY|DEMO|EMP_HISTORY|TABLE|1||;");

    // The popup's run of one object re-reads the open sheet in place.
    Select(bottom);
    main_->mnusDepen->trigger();
    EXPECT_EQ(Captions(*Form(0)), std::vector<std::u16string>{u"*依存情報"});
    EXPECT_EQ(Rows(Sheet()), u"1|RAISE_SALARY|DEMO|EMP|TABLE||1|;2|RAISE_SALARY|DEMO|EMP_HISTORY|TABLE|1||;");
    EXPECT_TRUE(ListNames().empty());  // the dependency sheet never enters the own-SQL list

    boxes_.Clear();
    main_->SelectObj(-1);
    main_->txt_Filter->setText(QStringLiteral("NO SUCH OBJECT"));
    main_->mnusDepenClick();
    ASSERT_EQ(boxes_.Count(), 2u);
    EXPECT_EQ(boxes_.Boxes()[0].text, u"選択してください。");
    EXPECT_EQ(boxes_.Boxes()[1].text, u"オブジェクトを選択してください。");
    main_->tbt_ObjListClick();
    EXPECT_EQ(boxes_.Last().text, u"オブジェクトが存在しません。");
}

TEST_F(InfoSqlTest, ObjectListWindowShowsTheRowsSelectsByFixedCellsAndCopies) {
    Register(u"Q1");
    main_->SetMySqlKind(u"Q1", SqlKind::Select);
    Register(u"Q2");
    main_->SetMySqlKind(u"Q2", SqlKind::Action);
    Register(u"Q3");
    ModalDriver driver;
    driver.Then<TfrmObjMainSel>([&](TfrmObjMainSel& d) {
        EXPECT_EQ(U16(d.windowTitle()), u"オブジェクト一覧");
        EXPECT_FALSE(d.mnuRunDep->isEnabled());  // mode 0: the MY tab
        ASSERT_EQ(d.RowCount(), 4);
        const std::vector<std::vector<std::u16string>> cells = {{u"NO", u"名前", u"種類", u"コメント"},
                                                                {u"1", u"Q1", u"MY(SELECT)", u""},
                                                                {u"2", u"Q2", u"MY(ACTION)", u""},
                                                                {u"3", u"Q3", u"MY", u""}};
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) EXPECT_EQ(d.Cell(c, r), cells[r][c]) << r << " " << c;
        struct Click {
            int col, row;
            GridRect sel;
            std::u16string copy;
        };
        const std::vector<Click> clicks = {
            {0, 0, {1, 1, 3, 3}, u"Q1\tMY(SELECT)\t\r\nQ2\tMY(ACTION)\t\r\nQ3\tMY\t\r\n"},
            {1, 0, {1, 1, 1, 3}, u"Q1\r\nQ2\r\nQ3\r\n"},
            {0, 2, {1, 2, 3, 2}, u"Q2\tMY(ACTION)\t"},
        };
        for (const Click& k : clicks) {
            d.gri_MainFixedCellClick(k.col, k.row);
            EXPECT_EQ(d.Selection(), k.sel) << k.col << " " << k.row;
            d.mnuEditCopy->trigger();
            EXPECT_EQ(ClipboardText(), k.copy) << k.col << " " << k.row;
        }
        // Ctrl+C in the grid copies the selection, not only the current cell.
        d.gri_MainFixedCellClick(0, 3);
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier, QStringLiteral("\x03"));
        QApplication::sendEvent(d.gri_Main, &press);
        EXPECT_EQ(ClipboardText(), u"Q3\tMY\t");
        d.mnuFileCloseClick();
    });
    driver.Start();
    main_->tbt_ObjListClick();
    driver.Stop();
    EXPECT_TRUE(driver.Unexpected().empty());
    EXPECT_EQ(driver.Done(), 1u);
    EXPECT_EQ(Form(0), nullptr);  // closed without a run
}

TEST_F(InfoSqlTest, ObjectListCopyMeasureAndARunWithoutDataRows) {
    TfrmObjMainSel d;
    EXPECT_EQ(d.GetResult(), 0);
    d.SetRowCount(2);
    struct Case {
        int length;
        int beeps;
        bool refused;
    };
    // Measure: the cell's length + 1, and 3 for its row.
    for (const Case& c : std::vector<Case>{{0, 1, false}, {1, 0, false}, {639996, 0, false}, {639997, 0, true}}) {
        const int beeps = BeepCount();
        boxes_.Clear();
        SetClipboardText(u"before");
        d.SetCell(1, 1, std::u16string(static_cast<std::size_t>(c.length), u'x'));
        d.SetSelection({1, 1, 1, 1});
        d.mnuEditCopyClick();
        EXPECT_EQ(BeepCount() - beeps, c.beeps) << c.length;
        EXPECT_EQ(boxes_.Count(), c.refused ? 1u : 0u) << c.length;
        if (c.refused) {
            EXPECT_EQ(boxes_.Last().text, u"サイズをオーバーしました。64Kバイト以上のコピーはできません。");
        }
        const bool copied = !c.refused && c.beeps == 0;
        EXPECT_EQ(ClipboardText().size(), copied ? static_cast<std::size_t>(c.length) : 6u) << c.length;
    }
    d.gri_Main->clearSelection();
    d.mnuRunDepClick();
    EXPECT_EQ(boxes_.Last().text, u"実行するテーブルを選択してください。");
    EXPECT_EQ(d.GetResult(), 0);
}

TEST_F(InfoSqlTest, ErrorLogViewerShowsTheLastErrorOrSaysThereIsNone) {
    RemoveFile(GetBaseFilePath(u"VelmoErr.log"));
    main_->mnuHelpErrLog->trigger();
    EXPECT_EQ(boxes_.Last().text, u"エラーログファイルは存在しません。");

    ErrLogWrite(u"ORA-00942: table or view does not exist", u"select * from NOPE");
    const ViewerShown log = ViewerShownBy([&] { main_->mnuHelpErrLog->trigger(); });
    EXPECT_TRUE(log.shown);
    EXPECT_EQ(log.caption, u"エラー直後のSQLログ");
    EXPECT_NE(log.text.find(u"select * from NOPE"), std::u16string::npos);
    EXPECT_NE(log.text.find(u"ORA-00942"), std::u16string::npos);
}
