// Painting with the conventions of the Windows GDI, on Qt:
//  - colours are 0x00BBGGRR values (0x0000FF is red);
//  - the fonts "ＭＳ ゴシック" (any spelling) and "Tahoma" map to IPAGothic and the
//    default sans-serif font at the same pixel size;
//  - a Canvas places text by its top-left corner, leaves out the last pixel
//    of a line and the right and bottom edges of rectangles, draws text with
//    an opaque or a transparent background, clips, and draws lines and
//    rectangles in copy, XOR or invert mode (drawing twice in XOR or invert
//    mode restores the picture);
//  - a viewport origin shifts every later drawing, as SetViewportOrgEx does, so
//    that a pane can be drawn in the coordinates of the window that holds it.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QRect>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class QPainter;
class QScrollBar;

// ---- colours ----------------------------------------------------------------
QColor ColorFromRef(std::uint32_t bgr);  // 0x00BBGGRR -> QColor (the top byte is ignored)
std::uint32_t ColorToRef(const QColor& color);
constexpr std::uint32_t RGBRef(int r, int g, int b) {
    return static_cast<std::uint32_t>(r & 0xFF) | (static_cast<std::uint32_t>(g & 0xFF) << 8) |
           (static_cast<std::uint32_t>(b & 0xFF) << 16);
}

// ---- fonts ------------------------------------------------------------------
// A font by its Windows face name and height. A negative height is the
// character height in pixels, a positive one the cell height; both become the
// pixel size here (the Gothic face has no internal leading). 0 means 12.
// "ＭＳ ゴシック", "MS ゴシック", "ＭＳ ゴシック(True Type)", "MS Gothic" ... give
// IPAGothic (fixed pitch); "ＭＳ Ｐゴシック" / "MS PGothic" IPAPGothic; "Tahoma"
// and every other face the default sans-serif font.
QFont MapFont(std::u16string_view face, int height);
// The sheet and editor font: IPAGothic at the given pixel size (W is 6 wide at 12).
QFont SheetFont(int pixels = 12);
// True when the face names the fixed-pitch Gothic face in any spelling.
bool IsGothicFace(std::u16string_view face);

// ---- scroll bars ------------------------------------------------------------
// A Windows scroll bar with Min, Max and PageSize moves from Min to
// Max - PageSize + 1; this sets a QScrollBar to that range with the page size
// as its page step. Like Windows, a position that falls outside is pulled in
// and raises the bar's change signal.
int ScrollRangeMax(int min, int max, int pageSize);
void SetScrollParams(QScrollBar& bar, int min, int max, int pageSize);

// ---- canvas -----------------------------------------------------------------
enum class PenMode { Copy, Xor, Not };      // R2_COPYPEN, R2_XORPEN, R2_NOT
enum class BkMode { Transparent, Opaque };  // TRANSPARENT, OPAQUE

// A device context on an image. A fresh canvas has the GDI defaults: black
// 1-pixel pen, white brush, black text on an opaque white background, copy
// mode, no clipping, the current position at (0, 0), the sheet font.
class Canvas {
public:
    explicit Canvas(QImage& target);
    // Shares a painter already open on the image (a pane hands these out).
    Canvas(QImage& target, std::shared_ptr<QPainter> painter);
    ~Canvas();
    Canvas(Canvas&&) noexcept;
    Canvas& operator=(Canvas&&) = delete;
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Called when the canvas is released (the pane shows what was drawn).
    void SetOnRelease(std::function<void()> onRelease) { onRelease_ = std::move(onRelease); }

    // state
    void SetPen(std::uint32_t color, int width = 1);
    void SetNullPen() { s_.nullPen = true; }
    void SetPenMode(PenMode mode) { s_.penMode = mode; }
    PenMode GetPenMode() const { return s_.penMode; }
    void SetBrush(std::uint32_t color);
    void SetNullBrush() { s_.nullBrush = true; }
    void SetTextColor(std::uint32_t color) { s_.textColor = color; }
    void SetBkColor(std::uint32_t color) { s_.bkColor = color; }
    void SetBkMode(BkMode mode) { s_.bkMode = mode; }
    void SetFont(const QFont& font) { s_.font = font; }
    const QFont& Font() const { return s_.font; }
    QPoint CurrentPos() const { return s_.pos; }
    // Logical (0, 0) lands on image point (x, y) from now on (absolute, not
    // added to the last origin); Save and Restore keep it with the rest.
    void SetViewportOrg(int x, int y) { s_.org = QPoint(x, y); }
    QPoint ViewportOrg() const { return s_.org; }

    // lines: from the current position to (x, y) without the end pixel
    void MoveTo(int x, int y);
    void LineTo(int x, int y);
    // closed or open outline through the points, each segment as LineTo
    void Polyline(const std::vector<QPoint>& points);
    // outline with the pen, inside with the brush; covers x1..x2-1, y1..y2-1
    void Rectangle(int x1, int y1, int x2, int y2);
    // solid fill of x..x+w-1, y..y+h-1 (pattern copy: the pen mode does not apply)
    void FillRect(int x, int y, int w, int h, std::uint32_t color);
    // inverts the pixels of the rectangle (DSTINVERT)
    void InvertRect(int x, int y, int w, int h);

    // text with its top-left corner at (x, y)
    void TextOut(int x, int y, std::u16string_view text);
    // width and height of a text in the current font
    QSize TextExtent(std::u16string_view text) const;

    // clipping: drawing stays inside the intersection of the given rectangles
    void IntersectClip(int x, int y, int w, int h);
    void ResetClip();
    void Save();     // SaveDC
    void Restore();  // RestoreDC: back to the state of the last Save

    // copies pixels of another image (BitBlt with SRCCOPY)
    void CopyFrom(const QImage& source, int sx, int sy, int w, int h, int dx, int dy);

    QImage& Image() { return *image_; }

private:
    struct State {
        std::uint32_t penColor = 0;
        int penWidth = 1;
        bool nullPen = false;
        std::uint32_t brushColor = 0xFFFFFF;
        bool nullBrush = false;
        std::uint32_t textColor = 0;
        std::uint32_t bkColor = 0xFFFFFF;
        BkMode bkMode = BkMode::Opaque;
        PenMode penMode = PenMode::Copy;
        QFont font;
        QRect clip;
        bool clipped = false;
        QPoint pos;
        QPoint org;  // viewport origin
    };
    void Apply(PenMode mode);  // composition mode and clip for the next operation
    void Plot(int x, int y, int w, int h, std::uint32_t color, PenMode mode);
    void PenSpan(int x1, int y1, int x2, int y2);  // one LineTo segment

    QImage* image_;
    std::shared_ptr<QPainter> painter_;
    std::function<void()> onRelease_;
    State s_;
    std::vector<State> saved_;
};
