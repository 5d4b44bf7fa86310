// The options dialog: every option shown from the settings and stored back by
// "Ok" under its own rule, nothing changed by cancelling, the colour bars of
// the design page, and the options that act on the main window.
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include "FdFixture.h"
#include "main/F_Option.h"
#include "platform/Paint.h"
#include "platform/PaintBox.h"
#include "sheet/DataFormFixture.h"
#include "support/Pixels.h"

namespace {

class OptionTest : public FdTest {
protected:
    // Opens the options from the main window and runs the step in the dialog;
    // the step must close it.
    static void RunOptions(TfrmMain& w, const std::function<void(TfrmOption&)>& step) {
        ModalDriver driver;
        driver.Then<TfrmOption>([&](TfrmOption& d) { step(d); });
        driver.Start();
        w.mnuFileOptionClick();
        driver.Stop();
        EXPECT_EQ(driver.Done(), 1u);
        EXPECT_TRUE(driver.Unexpected().empty());
    }

    // How many green pixels (text of the alias colour, smoothed at its
    // edges) lie in x0..x1-1, y0..y1-1.
    static int CountGreen(const QImage& image, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.green() > c.red() + 60 && c.green() > c.blue() + 60 ? 1 : 0;
            }
        }
        return n;
    }
};

TEST_F(OptionTest, OkStoresEveryOptionByItsOwnRule) {
    auto w = StartLoggedIn();
    CMyGlobal& g = *MyGlobal;
    g.SetViewFlag(std::u16string(22, u'1'));
    g.SetToolOn(9);
    g.SetToolPath(u"/usr/bin/editor");
    g.SetEditModeKB(2);        // shown unchecked: only 1 checks it
    g.SetEditMoveRet(5);       // shown checked: anything but 0
    g.SetEditHAliasCopy(1);
    g.SetEditModeOff(true);
    g.SetExpMoziCode(0);
    g.SetTabSpcSu(8);
    g.SetLimitCu(0);
    g.SetFmtColor(4, 0x123456);
    g.SetToolFmtKanmaPos(3);
    DB->SetSelFieldOn(true);
    RunOptions(*w, [](TfrmOption& d) {
        EXPECT_EQ(d.windowTitle(), QStr(u"オプション"));
        EXPECT_EQ(d.txt_Limit->text(), QStringLiteral("0"));
        EXPECT_TRUE(d.rdo_ToolNon->isChecked());
        EXPECT_FALSE(d.chk_EditModeKB->isChecked());
        EXPECT_FALSE(d.chk_EditModeKB->isEnabled());  // EDIT-MODE_OFF is on
        d.chk_EditModeOff->setChecked(false);
        EXPECT_TRUE(d.chk_EditModeKB->isEnabled());
        d.chk_EditModeOff->setChecked(true);
        EXPECT_TRUE(d.chk_EditMoveRet->isChecked());
        EXPECT_EQ(d.cbo_ExpMoziCode->currentIndex(), 1);
        EXPECT_EQ(d.cbo_TabSpcSu->currentText(), QStringLiteral("8"));
        EXPECT_FALSE(d.chk_SelFieldOn->isVisible());
        EXPECT_TRUE(d.chk_SelFieldOn->isChecked());
        d.cmd_Ok->click();
    });
    EXPECT_EQ(g.GetViewFlags(), u"11100000001111000000");
    EXPECT_EQ(g.GetToolOn(), 9);
    EXPECT_EQ(g.GetToolPath(), u"/usr/bin/editor");
    EXPECT_EQ(g.GetEditModeKB(), 0);
    EXPECT_EQ(g.GetEditMoveRet(), 1);
    EXPECT_EQ(g.GetEditHAliasCopy(), 1);
    EXPECT_TRUE(g.GetEditModeOff());
    EXPECT_EQ(g.GetExpMoziCode(), 0);
    EXPECT_EQ(g.GetTabSpcSu(), 8);
    EXPECT_EQ(g.GetLimitCu(), 0);
    EXPECT_EQ(g.GetFmtColor(4), 0x123456u);
    EXPECT_EQ(g.GetToolFmtKanmaPos(), 3);
    EXPECT_TRUE(DB->GetSelFieldOn());

    // The other way round: the hidden flag comes back off, SHIFT-JIS is code 10.
    DB->SetSelFieldOn(false);
    RunOptions(*w, [](TfrmOption& d) {
        d.cbo_ExpMoziCode->setCurrentIndex(0);
        d.chk_ViewTable->setChecked(false);
        d.cmd_OkClick();
    });
    EXPECT_FALSE(DB->GetSelFieldOn());
    EXPECT_EQ(g.GetExpMoziCode(), 10);
    EXPECT_EQ(g.GetViewFlags(), u"01100000001111000000");
    EXPECT_EQ(boxes_.Count(), 0u);
    w->close();
}

