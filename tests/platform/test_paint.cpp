// Colours, fonts, the GDI-style canvas, the self-drawn pane and scroll bars.
#include <gtest/gtest.h>

#include <QApplication>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFontMetrics>
#include <QInputMethodEvent>
#include <QScrollBar>

#include "platform/Paint.h"
#include "platform/PaintBox.h"
#include "support/Pixels.h"

namespace {

// Colours are 0x00BBGGRR values, so red sits in the low byte.
constexpr std::uint32_t kWhite = 0xFFFFFF, kBlack = 0, kRed = 0x0000FF, kGreen = 0x00FF00;

// A 32-bit RGB image filled white, the background the pixel checks compare against.
QImage WhiteImage(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::white);
    return img;
}

// Turns a pixel back into a 0x00BBGGRR value so it can be compared with the constants.
std::uint32_t Px(const QImage& img, int x, int y) { return ColorToRef(img.pixelColor(x, y)); }

// Bounding box of the pixels darker than mid-grey inside an area.
QRect InkBox(const QImage& img, const QRect& area) {
    // The union of one-pixel rectangles. It stays empty when no pixel is dark.
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
    return box;
}

}  // namespace

TEST(Colors, BgrValuesConvertBothWays) {
    EXPECT_EQ(ColorFromRef(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ColorFromRef(0xC8FFFF), QColor(255, 255, 200));
    EXPECT_EQ(ColorFromRef(0x7D7D7D), QColor(125, 125, 125));
    EXPECT_EQ(ColorFromRef(0xFF00B900), QColor(0, 185, 0));  // the top byte is ignored
    // Red 255, green 255 and blue 100 give 0x64FFFF, because blue is the highest of the three
    // bytes.
    EXPECT_EQ(RGBRef(255, 255, 100), 0x64FFFFu);
    EXPECT_EQ(ColorToRef(QColor(0, 185, 0)), 0x00B900u);
}

TEST(Fonts, GothicInAnySpellingIsIpaGothicAndTahomaTheSansDefault) {
    // Full-width and half-width letters, a full-width space, a TrueType suffix and lower case all
    // count as the same Gothic face.
    for (std::u16string_view face : {u"ＭＳ ゴシック", u"MS ゴシック", u"ＭＳ　ゴシック(True Type)", u"ms gothic",
                                     u"ＭＳゴシック(TrueType)"}) {
        EXPECT_TRUE(IsGothicFace(face));
        QFont f = MapFont(face, 12);
        EXPECT_EQ(QFontInfo(f).family(), QString("IPAGothic"));
        EXPECT_EQ(f.pixelSize(), 12);
    }
    EXPECT_EQ(QFontInfo(MapFont(u"ＭＳ Ｐゴシック", -12)).family(), QString("IPAPGothic"));
    EXPECT_FALSE(IsGothicFace(u"Tahoma"));
    QFont tahoma = MapFont(u"Tahoma", -11);
    // A negative height is used as a pixel size of the same magnitude: -11 gives 11.
    EXPECT_EQ(tahoma.pixelSize(), 11);
    // A face not in the Gothic family maps to the system's sans-serif family.
    EXPECT_EQ(QFontInfo(tahoma).family(), QFontInfo(QFont("Sans Serif")).family());
}

// The sheet's widths rest on these: numbers are aligned by W, full-width
// characters take two columns, rows are sized by the height.
TEST(Fonts, SheetFontMetricsAtTwelvePixels) {
    // The widths below hold only for IPAGothic.
    ASSERT_TRUE(QFontDatabase::families().contains("IPAGothic")) << "fonts-ipafont-gothic is not installed";
    QFontMetrics fm(SheetFont(12));
    // Half-width characters take 6 pixels and full-width ones 12, two columns each.
    EXPECT_EQ(fm.horizontalAdvance("W"), 6);
    EXPECT_EQ(fm.horizontalAdvance("0123456789"), 60);
    EXPECT_EQ(fm.horizontalAdvance(QString::fromUtf16(u"あ")), 12);
    EXPECT_EQ(fm.horizontalAdvance(QString::fromUtf16(u"漢字")), 24);
    EXPECT_EQ(fm.height(), 13);
    QImage img = WhiteImage(4, 4);
    Canvas dc(img);
    // W, W and half-width ｱ are 6 pixels each: 18 wide, 13 high.
    EXPECT_EQ(dc.TextExtent(u"WWｱ"), QSize(18, 13));
}

TEST(Canvas, LinesLeaveOutTheirLastPixel) {
    QImage img = WhiteImage(20, 20);
    {
        Canvas dc(img);
        dc.SetPen(kBlack);
        dc.MoveTo(2, 5);
        // Covers x from 2 to 9 on row 5. The end point is not drawn.
        dc.LineTo(10, 5);  // right
        dc.MoveTo(10, 7);
        dc.LineTo(2, 7);  // left
        dc.MoveTo(15, 2);
        dc.LineTo(15, 9);  // down
        dc.MoveTo(0, 10);
        dc.LineTo(5, 15);  // diagonal
        // LineTo moves the current position to the end point even though that pixel is left
        // undrawn.
        EXPECT_EQ(dc.CurrentPos(), QPoint(5, 15));
    }
    ExpectPixels(img, {
        {"rightward line: start", 2, 5, kBlack},
        {"rightward line: last pixel", 9, 5, kBlack},
        {"rightward line: end left out", 10, 5, kWhite},
        {"leftward line: start", 10, 7, kBlack},
        {"leftward line: last pixel", 3, 7, kBlack},
        {"leftward line: end left out", 2, 7, kWhite},
        {"downward line: last pixel", 15, 8, kBlack},
        {"downward line: end left out", 15, 9, kWhite},
        {"diagonal: last pixel", 4, 14, kBlack},
        {"diagonal: end left out", 5, 15, kWhite},
    });
}

TEST(Canvas, RectangleFillAndClipCoverUpToButNotTheRightAndBottomEdges) {
    QImage img = WhiteImage(20, 20);
    {
        Canvas dc(img);
        dc.SetPen(kRed);
        dc.SetBrush(kGreen);
        // Corners are given here, not a size: left 2, top 2, right 8 and bottom 6 exclusive. The
        // frame covers x 2 to 7 and y 2 to 5.
        dc.Rectangle(2, 2, 8, 6);
        // FillRect takes a size instead: 3 by 2 from (10,10) covers x 10 to 12 and y 10 to 11.
        dc.FillRect(10, 10, 3, 2, kBlack);
        // Save before clipping, so that Restore can remove the clip again.
        dc.Save();
        // The clip covers x 0 to 4 and y 14 to 16. The fill below is painted only there.
        dc.IntersectClip(0, 14, 5, 3);
        dc.FillRect(0, 12, 10, 8, kRed);
        dc.Restore();
        dc.FillRect(18, 18, 2, 2, kRed);  // no clip after Restore
    }
    ExpectPixels(img, {
        {"rectangle: top-left border", 2, 2, kRed},
        {"rectangle: bottom-right border", 7, 5, kRed},
        {"rectangle: top-right border", 7, 2, kRed},
        {"rectangle: right edge left out", 8, 2, kWhite},
        {"rectangle: bottom edge left out", 2, 6, kWhite},
        {"rectangle: brush inside", 3, 3, kGreen},
        {"rectangle: brush inside, far corner", 6, 4, kGreen},
        {"fill: last pixel", 12, 11, kBlack},
        {"fill: right edge left out", 13, 11, kWhite},
        {"fill: bottom edge left out", 10, 12, kWhite},
        {"clipped fill: outside the clip", 0, 13, kWhite},
        {"clipped fill: last pixel inside the clip", 4, 16, kRed},
        {"clipped fill: clip's right edge", 5, 16, kWhite},
        {"clipped fill: clip's bottom edge", 4, 17, kWhite},
        {"fill after Restore: not clipped", 19, 19, kRed},
    });
}

TEST(Canvas, TextIsPlacedByItsTopLeftCornerOpaqueOrTransparent) {
    QImage img = WhiteImage(60, 40);
    {
        Canvas dc(img);
        dc.SetFont(SheetFont(12));
        dc.SetBkMode(BkMode::Transparent);
        // The corner given is the text cell's top-left, not a baseline.
        dc.TextOut(10, 20, u"W");
        dc.SetBkMode(BkMode::Opaque);
        dc.SetBkColor(0xFFFF00);  // cyan
        // The opaque cell is 6 by 13 from (30,2), covering x 30 to 35 and y 2 to 14.
        dc.TextOut(30, 2, u"ｱ");
    }
    QRect ink = InkBox(img, QRect(0, 0, 28, 40));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 10);
    EXPECT_LE(ink.left(), 11);
    EXPECT_GE(ink.top(), 20);
    EXPECT_LE(ink.top(), 23);
    EXPECT_LE(ink.right(), 15);
    EXPECT_LE(ink.bottom(), 32);
    // The opaque cell: exactly the text's width and height from its corner.
    ExpectPixels(img, {
        {"opaque cell: its corner", 30, 2, 0xFFFF00u},
        {"opaque cell: its last pixel", 35, 14, 0xFFFF00u},
        {"right of the text's width", 36, 2, kWhite},
        {"below the text's height", 30, 15, kWhite},
        {"left of the corner", 29, 2, kWhite},
        {"above the corner", 30, 1, kWhite},
    });
}

