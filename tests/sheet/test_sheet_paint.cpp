// Painting the sheet: header, row numbers, cells, numbers, frozen columns,
// the edit row, search hits, the append row and the XOR cursor frame, read
// back from the pane's image at window coordinates.
#include "SheetFixture.h"

namespace {

class SheetPaintTest : public SheetTest {
protected:
    // Overwrites the values of row r.
    void SetRow(int r, std::vector<std::u16string_view> values) {
        ASSERT_EQ(db_.LoadRow(r), 0);
        for (std::size_t c = 0; c < values.size(); ++c) ASSERT_EQ(db_.SetValue(static_cast<int>(c), values[c]), 0);
        ASSERT_EQ(db_.StoreRow(), 0);
    }
    // True when the area (window coordinates) shows exactly the text drawn
    // at (tx, ty) in the sheet font over a fill of bg.
    bool ShowsText(QRect area, int tx, int ty, std::u16string_view text, std::uint32_t bg) const {
        QImage ref = Shot();
        {
            Canvas dc(ref);
            dc.SetViewportOrg(-kX, -kY);
            dc.FillRect(area.x(), area.y(), area.width(), area.height(), bg);
            dc.IntersectClip(area.x(), area.y(), area.width(), area.height());
            dc.SetBkMode(BkMode::Transparent);
            dc.SetFont(SheetFont(12));
            dc.TextOut(tx, ty, text);
        }
        return ref.copy(area.translated(-kX, -kY)) == Shot().copy(area.translated(-kX, -kY));
    }
};

TEST_F(SheetPaintTest, HeaderCornerCellsGridLinesAndEmptyAreas) {
    MakeGrid(3, 60, 5);
    HideCursor();
    Paint();
    EXPECT_EQ(sheet_.GetCharWidth(), 6);   // IPAGothic 12 px
    EXPECT_EQ(sheet_.GetCharHeight(), 15);
    EXPECT_EQ(sheet_.GetRowNumWidth(), 40);
    const int c0 = ColX(0), c1 = ColX(1), c2 = ColX(2);
    EXPECT_EQ(c0, kX + 40);
    ExpectPx({
        {"corner", kX + 5, kY + 5, kHeadColor},
        {"corner's right edge", kX + 39, kY + 5, kGrid},
        {"header cell below its name", c0 + 50, kY + 17, kHeadColor},
        {"header cell's right edge", c0 + 59, kY + 5, kGrid},
        {"header right of the columns", 350, kY + 5, kHeadColor},
        {"header's bottom line, whole width", 350, kY + 19, kGrid},
        {"row-number column", kX + 38, RowY(0) + 10, kHeadColor},
        {"a cell", c1 + 50, RowY(2) + 15, kWhite},
        {"row's bottom line", c1 + 30, RowY(0) + 17, kGrid},
        {"column line", c1 - 1, RowY(1) + 5, kGrid},
        {"right of the last column, from its edge - 1", c2 + 59, RowY(1) + 5, kEmpty},
        {"up to the sheet's right edge", kX + kW - 1, RowY(1) + 5, kEmpty},
        {"below the last row", c1 + 10, RowY(5) + 3, kEmpty},
        {"below the last row, row numbers", kX + 10, RowY(5) + 3, kEmpty},
    });
    EXPECT_TRUE(ShowsText({c0 + 1, kY + 1, 57, 17}, c0 + 3, kY + 3, u"A0", kHeadColor));
    EXPECT_TRUE(ShowsText({kX, RowY(2) + 1, 38, 16}, kX + 3, RowY(2) + 1, u"3", kHeadColor));
    EXPECT_TRUE(ShowsText({c1, RowY(2), 59, 17}, c1 + 2, RowY(2) + 1, u"r2c1", kWhite));

    // Edit mode: the append row "*" in white cells, the empty area below it.
    sheet_.SetEditMode(1);
    Paint();
    EXPECT_EQ(sheet_.GetRowCount(), 6);
    ExpectPx({
        {"append row's cell", c1 + 10, RowY(5) + 3, kWhite},
        {"append row's bottom line", c1 + 10, RowY(5) + 17, kGrid},
        {"below the append row", c1 + 10, RowY(6) + 3, kEmpty},
    });
    EXPECT_TRUE(ShowsText({kX, RowY(5), 38, 17}, kX + 3, RowY(5), u"*", kHeadColor));
}

TEST_F(SheetPaintTest, RowNumberColumnFollowsTheTopRowIndex) {
    MakeGrid(2, 60, 10001);
    Paint(0, 9999);
    EXPECT_EQ(sheet_.GetRowNumWidth(), 40);
    EXPECT_EQ(Px(kX + 39, kY + 5), kGrid);
    Paint(0, 10000, 0);  // a wider column forces the header although none was asked for
    EXPECT_EQ(sheet_.GetRowNumWidth(), 46);
    ExpectPx({
        {"corner's right edge, moved", kX + 45, kY + 5, kGrid},
        {"where that edge was", kX + 39, kY + 5, kHeadColor},
    });
    EXPECT_EQ(ColX(0), kX + 46);
    EXPECT_TRUE(ShowsText({kX, RowY(10000) + 1, 44, 16}, kX + 3, RowY(10000) + 1, u"10001", kHeadColor));
}

TEST_F(SheetPaintTest, NumbersEndFiveBeforeTheEdgeOrShowAsStars) {
    // D: a query's decimal column, text that reads as a number.
    MakeSheet({{u"N40", FIELD_NUMBER}, {u"N70", FIELD_NUMBER}, {u"T", FIELD_TEXT}, {u"D", FIELD_TEXT}},
              {40, 70, 60, 70}, 3);
    db_.GetFields()[3].rightAlign = 1;
    SetRow(0, {u"888", u"123456789012", u"abc", u"420000.5"});
    SetRow(1, {u"1234567", u"1234567", u"x", u"12345678901.25"});
    SetRow(2, {u"12345", u"12345678901", u"", u"-0.5"});
    HideCursor();
    Paint();
    struct Case {
        int col, row;
        int textX;  // from the cell's left edge
        std::u16string_view shown;
    };
    const Case cases[] = {
        {0, 0, 40 - 5 - 18, u"888"},          // k = 5: ends at x + 35
        {1, 0, 2, u"**********"},             // 12 digits: ten stars
        {0, 1, 2, u"*******"},                // seven stars (the cell shows what fits)
        {1, 1, 70 - 5 - 42, u"1234567"},      // k = 10
        {0, 2, 40 - 5 - 30, u"12345"},        // exactly k digits
        {1, 2, 2, u"**********"},             // 11 digits, still at most ten
        {2, 0, 2, u"abc"},                    // text from x + 2
        {3, 0, 70 - 5 - 48, u"420000.5"},     // a decimal as text ends where a number does
        {3, 2, 70 - 5 - 24, u"-0.5"},
        {3, 1, 2, u"**********"},             // too long: stars, as a number's
    };
    for (const Case& c : cases) {
        int x = 0, w = 0;
        ASSERT_TRUE(sheet_.GetColPos(c.col, x, w));
        const int cx = kX + x, top = RowY(c.row);
        EXPECT_TRUE(ShowsText({cx, top, w - 1, 17}, cx + c.textX, top + 1, c.shown, kWhite))
            << c.col << "," << c.row;
    }
}

TEST_F(SheetPaintTest, FrozenColumnsStayLeftBehindADoubleLine) {
    MakeGrid(4, 60, 3);
    db_.SetFixCol(1);
    sheet_.SetDB(3, &db_, 0, 1);
    HideCursor();
    Paint(1, 0);  // column 1 scrolled off
    int x = 0, w = 0;
    EXPECT_FALSE(sheet_.GetColPos(1, x, w));
    EXPECT_EQ(ColX(0), kX + 40);
    const int c2 = ColX(2);
    EXPECT_EQ(c2, kX + 100);
    const int c3 = ColX(3);
    ExpectPx({
        {"double line after the frozen column, first pixel", c2 - 1, RowY(1) + 5, kGrid},
        {"double line after the frozen column, second pixel", c2, RowY(1) + 5, kGrid},
        {"first scrolled cell after the double line", c2 + 1, RowY(1) + 5, kWhite},
        {"an ordinary line", c3 - 1, RowY(1) + 5, kGrid},
        {"the cell after it", c3, RowY(1) + 5, kWhite},
    });
    EXPECT_TRUE(ShowsText({c2 + 1, RowY(1), 58, 17}, c2 + 2, RowY(1) + 1, u"r1c2", kWhite));
}

TEST_F(SheetPaintTest, EditRowSearchHitsAndTheNewRow) {
    MakeGrid(3, 60, 5, 1);
    MyGlobal->SetFindText(u"C1");  // letters without case
    ASSERT_EQ(db_.LoadRow(1), 0);
    ASSERT_EQ(db_.SetValue(0, u""), 0);
    HideCursor();
    Paint();
    const int c0 = ColX(0), c1 = ColX(1);
    ExpectPx({
        {"empty cell of the edit row", c0 + 30, RowY(1) + 5, 0xC8FFFFu},
        {"a match in the edit row is no hit", c1 + 50, RowY(1) + 15, 0xC8FFFFu},
        {"a hit", c1 + 50, RowY(0) + 15, 0xFFFF64u},
        {"\"r0c0\", no hit", c0 + 50, RowY(0) + 15, kWhite},
    });
    EXPECT_TRUE(ShowsText({kX, RowY(1), 38, 17}, kX + 3, RowY(1) + 1, u"2E", kHeadColor));

    // A new row after the last record, then the append row.
    db_.CancelEdit();
    db_.NewRow();
    db_.SetValue(2, u"new");
    MyGlobal->SetFindText(u"");
    Paint();
    EXPECT_EQ(sheet_.GetRowCount(), 7);
    EXPECT_TRUE(ShowsText({kX, RowY(5), 38, 17}, kX + 3, RowY(5) + 1, u"6E", kHeadColor));
    EXPECT_EQ(Px(c0 + 30, RowY(5) + 5), 0xC8FFFFu);
    EXPECT_TRUE(ShowsText({kX, RowY(6), 38, 17}, kX + 3, RowY(6), u"*", kHeadColor));
}

TEST_F(SheetPaintTest, HeaderOnlyWhenAskedNothingWithoutRecordSetAndAtMost250Columns) {
    Paint();  // no record set: the image stays as it is
    EXPECT_EQ(Px(kX + 5, kY + 5), kWhite);
    sheet_.Resize(pane_.get(), kW, kH);
    EXPECT_EQ(Px(kX + 5, kY + 5), kWhite);

    MakeGrid(3, 60, 5);
    Paint();
    sheet_.SetHeadColor(0x123456);
    Paint(0, 0, 0);
    ExpectPx({
        {"header kept", kX + 5, kY + 5, kHeadColor},
        {"row numbers take the new colour", kX + 5, RowY(0) + 12, 0x123456u},
    });
    Paint();
    EXPECT_EQ(Px(kX + 5, kY + 5), 0x123456u);

    // An empty name leaves the header cell blank, alias or not.
    db_.GetField(1)->SetName(u"");
    db_.GetField(1)->SetAlias(u"別名");
    Paint();
    const int c1 = ColX(1);
    for (int y = kY + 1; y < kY + 18; ++y)
        for (int x = c1; x < c1 + 58; ++x) ASSERT_EQ(Px(x, y), 0x123456u) << x << "," << y;

    pane_->resize(3000, kH);
    sheet_.Resize(pane_.get(), 3000, kH);
    MakeGrid(300, 10, 2);
    Paint();
    int x = 0, w = 0;
    EXPECT_TRUE(sheet_.GetColPos(249, x, w));
    EXPECT_FALSE(sheet_.GetColPos(250, x, w));
    EXPECT_EQ(Px(kX + 40 + 2500 + 5, RowY(0) + 5), kEmpty);
}

TEST_F(SheetPaintTest, HeaderNamesKeysOtherTypesAndAliases) {
    MakeSheet({{u"ID", FIELD_TEXT}, {u"ID", FIELD_TEXT}, {u"BLOB", FIELD_OTHER}, {u"NAME", FIELD_TEXT}}, {60, 60, 60, 90},
              1);
    db_.GetField(0)->key = 1;
    db_.GetField(3)->SetAlias(u"名前");
    Paint();
    auto ink = [this](int col, auto pred) {
        QRect box;
        const int x0 = ColX(col);
        for (int y = kY + 1; y < kY + 19; ++y)
            for (int x = x0; x < x0 + 58; ++x)
                if (pred(ColorFromRef(Px(x, y)))) box |= QRect(x - x0, y - kY, 1, 1);
        return box;
    };
    auto dark = [](const QColor& c) { return c.lightness() < 100; };
    // A key name is printed twice, one pixel apart.
    EXPECT_EQ(ink(0, dark).width(), ink(1, dark).width() + 1);
    EXPECT_EQ(ink(0, dark).left(), ink(1, dark).left());
    // A read-only column's name is red; an alias follows the name in its colour.
    EXPECT_FALSE(ink(2, [](const QColor& c) { return c.red() > 180 && c.green() < 90 && c.blue() < 90; }).isEmpty());
    const QRect alias = ink(3, [](const QColor& c) { return c.green() > 120 && c.red() < 90 && c.blue() < 90; });
    ASSERT_FALSE(alias.isEmpty());
    EXPECT_GE(alias.left(), 3 + 24 + 2);  // after "NAME" and 2 pixels
}

TEST_F(SheetPaintTest, FitCharsKeepsTheRunningWidthBelowTheLimit) {
    struct Case {
        std::u16string_view text;
        int limit, count, used;
    };
    const Case cases[] = {
        {u"ABCD", 13, 2, 12}, {u"ABCD", 12, 1, 6},  {u"ABCD", 100, 4, 24}, {u"A", 3, 1, 6},
        {u"", 10, 0, 0},      {u"あいう", 12, 1, 12}, {u"あいう", 25, 2, 24}, {u"aあ", 19, 2, 18},
    };
    Canvas dc = pane_->GetCanvas();
    dc.SetFont(SheetFont(12));
    for (const Case& c : cases) {
        int used = -1;
        EXPECT_EQ(sheet_.FitChars(dc, c.text, c.limit, used), c.count) << U16ToUtf8(c.text) << " " << c.limit;
        EXPECT_EQ(used, c.used) << U16ToUtf8(c.text) << " " << c.limit;
    }
}

// With EDIT-H_TEXTRET a long name wraps inside its column; without, it runs on.
TEST_F(SheetPaintTest, LongHeaderNamesWrapWhenAsked) {
    MakeSheet({{u"ABCDEFGHIJKLM", FIELD_TEXT}, {u"X", FIELD_TEXT}}, {40, 60}, 1);
    db_.SetHeadHeight(40);
    HideCursor();
    auto inkRows = [this] {
        int lines = 0;
        bool inLine = false;
        for (int y = kY + 1; y < kY + 38; ++y) {
            bool ink = false;
            for (int x = ColX(0); x < ColX(0) + 38; ++x) ink = ink || ColorFromRef(Px(x, y)).lightness() < 100;
            if (ink && !inLine) ++lines;
            inLine = ink;
        }
        return lines;
    };
    MyGlobal->SetEditHTextRet(true);
    Paint();
    EXPECT_EQ(inkRows(), 3);  // 37 pixels: six letters a line
    MyGlobal->SetEditHTextRet(false);
    Paint();
    EXPECT_EQ(inkRows(), 1);
}

TEST_F(SheetPaintTest, CursorFrameIsXorAndSurvivesAFullPaint) {
    MakeGrid(3, 60, 5);
    Paint();
    EXPECT_TRUE(sheet_.IsCursorDrawn());
    const int c0 = ColX(0), c1 = ColX(1);
    ExpectPx({
        {"frame: red XOR white", c0 + 20, RowY(0), kWhite ^ 0x0000FFu},
        {"frame's inner outline, one up", c0 + 20, RowY(0) - 1, kGrid ^ 0x0000FFu},
        {"the row line, far right", kX + 200, RowY(1), kWhite ^ 0x646400u},
    });

    const QImage withFrame = Shot();
    {
        Canvas dc = pane_->GetCanvas();
        sheet_.ToWindow(dc);
        sheet_.DrawCursor(dc, 1, 2, 1);
    }
    EXPECT_EQ(sheet_.GetCurCol(), 1);
    EXPECT_EQ(sheet_.GetCurRow(), 2);
    ExpectPx({
        {"the old frame is gone", c0 + 20, RowY(0), kWhite},
        {"the frame at its new cell", c1 + 20, RowY(2), kWhite ^ 0x0000FFu},
    });

    const QImage moved = Shot();
    {
        Canvas dc = pane_->GetCanvas();
        sheet_.ToWindow(dc);
        sheet_.DrawCursor(dc, 1, 2, 0);  // drawn twice: gone
        sheet_.DrawCursor(dc, 1, 2, 0);
    }
    EXPECT_EQ(Shot(), moved);

    // A full paint puts the frame back once; an invisible cell moves nothing.
    Paint();
    EXPECT_EQ(Shot(), moved);
    {
        Canvas dc = pane_->GetCanvas();
        sheet_.ToWindow(dc);
        sheet_.DrawCursor(dc, 0, 50, 1);
        EXPECT_EQ(sheet_.GetCurRow(), 2);
        EXPECT_FALSE(sheet_.IsCursorDrawn());
        sheet_.DrawCursor(dc, 0, 0, 1);
    }
    EXPECT_EQ(Shot(), withFrame);

    // Edit mode draws green; a paint without the header leaves no trace of
    // the frame in the header's bottom line.
    sheet_.SetEditMode(1);
    Paint(0, 0, 0);
    ExpectPx({
        {"edit-mode frame: green XOR white", c0 + 20, RowY(0), kWhite ^ 0x00FF00u},
        {"edit-mode frame's inner outline", c0 + 20, RowY(0) - 1, kGrid ^ 0x00FF00u},
    });
    Paint(0, 1, 0);
    EXPECT_EQ(Px(c0 + 20, RowY(1) - 1), kGrid);
}

}  // namespace
