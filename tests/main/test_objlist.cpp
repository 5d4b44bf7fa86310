// The object list: the dictionary query, the tabs' kinds on the demo schema,
// loads and re-reads, the marks file, the filter and the per-tab state.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <map>

#include "ObjListFixture.h"
#include "dbclient/ConnString.h"
#include "model/CMyLine.h"
#include "platform/CMyFile.h"
#include "platform/GccWarnings.h"

namespace {

// Marks files written into a throw-away folder.
class TempFolderForMarks {
public:
    TempFolderForMarks() {
        std::string tmpl = (std::filesystem::temp_directory_path() / "velmo-marks-XXXXXX").string();
        path_ = mkdtemp(tmpl.data());
    }
    ~TempFolderForMarks() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    std::string Write(std::u16string_view records) {
        const std::string file = path_ + "/_OD_TAB1.od";
        std::ofstream(file, std::ios::binary | std::ios::trunc) << Utf16Bytes(records);
        return file;
    }

private:
    std::string path_;
};

// ---- the rules apart from the window ---------------------------------------------

TEST(ObjListRules, DictionaryQueryIsBuiltPieceByPiece) {
    const int table[] = {0, 1, 2, -1};
    EXPECT_EQ(MakeObjListSql(table),
              u"select ob.OBJECT_NAME, decode(ob.OBJECT_TYPE,'TABLE',0,'VIEW',1,'SYNONYM',2,99) as TYPE_NO  ,cm.COMMENTS  "
              u"from USER_OBJECTS ob     , USER_TAB_COMMENTS cm  where ob.OBJECT_TYPE IN ('TABLE','VIEW','SYNONYM')   "
              u"and cm.TABLE_NAME(+) = ob.OBJECT_NAME order by ob.OBJECT_NAME ");
    // Database links are asked for as the dictionary spells them.
    const int links[] = {-1, 43, -1, -1};
    EXPECT_EQ(MakeObjListSql(links),
              u"select ob.OBJECT_NAME, decode(ob.OBJECT_TYPE,'DATABASE LINK',43,99) as TYPE_NO  ,cm.COMMENTS  "
              u"from USER_OBJECTS ob     , USER_TAB_COMMENTS cm  where ob.OBJECT_TYPE IN ('DATABASE LINK')   "
              u"and cm.TABLE_NAME(+) = ob.OBJECT_NAME order by ob.OBJECT_NAME ");
    const int none[] = {-1, -1, -1, -1};
    EXPECT_EQ(MakeObjListSql(none), u"");
    EXPECT_EQ(ObjTypeName(43), u"DBLINK");
    EXPECT_EQ(ObjTypeName(31), u"PACKAGE BODY");
    EXPECT_EQ(ObjTypeName(5), u"");
}

TEST(ObjListRules, FilterMatchesAnywhereWithTheTextsAsciiLettersUpperCased) {
    struct Case {
        std::u16string_view text, typed;
        bool match;
    } cases[] = {
        {u"EMP_HISTORY", u"", true},          {u"EMP_HISTORY", u"hist", true},  {u"EMP_HISTORY", u"_H", true},
        {u"emp_view", u"VIEW", true},          {u"EMP", u"EMPX", false},          {u"DEPT", u"emp", false},
        {u"EMP", u"ｅｍｐ", false},            // full-width letters are not ASCII
        {u"ｅｍｐ表", u"ｅｍｐ", false},        // the typed text is upper-cased, the text's full-width letters are not
        {u"ＥＭＰ表", u"ｅｍｐ", true},        {u"社員一覧", u"員一", true},      {u"AAB", u"AB", true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMatch(c.text, UpperStr(c.typed)), c.match) << U16ToUtf8(c.text) << " / " << U16ToUtf8(c.typed);
}

OBJ_REC Obj(int type, std::u16string_view name) {
    OBJ_REC rec;
    rec.type = type;
    SetRecText(rec.name, name);
    return rec;
}

std::vector<std::u16string> ListNames(const CMyLine& list) {
    std::vector<std::u16string> names;
    for (int i = 0; i < list.GetCount(); ++i) names.emplace_back(RecText(ObjAt(list, i)->name));
    return names;
}

TEST(ObjListRules, RemovingAKindKeepsTheOrderOfTheOthers) {
    CMyLine list;
    for (auto [type, name] : std::initializer_list<std::pair<int, std::u16string_view>>{
             {9, u"A"}, {0, u"B"}, {1, u"C"}, {0, u"D"}, {9, u"E"}, {0, u"F"}}) {
        const OBJ_REC rec = Obj(type, name);
        ASSERT_EQ(list.Add(&rec, sizeof rec), 1);
    }
    int bad = -1;
    EXPECT_EQ(RemoveObjType(list, 0, bad), 3);
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(ListNames(list), (std::vector<std::u16string>{u"A", u"C", u"E"}));
    // An item that holds no record goes too.
    ASSERT_EQ(list.Add("x", 1), 1);
    EXPECT_EQ(RemoveObjType(list, 1, bad), 1);
    EXPECT_EQ(bad, 1);
    EXPECT_EQ(ListNames(list), (std::vector<std::u16string>{u"A", u"E"}));
}

TEST(ObjListRules, MarksFileMarksExactlyTheNamesThatExistInAnyOrder) {
    TempFolderForMarks folder;
    struct Case {
        const char16_t* file;
        std::vector<int> marked;  // indexes among the appended rows
    } cases[] = {
        {u"B\t1\r\nC\t1\r\n", {1, 2}},
        {u"D\t1\r\nA\t1\r\n", {0, 3}},              // out of order
        {u"GONE\t1\r\nC\t1\r\nZZ\t1\r\n", {2}},     // names that no longer exist
        {u"B\t0\r\nC\t1\r\nC\t1\r\n", {2}},         // only "1" marks
        {u"b\t1\r\nB \t1\r\n", {}},                 // exact comparison
        {u"", {}},
    };
    for (const Case& c : cases) {
        CMyLine list;
        const OBJ_REC own = Obj(9, u"B");  // not among the appended rows
        list.Add(&own, sizeof own);
        for (std::u16string_view name : {u"A", u"B", u"C", u"D"}) {
            const OBJ_REC rec = Obj(0, name);
            list.Add(&rec, sizeof rec);
        }
        const std::string path = folder.Write(c.file);
        CMyFile file;
        ASSERT_EQ(file.Open(Utf8ToU16(path), CMyFile::kRead, CMyFile::kCodeUnicode), 0);
        MatchObjMarks(list, 1, file);
        file.Close();
        std::vector<int> marked;
        for (int i = 1; i < list.GetCount(); ++i)
            if (ObjAt(list, i)->mark == 1) marked.push_back(i - 1);
        EXPECT_EQ(marked, c.marked) << U16ToUtf8(c.file);
        EXPECT_EQ(ObjAt(list, 0)->mark, 0);
    }
}

TEST(ObjListRules, EqualNamesAreMarkedFromTheFirstOneOnAsTheFileGoes) {
    // A package and its body share a name and come next to each other.
    TempFolderForMarks folder;
    struct Case {
        const char16_t* file;
        std::vector<int> marked;
    } cases[] = {
        {u"P\t1\r\n", {1}},
        {u"P\t1\r\nP\t1\r\n", {1, 2}},
        {u"Q\t1\r\nP\t1\r\n", {1, 3}},  // after Q the expected row is past both P: the first P
    };
    for (const Case& c : cases) {
        CMyLine list;
        for (auto [type, name] : std::initializer_list<std::pair<int, std::u16string_view>>{
                 {30, u"A"}, {30, u"P"}, {31, u"P"}, {32, u"Q"}}) {
            const OBJ_REC rec = Obj(type, name);
            list.Add(&rec, sizeof rec);
        }
        CMyFile file;
        ASSERT_EQ(file.Open(Utf8ToU16(folder.Write(c.file)), CMyFile::kRead, CMyFile::kCodeUnicode), 0);
        MatchObjMarks(list, 0, file);
        file.Close();
        std::vector<int> marked;
        for (int i = 0; i < list.GetCount(); ++i)
            if (ObjAt(list, i)->mark == 1) marked.push_back(i);
        EXPECT_EQ(marked, c.marked) << U16ToUtf8(c.file);
    }
}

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