TEST(Canvas, XorAndInvertDrawnTwiceRestoreThePicture) {
    QImage img = WhiteImage(40, 30);
    {
        Canvas dc(img);
        dc.FillRect(0, 0, 40, 15, 0xC8C8C8);
        dc.FillRect(5, 5, 10, 20, 0xC8FFFF);
        dc.SetBkMode(BkMode::Transparent);
        dc.TextOut(2, 2, u"あW");
    }
    // A copy taken before drawing, to check that a second XOR pass restores every pixel.
    const QImage before = img.copy();
    auto drawXor = [&img] {
        Canvas dc(img);
        dc.SetPenMode(PenMode::Xor);
        dc.SetPen(0x7D7D7D);
        dc.SetBrush(kWhite);
        // Right and bottom are exclusive, so the frame spans x 2 to 29 and y 3 to 19. Its white
        // brush inverts the inside.
        dc.Rectangle(2, 3, 30, 20);  // the selection highlight
        dc.SetPen(0x0000FF);
        dc.Polyline({{4, 4}, {20, 4}, {20, 18}, {4, 18}, {4, 4}});  // a cursor frame
        // A 3-pixel pen, so the drag line covers more than one column.
        dc.SetPen(0x7D7D7D, 3);
        dc.MoveTo(25, 2);
        dc.LineTo(25, 30);  // a drag line
        dc.MoveTo(0, 0);
        dc.LineTo(39, 29);
        dc.InvertRect(8, 8, 12, 5);
    };
    drawXor();
    EXPECT_NE(img, before);
    // (28,12) is inside the frame on the grey band and clear of the drag line.
    EXPECT_EQ(Px(img, 28, 12), 0xC8C8C8u ^ 0xFFFFFFu);  // the highlight's white brush inverts
    // x 29 is the frame's last column, so its outline pen XORs the grey there.
    EXPECT_EQ(Px(img, 29, 10), 0xC8C8C8u ^ 0x7D7D7Du);  // its outline XORs the grid grey
    drawXor();
    // XOR is its own inverse, so pixels touched more than once in one pass still come back after
    // two passes.
    EXPECT_EQ(img, before);
}

