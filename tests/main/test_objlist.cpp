// The object list window: the tabs' kinds on the demo schema, loads and
// re-reads, the marks file, the filter and the per-tab state.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <map>

#include "ObjListFixture.h"
#include "dbclient/ConnString.h"
#include "platform/GccWarnings.h"

namespace {

// ---- on the demo schema -------------------------------------------------------------

TEST_F(ObjListTest, EachTabListsTheDemoObjectsOfItsKindsWithTheirComments) {
    auto w = StartLoggedIn();
    ASSERT_TRUE(w->IsLoggedIn());
    EXPECT_EQ(w->GetObjVisibleCount(), 0);  // a new project has no own SQL

    SwitchTab(*w, 1);
    EXPECT_EQ(Names(*w), (std::vector<std::u16string>{u"BIG_TABLE", u"DEPT", u"EMP", u"EMP_HISTORY", u"EMP_VIEW",
                                                      u"ITEM", u"REMOTE_ITEM", u"SALES", u"TYPE_SAMPLE"}));
    std::map<std::u16string, std::pair<int, std::u16string>> seen;
    for (int row = 0; row < w->GetObjVisibleCount(); ++row) {
        const OBJ_REC* rec = VisibleObj(*w, row);
        seen[std::u16string(RecText(rec->name))] = {rec->type, std::u16string(RecText(rec->comment))};
        EXPECT_EQ(rec->mark, 0);
        EXPECT_EQ(rec->fdFirst, 0);
        EXPECT_EQ(rec->fdLast, -1);
    }
    EXPECT_EQ(seen[u"EMP"], std::make_pair(0, std::u16string(u"社員")));
    EXPECT_EQ(seen[u"SALES"], std::make_pair(0, std::u16string(u"売上")));
    EXPECT_EQ(seen[u"EMP_VIEW"], std::make_pair(1, std::u16string(u"社員一覧")));
    EXPECT_EQ(seen[u"ITEM"], std::make_pair(2, std::u16string()));
    EXPECT_EQ(U16(w->cbo_Etc->itemText(3)), u"SYNONYM");
    EXPECT_TRUE(w->chk_FilterFavorite->isEnabled());

    // Package bodies are read but hidden by the project's default view flags.
    SwitchTab(*w, 2);
    EXPECT_EQ(Names(*w), (std::vector<std::u16string>{u"DEPT_TOTAL", u"EMP_PKG", u"RAISE_SALARY"}));
    EXPECT_EQ(VisibleObj(*w, 1)->type, 30);
    EXPECT_FALSE(w->chk_FilterFavorite->isEnabled());
    int bodies = 0;
    for (int i = 0; i < w->GetObjCount(); ++i) bodies += w->GetObj(i)->type == 31;
    EXPECT_EQ(bodies, 1);

    // "その他" lists nothing until a kind is chosen; each kind is read once and kept.
    SwitchTab(*w, 3);
    EXPECT_EQ(U16(w->cbo_Etc->itemText(0)), u"(未選択)");
    EXPECT_EQ(w->GetObjVisibleCount(), 0);
    ChooseKind(*w, 3);
    EXPECT_EQ(Names(*w), (std::vector<std::u16string>{u"EMP_SEQ"}));
    ChooseKind(*w, 4);
    EXPECT_EQ(Names(*w), (std::vector<std::u16string>{u"DEMO_LINK"}));
    EXPECT_EQ(VisibleObj(*w, 0)->type, 43);
    EXPECT_EQ(w->GetObjTypeName(43), u"DBLINK");
    ChooseKind(*w, 5);
    EXPECT_EQ(Names(*w), (std::vector<std::u16string>{u"EMP_BIU"}));
    ChooseKind(*w, 2);
    EXPECT_EQ(Names(*w), (std::vector<std::u16string>{u"DEMO_CLUSTER"}));
    int sequences = 0;
    for (int i = 0; i < w->GetObjCount(); ++i) sequences += w->GetObj(i)->type == 42;
    EXPECT_EQ(sequences, 1);
    EXPECT_EQ(boxes_.Count(), 0u);
    w->close();
}

TEST_F(ObjListTest, ASecondVisitReadsNothingAndF5ReadsTheTabAgain) {
    auto w = StartLoggedIn();
    SwitchTab(*w, 1);
    ASSERT_EQ(w->GetObjVisibleCount(), 9);
    ASSERT_EQ(DB->ExecSQL(u"create table A_NEW (ID number)"), 0);
    SwitchTab(*w, 0);
    SwitchTab(*w, 1);
    EXPECT_EQ(w->GetObjVisibleCount(), 9);
    w->mnuFileReload->trigger();
    EXPECT_EQ(w->GetObjVisibleCount(), 10);
    EXPECT_EQ(Names(*w).front(), u"A_NEW");
    // No object appears twice after a re-read.
    EXPECT_EQ(w->GetObjCount(), 10);

    // F5 on "MY" reads nothing from the database and keeps the own SQL.
    OBJ_REC own;
    own.type = OBJ_MYSQL;
    SetRecText(own.name, u"一覧");
    ASSERT_TRUE(w->AddObj(own));
    SwitchTab(*w, 0);
    ASSERT_EQ(w->GetObjVisibleCount(), 1);
    w->tbt_RequeryClick();
    EXPECT_EQ(Names(*w), (std::vector<std::u16string>{u"一覧"}));
    EXPECT_EQ(w->GetObjCount(), 11);
    w->close();
}

TEST_F(ObjListTest, MarksSurviveAForcedReloadAndARestart) {
    {
        auto w = StartLoggedIn();
        SwitchTab(*w, 1);
        w->SelectObj(2);  // EMP
        ASSERT_EQ(RecText(w->GetSelObj(false)->name), u"EMP");
        w->mnusTbFavoriteClick();
        w->SelectObj(4);  // EMP_VIEW
        w->mnusTbFavoriteClick();
        w->mnusTbFavoriteClick();  // and off again
        EXPECT_FALSE(std::filesystem::exists(MarkFile()));  // nothing is written yet
        // A forced reload keeps the marks toggled since the last save.
        w->tbt_RequeryClick();
        ASSERT_EQ(RecText(VisibleObj(*w, 2)->name), u"EMP");
        EXPECT_EQ(VisibleObj(*w, 2)->mark, 1);
        EXPECT_EQ(VisibleObj(*w, 4)->mark, 0);
        w->FileExit1Execute();
    }
    EXPECT_EQ(ReadBytes(MarkFile()), Utf16Bytes(u"EMP\t1\r\n"));

    NewRun();
    auto w = StartLoggedIn();
    SwitchTab(*w, 1);
    for (int row = 0; row < w->GetObjVisibleCount(); ++row)
        EXPECT_EQ(VisibleObj(*w, row)->mark, RecText(VisibleObj(*w, row)->name) == u"EMP" ? 1 : 0);
    // The marks-only switch.
    w->chk_FilterFavorite->setChecked(true);
    EXPECT_EQ(Names(*w), (std::vector<std::u16string>{u"EMP"}));
    // A mark taken off in this run stays off after F5 although the file still has it.
    w->SelectObj(0);
    w->mnusTbFavoriteClick();
    w->chk_FilterFavorite->setChecked(false);
    w->tbt_RequeryClick();
    EXPECT_EQ(VisibleObj(*w, 2)->mark, 0);
    w->FileExit1Execute();
    EXPECT_EQ(ReadBytes(MarkFile()), "");
}

TEST_F(ObjListTest, ShuttingDownWithoutOpeningTheTableTabLeavesTheMarksFileAlone) {
    std::filesystem::create_directories(root_ + "/bin/Project/proj");
    std::ofstream(MarkFile(), std::ios::binary) << Utf16Bytes(u"DEPT\t1\r\n");
    {
        auto w = StartLoggedIn();
        SwitchTab(*w, 2);
        w->FileExit1Execute();
    }
    EXPECT_EQ(ReadBytes(MarkFile()), Utf16Bytes(u"DEPT\t1\r\n"));
}

TEST_F(ObjListTest, FilterByNameAndByComment) {
    auto w = StartLoggedIn();
    SwitchTab(*w, 1);
    struct Case {
        const char16_t* typed;
        bool byComment;
        std::vector<std::u16string> names;
    } cases[] = {
        {u"emp", true, {u"EMP", u"EMP_HISTORY", u"EMP_VIEW"}},
        {u"_hist", true, {u"EMP_HISTORY"}},
        {u"item", true, {u"ITEM", u"REMOTE_ITEM"}},
        {u"ｅｍｐ", true, {}},
        {u"社員", true, {u"EMP", u"EMP_VIEW"}},
        {u"社員", false, {}},
        {u"売", true, {u"SALES"}},
        {u"", false, {u"BIG_TABLE", u"DEPT", u"EMP", u"EMP_HISTORY", u"EMP_VIEW", u"ITEM", u"REMOTE_ITEM", u"SALES",
                      u"TYPE_SAMPLE"}},
    };
    for (const Case& c : cases) {
        MyGlobal->SetFilterObjCom(c.byComment);
        // Typing refilters through the copy of the names and comments; a
        // direct refilter reads the records: both show the same rows.
        w->txt_Filter->setText(QStringLiteral("#"));
        w->txt_Filter->setText(QStr(c.typed));
        EXPECT_EQ(Names(*w), c.names) << U16ToUtf8(c.typed) << " comments " << c.byComment;
        w->txt_FilterChange();
        EXPECT_EQ(Names(*w), c.names) << U16ToUtf8(c.typed) << " comments " << c.byComment;
        EXPECT_EQ(w->GetObjSelRow(), -1);
    }
    w->close();
}

TEST_F(ObjListTest, KindBoxAndViewFlagsNarrowTheTableTab) {
    auto w = StartLoggedIn();
    SwitchTab(*w, 1);
    ChooseKind(*w, 2);
    EXPECT_EQ(Names(*w), (std::vector<std::u16string>{u"EMP_VIEW"}));
    ChooseKind(*w, 3);
    EXPECT_EQ(Names(*w), (std::vector<std::u16string>{u"ITEM", u"REMOTE_ITEM"}));
    MyGlobal->SetViewFlag(u"11000000001011000");
    w->txt_FilterChange();
    EXPECT_EQ(w->GetObjVisibleCount(), 0);
    ChooseKind(*w, 0);
    EXPECT_EQ(Names(*w), (std::vector<std::u16string>{u"BIG_TABLE", u"DEPT", u"EMP", u"EMP_HISTORY", u"EMP_VIEW",
                                                      u"SALES", u"TYPE_SAMPLE"}));
    w->close();
}

TEST_F(ObjListTest, LeavingATabAndComingBackRestoresFilterKindScrollAndSelection) {
    auto w = StartLoggedIn();
    // Enough own SQL entries to scroll the "MY" tab.
    for (int i = 0; i < 40; ++i) {
        OBJ_REC own;
        own.type = OBJ_MYSQL;
        VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
        SetRecText(own.name, u"Q" + IntToU16(100 + i));
        VELMO_STRING_COPY_WARNINGS_ON
        ASSERT_TRUE(w->AddObj(own));
    }
    w->txt_Filter->setText(QStringLiteral("q1"));
    ASSERT_EQ(w->GetObjVisibleCount(), 40);
    ASSERT_TRUE(w->scr_Right->isEnabled());
    w->scr_Right->setValue(5);
    w->SelectObj(7);
    ASSERT_EQ(w->GetObjSelRow(), 7);

    SwitchTab(*w, 1);
    EXPECT_EQ(w->txt_Filter->text(), QString());
    EXPECT_EQ(w->GetObjSelRow(), -1);
    ChooseKind(*w, 1);
    w->txt_Filter->setText(QStringLiteral("E"));
    SwitchTab(*w, 0);
    EXPECT_EQ(w->txt_Filter->text(), QStringLiteral("q1"));
    EXPECT_EQ(w->scr_Right->value(), 5);
    EXPECT_EQ(w->GetObjSelRow(), 7);
    EXPECT_FALSE(w->cbo_Etc->isVisible());
    SwitchTab(*w, 1);
    EXPECT_EQ(w->txt_Filter->text(), QStringLiteral("E"));
    EXPECT_EQ(w->cbo_Etc->currentIndex(), 1);
    EXPECT_EQ(Names(*w), (std::vector<std::u16string>{u"BIG_TABLE", u"DEPT", u"EMP", u"EMP_HISTORY", u"SALES",
                                                      u"TYPE_SAMPLE"}));
    EXPECT_EQ(w->GetTabState(0).selRow, 7);
    w->close();
}

TEST_F(ObjListTest, TablePopupWithoutSelectionAsksForOneAndKeepsTheMarkCheck) {
    auto w = StartLoggedIn();
    SwitchTab(*w, 1);
    w->mnusTbFavorite->setChecked(true);
    w->mnusTbOutSousa->menuAction()->setEnabled(true);
    w->PopupMenuTablePopup();
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().caption, u"注意");
    EXPECT_EQ(boxes_.Last().text, u"選択してください。");
    EXPECT_TRUE(w->mnusTbFavorite->isChecked());
    EXPECT_FALSE(w->mnusTbOutSousa->menuAction()->isEnabled());
    EXPECT_EQ(w->GetSelObj(false), nullptr);

