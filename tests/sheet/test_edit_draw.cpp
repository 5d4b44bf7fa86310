// The cell editor's drawing, caret, input method and mouse, on an offscreen
// pane (IPAGothic 12 px: W = 6, full-width 12, height 13).
#include <gtest/gtest.h>

#include <QApplication>
#include <QInputMethodEvent>

#include "EditFixture.h"

using namespace edit_test;

namespace {

constexpr std::uint32_t kBack = 0xC8FFFF;       // the editor's background
constexpr std::uint32_t kBackInv = 0x370000;    // the same inverted
constexpr std::uint32_t kWhite = 0xFFFFFF;      // the "sheet" under the box

}  // namespace

TEST_F(EditPaneTest, BoxIsFilledAndTextStartsAtItsCorner) {
    ASSERT_EQ(Begin(edit_, u"W", EditModel::kCaretAtEnd), 0);
    const QImage shot = Shot();
    ExpectPixels(shot, {
        {"the box's last pixel", kBoxX + 95, kBoxY + 15, kBack},
        {"right of the box", kBoxX + 96, kBoxY, kWhite},
        {"left of the box", kBoxX - 1, kBoxY, kWhite},
        {"above the box", kBoxX, kBoxY - 1, kWhite},
        {"below the box", kBoxX, kBoxY + 16, kWhite},
    });
    const QRect ink = InkBox(shot, QRect(kBoxX, kBoxY, 6, 16));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_LE(ink.left(), kBoxX + 1);  // the W's first pixels
    EXPECT_LE(ink.top(), kBoxY + 4);
    EXPECT_LE(ink.bottom(), kBoxY + 12);
    ExpectPixels(shot, {
        {"below the caret's height", kBoxX + 6, kBoxY + 15, kBack},
        {"the caret behind the W", kBoxX + 6, kBoxY, kBackInv},
    });
    EXPECT_EQ(pane_.CaretRect(), QRect(kBoxX + 6, kBoxY, 2, 13));

    // A number stands at the right, and its box is drawn 4 pixels wider.
    edit_.EndEdit();
    pane_.Repaint();
    ASSERT_EQ(Begin(edit_, u"1", EditModel::kNumeric | EditModel::kCaretAtEnd), 0);
    const QImage num = Shot();
    const QRect digit = InkBox(num, QRect(kBoxX, kBoxY, 93, 13));
    ASSERT_FALSE(digit.isEmpty());
    EXPECT_GE(digit.left(), kBoxX + 87);
    ExpectPixels(num, {
        {"a number's box, 4 pixels wider", kBoxX + 96, kBoxY + 14, kBack},
        {"right of the number's box", kBoxX + 97, kBoxY + 14, kWhite},
    });
}

TEST_F(EditPaneTest, SelectionIsInvertedOverTheCharacterHeight) {
    ASSERT_EQ(Begin(edit_, u"WWW", EditModel::kCaretAtEnd), 0);
    edit_.KeyDown(VK_LEFT, ssShift);
    edit_.KeyDown(VK_LEFT, ssShift);  // the last two W, x 6 .. 17 of the box
    const QImage shot = Shot();
    ExpectPixels(shot, {
        {"first W, not selected", kBoxX + 3, kBoxY + 12, kBack},
        {"selected", kBoxX + 9, kBoxY + 12, kBackInv},
        {"the selection's last column", kBoxX + 17, kBoxY + 12, kBackInv},
        {"right of the selection", kBoxX + 18, kBoxY + 12, kBack},
        {"below the character height", kBoxX + 9, kBoxY + 13, kBack},
    });

    edit_.KeyDown(VK_RIGHT, 0);  // dropped without Shift
    EXPECT_EQ(Px(Shot(), kBoxX + 15, kBoxY + 12), kBack);  // the caret now stands at 12
}

// The caret is drawn inverted over the pane's image: 2 pixels in insert
// mode, one W over a half-width and two over a full-width character in
// overwrite mode.
TEST_F(EditPaneTest, CaretWidthFollowsModeAndCharacter) {
    ASSERT_EQ(Begin(edit_, u"aあ", 0), 0);
    auto caretWidth = [this] {
        const QRect r = pane_.CaretRect();
        const QImage shot = Shot();
        const QImage& under = pane_.Image();
        const int y = r.top() + 12;
        for (int x = r.left(); x < r.left() + r.width(); ++x)
            EXPECT_EQ(shot.pixel(x, y), under.pixel(x, y) ^ 0x00FFFFFFu) << x;
        EXPECT_EQ(shot.pixel(r.left() + r.width(), y), under.pixel(r.left() + r.width(), y));
        return r.width();
    };
    EXPECT_EQ(caretWidth(), 2);
    edit_.KeyDown(VK_INSERT, 0);
    EXPECT_EQ(caretWidth(), 6);
    edit_.KeyDown(VK_RIGHT, 0);
    EXPECT_EQ(pane_.CaretRect().left(), kBoxX + 6);
    EXPECT_EQ(caretWidth(), 12);
    edit_.KeyDown(VK_END, 0);
    EXPECT_EQ(caretWidth(), 6);  // the line end counts as half-width
    edit_.KeyDown(VK_INSERT, 0);
}

