// What the cell editor's text model needs from the window that shows it: the
// editor font's measures, and notices when the box or the caret must be shown
// anew. The data window's editor (src/sheet/CMyEdit) implements it; without a
// view the model keeps its default measures and shows nothing.
#pragma once

class EditView {
public:
    // Pixels of one half-width unit (the width of "W") and of a character's
    // height in the editor font. The model reads them when told to remeasure.
    virtual int CharWidth() const = 0;
    virtual int CharHeight() const = 0;
    // The box is drawn anew from the model.
    virtual void Redraw() = 0;
    // The caret is made anew at the model's caret box (CaretBox), shown or
    // left hidden, and the input method told where it stands.
    virtual void RemakeCaret(bool show) = 0;
    // The caret is shown or hidden where it stands.
    virtual void ShowCaret(bool show) = 0;

protected:
    ~EditView() = default;
};
