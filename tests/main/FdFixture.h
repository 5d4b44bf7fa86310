// The detail pane's tests: the main window logged in to the demo schema,
// with helpers that select an object by name and read the pane's rows.
#pragma once

#include <QApplication>
#include <QMouseEvent>

#include "ObjListFixture.h"
#include "core/FdCache.h"
#include "files/OwnSqlFile.h"

class FdTest : public ObjListTest {
protected:
    // Selects the visible object row of that name (and kind, when given).
    static void SelectNamed(TfrmMain& w, std::u16string_view name, int type = -1) {
        for (int row = 0; row < w.GetObjVisibleCount(); ++row) {
            const OBJ_REC* rec = VisibleObj(w, row);
            if (RecText(rec->name) == name && (type < 0 || rec->type == type)) {
                w.SelectObj(row);
                return;
            }
        }
        ADD_FAILURE() << "no row " << U16ToUtf8(name);
    }

    // The record of a visible row of the pane (nullptr outside).
    static const FD_REC* Row(TfrmMain& w, int row) { return w.GetFd(row, false); }
    static std::u16string_view Text(TfrmMain& w, int index) { return w.GetPoolText(index); }

    // The column names (or preview lines) of the visible rows.
    static std::vector<std::u16string> Rows(TfrmMain& w, bool lines = false) {
        std::vector<std::u16string> out;
        for (int row = 0; row < w.GetFdVisibleCount(); ++row) {
            const FD_REC* rec = Row(w, row);
            out.emplace_back(Text(w, lines ? rec->comment : rec->name));
        }
        return out;
    }

    // The visible row of a column name; -1 when it is not shown.
    static int RowOf(TfrmMain& w, std::u16string_view column) {
        for (int row = 0; row < w.GetFdVisibleCount(); ++row)
            if (Text(w, Row(w, row)->name) == column) return row;
        return -1;
    }

    static void Click(QWidget* target, int x, int y, bool dbl = false) {
        const QPointF at(x, y);
        QMouseEvent down(QEvent::MouseButtonPress, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                         Qt::NoModifier);
        QApplication::sendEvent(target, &down);
        QMouseEvent up(QEvent::MouseButtonRelease, at, target->mapToGlobal(at), Qt::LeftButton, Qt::NoButton,
                       Qt::NoModifier);
        QApplication::sendEvent(target, &up);
        if (!dbl) return;
        QMouseEvent twice(QEvent::MouseButtonDblClick, at, target->mapToGlobal(at), Qt::LeftButton, Qt::LeftButton,
                          Qt::NoModifier);
        QApplication::sendEvent(target, &twice);
        QApplication::sendEvent(target, &up);
    }

    // A click on a visible row of the table tab's grid (below the header).
    static void ClickRow(TfrmMain& w, int row, bool dbl = false) {
        Click(w.pai_Field, 20, 16 + (row - w.scr_RightField->value()) * 16 + 5, dbl);
    }

    std::string ProjectFile(const std::string& name) const { return root_ + "/bin/Project/proj/" + name; }
};