TEST_F(EditPaneTest, CompositionAppearsAtTheCaretAndCommitsUnitByUnit) {
    ASSERT_EQ(Begin(edit_, u"", EditModel::kTypedStart), 0);
    QInputMethodEvent compose(QString::fromUtf16(u"にほん"), {});
    QApplication::sendEvent(&pane_, &compose);
    const QRect at = pane_.inputMethodQuery(Qt::ImCursorRectangle).toRect();
    EXPECT_EQ(at.topLeft(), QPoint(kBoxX, kBoxY));
    EXPECT_EQ(pane_.inputMethodQuery(Qt::ImFont).value<QFont>(), edit_.Font());
    const QImage shot = Shot();
    const QRect ink = InkBox(shot, QRect(at.left(), at.top(), 36, 13));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_GE(ink.right(), at.left() + 24);  // three full-width characters
    EXPECT_TRUE(InkBox(shot, QRect(at.left() + 37, at.top(), 20, 13)).isEmpty());

    QInputMethodEvent commit;
    commit.setCommitString(QString::fromUtf16(u"日本"));
    QApplication::sendEvent(&pane_, &commit);
    EXPECT_EQ(edit_.GetText(), u"日本");
    EXPECT_EQ(edit_.Model().CaretPos(), 2);
    EXPECT_EQ(pane_.CaretRect().left(), kBoxX + 24);
    EXPECT_TRUE(edit_.IsEditing());  // the steps never end an edit started by typing

    QInputMethodEvent pair;
    pair.setCommitString(QString::fromUtf16(u"𠮷"));
    QApplication::sendEvent(&pane_, &pair);
    EXPECT_EQ(edit_.GetText(), u"日本𠮷");
    EXPECT_EQ(edit_.Model().CaretPos(), 4);
    EXPECT_EQ(edit_.Model().TotalLength(), 4);
    EXPECT_EQ(pane_.CaretRect().left(), kBoxX + 36);

    // Idle on another cell, the composition waits there.
    edit_.EndEdit();
    ASSERT_EQ(edit_.MoveEdit(110, 40, 99, 18, u"", 0), 0);
    EXPECT_FALSE(pane_.CaretShown());
    QApplication::sendEvent(&pane_, &compose);
    EXPECT_EQ(pane_.inputMethodQuery(Qt::ImCursorRectangle).toRect().topLeft(), QPoint(112, 41));
    EXPECT_FALSE(InkBox(Shot(), QRect(112, 41, 36, 13)).isEmpty());
}

TEST_F(EditPaneTest, MousePlacesTheCaretAndDragsASelection) {
    ASSERT_EQ(edit_.BeginEdit(kCellX, kCellY, 99, 33, 99, 33, u"ab\r\ncd", 0, 0), 0);  // two lines show
    EXPECT_EQ(edit_.MouseDown(kBoxX + 60, kBoxY + 3), 1);  // right of line 0's end
    EXPECT_EQ(edit_.Model().CurrentLine(), 0);
    EXPECT_EQ(edit_.Model().CaretPos(), 2);
    EXPECT_FALSE(edit_.Model().HasSelection());  // an empty selection at the caret
    edit_.MouseUp();
    EXPECT_EQ(edit_.MouseDown(kBoxX + 7, kBoxY + 30), 1);  // below the last line
    EXPECT_EQ(edit_.Model().CurrentLine(), 1);
    EXPECT_EQ(edit_.Model().CaretPos(), 1);
    edit_.MouseUp();
    edit_.KeyDown(VK_DELETE, 0);  // the empty selection counts as none
    EXPECT_EQ(edit_.GetText(), u"ab\r\nc");

    EXPECT_EQ(edit_.MouseDown(kBoxX + 1, kBoxY + 1), 1);
    EXPECT_EQ(edit_.MouseMove(kBoxX + 7, kBoxY + 16), 1);
    edit_.MouseUp();
    EXPECT_EQ(edit_.CopySel(), u"ab\r\nc");
    EXPECT_EQ(edit_.MouseMove(kBoxX + 1, kBoxY + 1), 0);  // no longer selecting

    EXPECT_EQ(edit_.MouseDown(kBoxX + 97, kBoxY + 3), 0);  // outside the box
    EXPECT_EQ(edit_.MouseDown(kBoxX, kBoxY - 1), 0);
}
