// The data window's tests: the main window logged in to the demo schema (its
// large table without rows), the fetch window installed as the program entry
// does, and helpers that open sheets and drive a data window by its handlers
// and by synthetic input events.
#pragma once

#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QMimeData>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>

#include "dialogs/F_RunSql.h"
#include "main/ObjListFixture.h"
#include "model/CMyDB.h"
#include "platform/Input.h"
#include "sheet/CMyEdit.h"
#include "sheet/F_Data.h"

class DataFormTest : public ObjListTest {
protected:
    void SetUp() override {
        ObjListTest::SetUp();
        main_ = StartLoggedIn();
        ASSERT_TRUE(main_ && main_->IsLoggedIn());
        InstallFetchWindow(*DB);
    }
    void TearDown() override {
        if (main_) main_->close();
        main_.reset();
        ObjListTest::TearDown();
    }

    // Opens a sheet of the login user into a window slot.
    RunResult Open(std::u16string_view name, OBJ_TYPE type = OBJ_TABLE, int slot = 0, bool newSheet = true) {
        return main_->OpenDataForm(slot, u"DEMO", newSheet, type, name, name);
    }
    TfrmData* Form(int slot = 0) const { return dynamic_cast<TfrmData*>(main_->GetDataForm(slot)); }

    static std::vector<std::u16string> Captions(const TfrmData& f) {
        std::vector<std::u16string> out;
        for (int i = 0; i < f.tab_Main->count(); ++i) out.push_back(U16(f.tab_Main->tabText(i)));
        return out;
    }
    static std::u16string SheetName(const TfrmData& f, int tab) {
        const CMyDB* db = DB->GetMyDB(f.GetTabDB(tab));
        return db ? std::u16string(db->GetName()) : std::u16string();
    }
    // Turns edit mode on as the tool button does.
    static void EditModeOn(TfrmData& f) {
        f.tbtn_Edit->setChecked(true);
        ASSERT_TRUE(f.IsEditMode());
    }
    // The cursor to a cell, as a click does.
    static void MoveTo(TfrmData& f, int col, int row) {
        f.Painter()->MoveCursor(col, row);
        f.EditFollow();
    }
    // One key stroke on the sheet pane, as the keyboard sends it.
    static void Key(TfrmData& f, Qt::Key key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, key, mods, text);
        QApplication::sendEvent(f.pai_Sheet, &press);
    }
    // Text put on the clipboard as another program puts it: its UTF-8 bytes,
    // as plain text and with the character set named.
    static void GiveClipboardText(const QString& text) {
        auto* mime = new QMimeData;  // the clipboard takes it over
        const QByteArray bytes = text.toUtf8();
        mime->setData(QStringLiteral("text/plain;charset=utf-8"), bytes);
        mime->setData(QStringLiteral("text/plain"), bytes);
        QGuiApplication::clipboard()->setMimeData(mime);
    }
    static void Type(TfrmData& f, const QString& text) {
        for (QChar c : text) Key(f, Qt::Key_unknown, Qt::NoModifier, QString(c));
    }
    // A mouse event on the pane at a window point.
    static void Mouse(TfrmData& f, QEvent::Type type, int x, int y, Qt::MouseButton button = Qt::LeftButton,
                      Qt::KeyboardModifiers mods = Qt::NoModifier) {
        const QPointF at(x, y - f.SheetTop());
        const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button);
        QMouseEvent event(type, at, f.pai_Sheet->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : button,
                          held, mods);
        QApplication::sendEvent(f.pai_Sheet, &event);
    }
    // A click on a shown cell, press and release, with the keys held; col -1
    // clicks the row's number, row -1 the column's name.
    static void ClickCell(TfrmData& f, int col, int row, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        int x = 0, width = f.Painter()->GetRowNumWidth();
        if (col >= 0) {
            ASSERT_TRUE(f.Painter()->GetColPos(col, x, width));
        }
        const QRect sheet = f.Painter()->GetSheetRect();
        const int rowTop = row < 0 ? sheet.y()
                                   : sheet.y() + f.CurrentDB()->GetHeadHeight() +
                                         (row - f.Painter()->GetTopRow()) * CMyDBDraw::kRowHeight;
        const QPoint at(sheet.x() + x + width / 2, rowTop + CMyDBDraw::kRowHeight / 2);
        Mouse(f, QEvent::MouseButtonPress, at.x(), at.y(), Qt::LeftButton, mods);
        Mouse(f, QEvent::MouseButtonRelease, at.x(), at.y(), Qt::LeftButton, mods);
    }
    // Adds rows 1..n to the large table (the template has none).
    static void FillBigTable(int n) {
        ASSERT_EQ(DB->ExecSQL(u"INSERT INTO BIG_TABLE (ID, CODE, NAME, AMOUNT, RATE, MADE_ON)\n"
                              u"  WITH n (i) AS (SELECT 1 FROM DUAL UNION ALL SELECT i + 1 FROM n WHERE i < " +
                              IntToU16(n) +
                              u")\n  SELECT i, 'C' || i, 'Row ' || i, i, i, DATE '2024-01-01' FROM n"),
                  0);
    }
    // A value of the database, read through a fresh slot.
    static std::u16string DbValue(std::u16string_view table, int col, int row) {
        const int slot = DB->FindDB(u"", u"", 1);
        EXPECT_GE(DB->MakeDB(slot, u"DEMO", table, table, OBJ_TABLE), 0);
        const CMyDB* db = DB->GetMyDB(slot);
        std::u16string value = db ? std::u16string(db->GetValue(col, row)) : std::u16string();
        DB->DeleteDB(slot);
        return value;
    }

    std::unique_ptr<TfrmMain> main_;
};
