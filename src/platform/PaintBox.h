// A self-drawn pane (the paint box of the design) with a backing image.
//
//  - OnPaint(Canvas&) draws the whole pane into the backing image; it runs
//    inside paintEvent when the pane was invalidated (first show, resize,
//    Invalidate()), never for a mere expose, which shows the image as it is.
//  - Steps that draw straight onto the window (XOR cursor frames, inverted
//    selections, drag lines) take GetCanvas() at any time; what they draw is
//    on the screen when the canvas is released, and survives exposes.
//  - The pane draws and blinks its own caret (CreateCaret, SetCaretPos,
//    ShowCaret, HideCaret, DestroyCaret, as on Windows) over the image, and
//    reports the caret rectangle to the input method; committed input-method
//    text arrives through OnKeyPress one UTF-16 unit at a time, and the
//    composition in progress is drawn at the caret.
//  - Keys: OnKeyDown(key, shift) then OnKeyPress(ch) per typed character
//    (Tab and Backtab included, which then do not move the focus).
//  - Mouse: the handlers get the button, the shift state and the position;
//    the wheel gives whole notches (positive up).
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>
#include <functional>

#include "platform/Input.h"
#include "platform/Paint.h"

class PaintBox : public QWidget {
public:
    explicit PaintBox(QWidget* parent = nullptr);
    ~PaintBox() override;

    std::function<void(Canvas& dc)> OnPaint;
    std::function<void(int key, int shift)> OnKeyDown;
    std::function<void(char16_t ch)> OnKeyPress;
    // Called before the characters of committed input-method text, which
    // come without a key-down: the shift state of the last OnKeyDown is not theirs.
    std::function<void()> OnInputCommit;
    std::function<void(Qt::MouseButton button, int shift, int x, int y)> OnMouseDown;
    std::function<void(int shift, int x, int y)> OnMouseMove;
    std::function<void(Qt::MouseButton button, int shift, int x, int y)> OnMouseUp;
    std::function<void(int x, int y)> OnDblClick;
    std::function<void(int notches, int shift, int x, int y)> OnMouseWheel;

    // A canvas on the backing image for drawing outside OnPaint (GetDC).
    // Inside OnPaint it shares the paint's painter.
    Canvas GetCanvas();
    // The whole pane is drawn again by OnPaint at the next paint (InvalidateRect).
    void Invalidate();
    // Draws the pane through OnPaint now and shows it.
    void Repaint();
    const QImage& Image() const { return image_; }
    // The background the image is cleared to before OnPaint (0x00BBGGRR).
    void SetBackColor(std::uint32_t color) { backColor_ = color; }

    // The caret: a w x h block drawn inverted at its position, hidden until
    // shown; HideCaret calls stack like ShowCaret's, as on Windows.
    void CreateCaret(int width, int height);
    void DestroyCaret();
    void SetCaretPos(int x, int y);
    void ShowCaret();
    void HideCaret();
    QRect CaretRect() const { return caret_; }
    bool CaretShown() const { return hasCaret_ && hideCount_ == 0; }
    // Toggles the blink phase (the blink timer calls this; tests may too).
    void BlinkCaret();
    // The font of the composition text and of what the input method is told.
    void SetImeFont(const QFont& font) { imeFont_ = font; }
    const QString& Preedit() const { return preedit_; }
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool event(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;

private:
    void EnsureImage();
    void PaintIntoImage();
    void CaretMoved();

    QImage image_;
    std::shared_ptr<QPainter> painter_;  // open while OnPaint runs or a canvas is out
    std::weak_ptr<QPainter> shared_;
    bool dirty_ = true;
    std::uint32_t backColor_ = 0xFFFFFF;

    bool hasCaret_ = false;
    int hideCount_ = 1;
    bool blinkOn_ = true;
    QRect caret_;
    QTimer blink_;
    QFont imeFont_;
    QString preedit_;
    WheelSteps wheel_;
};
