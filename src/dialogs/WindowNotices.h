// The data module's notices and questions as message boxes owned by one
// window: the window the user was working in when the write or job began.
#pragma once

#include "db/UserSinks.h"

class QWidget;

class WindowNotices final : public NoticeSink {
public:
    explicit WindowNotices(QWidget* owner) : owner_(owner) {}
    int Show(std::u16string_view caption, std::u16string_view text, MsgStyle style) override {
        return MsgBox(caption, text, style, owner_);
    }

private:
    QWidget* owner_;
};