// A pane drawn in the coordinates of the window around it: every kind of
// drawing moves with the origin, and Restore brings the old origin back.
TEST(Canvas, ViewportOriginShiftsFillsLinesTextAndClip) {
    QImage shifted = WhiteImage(40, 30), plain = WhiteImage(40, 30);
    auto draw = [](Canvas& dc) {
        dc.FillRect(2, 3, 5, 4, kRed);
        dc.MoveTo(10, 1);
        dc.LineTo(10, 12);
        dc.SetBkMode(BkMode::Transparent);
        dc.TextOut(14, 2, u"W");
        dc.Save();
        dc.IntersectClip(20, 0, 3, 20);
        dc.FillRect(18, 14, 10, 3, kGreen);
        dc.Restore();
        dc.InvertRect(26, 5, 2, 2);
    };
    {
        Canvas dc(shifted);
        dc.Save();
        // Logical (x,y) lands at device (x-5, y+7), so logical (5,0) is device (0,7). That is why
        // the compare below takes shifted from (0,7) and plain from (5,0).
        dc.SetViewportOrg(-5, 7);  // the pane starts at window point (5, -7)
        dc.SetViewportOrg(-5, 7);  // absolute: setting it again changes nothing
        draw(dc);
        dc.Restore();
        // Restore also brings back the origin saved before SetViewportOrg.
        EXPECT_EQ(dc.ViewportOrg(), QPoint(0, 0));
    }
    {
        Canvas dc(plain);
        draw(dc);
    }
    // The fill at x 2 to 6 runs past the left edge in shifted, so only the 35 columns that both
    // images hold are compared.
    EXPECT_EQ(shifted.copy(0, 7, 35, 23), plain.copy(5, 0, 35, 23));
}

