// The cell editor's visible side: the font and its measures, drawing the
// model's box through the off-screen surface, and the pane's caret with the
// input method.
#include "sheet/CMyEdit.h"

#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>
#include <algorithm>


namespace {

constexpr int kSurfaceHeight = 64;   // height of a fresh off-screen surface
constexpr int kNumericExtra = 4;     // a numeric box is drawn this much wider than its width

}  // namespace

CMyEdit::CMyEdit() {
    model_.SetView(this);
    SetFont(12);
}

CMyEdit::~CMyEdit() {
    if (model_.IsEditing()) model_.EndEdit();
    model_.SetView(nullptr);
}

// ---- font and surface -------------------------------------------------------------

void CMyEdit::SetFont(int height) {
    font_ = MapFont(u"ＭＳ ゴシック(True Type)", height);
    model_.Remeasure();
}

int CMyEdit::CharWidth() const { return QFontMetrics(font_).horizontalAdvance(QLatin1Char('W')); }

int CMyEdit::CharHeight() const { return QFontMetrics(font_).height(); }

void CMyEdit::Init(PaintBox* window) {
    window_ = window;
    const QScreen* screen = QGuiApplication::primaryScreen();
    const int width = screen ? screen->size().width() : 1024;
    surface_ = QImage(std::max(width, 1), kSurfaceHeight, QImage::Format_RGB32);
    surface_.fill(Qt::white);
}

void CMyEdit::EnsureSurface() {
    // The box can grow past a fresh surface (line breaks, wide columns).
    const QRect box = model_.BoxRect();
    const int w = box.width() + kNumericExtra, h = std::max(box.height(), 1);
    if (surface_.width() >= w && surface_.height() >= h) return;
    QImage next(std::max(surface_.width(), w), std::max(surface_.height(), h), QImage::Format_RGB32);
    next.fill(Qt::white);
    surface_ = std::move(next);
}

// ---- drawing ------------------------------------------------------------------------

// Characters stand on the grid, one W per half-width unit, and only the
// visible ones are drawn: a keystroke costs by the box, not by the value.
void CMyEdit::DrawLine(Canvas& dc, std::u16string_view text, int y) {
    const int n = static_cast<int>(text.size());
    const int charW = model_.CharWidth(), boxW = model_.BoxRect().width(), hOffset = model_.HOffset();
    if (!model_.IsNumeric()) {
        for (int i = hOffset, x = 0; i < n && x < boxW;) {
            const int step = EditModel::StepAt(text, i);
            dc.TextOut(x, y, text.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(step)));
            x += EditModel::WidthAt(text, i) * charW;
            i += step;
        }
        return;
    }
    if (n < hOffset || n == hOffset) return;
    const int end = n - hOffset;  // the last visible character ends at the box width
    int i = end, x = boxW;
    while (i > 0 && x > 0) {
        i -= EditModel::StepBefore(text, i);
        x -= EditModel::WidthAt(text, i) * charW;
    }
    while (i < end) {
        const int step = EditModel::StepAt(text, i);
        dc.TextOut(x, y, text.substr(static_cast<std::size_t>(i), static_cast<std::size_t>(step)));
        x += EditModel::WidthAt(text, i) * charW;
        i += step;
    }
}

void CMyEdit::DrawSelection(Canvas& dc, std::u16string_view text, int line, int y) {
    EditModel::TextPos s, e;
    if (!model_.SelectionRange(s, e) || line < s.line || line > e.line) return;
    const int from = line == s.line ? s.pos : 0;
    const int to = line == e.line ? e.pos : static_cast<int>(text.size());
    if (from >= to) return;
    const int charW = model_.CharWidth(), hOffset = model_.HOffset();
    int x, w;
    if (model_.IsNumeric()) {
        x = model_.BoxRect().width() - model_.ColumnIn(text, from) * charW;
        w = (model_.ColumnIn(text, from) - model_.ColumnIn(text, to)) * charW;
    } else {
        x = from < hOffset ? 0 : EditModel::RangeWidth(text, hOffset, from) * charW;
        w = to < hOffset ? 0 : EditModel::RangeWidth(text, std::max(from, hOffset), to) * charW;
    }
    if (w > 0) dc.InvertRect(x, y, w, model_.CharHeight());
}

void CMyEdit::Draw() {
    if (!window_) return;
    EnsureSurface();
    const QRect box = model_.BoxRect();
    const int width = box.width() + (model_.IsNumeric() ? kNumericExtra : 0);
    {
        Canvas dc(surface_);
        dc.SetBkMode(BkMode::Transparent);
        dc.SetFont(font_);
        dc.SetTextColor(textColor_);
        dc.FillRect(0, 0, width, box.height(), backColor_);
        const int lineH = model_.LineHeight();
        for (int i = model_.FirstVisibleLine(), y = 0; i <= model_.LastLine() && y < box.height(); ++i, y += lineH) {
            const std::u16string_view text = model_.LineText(i);
            DrawLine(dc, text, y);
            DrawSelection(dc, text, i, y);
        }
    }
    if (!model_.IsEditing()) return;
    window_->HideCaret();
    {
        Canvas wc = window_->GetCanvas();
        wc.CopyFrom(surface_, 0, 0, width, box.height(), box.x(), box.y());
    }
    window_->ShowCaret();
}

void CMyEdit::Paint() {
    if (window_ && model_.IsEditing()) Draw();
}

// ---- caret --------------------------------------------------------------------------

void CMyEdit::RemakeCaret(bool show) {
    if (!window_) return;
    window_->DestroyCaret();
    const QRect caret = model_.CaretRect();
    window_->CreateCaret(caret.width(), caret.height());
    window_->SetImeFont(font_);  // the composition is drawn in the editor font
    window_->SetCaretPos(caret.x(), caret.y());
    if (show) window_->ShowCaret();
}

void CMyEdit::ShowCaret(bool show) {
    if (!window_) return;
    if (show)
        window_->ShowCaret();
    else
        window_->HideCaret();
}
