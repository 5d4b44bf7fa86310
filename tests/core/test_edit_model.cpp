// The cell editor's text model without a window: text, keys, typed
// characters, selection and clipboard, the box's geometry and scrolling, and
// what it takes from and tells its view.
#include <gtest/gtest.h>

#include <QRect>

#include "core/EditModel.h"
#include "core/EditView.h"
#include "platform/Input.h"
#include "platform/Text.h"
#include "support/EditScript.h"

using namespace edit_test;

namespace {

constexpr int kNum = EditModel::kNumeric, kTyped = EditModel::kTypedStart, kEnd = EditModel::kCaretAtEnd;

struct Case {
    const char* name;
    std::u16string start;
    int flags;
    int limit;
    std::vector<Op> ops;
    std::u16string text;  // GetText afterwards
    int caret;            // caret index in the current line
    int line;             // current line
    int result;           // of the last key
};

}  // namespace

TEST(EditText, ScriptedEditsGiveTextCaretLengthAndResult) {
    const std::u16string pair = u"𠮷";  // one character, two units
    const Case cases[] = {
        {"limit 6 takes five typed characters", u"", kTyped, 6, {T(u"abcdef")}, u"abcde", 5, 0, 1},
        {"overwriting within the limit still works", u"abcde", 0, 6, {K(VK_INSERT), K(VK_RIGHT), T(u"XY")},
         u"aXYde", 3, 0, 1},
        {"two lines of four fill a column of length 10", u"abcd\r\nefgh", kEnd, 11,
         {T(u"x"), K(VK_RETURN, ssCtrl)}, u"abcd\r\nefgh", 4, 0, 1},
        {"Ctrl+Enter in a numeric box does nothing", u"123", kNum | kEnd, 0, {K(VK_RETURN, ssCtrl)}, u"123", 3, 0, 1},
        {"Alt+Enter breaks the line at the caret", u"abcd", 0, 0, {K(VK_RIGHT), K(VK_RIGHT), K(VK_RETURN, ssAlt)},
         u"ab\r\ncd", 0, 1, 1},
        {"other keys with Ctrl are handled and do nothing", u"abc", kEnd, 0, {K(VK_HOME, ssCtrl)}, u"abc", 3, 0, 1},
        {"typed start: Left ends the edit", u"", kTyped, 0, {T(u"ab"), K(VK_LEFT)}, u"ab", 2, 0, 2},
        {"typed start: Right ends the edit", u"", kTyped, 0, {T(u"ab"), K(VK_RIGHT)}, u"ab", 2, 0, 2},
        {"typed start: Up ends the edit", u"", kTyped, 0, {T(u"ab"), K(VK_UP)}, u"ab", 2, 0, 2},
        {"typed start: Down ends the edit", u"", kTyped, 0, {T(u"ab"), K(VK_DOWN)}, u"ab", 2, 0, 2},
        {"typed start: Home stores and stays", u"", kTyped, 0, {T(u"ab"), K(VK_HOME)}, u"ab", 2, 0, 0},
        {"typed start: End stores and stays", u"", kTyped, 0, {T(u"ab"), K(VK_END)}, u"ab", 2, 0, 0},
        {"a high surrogate in overwrite mode replaces one character with the pair", u"abc", 0, 0,
         {K(VK_INSERT), T(pair)}, pair + u"bc", 2, 0, 1},
        {"an ordinary character in overwrite mode replaces a whole pair", u"a" + pair + u"c", 0, 0,
         {K(VK_INSERT), K(VK_RIGHT), T(u"x")}, u"axc", 2, 0, 1},
        {"Backspace and Delete take a pair as one", u"a" + pair + u"b" + pair, kEnd, 0,
         {K(VK_BACK), K(VK_LEFT), K(VK_LEFT), K(VK_DELETE)}, u"ab", 1, 0, 1},
        {"Backspace with a selection deletes left of the caret", u"abcd", kEnd, 0,
         {K(VK_LEFT, ssShift), K(VK_LEFT, ssShift), K(VK_BACK)}, u"acd", 1, 0, 1},
        {"Delete with a selection deletes the selection", u"abcd", kEnd, 0,
         {K(VK_LEFT, ssShift), K(VK_LEFT, ssShift), K(VK_DELETE)}, u"ab", 2, 0, 1},
        {"a typed character replaces the selection", u"abc", kEnd, 0, {K(VK_HOME, ssShift), T(u"z")}, u"z", 1, 0, 1},
        {"pasting x TAB y inserts a blank", u"ab", kEnd, 0, {P(u"x\ty")}, u"abx y", 5, 0, 1},
        {"a pasted text of lines splits the line at the caret", u"abcd", 0, 0,
         {K(VK_RIGHT), K(VK_RIGHT), P(u"1\r\n2\n2\r3")}, u"ab1\r\n2\n2\r\n3cd", 1, 2, 1},
        {"Backspace at a line start joins the lines", u"ab\r\ncd", 0, 0, {K(VK_DOWN), K(VK_BACK)}, u"abcd", 2, 0, 1},
        {"Delete at a line end joins the lines", u"ab\r\ncd", kEnd, 0, {K(VK_DELETE)}, u"abcd", 2, 0, 1},
        {"Right at a line end goes to the next line", u"ab\r\ncd", kEnd, 0, {K(VK_RIGHT), K(VK_RIGHT)}, u"ab\r\ncd",
         1, 1, 1},
        {"Left at a line start goes to the end of the line above", u"ab\r\ncd", 0, 0, {K(VK_DOWN), K(VK_LEFT)},
         u"ab\r\ncd", 2, 0, 1},
        {"Up keeps the caret index within the shorter line", u"a\r\nabcd", 0, 0, {K(VK_DOWN), K(VK_END), K(VK_UP)},
         u"a\r\nabcd", 1, 0, 1},
        {"Enter stores", u"abc", kEnd, 0, {T(u"d"), K(VK_RETURN)}, u"abcd", 4, 0, 2},
        {"Escape drops", u"abc", kEnd, 0, {T(u"d"), K(VK_ESCAPE)}, u"abcd", 4, 0, -1},
        {"numeric typing goes in at the end", u"123", kNum | kEnd, 0, {T(u"45")}, u"12345", 5, 0, 1},
        {"control characters, TAB and CR are not typed", u"", 0, 0, {T(u"a\tb\rc\x01")}, u"abc", 3, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EditModel e;
        ASSERT_EQ(Begin(e, c.start, c.flags, c.limit), 0);
        EXPECT_EQ(RunOps(e, c.ops), c.result);
        EXPECT_EQ(U16ToUtf8(e.GetText()), U16ToUtf8(c.text));
        EXPECT_EQ(e.CaretPos(), c.caret);
        EXPECT_EQ(e.CurrentLine(), c.line);
        // The length kept while typing agrees with a recount and with the text.
        EXPECT_EQ(e.TotalLength(), static_cast<int>(c.text.size()));
        EXPECT_EQ(e.GetTextLen(), static_cast<int>(c.text.size()));
    }
}

// The sent right-arrow step is a plain step even while Shift is held, and
// never ends an edit that typing started.
TEST(EditText, StepAfterTypedCharacterNeverSelectsNorEnds) {
    EditModel e;
    int stepResult = 0;
    e.SendKeyDown = [&](int key, int shift) { stepResult = e.KeyDown(key, shift | ssShift); };
    ASSERT_EQ(Begin(e, u"", kTyped), 0);
    e.CharInput(u'a');
    EXPECT_EQ(stepResult, 1);
    EXPECT_TRUE(e.IsEditing());
    EXPECT_FALSE(e.HasSelection());
    EXPECT_EQ(e.CaretPos(), 1);
    EXPECT_EQ(e.KeyDown(VK_RIGHT, 0), 2);  // a real arrow now ends it
}

TEST(EditText, LineEndSelectionCopiesBreakAndDeletesIntoOneLine) {
    EditModel e;
    ASSERT_EQ(Begin(e, u"ab\r\ncd\r\nef", kEnd), 0);
    EXPECT_EQ(e.CopySel(), u"");
    e.KeyDown(VK_DOWN, ssShift);  // from the end of line 0 to position 2 of line 1
    EXPECT_EQ(e.CopySel(), u"\r\ncd");
    EXPECT_EQ(e.DeleteSel(), 1);
    EXPECT_EQ(e.GetText(), u"ab\r\nef");
    EXPECT_EQ(e.CaretPos(), 2);
    EXPECT_EQ(e.CurrentLine(), 0);
    EXPECT_EQ(e.DeleteSel(), 0);

    // Over three lines, from the middle of the first to the middle of the last.
    ASSERT_EQ(Begin(e, u"abc\r\ndef\r\nghi", 0), 0);
    e.KeyDown(VK_RIGHT, 0);
    e.KeyDown(VK_DOWN, ssShift);
    e.KeyDown(VK_DOWN, ssShift);
    EXPECT_EQ(e.CopySel(), u"bc\r\ndef\r\ng");
    e.CharInput(u'X');
    EXPECT_EQ(e.GetText(), u"aXhi");
    EXPECT_EQ(e.TotalLength(), 4);
}

TEST(EditText, TooLongValueIsRefusedWholeAndTheLimitIsClamped) {
    EditModel e;
    const std::u16string longest(EditModel::kMaxLen, u'x');
    EXPECT_EQ(Begin(e, longest + u"y", 0), -1);
    EXPECT_FALSE(e.IsEditing());
    EXPECT_EQ(e.GetText(), u"");
    EXPECT_EQ(e.KeyDown(VK_RETURN, 0), 0);  // outside editing every key gives 0

    // A value of exactly the longest length is edited whole; nothing more goes in.
    ASSERT_EQ(Begin(e, longest, kEnd, 0), 0);
    e.CharInput(u'z');
    e.Paste(u"z");
    EXPECT_EQ(e.GetText(), longest);

}

TEST(EditText, PasteReplacesTheSelectionAndEmptyPasteOnlyDeletesIt) {
    EditModel e;
    ASSERT_EQ(Begin(e, u"abcd", kEnd), 0);
    e.KeyDown(VK_LEFT, ssShift);
    e.KeyDown(VK_LEFT, ssShift);
    e.Paste(u"XYZ");
    EXPECT_EQ(e.GetText(), u"abXYZ");
    EXPECT_EQ(e.CaretPos(), 5);
    e.KeyDown(VK_HOME, ssShift);
    e.Paste(u"");
    EXPECT_EQ(e.GetText(), u"");
    EXPECT_EQ(e.TotalLength(), 0);
}

TEST(EditBox, GeometryFollowsTheCellAndGrows) {
    EditModel e;
    ASSERT_EQ(e.CharWidth(), 6);
    ASSERT_EQ(e.LineHeight(), 15);
    Begin(e, u"", 0);
    EXPECT_EQ(e.BoxRect(), QRect(kBoxX, kBoxY, 96, 16));  // 100-pixel cell, row height 18
    EXPECT_EQ(e.VisibleColumns(), 16);
    EXPECT_EQ(e.VisibleLines(), 1);
    for (int i = 0; i < 3; ++i) e.KeyDown(VK_RETURN, ssCtrl);
    EXPECT_EQ(e.BoxRect().height(), 16 + 3 * 15);  // beyond the maximum height
    EXPECT_EQ(e.CaretScreenLine(), 3);
    EXPECT_EQ(e.FirstVisibleLine(), 0);

    // One visible line: Down and Up scroll the view a line at a time.
    Begin(e, u"ab\r\ncd", 0);
    e.KeyDown(VK_DOWN, 0);
    EXPECT_EQ(e.FirstVisibleLine(), 1);
    EXPECT_EQ(e.CaretScreenLine(), 0);
    e.KeyDown(VK_UP, 0);
    EXPECT_EQ(e.FirstVisibleLine(), 0);

    Begin(e, u"12", EditModel::kNumeric | EditModel::kCaretAtEnd);
    EXPECT_EQ(e.BoxRect(), QRect(kBoxX, kBoxY, 93, 16));
    EXPECT_EQ(e.MaxWidth(), 93);  // a numeric box never widens
}

TEST(EditBox, TypingPastTheEdgeScrollsAndHomeComesBack) {
    EditModel e;
    Begin(e, u"", 0);
    for (int i = 0; i < 20; ++i) e.CharInput(u'a');
    EXPECT_EQ(e.BoxRect().width(), 99);  // grown to the maximum
    EXPECT_EQ(e.HOffset(), 4);
    EXPECT_LE(e.CaretColumn(e.CaretPos()) * e.CharWidth(), e.BoxRect().width());
    e.KeyDown(VK_HOME, 0);
    EXPECT_EQ(e.HOffset(), 0);
    EXPECT_EQ(e.CaretPos(), 0);

    // A number longer than the box shows its end; Home shows its beginning.
    const std::u16string number = u"1234567890123456789012345";
    Begin(e, number, EditModel::kNumeric | EditModel::kCaretAtEnd);
    EXPECT_EQ(e.HOffset(), 0);
    EXPECT_EQ(e.CaretColumn(e.CaretPos()), 0);
    e.KeyDown(VK_HOME, 0);
    EXPECT_EQ(e.HOffset(), 10);  // 15 characters fit below 93 pixels
    EXPECT_EQ(e.CaretColumn(0), 15);
    // Delete in a number scrolled to its beginning steps the hidden part back by
    // the deleted character's width: after deleting a full-width digit the
    // seven left fit, so none stays hidden.
    Begin(e, u"１２３４５６７８", EditModel::kNumeric | EditModel::kCaretAtEnd);
    e.KeyDown(VK_HOME, 0);
    ASSERT_EQ(e.HOffset(), 1);
    e.KeyDown(VK_DELETE, 0);
    EXPECT_EQ(e.GetText(), u"２３４５６７８");
    EXPECT_EQ(e.HOffset(), 0);

    // Full-width characters count two columns, a pair two.
    EXPECT_EQ(EditModel::GetWidth(u"aあｱ𠮷"), 1 + 2 + 1 + 2);
}

namespace {

// A view with measures of its own (10 x 20 pixels), keeping whether it shows
// the caret.
class MeasuringView final : public EditView {
public:
    int CharWidth() const override { return 10; }
    int CharHeight() const override { return 20; }
    void Redraw() override {}
    void RemakeCaret(bool show) override { shown = show; }
    void ShowCaret(bool show) override { shown = show; }
    bool shown = false;
};

}  // namespace

// The box, its columns and the caret's box follow the view's measures; the
// view is told to show the caret while editing and to hide it at the end.
TEST(EditModelView, MeasuresComeFromTheViewAndTheCaretFollows) {
    MeasuringView view;
    EditModel e;
    e.SetView(&view);
    e.Remeasure();
    EXPECT_EQ(e.LineHeight(), 22);
    ASSERT_EQ(Begin(e, u"aあ", 0), 0);
    EXPECT_TRUE(view.shown);
    EXPECT_EQ(e.BoxRect(), QRect(kBoxX, kBoxY, 96, 20));  // at least one character high
    EXPECT_EQ(e.VisibleColumns(), 9);
    EXPECT_EQ(e.CaretRect(), QRect(kBoxX, kBoxY, 2, 20));  // insert mode
    e.KeyDown(VK_INSERT, 0);
    e.KeyDown(VK_RIGHT, 0);  // overwriting, on the full-width character
    EXPECT_EQ(e.CaretRect(), QRect(kBoxX + 10, kBoxY, 20, 20));
    e.EndEdit();
    EXPECT_FALSE(view.shown);

    // A number's caret counts from the box's right edge; at the end it stays
    // narrow even when overwriting.
    ASSERT_EQ(Begin(e, u"12", EditModel::kNumeric | EditModel::kCaretAtEnd), 0);
    EXPECT_EQ(e.CaretRect(), QRect(kBoxX + 93, kBoxY, 2, 20));
    e.KeyDown(VK_LEFT, 0);
    EXPECT_EQ(e.CaretRect(), QRect(kBoxX + 83, kBoxY, 10, 20));
    e.SetView(nullptr);
}
