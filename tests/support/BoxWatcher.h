// Real message boxes seen by a GUI test: while a BoxWatcher lives (with the
// program's QtMsgBoxHandler installed), each box is recorded as it comes up
// and pressed ("はい" where it has one, else "OK").
#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>
#include <QWindow>
#include <vector>

#include "dialogs/F_RunSql.h"

class BoxWatcher : public QObject {
public:
    struct Seen {
        QString text;
        QWidget* owner = nullptr;            // the box's parent widget
        QWindow* transientParent = nullptr;  // what the window manager stacks it above
        QWidget* progress = nullptr;         // the progress window showing at that moment
        bool onTop = false;
    };
    BoxWatcher() {
        connect(&timer_, &QTimer::timeout, this, [this] { Poll(); });
        timer_.start(5);
    }
    std::vector<Seen> seen;

private:
    void Poll() {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) return;
        Seen s{box->text(), box->parentWidget(), box->windowHandle() ? box->windowHandle()->transientParent() : nullptr,
               nullptr, box->windowFlags().testFlag(Qt::WindowStaysOnTopHint)};
        for (QWidget* w : QApplication::topLevelWidgets())
            if (dynamic_cast<TfrmRunSql*>(w) && w->isVisible()) s.progress = w;
        seen.push_back(s);
        QAbstractButton* press = nullptr;
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("はい") || (!press && b->text() == QStringLiteral("OK"))) press = b;
        if (press) press->click();
    }
    QTimer timer_;
};