TEST(ScrollParams, WindowsRangeMapsToQtRange) {
    QScrollBar bar(Qt::Vertical);
    SetScrollParams(bar, 0, 100, 10);
    EXPECT_EQ(bar.minimum(), 0);
    // Maximum 100, less a page of 10, plus 1 gives Qt's 91. Then the last page still reaches 100.
    EXPECT_EQ(bar.maximum(), 91);
    EXPECT_EQ(bar.pageStep(), 10);
    SetScrollParams(bar, 0, 5, 10);
    // 5 - 10 + 1 is negative, so the maximum is held at 0.
    EXPECT_EQ(bar.maximum(), 0);
    // With a page of 0 the maximum stays 30 rather than becoming 31.
    EXPECT_EQ(ScrollRangeMax(0, 30, 0), 30);

    // Setting the position from code raises the change handler, as on Windows.
    int changes = 0;
    QObject::connect(&bar, &QScrollBar::valueChanged, [&] { ++changes; });
    SetScrollParams(bar, 0, 100, 10);
    bar.setValue(50);
    EXPECT_EQ(changes, 1);
    SetScrollParams(bar, 0, 40, 10);  // the position is pulled into the new range
    // The new Qt maximum is 40 - 10 + 1 = 31, so 50 is pulled down to 31 and the change handler
    // runs a second time.
    EXPECT_EQ(bar.value(), 31);
    EXPECT_EQ(changes, 2);
}

TEST(PaintBox, PaintsOffscreenAndKeepsXorDrawingsUntilInvalidated) {
    PaintBox pane;
    pane.resize(40, 30);
    int paints = 0;
    pane.OnPaint = [&](Canvas& dc) {
        ++paints;
        dc.FillRect(0, 0, 40, 30, 0xDCDCDC);
        dc.SetPen(0x7D7D7D);
        dc.MoveTo(0, 15);
        dc.LineTo(30, 15);
        dc.SetBkMode(BkMode::Transparent);
        dc.TextOut(3, 1, u"W");  // a header cell's text origin
    };
    // grab paints through OnPaint into the pane's image.
    QImage shot = pane.grab().toImage();
    EXPECT_EQ(paints, 1);
    EXPECT_EQ(Px(shot, 5, 15), 0x7D7D7Du);
    EXPECT_EQ(Px(shot, 29, 15), 0x7D7D7Du);
    EXPECT_EQ(Px(shot, 30, 15), 0xDCDCDCu);  // the line's end pixel is left out
    EXPECT_EQ(Px(shot, 5, 16), 0xDCDCDCu);
    const QRect ink = InkBox(shot, QRect(0, 0, 40, 15));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.left(), 3);
    EXPECT_LE(ink.right(), 8);
    EXPECT_GE(ink.top(), 1);
    EXPECT_LE(ink.bottom(), 13);
    // The painted image, kept to check that a second XOR pass restores it.
    const QImage painted = pane.Image().copy();

    {
        Canvas dc = pane.GetCanvas();  // outside the paint, like GetDC
        dc.SetPenMode(PenMode::Xor);
        dc.SetPen(kRed);
        dc.Rectangle(2, 2, 10, 10);
    }
    EXPECT_EQ(Px(pane.grab().toImage(), 2, 2), 0xDCDCDCu ^ kRed);  // shown at once
    EXPECT_EQ(paints, 1);  // an expose shows the image; it does not paint again
    {
        Canvas dc = pane.GetCanvas();
        dc.SetPenMode(PenMode::Xor);
        dc.SetPen(kRed);
        dc.Rectangle(2, 2, 10, 10);
    }
    // The two XOR frames cancel, leaving the image as it was painted.
    EXPECT_EQ(pane.Image(), painted);

    // Only an invalidation or a resize makes the next grab call OnPaint again.
    pane.Invalidate();
    pane.grab();
    EXPECT_EQ(paints, 2);
    pane.resize(50, 30);
    pane.grab();
    EXPECT_EQ(paints, 3);
}