TEST_F(OptionTest, EditorChoiceAndLimitTextsAreStoredAsGiven) {
    auto w = StartLoggedIn();
    CMyGlobal& g = *MyGlobal;
    struct Case {
        const char* what;
        int toolOn;
        std::u16string path;
        QString limit, limitView;
        int storedTool, storedLimit, storedView;
    };
    const Case cases[] = {
        {"external editor without a path", 1, u"", "12x", "", 0, 15000, 1000},
        {"external editor with a path", 1, u"/usr/bin/vi", " 20", "-5", 1, 20, -5},
        {"associated program", 0, u"/usr/bin/vi", "abc", "99999", 0, 15000, 99999},
    };
    for (const Case& c : cases) {
        g.SetToolOn(c.toolOn);
        g.SetToolPath(c.path);
        RunOptions(*w, [&](TfrmOption& d) {
            EXPECT_EQ(d.rdo_ToolOn->isChecked(), c.toolOn == 1) << c.what;
            EXPECT_EQ(d.txt_Limit->maxLength(), 7);
            EXPECT_EQ(d.txt_LimitView->maxLength(), 5);
            d.txt_Limit->setText(c.limit);
            d.txt_LimitView->setText(c.limitView);
            d.cmd_OkClick();
        });
        EXPECT_EQ(g.GetToolOn(), c.storedTool) << c.what;
        EXPECT_EQ(g.GetToolPath(), c.path) << c.what;
        EXPECT_EQ(g.GetLimitCu(), c.storedLimit) << c.what;
        EXPECT_EQ(g.GetLimitView(), c.storedView) << c.what;
    }
    // "..." picks the editor from every file (programs carry no extension here).
    const std::string editor = root_ + "/bin/myeditor";
    std::ofstream(editor) << "#!/bin/sh\n";
    g.SetToolOn(0);
    RunOptions(*w, [&](TfrmOption& d) {
        ModalDriver picker;
        picker.Then<QFileDialog>([&](QFileDialog& f) {
            EXPECT_EQ(f.nameFilters(), QStringList{QStr(u"実行ファイル(*)")});
            f.selectFile(QString::fromStdString(editor));
            static_cast<QDialog&>(f).accept();  // the file dialog's own accept takes the selection
        });
        picker.Start();
        d.Button1Click();
        picker.Stop();
        EXPECT_EQ(d.txt_ToolPath->text(), QString::fromStdString(editor));
        EXPECT_TRUE(d.rdo_ToolOn->isChecked());
        d.cmd_OkClick();
    });
    EXPECT_EQ(g.GetToolOn(), 1);
    w->close();
}

TEST_F(OptionTest, CancelEscAndTheTitleBarChangeNothing) {
    auto w = StartLoggedIn();
    CMyGlobal& g = *MyGlobal;
    const std::u16string flags = g.GetViewFlags();
    const std::uint32_t header = g.GetFmtColor(0);
    DB->SetSelFieldOn(true);
    const std::vector<std::pair<const char*, std::function<void(TfrmOption&)>>> ways = {
        {"cancel button", [](TfrmOption& d) { d.cmd_Cancel->click(); }},
        {"Esc", [](TfrmOption& d) { QTest::keyClick(&d, Qt::Key_Escape); }},
        {"title bar", [](TfrmOption& d) { d.close(); }},
    };
    for (const auto& [what, closeIt] : ways) {
        RunOptions(*w, [&](TfrmOption& d) {
            d.chk_ViewTable->setChecked(false);
            d.txt_Limit->setText(QStringLiteral("1"));
            d.chk_SelFieldOn->setChecked(false);
            ModalDriver picker;
            picker.Then<QColorDialog>([](QColorDialog& c) {
                c.setCurrentColor(Qt::red);
                c.accept();
            });
            picker.Start();
            d.cmd_FmtBkcrClick(0);
            picker.Stop();
            EXPECT_EQ(d.GetWorkColor(0), 0x0000FFu) << what;
            closeIt(d);
            EXPECT_EQ(d.GetResult(), 0) << what;
        });
        EXPECT_EQ(g.GetViewFlags(), flags) << what;
        EXPECT_EQ(g.GetLimitCu(), 15000) << what;
        EXPECT_EQ(g.GetFmtColor(0), header) << what;
        EXPECT_TRUE(DB->GetSelFieldOn()) << what;
    }
    w->close();
}

