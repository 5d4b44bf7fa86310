// A memo as the class library's multi-line edit control is: it knows one
// kind of line break. Shift+Enter breaks the line as Enter does, and a line
// or paragraph separator (U+2028, U+2029) in text that comes in by the input
// method, a paste or a drop becomes a line break, so every reader of the
// memo's lines sees the lines the user sees.
#pragma once

#include <QPlainTextEdit>

class PlainMemo : public QPlainTextEdit {
public:
    explicit PlainMemo(QWidget* parent = nullptr);

    // The text with each line or paragraph separator turned into a line feed.
    static QString PlainBreaks(QString text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;
};