    w->SelectObj(1);
    w->PopupMenuTablePopup();
    EXPECT_FALSE(w->mnusTbFavorite->isChecked());
    EXPECT_EQ(boxes_.Count(), 1u);
    w->close();
}

TEST_F(ObjListTest, AFailedDictionaryReadEndsInTheNoticeAndLongNamesAreCut) {
    auto w = StartLoggedIn();
    const std::u16string longName(70, u'L');
    ASSERT_EQ(DB->ExecSQL(u"create table " + longName + u" (ID number)"), 0);
    SwitchTab(*w, 1);
    ASSERT_EQ(w->GetObjVisibleCount(), 10);
    EXPECT_EQ(RecText(VisibleObj(*w, 6)->name), longName.substr(0, 61));

    // The connection is gone: the load reports the database's error and the tab stays empty.
    DB->dbConnection.SetConnectionString(MakeOracleConnString(u"wrong", u"DEMO", u"TESTDB"));
    boxes_.Clear();
    w->tbt_RequeryClick();
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().caption, u"注意");
    EXPECT_EQ(boxes_.Last().text.substr(0, 4), u"ORA-");
    EXPECT_EQ(w->GetObjVisibleCount(), 0);
    EXPECT_EQ(w->GetSelObj(false), nullptr);
    w->close();
}

}  // namespace
