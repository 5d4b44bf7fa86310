// A sheet on an offscreen pane: the pane stands at window point (kX, kY)
// of a data window, so every position given to the sheet and read back from
// the image is a window coordinate; a small record set built in memory; the
// settings object with its defaults.
#pragma once

#include <gtest/gtest.h>

#include <QImage>
#include <memory>
#include <string>
#include <vector>

#include "model/CMyDB.h"
#include "model/RecordSetFixture.h"
#include "platform/Paint.h"
#include "platform/PaintBox.h"
#include "platform/Text.h"
#include "settings/CMyGlobal.h"
#include "sheet/CMyDBDraw.h"
#include "support/Pixels.h"

class SheetTest : public ::testing::Test {
protected:
    static constexpr int kX = 0, kY = 30;      // the pane's corner in the window
    static constexpr int kW = 400, kH = 390;   // header 20 + 20 rows of 18 + 10: a page of 20 rows
    static constexpr std::uint32_t kHeadColor = 0xC8C8C8, kEmpty = 0xA0A0A0, kGrid = 0x7D7D7D, kWhite = 0xFFFFFF;

    void SetUp() override {
        MyGlobal = std::make_unique<CMyGlobal>();
        pane_ = std::make_unique<PaintBox>();
        pane_->resize(kW, kH);
        pane_->OnPaint = [this](Canvas& dc) { sheet_.Paint(dc, sheet_.GetLeftCol(), sheet_.GetTopRow(), 1); };
        ASSERT_EQ(sheet_.Init(pane_.get(), kX, kY, kW, kH), 0);
    }
    void TearDown() override { MyGlobal.reset(); }

    // Columns of the given widths (all text unless typed), rows of values.
    void MakeSheet(std::vector<std::pair<std::u16string, FIELD_TYPE>> cols, std::vector<int> widths, int rows,
                   int editMode = 0) {
        CMyField fields;
        for (std::size_t i = 0; i < cols.size(); ++i) {
            FIELD_REC f{};
            f.SetName(cols[i].first);
            f.type = cols[i].second;
            f.inputMax = 100;
            f.dataLen = 20;
            f.width = i < widths.size() ? widths[i] : 60;
            fields.Add(f);
        }
        db_.SetFields(fields);
        for (int r = 0; r < rows; ++r) {
            db_.NewRow();
            for (int c = 0; c < static_cast<int>(cols.size()); ++c) db_.SetValue(c, CellText(cols[static_cast<std::size_t>(c)].second, r, c));
            db_.StoreRow();
        }
        sheet_.SetDB(3, &db_, editMode, 1);
    }
    // The generated value of a cell: "r<row>c<col>", or a number.
    static std::u16string CellText(FIELD_TYPE type, int r, int c) {
        if (type == FIELD_NUMBER) return IntToU16(r * 10 + c);
        std::u16string text(u"r");
        text.append(IntToU16(r));
        text.push_back(u'c');
        text.append(IntToU16(c));
        return text;
    }
    // n text columns A0, A1, ... of width w and the given rows.
    void MakeGrid(int n, int w, int rows, int editMode = 0) {
        std::vector<std::pair<std::u16string, FIELD_TYPE>> cols;
        for (int i = 0; i < n; ++i) {
            std::u16string name(u"A");
            name.append(IntToU16(i));
            cols.emplace_back(name, FIELD_TEXT);
        }
        MakeSheet(cols, std::vector<int>(static_cast<std::size_t>(n), w), rows, editMode);
    }

    void Paint(int left = -1, int top = -1, int header = 1) {
        Canvas dc = pane_->GetCanvas();
        sheet_.Paint(dc, left < 0 ? sheet_.GetLeftCol() : left, top < 0 ? sheet_.GetTopRow() : top, header);
    }
    // Puts the cursor far below the rows, so that no frame covers a cell.
    void HideCursor() {
        DATA_TAB_REC rec;
        sheet_.GetState(rec);
        rec.curRow = 1000000;
        sheet_.SetState(rec);
    }
    // A pixel at a window point, as 0x00BBGGRR.
    std::uint32_t Px(int x, int y) const { return ColorToRef(pane_->Image().pixelColor(x - kX, y - kY)); }
    // Pixels at window points, each named by what it shows.
    void ExpectPx(std::initializer_list<PixelCase> cases) const {
        ExpectPixels([this](int x, int y) { return Px(x, y); }, cases);
    }
    QImage Shot() const { return pane_->Image().copy(); }
    // Window y of a data row's top edge with the top row shown.
    int RowY(int row) const { return kY + db_.GetHeadHeight() + (row - sheet_.GetTopRow()) * 18; }
    int ColX(int col) const {
        int x = 0, w = 0;
        EXPECT_TRUE(sheet_.GetColPos(col, x, w)) << col;
        return kX + x;
    }

    std::unique_ptr<PaintBox> pane_;
    CMyDBDraw sheet_;
    CMyDB db_;
};
