// The tool bars of the main window and the data windows, built alike.
#pragma once

#include <QAction>
#include <QStyle>
#include <QToolBar>
#include <string_view>

#include "platform/FormText.h"

// Fixed in place, 16-pixel images with their captions beside them.
inline void SetToolBarStyle(QToolBar& bar) {
    bar.setMovable(false);
    bar.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    bar.setIconSize(QSize(16, 16));
}

// A button with its caption, its hint (tool tip and status-bar text) and a
// standard image; it stays disabled until its command is bound.
inline QAction* AddToolButton(QToolBar& bar, std::u16string_view caption, std::u16string_view hint,
                              QStyle::StandardPixmap icon) {
    QAction* button = bar.addAction(bar.style()->standardIcon(icon), QStr(caption));
    button->setToolTip(QStr(hint));
    button->setStatusTip(QStr(hint));
    button->setEnabled(false);
    return button;
}
