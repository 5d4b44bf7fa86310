#include "platform/Paint.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScrollBar>
#include <algorithm>
#include <cstdlib>

namespace {

// Copied unit for unit: QString::fromUtf16 would drop a leading U+FEFF.
QString Q(std::u16string_view text) {
    return QString(reinterpret_cast<const QChar*>(text.data()), static_cast<qsizetype>(text.size()));
}

// Face name in one spelling: full-width Latin letters to ASCII, blanks
// dropped, upper case, without a "(TrueType)" suffix.
std::u16string FoldFace(std::u16string_view face) {
    std::u16string out;
    for (char16_t c : face) {
        if (c >= 0xFF01 && c <= 0xFF5E) c = static_cast<char16_t>(c - 0xFEE0);
        if (c == u' ' || c == 0x3000) continue;
        if (c >= u'a' && c <= u'z') c = static_cast<char16_t>(c - 32);
        out.push_back(c);
    }
    constexpr std::u16string_view suffix = u"(TRUETYPE)";
    if (out.size() >= suffix.size() && out.compare(out.size() - suffix.size(), suffix.size(), suffix) == 0)
        out.resize(out.size() - suffix.size());
    return out;
}

bool IsPGothicFace(std::u16string_view face) {
    std::u16string f = FoldFace(face);
    return f == u"MSPゴシック" || f == u"MSPGOTHIC";
}

constexpr QRgb kWhite = 0xFFFFFF;

}  // namespace

