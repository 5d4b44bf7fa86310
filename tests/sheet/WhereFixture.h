// The filter window's tests: a throw-away project folder, the settings
// object, the recorded message boxes, and helpers that drive the dialog
// without its modal loop.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <memory>
#include <string>
#include <vector>

#include "files/MyPath.h"
#include "files/TestFolder.h"
#include "platform/FormText.h"
#include "model/CMyDB.h"
#include "platform/MsgBox.h"
#include "settings/CMyGlobal.h"
#include "sheet/F_Where.h"

// The lines of a list, in order.
inline std::vector<std::u16string> ListLines(const CMyLine* list) {
    std::vector<std::u16string> out;
    if (!list) return out;
    for (int i = 0; i < list->GetCount(); ++i) out.emplace_back(list->GetStr(i));
    return out;
}

inline void SetLines(CMyLine& list, const std::vector<std::u16string>& lines) {
    list.Clear();
    for (const std::u16string& line : lines) list.SetStr(list.GetCount(), line);
}

// Shows the dialog without its modal loop (FormShow runs).
inline void Show(TfrmWhere& d) {
    d.show();
    QCoreApplication::processEvents();
}

// A character typed into the condition cell's open editor, as the keyboard types it.
inline void TypeIntoGrid(TfrmWhere& d, const QString& text) {
    QWidget* editor = d.gri_MakeWhere->indexWidget(d.gri_MakeWhere->currentIndex());
    ASSERT_NE(editor, nullptr) << "no open editor";
    for (QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(editor, &press);
    }
}

class WhereFolderTest : public ::testing::Test {
protected:
    void SetUp() override {
        project_ = folder_.Path();
        ASSERT_EQ(SetBasePath(project_), 0);
        ASSERT_EQ(SetProjectPath(project_), 0);
        MyGlobal = std::make_unique<CMyGlobal>();
    }
    void TearDown() override { MyGlobal.reset(); }

    TestFolder folder_;
    std::u16string project_;
    ScriptedAnswerer boxes_;
};
