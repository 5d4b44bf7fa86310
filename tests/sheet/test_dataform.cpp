// The data window: binding sheets to tabs, edit-mode rules, closing and
// dragging tabs, the scroll bars, the status bar and the tab colours.
#include <QMenuBar>
#include <QScrollBar>
#include <QTimer>

#include "DataFormFixture.h"

TEST_F(DataFormTest, SheetsBindToTabsAsNewTabsOrInPlaceOfTheCurrentOne) {
    ASSERT_EQ(Open(u"EMP"), RunResult::Done);
    TfrmData* f = Form();
    ASSERT_NE(f, nullptr);
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(f->windowTitle(), QStr(u"Velmo(") + main_->windowTitle() + QStr(u")"));
    EXPECT_TRUE(MyGlobal->GetWinUse(0));
    // The design tab "Sheet1" took the first sheet.
    EXPECT_EQ(Captions(*f), (std::vector<std::u16string>{u"EMP"}));
    ASSERT_EQ(Open(u"DEPT"), RunResult::Done);
    EXPECT_EQ(Captions(*f), (std::vector<std::u16string>{u"EMP", u"DEPT"}));
    EXPECT_EQ(f->tab_Main->currentIndex(), 1);
    // Replacing keeps the tab count and reuses the slot of the current sheet.
    const int slot = f->GetDBNo();
    ASSERT_EQ(Open(u"SALES", OBJ_TABLE, 0, false), RunResult::Done);
    EXPECT_EQ(Captions(*f), (std::vector<std::u16string>{u"EMP", u"SALES"}));
    EXPECT_EQ(f->GetDBNo(), slot);
    EXPECT_EQ(f->GetTabDB(1), slot);
    EXPECT_EQ(f->GetTabDB(2), -1);
    EXPECT_EQ(SheetName(*f, 0), u"EMP");
    // Status: cursor row, rows, column.
    EXPECT_EQ(f->StatusBar1->PanelText(1),
              u"行:1/" + IntToU16(f->CurrentDB()->GetRecordCount()) + u" 列:1");
    EXPECT_EQ(f->StatusBar1->PanelText(2), u"");
    // A slot outside 0-4 is refused.
    EXPECT_EQ(Open(u"EMP", OBJ_TABLE, 5), RunResult::Failed);
    EXPECT_EQ(boxes_.Last().text, u"それ以上フォームを開くことはできません。");
    f->SetColor(4, 0);
    EXPECT_EQ(boxes_.Last().text, u"P)対象外です");
}

TEST_F(DataFormTest, EditModeFollowsTheOptionsAndTheKeys) {
    struct Case {
        bool editOff;
        int editKb;
        bool modeTab0;  // edit mode of tab 0 after switching back to it
    };
    // EMP is left with edit mode on, DEPT opened after it with the button released.
    for (const Case c : {Case{false, 0, false}, Case{false, 1, true}, Case{true, 0, false}}) {
        MyGlobal->SetEditModeOff(c.editOff);
        MyGlobal->SetEditModeKB(c.editKb);
        ASSERT_EQ(Open(u"EMP"), RunResult::Done);
        TfrmData* f = Form();
        f->tbtn_Edit->setChecked(true);
        EXPECT_TRUE(f->IsEditMode());
        ASSERT_EQ(Open(u"DEPT"), RunResult::Done);
        // A new tab under "EDIT-MODE_OFF" starts with edit mode off.
        EXPECT_EQ(f->IsEditMode(), !c.editOff) << c.editOff << c.editKb;
        f->tbtn_Edit->setChecked(false);
        ASSERT_TRUE(f->SelectTab(0));
        EXPECT_EQ(f->IsEditMode(), c.modeTab0) << c.editOff << c.editKb;
        EXPECT_EQ(f->tbtn_Edit->isChecked(), c.modeTab0);
        f->close();
        EXPECT_FALSE(MyGlobal->GetWinUse(0));
    }
    // A view without key columns can never be edited.
    MyGlobal->SetEditModeOff(false);
    ASSERT_EQ(Open(u"EMP_VIEW", OBJ_VIEW), RunResult::Done);
    TfrmData* f = Form();
    EXPECT_FALSE(f->tbtn_Edit->isEnabled());
    f->tbtn_Edit->setChecked(true);
    EXPECT_FALSE(f->IsEditMode());
}