QColor ColorFromRef(std::uint32_t bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

std::uint32_t ColorToRef(const QColor& color) { return RGBRef(color.red(), color.green(), color.blue()); }

bool IsGothicFace(std::u16string_view face) {
    std::u16string f = FoldFace(face);
    return f == u"MSゴシック" || f == u"MSGOTHIC";
}

QFont MapFont(std::u16string_view face, int height) {
    QFont font;
    if (IsGothicFace(face)) {
        font = QFont(QStringLiteral("IPAGothic"));
        font.setStyleHint(QFont::Monospace);
        font.setFixedPitch(true);
    } else if (IsPGothicFace(face)) {
        font = QFont(QStringLiteral("IPAPGothic"));
    } else {
        font = QFont(QStringLiteral("Sans Serif"));
        font.setStyleHint(QFont::SansSerif);
    }
    font.setPixelSize(height == 0 ? 12 : std::abs(height));
    return font;
}

QFont SheetFont(int pixels) { return MapFont(u"ＭＳ ゴシック", pixels); }

int ScrollRangeMax(int min, int max, int pageSize) { return std::max(min, max - std::max(pageSize, 1) + 1); }

void SetScrollParams(QScrollBar& bar, int min, int max, int pageSize) {
    bar.setRange(min, ScrollRangeMax(min, max, pageSize));
    bar.setPageStep(std::max(pageSize, 1));
}

// ---- Canvas ---------------------------------------------------------------

Canvas::Canvas(QImage& target) : Canvas(target, std::make_shared<QPainter>(&target)) {}

Canvas::Canvas(QImage& target, std::shared_ptr<QPainter> painter) : image_(&target), painter_(std::move(painter)) {
    s_.font = SheetFont(12);
}

Canvas::Canvas(Canvas&& other) noexcept
    : image_(other.image_),
      painter_(std::move(other.painter_)),
      onRelease_(std::move(other.onRelease_)),
      s_(std::move(other.s_)),
      saved_(std::move(other.saved_)) {
    other.onRelease_ = nullptr;
}

Canvas::~Canvas() {
    painter_.reset();
    if (onRelease_) onRelease_();
}

void Canvas::SetPen(std::uint32_t color, int width) {
    s_.penColor = color;
    s_.penWidth = std::max(width, 1);
    s_.nullPen = false;
}

void Canvas::SetBrush(std::uint32_t color) {
    s_.brushColor = color;
    s_.nullBrush = false;
}

void Canvas::Apply(PenMode mode) {
    painter_->setCompositionMode(mode == PenMode::Copy ? QPainter::CompositionMode_SourceOver
                                                       : QPainter::RasterOp_SourceXorDestination);
    if (s_.clipped)
        painter_->setClipRect(s_.clip);
    else
        painter_->setClipping(false);
}

void Canvas::Plot(int x, int y, int w, int h, std::uint32_t color, PenMode mode) {
    if (w <= 0 || h <= 0 || !painter_) return;
    Apply(mode);
    x += s_.org.x();
    y += s_.org.y();
    // XOR with the pen's colour, or with white to invert.
    painter_->fillRect(QRect(x, y, w, h), mode == PenMode::Not ? QColor(kWhite) : ColorFromRef(color));
}

void Canvas::MoveTo(int x, int y) { s_.pos = QPoint(x, y); }

void Canvas::LineTo(int x, int y) {
    PenSpan(s_.pos.x(), s_.pos.y(), x, y);
    s_.pos = QPoint(x, y);
}

void Canvas::Polyline(const std::vector<QPoint>& points) {
    if (points.empty()) return;
    MoveTo(points[0].x(), points[0].y());
    for (std::size_t i = 1; i < points.size(); ++i) LineTo(points[i].x(), points[i].y());
}

void Canvas::PenSpan(int x1, int y1, int x2, int y2) {
    if (s_.nullPen || (x1 == x2 && y1 == y2)) return;
    const int w = s_.penWidth;
    const int half = (w - 1) / 2;
    const PenMode mode = s_.penMode;
    if (y1 == y2) {
        int from = x1 < x2 ? x1 : x2 + 1;
        Plot(from, y1 - half, std::abs(x2 - x1), w, s_.penColor, mode);
        return;
    }
    if (x1 == x2) {
        int from = y1 < y2 ? y1 : y2 + 1;
        Plot(x1 - half, from, w, std::abs(y2 - y1), s_.penColor, mode);
        return;
    }
    // Bresenham, the end point left out.
    int dx = std::abs(x2 - x1), dy = -std::abs(y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    int err = dx + dy;
    int x = x1, y = y1;
    while (x != x2 || y != y2) {
        Plot(x - half, y - half, w, w, s_.penColor, mode);
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

void Canvas::Rectangle(int x1, int y1, int x2, int y2) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    const int w = x2 - x1, h = y2 - y1;
    if (w <= 0 || h <= 0) return;
    const PenMode mode = s_.penMode;
    if (s_.nullPen) {
        // Without a pen the rectangle is one pixel smaller each way.
        if (!s_.nullBrush) Plot(x1, y1, w - 1, h - 1, s_.brushColor, mode);
        return;
    }
    // Four edges that never overlap, so that XOR draws each pixel once.
    Plot(x1, y1, w, 1, s_.penColor, mode);
    if (h > 1) Plot(x1, y2 - 1, w, 1, s_.penColor, mode);
    if (h > 2) {
        Plot(x1, y1 + 1, 1, h - 2, s_.penColor, mode);
        if (w > 1) Plot(x2 - 1, y1 + 1, 1, h - 2, s_.penColor, mode);
    }
    if (!s_.nullBrush && w > 2 && h > 2) Plot(x1 + 1, y1 + 1, w - 2, h - 2, s_.brushColor, mode);
}

void Canvas::FillRect(int x, int y, int w, int h, std::uint32_t color) { Plot(x, y, w, h, color, PenMode::Copy); }

void Canvas::InvertRect(int x, int y, int w, int h) { Plot(x, y, w, h, 0, PenMode::Not); }

void Canvas::TextOut(int x, int y, std::u16string_view text) {
    if (text.empty() || !painter_) return;
    Apply(PenMode::Copy);
    const QString q = Q(text);
    QFontMetrics fm(s_.font, image_);
    x += s_.org.x();
    y += s_.org.y();
    if (s_.bkMode == BkMode::Opaque)
        painter_->fillRect(QRect(x, y, fm.horizontalAdvance(q), fm.height()), ColorFromRef(s_.bkColor));
    painter_->setFont(s_.font);
    painter_->setPen(ColorFromRef(s_.textColor));
    painter_->drawText(QPoint(x, y + fm.ascent()), q);
}

QSize Canvas::TextExtent(std::u16string_view text) const {
    QFontMetrics fm(s_.font, image_);
    return QSize(fm.horizontalAdvance(Q(text)), fm.height());
}

void Canvas::IntersectClip(int x, int y, int w, int h) {
    QRect r(x + s_.org.x(), y + s_.org.y(), std::max(w, 0), std::max(h, 0));
    s_.clip = s_.clipped ? s_.clip.intersected(r) : r;
    s_.clipped = true;
}

void Canvas::ResetClip() {
    s_.clipped = false;
    s_.clip = QRect();
}

void Canvas::Save() { saved_.push_back(s_); }

void Canvas::Restore() {
    if (saved_.empty()) return;
    s_ = saved_.back();
    saved_.pop_back();
}

void Canvas::CopyFrom(const QImage& source, int sx, int sy, int w, int h, int dx, int dy) {
    if (!painter_ || w <= 0 || h <= 0) return;
    Apply(PenMode::Copy);
    painter_->setCompositionMode(QPainter::CompositionMode_Source);
    painter_->drawImage(QPoint(dx, dy) + s_.org, source, QRect(sx, sy, w, h));
}
