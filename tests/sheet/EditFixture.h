// The cell editor on an offscreen pane wired as the data window wires it:
// keys and typed characters go to the editor, the editor's right-arrow step
// comes back through the pane's key-down path, and the pane's paint draws the
// "sheet" (white) and then the editor.
#pragma once

#include <gtest/gtest.h>

#include "platform/Input.h"
#include "platform/PaintBox.h"
#include "sheet/CMyEdit.h"
#include "support/EditScript.h"
#include "support/Pixels.h"

namespace edit_test {

class EditPaneTest : public ::testing::Test {
protected:
    static constexpr int kPaneW = 400, kPaneH = 200;

    void SetUp() override {
        pane_.resize(kPaneW, kPaneH);
        pane_.OnPaint = [this](Canvas& dc) {
            dc.FillRect(0, 0, kPaneW, kPaneH, 0xFFFFFF);
            edit_.Paint();
        };
        pane_.OnKeyDown = [this](int key, int shift) { lastKey_ = edit_.KeyDown(key, shift); };
        pane_.OnKeyPress = [this](char16_t ch) { edit_.CharInput(ch); };
        edit_.Model().SendKeyDown = pane_.OnKeyDown;
        edit_.Init(&pane_);
        pane_.grab();  // the first paint
    }

    QImage Shot() { return pane_.grab().toImage(); }
    static std::uint32_t Px(const QImage& img, int x, int y) { return ColorToRef(img.pixelColor(x, y)); }
    // Bounding box of the pixels darker than mid-grey inside an area.
    static QRect InkBox(const QImage& img, const QRect& area) {
        QRect box;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                if (qGray(img.pixel(x, y)) < 128) box |= QRect(x, y, 1, 1);
        return box;
    }

    PaintBox pane_;
    CMyEdit edit_;
    int lastKey_ = 0;
};

}  // namespace edit_test