TEST_F(OptionTest, DetailCommentFilterChangesAtTheNextFilterChange) {
    auto w = StartLoggedIn();
    SwitchTab(*w, 1);
    SelectNamed(*w, u"EMP");
    w->txt_FilterField->setText(QStr(u"氏名"));  // EMP_NAME's comment
    ASSERT_EQ(w->GetFdVisibleCount(), 1);
    RunOptions(*w, [](TfrmOption& d) {
        d.chk_FilterFdCom->setChecked(false);
        d.cmd_OkClick();
    });
    // "Ok" filters the object list again, which leaves no object selected:
    // the pane holds no rows until an object is selected again, and then
    // its filter follows the new option.
    EXPECT_EQ(w->GetFdVisibleCount(), 0);
    SelectNamed(*w, u"EMP");
    EXPECT_EQ(w->GetFdVisibleCount(), 0);
    w->txt_FilterField->setText(QStr(u"EMP_NA"));
    EXPECT_EQ(w->GetFdVisibleCount(), 1);
    w->close();
}

TEST_F(OptionTest, ColourBarsShowTheWorkingColoursAndTheSelectedBar) {
    auto w = StartLoggedIn();
    const std::uint32_t colors[] = {RGBRef(200, 200, 200), RGBRef(255, 255, 150), RGBRef(150, 255, 255),
                                    RGBRef(0, 160, 0), RGBRef(230, 200, 250)};
    for (int i = 0; i < 5; ++i) MyGlobal->SetFmtColor(i, colors[i]);
    RunOptions(*w, [&](TfrmOption& d) {
        d.PageControl1->setCurrentIndex(3);
        d.pai_Color->Repaint();
        QImage image = d.pai_Color->Image();
        // Bars 0-3 by their colour index (0, 4, 1, 2), right of their labels.
        ExpectPixels(image, {
            {"bar 0, colour 0", 115, 8, colors[0]},
            {"bar 1, colour 4", 115, 33, colors[4]},
            {"bar 2, colour 1", 115, 58, colors[1]},
            {"bar 3, colour 2", 115, 83, colors[2]},
            {"black frame left of bar 0", 4, 10, RGBRef(0, 0, 0)},
            {"red frame of the selected bar 0, left", 1, 10, 0x0000FFu},
            {"red frame of the selected bar 0, right", 122, 20, 0x0000FFu},
            {"no frame at bar 2", 1, 60, RGBRef(255, 255, 255)},
        });
        // The alias sample: ideographic blanks over the label, then the alias in colour 3.
        const int labelEnd = 9 + QFontMetrics(SheetFont()).horizontalAdvance(QStr(u"ヘッダー"));
        EXPECT_EQ(CountGreen(image, 9, 6, labelEnd, 25), 0);
        EXPECT_GT(CountGreen(image, labelEnd, 6, 119, 25), 10);

        QTest::mouseClick(d.pai_Color, Qt::LeftButton, Qt::NoModifier, QPoint(50, 60));
        EXPECT_EQ(d.GetSelectedBar(), 2);
        EXPECT_EQ(d.GetSelectedColor(), 1);
        EXPECT_FALSE(d.cmd_FmtAliasCr->isEnabled());
        d.cmd_FmtBkcrClick(2);
        EXPECT_EQ(boxes_.Last().text, u"選択してください。");
        QTest::mouseClick(d.pai_Color, Qt::LeftButton, Qt::NoModifier, QPoint(50, 105));  // below the bars
        EXPECT_EQ(d.GetSelectedBar(), 2);
        d.pai_Color->Repaint();
        image = d.pai_Color->Image();
        ExpectPixels(image, {
            {"red frame of the newly selected bar 2", 1, 60, 0x0000FFu},
            {"no frame left at bar 0", 1, 10, RGBRef(255, 255, 255)},
        });
        QTest::mouseClick(d.pai_Color, Qt::LeftButton, Qt::NoModifier, QPoint(50, 1));  // above the first bar
        EXPECT_EQ(d.GetSelectedBar(), 0);
        EXPECT_TRUE(d.cmd_FmtAliasCr->isEnabled());

        // A cancelled colour dialog keeps the colour; a chosen one replaces it.
        ModalDriver picker;
        picker.Then<QColorDialog>([](QColorDialog& c) { c.reject(); });
        picker.Then<QColorDialog>([](QColorDialog& c) {
            c.setCurrentColor(QColor(1, 2, 3));
            c.accept();
        });
        picker.Start();
        d.cmd_FmtBkcrClick(2);
        EXPECT_EQ(d.GetWorkColor(3), colors[3]);
        d.cmd_FmtBkcrClick(2);
        picker.Stop();
        EXPECT_EQ(d.GetWorkColor(3), RGBRef(1, 2, 3));
        d.cmd_OkClick();
    });
    EXPECT_EQ(MyGlobal->GetFmtColor(3), RGBRef(1, 2, 3));
    EXPECT_EQ(boxes_.Count(), 1u);
    w->close();
}

}  // namespace

