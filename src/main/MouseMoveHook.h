// Runs a handler on every mouse move over a widget that has no move handler
// of its own (the filter bars and the tab bar of the main window), so that a
// split cursor left over from a pane ends there.
#pragma once

#include <QEvent>
#include <QObject>
#include <QWidget>
#include <functional>
#include <utility>

class MouseMoveHook : public QObject {
public:
    // Owned by the widget.
    MouseMoveHook(QWidget* widget, std::function<void()> handler) : QObject(widget), handler_(std::move(handler)) {
        widget->setMouseTracking(true);
        widget->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::MouseMove) handler_();
        return QObject::eventFilter(watched, event);
    }

private:
    std::function<void()> handler_;
};
