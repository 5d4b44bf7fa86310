// The sheet's selection: kinds and rectangles, the inverted marking, the
// clipboard text, matching cells and finding the next one.
#include "SheetFixture.h"

namespace {

// Helpers on top of SheetTest that drive the selection through the sheet's own calls, so each test
// reads as a series of user actions.
class SheetSelTest : public SheetTest {
protected:
    // Places the anchor with flag 0 and then the far corner with flag 1. The cases pass -1 as a
    // column for whole rows and -1 as a row for whole columns. Selecting one cell this way leaves
    // no selection.
    void Select(int c1, int r1, int c2, int r2) {
        sheet_.SetSel(c1, r1, 0);
        sheet_.SetSel(c2, r2, 1);
    }
    // Reads the whole state record, changes only the cursor and writes it back, so the rest of the
    // sheet's state stays as it was.
    void PutCursor(int col, int row) {
        DATA_TAB_REC rec;
        sheet_.GetState(rec);
        rec.curCol = col;
        rec.curRow = row;
        sheet_.SetState(rec);
    }
    // Asks CopyText once with no buffer for the length and once to fill the text. Both counts and
    // the text's size must agree, which checks the sizing pass against the writing pass.
    std::u16string Copy(int header, int data) {
        const int n = sheet_.CopyText(nullptr, header, data);
        std::u16string text;
        EXPECT_EQ(sheet_.CopyText(&text, header, data), n);
        EXPECT_EQ(static_cast<int>(text.size()), n);
        return text;
    }
};

TEST_F(SheetSelTest, KindsAndNormalisedRectangles) {
    // The grid has four columns and six records, so the case {-1,-1,0,0} ends at column 3, row 5.
    MakeGrid(4, 60, 6, 1);
    PutCursor(2, 3);
    struct Case {
        int ac, ar, ec, er;  // anchor, end
        int kind;
        int c1, r1, c2, r2;
    };
    // The kinds are 0 for none, 1 cells, 2 whole rows, 3 whole columns and 9 everything. The
    // rectangle always comes back smaller corner first: anchor (3,4) with end (1,2) reads 1,2,3,4.
    const Case cases[] = {
        {2, 3, 2, 3, 0, 2, 3, 2, 3},     // one cell is no selection: the cursor
        {3, 4, 1, 2, 1, 1, 2, 3, 4},     // cells, ordered smaller first
        {-1, 4, 0, 1, 2, 0, 1, 3, 4},    // whole rows: every column
        {2, -1, 0, 0, 3, 0, 0, 2, 5},    // whole columns: every record, not the append row
        {-1, -1, 0, 0, 9, 0, 0, 3, 5},   // everything
    };
    for (const Case& c : cases) {
        Select(c.ac, c.ar, c.ec, c.er);
        EXPECT_EQ(sheet_.GetSelectKind(), c.kind) << c.ac << "," << c.ar;
        // The value -9 shows any corner that GetSelection left unwritten.
        int c1 = -9, r1 = -9, c2 = -9, r2 = -9;
        sheet_.GetSelection(c1, r1, c2, r2);
        EXPECT_EQ((std::array<int, 4>{c1, r1, c2, r2}), (std::array<int, 4>{c.c1, c.r1, c.c2, c.r2})) << c.kind;
        // Going back to the single cursor cell clears the selection, so each case starts from
        // none.
        Select(2, 3, 2, 3);
    }
}

TEST_F(SheetSelTest, MarkingInvertsInPlaceAndComesBackAfterAPaint) {
    MakeGrid(4, 60, 6);
    Paint();
    const int c1 = ColX(1), c2 = ColX(2);

    // A whole column from the sheet's top edge, header included.
    EXPECT_EQ(sheet_.MouseDown(pane_.get(), c1 + 20, kY + 5), -3);
    EXPECT_EQ(sheet_.MouseUp(pane_.get(), c1 + 20, kY + 5), 0);
    EXPECT_EQ(sheet_.GetSelectKind(), 3);
    // Marking XORs each pixel with white: a white cell turns to 0 and the header to kHeadColor ^
    // kWhite. The area below the last row keeps kEmpty.
    ExpectPx({
        {"the column's header, marked", c1 + 50, kY, kHeadColor ^ kWhite},
        {"the column's cell, marked", c1 + 50, RowY(3) + 15, 0u},
        {"below the last row: not marked", c1 + 50, RowY(6) + 5, kEmpty},
        {"the next column", c2 + 50, RowY(3) + 15, kWhite},
    });
    // A repaint must draw the marking again over what it paints, or these shots would show the
    // unmarked sheet.
    const QImage marked = Shot();
    Paint();
    EXPECT_EQ(Shot(), marked);                        // a full paint puts it back
    Paint(0, 0, 0);
    EXPECT_EQ(Shot(), marked);                        // and so does one without the header

    // Whole rows across the row-number column; the column marking goes.
    EXPECT_EQ(sheet_.MouseDown(pane_.get(), kX + 10, RowY(2) + 5), -2);
    sheet_.MouseUp(pane_.get(), kX + 10, RowY(2) + 5);
    EXPECT_EQ(sheet_.GetSelectKind(), 2);
    // Starting a row selection first un-inverts the old column, so its header and cell are back to
    // kHeadColor and kWhite.
    ExpectPx({
        {"the row's number, marked", kX + 10, RowY(2) + 16, kHeadColor ^ kWhite},
        {"the row's cell, marked", c2 + 50, RowY(2) + 16, 0u},
        {"the column's header, no longer marked", c1 + 50, kY + 2, kHeadColor},
        {"the column's cell below, no longer marked", c1 + 50, RowY(3) + 15, kWhite},
    });

    // The same rectangle again changes nothing; the cursor cell alone removes it.
    const QImage rows = Shot();
    {
        // ShowSel with the rectangle already marked (row 2, every column) must leave the pixels
        // alone; another XOR would take the marking off.
        Canvas dc = pane_->GetCanvas();
        sheet_.ToWindow(dc);
        sheet_.ShowSel(dc, -1, 2, 0, 2, 1);
    }
    EXPECT_EQ(Shot(), rows);
    // Setting the anchor on the cursor cell alone collapses the selection to kind 0 and inverts
    // the row back to its normal colours.
    sheet_.SetSel(sheet_.GetCurCol(), sheet_.GetCurRow(), 0);
    EXPECT_EQ(sheet_.GetSelectKind(), 0);
    ExpectPx({
        {"the row's number, unmarked", kX + 10, RowY(2) + 16, kHeadColor},
        {"the row's cell, unmarked", c2 + 50, RowY(2) + 16, kWhite},
    });
}

TEST_F(SheetSelTest, CellMarkingSkipsScrolledOffColumns) {
    MakeGrid(5, 60, 6);
    // Column 0 stays frozen, and Paint(1, 0) then scrolls column 1 out of sight, leaving columns 0
    // | 2 3 4.
    db_.SetFixCol(1);
    sheet_.SetDB(3, &db_, 0, 1);
    HideCursor();
    Paint(1, 0);  // columns 0 | 2 3 4 shown
    // Columns 0 to 3, rows 1 and 2; column 1 lies inside the rectangle but not on screen.
    Select(0, 1, 3, 2);
    const int c2 = ColX(2), c3 = ColX(3), c4 = ColX(4);
    // The marking goes on from the frozen column's right edge, so the grid line at ColX(2) turns
    // to kGrid ^ kWhite. It stops after column 3 and outside rows 1 and 2.
    ExpectPx({
        {"frozen part", ColX(0) + 40, RowY(1) + 5, 0u},
        {"from the frozen part's right edge", c2, RowY(1) + 5, kGrid ^ kWhite},
        {"last selected cell", c3 + 50, RowY(2) + 5, 0u},
        {"right of column 3", c4 + 20, RowY(2) + 5, kWhite},
        {"below row 2", c3 + 50, RowY(3) + 5, kWhite},
        {"above row 1", c3 + 50, RowY(0) + 5, kWhite},
    });
}

TEST_F(SheetSelTest, ClipboardTextOfCellsHeadersAndQuotes) {
    MakeGrid(3, 60, 4);
    // Column 0 gets a name and an alias and column 1 only a name, while column 2 keeps the header
    // A2 that the cases expect.
    db_.GetField(0)->SetName(u"NAME");
    db_.GetField(0)->SetAlias(u"名前");
    db_.GetField(1)->SetName(u"B");
    ASSERT_EQ(db_.LoadRow(1), 0);
    // Row 1 holds a double quote, a CR LF and a bare LF. Row 2 is loaded but never stored, so its
    // values come from the edit buffer.
    db_.SetValue(0, u"ab\"c");
    db_.SetValue(1, u"x\r\ny");
    db_.SetValue(2, u"x\ny");
    db_.StoreRow();
    ASSERT_EQ(db_.LoadRow(2), 0);
    db_.SetValue(0, u"x\ry");
    db_.SetValue(1, u"edited");  // still in the edit buffer
    Paint();

    struct Case {
        const char* what;
        int c1, r1, c2, r2;
        int header, data, aliasCopy;
        std::u16string_view text;
    };
    // header and data choose the header line and the cell lines, and aliasCopy 1 writes a header
    // as NAME(名前). One cell without a header has no line end, and neither has a header-only copy
    // of one column. One cell with its header, and a header-only copy of two columns, end each
    // line with CR LF.
    const Case cases[] = {
        {"one cell", 2, 0, 2, 0, 0, 1, 1, u"r0c2"},
        {"one cell with header", 2, 0, 2, 0, 1, 1, 1, u"A2\r\nr0c2\r\n"},
        {"header only, one column", 0, 0, 0, 3, 1, 0, 1, u"NAME(名前)"},
        {"header only, alias off", 0, 0, 0, 3, 1, 0, 0, u"NAME"},
        {"header only, two columns", 0, 0, 1, 3, 1, 0, 1, u"NAME(名前)\tB\r\n"},
        {"one column of three rows", 2, 0, 2, 2, 0, 1, 1, u"r0c2\r\n\"x\ny\"\r\nr2c2\r\n"},
        {"quotes, CR LF, bare CR, edit buffer", 0, 1, 1, 2, 0, 1, 1,
         u"\"ab\"\"c\"\t\"x\r\ny\"\r\n\"x\ry\"\tedited\r\n"},
        {"one row with header", 1, 3, 2, 3, 1, 1, 1, u"B\tA2\r\nr3c1\tr3c2\r\n"},
    };
    for (const Case& c : cases) {
        MyGlobal->SetEditHAliasCopy(c.aliasCopy);
        // The cursor is put on the anchor first, so each Select starts from the current cell.
        PutCursor(c.c1, c.r1);
        Select(c.c1, c.r1, c.c2, c.r2);
        EXPECT_EQ(Copy(c.header, c.data), c.text) << c.what;
    }

    struct Quote {
        std::u16string_view in, out;
    };
    // A cell is quoted when it holds a double quote, CR, LF or tab, and each double quote inside
    // is doubled, so a lone " becomes four. Empty text and spaces stay as they are.
    const Quote quotes[] = {
        {u"ab\"c", u"\"ab\"\"c\""}, {u"a\r\nb", u"\"a\r\nb\""}, {u"a\rb", u"\"a\rb\""},
        {u"a\nb", u"\"a\nb\""},     {u"", u""},                 {u"\"", u"\"\"\"\""},
        {u"a\tb", u"\"a\tb\""},     {u" a ", u" a "},
    };
    for (const Quote& q : quotes) {
        std::u16string out;
        // Given a null output, QuoteCell returns the length alone, and it must equal the length
        // written.
        EXPECT_EQ(CMyDBDraw::QuoteCell(q.in, nullptr), static_cast<int>(q.out.size()));
        EXPECT_EQ(CMyDBDraw::QuoteCell(q.in, &out), static_cast<int>(q.out.size()));
        EXPECT_EQ(out, q.out);
    }
}

// Sections of a multi-select sheet: a title row, a row of column names, data.
TEST_F(SheetSelTest, MultiSelectRowsAreCutAtTheirSection) {
    // Eight columns and seven rows, with SetSqlSheet turning the sections on.
    MakeGrid(8, 40, 7);
    db_.SetSqlSheet(true);
    // All eight columns are written, blank past the given values, so none of MakeGrid's text stays
    // in the row.
    auto setRow = [this](int r, std::vector<std::u16string_view> values) {
        ASSERT_EQ(db_.LoadRow(r), 0);
        for (int c = 0; c < 8; ++c) db_.SetValue(c, c < static_cast<int>(values.size()) ? values[c] : u"");
        db_.StoreRow();
    };
    setRow(0, {u"T1", u"t", u"t", u"t", u"t", u"t", u"t", u"t"});
    setRow(1, {u"X", u"Y"});
    setRow(2, {u"1", u"2", u"-", u"-"});
    setRow(3, {u"T2", u"u", u"u", u"u", u"u", u"u", u"u", u"u"});
    setRow(4, {u"P", u"Q", u"R"});
    setRow(5, {u"7", u"8", u"9", u"-"});
    setRow(6, {u"4", u"5", u"6", u"-"});
    // Rows 0 and 3 open the sections as title rows, and rows 1 and 4 are the column-name rows
    // beneath them.
    db_.SetStatusRow(0, true);
    db_.SetShortRow(1, true);
    db_.SetStatusRow(3, true);
    db_.SetShortRow(4, true);
    Paint();
    Select(-1, 0, 0, 5);
    // Each data row is cut at the width of the names row above it. Row 2 keeps 2 cells after X and
    // Y, and row 5 keeps 3 after P, Q and R, so the "-" cells go.
    EXPECT_EQ(Copy(0, 1), u"T1\tt\tt\tt\tt\tt\r\nX\tY\r\n1\t2\r\nT2\tu\tu\tu\tu\tu\r\nP\tQ\tR\r\n7\t8\t9\r\n");
    Select(-1, 5, 0, 6);  // the limit comes from the names row above
    EXPECT_EQ(Copy(0, 1), u"7\t8\t9\r\n4\t5\t6\r\n");
    // A cell selection starting at column 1 copies its three columns in full, dashes included.
    Select(1, 5, 3, 6);   // not from column 0: rows whole
    EXPECT_EQ(Copy(0, 1), u"8\t9\t-\r\n5\t6\t-\r\n");
}

TEST_F(SheetSelTest, MatchingIgnoresCaseOfAsciiLettersOnly) {
    // Sixty a's followed by ten b's, 70 characters in all.
    const std::u16string longFind = std::u16string(60, u'a') + std::u16string(10, u'b');
    struct Case {
        std::u16string cell, find;
        bool match;
    };
    // Only ASCII letters fold, so full-width letters match neither ASCII nor full-width letters of
    // the other case. An empty cell or an empty find never matches. The 70-character find matches
    // 60 a's then c but not 59 a's, so only its first 60 characters are compared.
    const Case cases[] = {
        {u"xxABCyy", u"abc", true},   {u"abc", u"ABC", true},       {u"ＡＢＣ", u"abc", false},
        {u"ａｂｃ", u"ＡＢＣ", false}, {u"東京都", u"京", true},       {u"", u"a", false},
        {u"abc", u"", false},          {std::u16string(60, u'a') + u"c", longFind, true},
        {std::u16string(59, u'a'), longFind, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CMyDBDraw::MatchText(c.cell, c.find, 3), c.match) << U16ToUtf8(c.cell) << " / " << U16ToUtf8(c.find);
    // Returns the index of the first match at or after the start. From 2 it passes "bc" at 1 and
    // finds "BC" at 4, and from 5 nothing is left.
    EXPECT_EQ(CMyDBDraw::FindStrNoCase(0, u"abcABC", u"bc"), 1);
    EXPECT_EQ(CMyDBDraw::FindStrNoCase(2, u"abcABC", u"bc"), 4);
    EXPECT_EQ(CMyDBDraw::FindStrNoCase(5, u"abcABC", u"bc"), -1);
}

TEST_F(SheetSelTest, FindNextScansTheAreaWithoutWrappingAround) {
    // Three columns and four rows, each cell reading "r<row>c<col>"; "R1C2" still finds r1c2
    // because matching ignores case.
    MakeGrid(3, 60, 4, 1);
    Paint();
    struct Case {
        std::u16string_view find;
        int col, row, dir;
        int found, fcol, frow;
    };
    // dir 1 searches forward and -1 backward, row by row, from the cell next to the cursor. The
    // search stops at the sheet's first or last cell and never wraps. found is 1 with the cell's
    // column and row, or 0 for no match.
    const Case cases[] = {
        {u"R1C2", 0, 0, 1, 1, 2, 1},    // forward, row by row
        {u"r1c", 2, 0, 1, 1, 0, 1},     // past the last column: next row's first
        {u"r0c0", 2, 3, 1, 0, 0, 0},    // from the last cell: nothing, no wrap
        {u"r3c2", 0, 0, -1, 0, 0, 0},   // backward from the first cell: nothing
        {u"r1c", 0, 2, -1, 1, 2, 1},    // before the first column: the row above's last
        {u"r2c0", 1, 2, -1, 1, 0, 2},
        {u"r1c", 2, 1, -1, 1, 1, 1},    // backward inside a row: the nearest match on the left
        {u"r2c1", 1, 2, 1, 0, 0, 0},    // the cursor cell itself is not searched
    };
    for (const Case& c : cases) {
        MyGlobal->SetFindText(c.find);
        PutCursor(c.col, c.row);
        // The value -5 shows outputs that were left unwritten.
        int col = -5, row = -5;
        EXPECT_EQ(sheet_.FindNext(c.dir, col, row), c.found) << U16ToUtf8(c.find);
        if (c.found) {
            EXPECT_EQ(col, c.fcol) << U16ToUtf8(c.find);
            EXPECT_EQ(row, c.frow) << U16ToUtf8(c.find);
        }
    }

    // Inside a selection only; a new row is never searched.
    MyGlobal->SetFindText(u"c0");
    PutCursor(0, 0);
    // The cursor at (0, 0) lies outside the selection, yet the search stays within columns 1 and
    // 2, rows 1 and 2. So "c0" is not found, and "c2" is found first at (2, 1).
    Select(1, 1, 2, 2);
    int col = -5, row = -5;
    EXPECT_EQ(sheet_.FindNext(1, col, row), 0);
    MyGlobal->SetFindText(u"c2");
    EXPECT_EQ(sheet_.FindNext(1, col, row), 1);
    EXPECT_EQ(col, 2);
    EXPECT_EQ(row, 1);
    sheet_.ClearSel();
    // The new row's text exists only in the edit buffer, and FindNext does not look at it.
    db_.NewRow();
    db_.SetValue(0, u"zzz");
    MyGlobal->SetFindText(u"zzz");
    EXPECT_EQ(sheet_.FindNext(1, col, row), 0);
}

}  // namespace