// ---- the colour push to open data windows ----------------------------------------

namespace {

class OptionColourTest : public DataFormTest {};

TEST_F(OptionColourTest, ChangedColoursRepaintEveryOpenDataWindow) {
    ASSERT_EQ(Open(u"DEPT", OBJ_TABLE, 0), RunResult::Done);
    ASSERT_EQ(Open(u"EMP", OBJ_TABLE, 2), RunResult::Done);
    TfrmData* forms[] = {Form(0), Form(2)};
    auto header = [](TfrmData* f) {
        return ColorToRef(f->pai_Sheet->Image().pixelColor(f->Painter()->GetRowNumWidth() + 3, 2));
    };
    for (TfrmData* f : forms) {
        ASSERT_NE(f, nullptr);
        f->pai_Sheet->Repaint();
        ASSERT_EQ(header(f), MyGlobal->GetFmtColor(0));
    }
    const std::uint32_t chosen = RGBRef(10, 200, 30);
    ModalDriver driver;
    driver.Then<TfrmOption>([](TfrmOption& d) {
        ModalDriver picker;
        picker.Then<QColorDialog>([](QColorDialog& c) {
            c.setCurrentColor(QColor(10, 200, 30));
            c.accept();
        });
        picker.Start();
        d.cmd_FmtBkcrClick(0);
        picker.Stop();
        d.cmd_OkClick();
    });
    driver.Start();
    main_->mnuFileOptionClick();
    driver.Stop();
    ASSERT_EQ(driver.Done(), 1u);
    EXPECT_EQ(MyGlobal->GetFmtColor(0), chosen);
    // Each window paints its header again in the new colour by itself.
    for (TfrmData* f : forms) EXPECT_TRUE(WaitFor([&] { return header(f) == chosen; }, 5000));
}

// A group title never clips: the dialog's boxes fit theirs as built, and a
// face wider than the box narrows only the title, not the box's controls.
TEST(GroupTitle, FitsItsBox) {
    TfrmOption d(nullptr);
    for (QGroupBox* group : d.findChildren<QGroupBox*>())
        EXPECT_LE(GroupTitleRoom(*group), group->width()) << group->title().toStdString();

    QWidget page;
    QFont wide = page.font();
    wide.setPixelSize(24);
    page.setFont(wide);
    QGroupBox group(QStringLiteral("件数制限抽出（件数の多いデータを開こうとしたときに件数を減らして実行します）"), &page);
    Place(group, 8, 180, 539, 140);
    QLabel label(QStringLiteral("実行の判定件数"), &group);
    ASSERT_GT(GroupTitleRoom(group), group.width());
    FitGroupTitle(group);
    EXPECT_LE(GroupTitleRoom(group), group.width());
    EXPECT_EQ(group.geometry(), QRect(8, 180, 539, 140));
    EXPECT_EQ(label.font().pixelSize(), 24);
}

}  // namespace