TEST(PaintBox, CaretIsDrawnInvertedShownHiddenAndBlinks) {
    PaintBox pane;
    pane.resize(30, 30);
    pane.OnPaint = [](Canvas& dc) { dc.FillRect(0, 0, 30, 30, kWhite); };
    // The caret is 2 pixels wide and 12 high.
    pane.CreateCaret(2, 12);
    pane.SetCaretPos(5, 6);
    EXPECT_EQ(Px(pane.grab().toImage(), 5, 6), kWhite);  // a new caret is hidden
    pane.ShowCaret();
    QImage on = pane.grab().toImage();
    EXPECT_EQ(Px(on, 5, 6), kBlack);
    // Caret at (5,6), 2 by 12: it covers x 5 to 6 and y 6 to 17. The next two checks fall just
    // outside it.
    EXPECT_EQ(Px(on, 6, 17), kBlack);
    EXPECT_EQ(Px(on, 7, 6), kWhite);
    EXPECT_EQ(Px(on, 5, 18), kWhite);
    EXPECT_EQ(pane.Image().pixelColor(5, 6), QColor(Qt::white));  // never drawn into the image
    // A blink switches the shown caret off.
    pane.BlinkCaret();
    EXPECT_EQ(Px(pane.grab().toImage(), 5, 6), kWhite);
    pane.SetCaretPos(10, 6);  // moving shows it at once
    EXPECT_EQ(Px(pane.grab().toImage(), 10, 6), kBlack);
    pane.HideCaret();
    pane.HideCaret();
    pane.ShowCaret();
    EXPECT_FALSE(pane.CaretShown());  // hides stack
    pane.ShowCaret();
    EXPECT_TRUE(pane.CaretShown());
    // Input methods get the caret's place and size as their cursor rectangle.
    EXPECT_EQ(pane.inputMethodQuery(Qt::ImCursorRectangle).toRect(), QRect(10, 6, 2, 12));
}

TEST(PaintBox, InputMethodCommitArrivesOneUnitAtATime) {
    PaintBox pane;
    std::u16string typed;
    pane.OnKeyPress = [&](char16_t c) { typed.push_back(c); };
    pane.CreateCaret(2, 12);
    // Text still being composed is kept as preedit and is not delivered as key presses.
    QInputMethodEvent compose(QString::fromUtf16(u"にほん"), {});
    QApplication::sendEvent(&pane, &compose);
    EXPECT_EQ(pane.Preedit(), QString::fromUtf16(u"にほん"));
    EXPECT_TRUE(typed.empty());
    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf16(u"日本𠀋"));
    QApplication::sendEvent(&pane, &commit);
    EXPECT_EQ(typed, u"日本𠀋");  // four units, the pair as two
    EXPECT_EQ(typed.size(), 4u);
    EXPECT_TRUE(pane.Preedit().isEmpty());
    // The pane accepts input-method text once it has a caret.
    EXPECT_TRUE(pane.inputMethodQuery(Qt::ImEnabled).toBool());
}