TEST_F(DataFormTest, ClosingATabShowsItsNeighbourAndFreesItsSlot) {
    for (auto name : {u"EMP", u"DEPT", u"SALES"}) ASSERT_EQ(Open(name), RunResult::Done);
    TfrmData* f = Form();
    ASSERT_TRUE(f->SelectTab(0));
    const int empSlot = f->GetTabDB(0);
    f->mnusTabDelClick();
    EXPECT_EQ(Captions(*f), (std::vector<std::u16string>{u"DEPT", u"SALES"}));
    EXPECT_EQ(f->tab_Main->currentIndex(), 0);
    EXPECT_EQ(f->CurrentDB()->GetName(), u"DEPT");
    EXPECT_EQ(DB->GetMyDB(empSlot), nullptr);
    // Closing another tab shows tab 0's sheet.
    ASSERT_TRUE(f->SelectTab(1));
    f->mnusTabDelClick();
    EXPECT_EQ(Captions(*f), (std::vector<std::u16string>{u"DEPT"}));
    EXPECT_EQ(f->CurrentDB()->GetName(), u"DEPT");
    f->mnusTabDelClick();
    EXPECT_EQ(boxes_.Last().text, u"最後のタブです。削除できません。");
    EXPECT_EQ(f->TabCount(), 1);
}

