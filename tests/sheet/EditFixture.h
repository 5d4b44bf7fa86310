// The cell editor on its own, or on an offscreen pane wired as the data
// window wires it: keys and typed characters go to the editor, the editor's
// right-arrow step comes back through the pane's key-down path, and the
// pane's paint draws the "sheet" (white) and then the editor.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Input.h"
#include "platform/PaintBox.h"
#include "sheet/CMyEdit.h"
#include "support/Pixels.h"

namespace edit_test {

// One step of a scripted edit: a key with its shift state, typed text (unit
// by unit), or a paste.
struct Op {
    enum Kind { Key, Type, Paste } kind = Key;
    int key = 0;
    int shift = 0;
    std::u16string text;
};
inline Op K(int key, int shift = 0) { return Op{Op::Key, key, shift, {}}; }
inline Op T(std::u16string text) { return Op{Op::Type, 0, 0, std::move(text)}; }
inline Op P(std::u16string text) { return Op{Op::Paste, 0, 0, std::move(text)}; }

// Runs the ops; the result of the last key (1 when none).
inline int RunOps(CMyEdit& e, const std::vector<Op>& ops) {
    int result = 1;
    for (const Op& op : ops) {
        switch (op.kind) {
            case Op::Key: result = e.KeyDown(op.key, op.shift); break;
            case Op::Type: for (char16_t c : op.text) e.CharInput(c); break;
            case Op::Paste: e.Paste(op.text); break;
        }
    }
    return result;
}

// A cell at (kCellX, kCellY), 100 pixels wide and 18 high, as the data window
// passes it: width - 1, the row height, the same as maxima.
constexpr int kCellX = 10, kCellY = 20, kCellW = 100, kRowH = 18;

inline int Begin(CMyEdit& e, std::u16string_view text, int flags, int limit = EditModel::kMaxLen) {
    return e.BeginEdit(kCellX, kCellY, kCellW - 1, kRowH, kCellW - 1, kRowH, text, flags, limit);
}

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
