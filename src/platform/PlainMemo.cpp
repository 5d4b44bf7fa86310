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

void PlainMemo::insertFromMimeData(const QMimeData* source) {
    if (!source || !source->hasText()) return QPlainTextEdit::insertFromMimeData(source);
    insertPlainText(PlainBreaks(MimeText(*source)));
    ensureCursorVisible();
}
