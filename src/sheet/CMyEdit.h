// The in-place cell editor that the data window lays over the cursor cell of
// its sheet while a value is typed. It is no edit control: its text, caret,
// keys, selection and clipboard live in a text model (core/EditModel), to
// which it hands keys, typed characters, pastes and the mouse; it gives the
// model the editor font's measures and draws the model's box through an
// off-screen surface into the data window's pane, with the pane's caret.
//
// Without a pane (before Init) the editor works the same and draws nothing.
#pragma once

#include <QFont>
#include <QImage>
#include <QPointer>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/EditModel.h"
#include "core/EditView.h"
#include "platform/PaintBox.h"

class CMyEdit final : private EditView {
public:
    CMyEdit();
    ~CMyEdit();
    CMyEdit(const CMyEdit&) = delete;
    CMyEdit& operator=(const CMyEdit&) = delete;

    // The text model: its state, and its key-down path (SendKeyDown).
    EditModel& Model() { return model_; }
    const EditModel& Model() const { return model_; }

    // ---- what the data window hands to the model (see EditModel) ----
    int BeginEdit(int x, int y, int width, int height, int maxWidth, int maxHeight, std::u16string_view text,
                  int flags, int limit) {
        return model_.BeginEdit(x, y, width, height, maxWidth, maxHeight, text, flags, limit);
    }
    int MoveEdit(int x, int y, int width, int height, std::u16string_view text, int flags) {
        return model_.MoveEdit(x, y, width, height, text, flags);
    }
    void EndEdit() { model_.EndEdit(); }
    std::u16string GetText() const { return model_.GetText(); }
    int GetTextLen() { return model_.GetTextLen(); }
    bool IsEditing() const { return model_.IsEditing(); }
    int KeyDown(int key, int shift) { return model_.KeyDown(key, shift); }
    void CharInput(char16_t ch) { model_.CharInput(ch); }
    std::u16string CopySel() const { return model_.CopySel(); }
    void Paste(std::u16string_view text) { model_.Paste(text); }
    int DeleteSel() { return model_.DeleteSel(); }
    // 1 when the press lies inside the box and was handled, else 0 (always 0
    // without a pane).
    int MouseDown(int x, int y) { return window_ ? model_.MouseDown(x, y) : 0; }
    int MouseMove(int x, int y) { return model_.MouseMove(x, y); }
    void MouseUp() { model_.MouseUp(); }

    // ---- drawing ----
    // The pane the editor draws into and whose caret it uses.
    void Init(PaintBox* window);
    // The editor font ("ＭＳ ゴシック" at the height in pixels); the model is remeasured.
    void SetFont(int height);
    void SetBackColor(std::uint32_t color) { backColor_ = color; }
    void Draw();
    // Draws the box while editing; the owner calls it after painting the sheet.
    void Paint();
    const QFont& Font() const { return font_; }

private:
    // ---- the model's view ----
    int CharWidth() const override;
    int CharHeight() const override;
    void Redraw() override { Draw(); }
    void RemakeCaret(bool show) override;
    void ShowCaret(bool show) override;

    void DrawLine(Canvas& dc, std::u16string_view text, int y);
    void DrawSelection(Canvas& dc, std::u16string_view text, int line, int y);
    void EnsureSurface();

    QPointer<PaintBox> window_;     // the data window's pane (null before Init)
    QImage surface_;                // off-screen surface, at least as large as the box
    QFont font_;                    // the editor font
    std::uint32_t textColor_ = 0;   // 0x00BBGGRR
    std::uint32_t backColor_ = 0xC8FFFF;
    EditModel model_;               // text, caret, keys and box geometry
};
