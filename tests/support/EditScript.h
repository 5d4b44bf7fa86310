// Scripted edits for the cell editor: keys with their shift state, typed
// text (unit by unit) and pastes, run against the text model or the editor
// widget alike, and a cell as the data window passes it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "core/EditModel.h"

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
template <class Editor>
int RunOps(Editor& e, const std::vector<Op>& ops) {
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
constexpr int kBoxX = kCellX + 2, kBoxY = kCellY + 1;  // where the box stands

template <class Editor>
int Begin(Editor& e, std::u16string_view text, int flags, int limit = EditModel::kMaxLen) {
    return e.BeginEdit(kCellX, kCellY, kCellW - 1, kRowH, kCellW - 1, kRowH, text, flags, limit);
}

}  // namespace edit_test
