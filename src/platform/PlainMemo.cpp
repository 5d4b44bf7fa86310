#include "platform/PlainMemo.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>

#include "platform/Services.h"

PlainMemo::PlainMemo(QWidget* parent) : QPlainTextEdit(parent) {}

QString PlainMemo::PlainBreaks(QString text) {
    for (QChar& c : text)
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator) c = QLatin1Char('\n');
    return text;
}

void PlainMemo::keyPressEvent(QKeyEvent* event) {
    // Without Shift the stroke is the plain Enter, one undo step as it is.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && (event->modifiers() & Qt::ShiftModifier))
        event->setModifiers(event->modifiers() & ~Qt::ShiftModifier);
    QPlainTextEdit::keyPressEvent(event);
}

void PlainMemo::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (PlainBreaks(commit) != commit)
        event->setCommitString(PlainBreaks(commit), event->replacementStart(), event->replacementLength());
    QPlainTextEdit::inputMethodEvent(event);
}

bool PlainMemo::canInsertFromMimeData(const QMimeData* source) const {
    return (source && HasMimeText(*source)) || QPlainTextEdit::canInsertFromMimeData(source);
}

void PlainMemo::insertFromMimeData(const QMimeData* source) {
    // A program that offers only its UTF-8 bytes gives plain text all the same.
    if (!source || !HasMimeText(*source)) return QPlainTextEdit::insertFromMimeData(source);
    insertPlainText(PlainBreaks(MimeText(*source)));
    ensureCursorVisible();
}
