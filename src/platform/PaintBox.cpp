#include "platform/PaintBox.h"

#include <QApplication>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

PaintBox::PaintBox(QWidget* parent) : QWidget(parent), imeFont_(SheetFont(12)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_InputMethodEnabled);
    setFocusPolicy(Qt::StrongFocus);
    setMouseTracking(true);
    connect(&blink_, &QTimer::timeout, this, [this] { BlinkCaret(); });
}

PaintBox::~PaintBox() = default;

void PaintBox::EnsureImage() {
    const QSize size = this->size().expandedTo(QSize(1, 1));
    if (image_.size() == size) return;
    QImage next(size, QImage::Format_RGB32);
    next.fill(ColorFromRef(backColor_));
    image_ = std::move(next);
    dirty_ = true;
}

Canvas PaintBox::GetCanvas() {
    EnsureImage();
    std::shared_ptr<QPainter> painter = shared_.lock();
    if (!painter) {
        painter = std::make_shared<QPainter>(&image_);
        shared_ = painter;
    }
    Canvas dc(image_, std::move(painter));
    dc.SetOnRelease([this] { update(); });
    return dc;
}

void PaintBox::PaintIntoImage() {
    EnsureImage();
    dirty_ = false;
    if (!OnPaint) {
        image_.fill(ColorFromRef(backColor_));
        return;
    }
    Canvas dc = GetCanvas();
    dc.SetOnRelease(nullptr);
    OnPaint(dc);
}

void PaintBox::Invalidate() {
    dirty_ = true;
    update();
}

void PaintBox::Repaint() {
    PaintIntoImage();
    repaint();
}

void PaintBox::paintEvent(QPaintEvent*) {
    if (dirty_ || image_.size() != size().expandedTo(QSize(1, 1))) PaintIntoImage();
    QPainter p(this);
    p.drawImage(0, 0, image_);
    if (!preedit_.isEmpty() && hasCaret_) {
        // The composition in progress, underlined at the caret.
        QFontMetrics fm(imeFont_);
        QRect r(caret_.topLeft(), QSize(fm.horizontalAdvance(preedit_), fm.height()));
        p.fillRect(r, Qt::white);
        p.setFont(imeFont_);
        p.setPen(Qt::black);
        p.drawText(QPoint(r.left(), r.top() + fm.ascent()), preedit_);
        p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    } else if (CaretShown() && blinkOn_) {
        QImage under = image_.copy(caret_);
        under.invertPixels();
        p.drawImage(caret_.topLeft(), under);
    }
}

void PaintBox::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    EnsureImage();  // a new size is painted afresh; the same size keeps the image
}

bool PaintBox::event(QEvent* event) {
    // Tab belongs to the pane's key handling, not to the focus chain.
    if (event->type() == QEvent::KeyPress && (OnKeyDown || OnKeyPress)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) {
            keyPressEvent(key);
            return true;
        }
    }
    return QWidget::event(event);
}

void PaintBox::keyPressEvent(QKeyEvent* event) {
    if (!OnKeyDown && !OnKeyPress) {
        QWidget::keyPressEvent(event);
        return;
    }
    DispatchKey(*event, OnKeyDown, OnKeyPress);
}

void PaintBox::mousePressEvent(QMouseEvent* event) {
    if (OnMouseDown) {
        const QPoint p = event->position().toPoint();
        OnMouseDown(event->button(), MouseShift(*event), p.x(), p.y());
    }
}

void PaintBox::mouseMoveEvent(QMouseEvent* event) {
    if (OnMouseMove) {
        const QPoint p = event->position().toPoint();
        OnMouseMove(MouseShift(*event), p.x(), p.y());
    }
}

void PaintBox::mouseReleaseEvent(QMouseEvent* event) {
    if (OnMouseUp) {
        const QPoint p = event->position().toPoint();
        OnMouseUp(event->button(), MouseShift(*event), p.x(), p.y());
    }
}

void PaintBox::mouseDoubleClickEvent(QMouseEvent* event) {
    // As the class library does: the double click first, then a press that
    // carries ssDouble in its shift state.
    if (OnDblClick) {
        const QPoint p = event->position().toPoint();
        OnDblClick(p.x(), p.y());
    }
    mousePressEvent(event);
}

void PaintBox::wheelEvent(QWheelEvent* event) {
    if (!OnMouseWheel) {
        event->ignore();
        return;
    }
    const int notches = wheel_.Add(event->angleDelta().y());
    const QPoint p = event->position().toPoint();
    if (notches != 0) OnMouseWheel(notches, ShiftOf(event->modifiers()), p.x(), p.y());
}

void PaintBox::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    preedit_ = event->preeditString();
    if (!commit.isEmpty() && OnInputCommit) OnInputCommit();
    if (OnKeyPress)
        for (QChar c : commit) OnKeyPress(c.unicode());
    update();
    event->accept();
}

QVariant PaintBox::inputMethodQuery(Qt::InputMethodQuery query) const {
    switch (query) {
        case Qt::ImEnabled:
            return true;
        case Qt::ImCursorRectangle:
            return hasCaret_ ? caret_ : QRect(0, 0, 1, QFontMetrics(imeFont_).height());
        case Qt::ImFont:
            return imeFont_;
        case Qt::ImHints:
            return int(Qt::ImhNone);
        default:
            return QWidget::inputMethodQuery(query);
    }
}

// ---- caret ----------------------------------------------------------------

void PaintBox::CreateCaret(int width, int height) {
    const QRect old = caret_;
    caret_ = QRect(caret_.topLeft(), QSize(std::max(width, 1), std::max(height, 1)));
    hasCaret_ = true;
    hideCount_ = 1;  // a new caret starts hidden
    blink_.stop();
    update(old);
}

void PaintBox::DestroyCaret() {
    if (!hasCaret_) return;
    hasCaret_ = false;
    blink_.stop();
    update(caret_);
}

void PaintBox::SetCaretPos(int x, int y) {
    const QRect old = caret_;
    caret_.moveTo(x, y);
    update(old);
    CaretMoved();
}

void PaintBox::ShowCaret() {
    if (!hasCaret_ || hideCount_ == 0) return;
    if (--hideCount_ == 0) CaretMoved();
}

void PaintBox::HideCaret() {
    if (!hasCaret_) return;
    ++hideCount_;
    blink_.stop();
    update(caret_);
}

void PaintBox::BlinkCaret() {
    blinkOn_ = !blinkOn_;
    update(caret_);
}

void PaintBox::CaretMoved() {
    // A moved or newly shown caret is on at once and blinks from there.
    blinkOn_ = true;
    update(caret_);
    if (CaretShown()) {
        const int flash = QApplication::cursorFlashTime();
        if (flash > 0) blink_.start(flash / 2);
    }
    if (hasFocus()) QGuiApplication::inputMethod()->update(Qt::ImCursorRectangle | Qt::ImFont);
}