TEST_F(DataFormTest, DraggingTabZeroOntoTabThreeOfFiveMovesItThereWithItsRecord) {
    for (auto name : {u"EMP", u"DEPT", u"SALES", u"EMP_HISTORY", u"TYPE_SAMPLE"}) ASSERT_EQ(Open(name), RunResult::Done);
    TfrmData* f = Form();
    f->resize(900, 400);
    QCoreApplication::processEvents();
    ASSERT_TRUE(f->SelectTab(0));
    std::vector<int> tabSlots;
    for (int i = 0; i < 5; ++i) tabSlots.push_back(f->GetTabDB(i));
    TabControl* strip = f->tab_Main;
    auto send = [strip](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
        QMouseEvent e(type, QPointF(at), strip->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
        QApplication::sendEvent(strip, &e);
    };
    const QPoint start = strip->tabRect(0).center();
    const QPoint target = strip->tabRect(3).center();
    send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    send(QEvent::MouseMove, start + QPoint(3, 0), Qt::LeftButton);
    EXPECT_FALSE(strip->Dragging());  // under 5 pixels
    send(QEvent::MouseMove, target, Qt::LeftButton);
    ASSERT_TRUE(strip->Dragging());
    // The line stands at the right edge of the target: the tab comes from its left.
    const QRect r3 = strip->tabRect(3);
    EXPECT_EQ(strip->DropLine(), r3.x() + r3.width() - 2);
    const QImage shot = strip->grab().toImage();
    EXPECT_EQ(ColorToRef(shot.pixelColor(r3.x() + r3.width() - 2, r3.center().y())), 0x000000u);
    send(QEvent::MouseButtonRelease, target, Qt::NoButton);

    EXPECT_EQ(Captions(*f), (std::vector<std::u16string>{u"DEPT", u"SALES", u"EMP_HISTORY", u"EMP", u"TYPE_SAMPLE"}));
    EXPECT_EQ((std::vector<int>{f->GetTabDB(0), f->GetTabDB(1), f->GetTabDB(2), f->GetTabDB(3), f->GetTabDB(4)}),
              (std::vector<int>{tabSlots[1], tabSlots[2], tabSlots[3], tabSlots[0], tabSlots[4]}));
    EXPECT_EQ(f->tab_Main->currentIndex(), 3);
    EXPECT_EQ(f->CurrentDB()->GetName(), u"EMP");  // the sheet shown does not change
    EXPECT_EQ(strip->DropLine(), -1);
    // A drag that ends outside the strip drops nothing.
    send(QEvent::MouseButtonPress, strip->tabRect(3).center(), Qt::LeftButton);
    send(QEvent::MouseMove, strip->tabRect(0).center(), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(10, 200), Qt::NoButton);
    EXPECT_EQ(f->tab_Main->currentIndex(), 3);
    EXPECT_EQ(Captions(*f)[3], u"EMP");
}

TEST_F(DataFormTest, TabsAndSheetArePaintedInTheirColours) {
    ASSERT_EQ(Open(u"EMP"), RunResult::Done);
    ASSERT_EQ(Open(u"DEPT"), RunResult::Done);
    TfrmData* f = Form();
    QCoreApplication::processEvents();
    const QImage tabs = f->tab_Main->grab().toImage();
    const QRect other = f->tab_Main->tabRect(0), selected = f->tab_Main->tabRect(1);
    EXPECT_EQ(ColorToRef(tabs.pixelColor(other.x() + 2, other.y() + 2)), 0xC0C0C0u);        // a tab not selected
    EXPECT_EQ(ColorToRef(tabs.pixelColor(selected.x() + 2, selected.y() + 2)), 0xF0F0F0u);  // the selected tab
    // Dark caption pixels inside the selected tab (the text is smoothed).
    bool dark = false;
    for (int x = selected.x(); x < selected.right(); ++x)
        for (int y = selected.y(); y < selected.bottom(); ++y) dark |= tabs.pixelColor(x, y).lightness() < 80;
    EXPECT_TRUE(dark);
    // The sheet: the header in the first colour option, from the pane's top.
    f->pai_Sheet->Repaint();
    EXPECT_EQ(ColorToRef(f->pai_Sheet->Image().pixelColor(f->Painter()->GetRowNumWidth() + 3, 2)),
              MyGlobal->GetFmtColor(0));
}

TEST_F(DataFormTest, AShortSheetDisablesTheVerticalBarAndTheWheel) {
    ASSERT_EQ(Open(u"DEPT"), RunResult::Done);
    TfrmData* f = Form();
    ASSERT_LT(f->CurrentDB()->GetRecordCount() + 1, f->Painter()->GetPageRows());
    EXPECT_FALSE(f->scr_Right->isEnabled());
    f->FormMouseWheelDown();
    EXPECT_EQ(f->scr_Right->value(), 0);
    EXPECT_EQ(f->scr_Bottom->maximum(), f->CurrentDB()->GetFieldCount());
}

// A load that stops on a row it cannot read keeps the rows before it; the
// status bar says that it stopped and how many rows it read, where a whole
// sheet's says nothing.
TEST_F(DataFormTest, ALoadStoppedByARowItCannotReadSaysSoInTheStatusBar) {
    ASSERT_EQ(DB->ExecSQL(u"create table R2 (K number(4) primary key, V varchar2(8))"), 0);
    for (int i = 1; i <= 25; ++i)
        ASSERT_EQ(DB->ExecSQL(u"insert into R2 values (" + IntToU16(i) + u", '" +
                              (i == 22 ? u"bad" : u"20240101") + u"')"),
                  0);
    ASSERT_EQ(DB->ExecSQL(u"create view RV as select K, to_date(V, 'YYYYMMDD') as D from R2"), 0);
    ASSERT_EQ(DB->ExecSQL(u"create view RW as select K from R2"), 0);
    boxes_.Clear();
    ASSERT_EQ(Open(u"RV", OBJ_VIEW), RunResult::Done);
    TfrmData* f = Form();
    EXPECT_EQ(boxes_.Count(), 1u);  // the row's error
    EXPECT_EQ(f->CurrentDB()->GetRecordCount(), 21);
    EXPECT_EQ(f->StatusBar1->PanelText(1), u"行:1/21 列:1");
    EXPECT_EQ(f->StatusBar1->PanelText(2), u"DB読込エラーで中断(21件読込)");
    ASSERT_EQ(Open(u"RW", OBJ_VIEW), RunResult::Done);
    EXPECT_EQ(f->StatusBar1->PanelText(1), u"行:1/25 列:1");
    EXPECT_EQ(f->StatusBar1->PanelText(2), u"");
    // Back on the stopped sheet's tab, the status says so again.
    ASSERT_TRUE(f->SelectTab(0));
    EXPECT_EQ(f->StatusBar1->PanelText(2), u"DB読込エラーで中断(21件読込)");

    // A row that leaves the sheet afterwards leaves the count of the rows
    // the load read as it was (the store refuses a view's DELETE, so the
    // record set's delete, the sheet's last step of one, stands in).
    ASSERT_EQ(f->CurrentDB()->DeleteRow(0), 1);
    ASSERT_TRUE(f->SelectTab(1));
    ASSERT_TRUE(f->SelectTab(0));
    EXPECT_EQ(f->StatusBar1->PanelText(1), u"行:1/20 列:1");
    EXPECT_EQ(f->StatusBar1->PanelText(2), u"DB読込エラーで中断(21件読込)");
}
