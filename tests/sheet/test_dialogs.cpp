// The stand-alone dialogs of the data window: the text viewer and the
// one-line input.
#include <gtest/gtest.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/FormText.h"
#include "platform/Paint.h"
#include "platform/Text.h"
#include "dialogs/F_DataDetail.h"
#include "sheet/F_Input.h"

namespace {

void Key(QWidget* target, int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
    QKeyEvent press(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(target, &release);
}

void Type(QWidget* target, const QString& text) {
    for (QChar c : text) Key(target, Qt::Key_unknown, Qt::NoModifier, QString(c));
}

std::vector<std::u16string> MemoLines(const QPlainTextEdit& memo) {
    std::vector<std::u16string> lines;
    for (QTextBlock b = memo.document()->begin(); b.isValid(); b = b.next()) lines.push_back(U16(b.text()));
    return lines;
}

TEST(DataDetailTest, FormIsTheReadOnlyYellowViewer) {
    TfrmDataDetail d;
    EXPECT_EQ(U16(d.windowTitle()), u"データ詳細");
    EXPECT_EQ(d.width(), 585);
    EXPECT_TRUE(d.mem_Main->isReadOnly());
    EXPECT_EQ(d.mem_Main->palette().color(QPalette::Base), ColorFromRef(0x99FFFF));
    d.SetCaption(u"エラー直後のSQLログ");
    EXPECT_EQ(U16(d.windowTitle()), u"エラー直後のSQLログ");
}

TEST(DataDetailTest, CellValueOfLineFeedPartsShowsOneLinePerPartAndCrLfTextUnchanged) {
    struct Case {
        std::u16string_view value;
        std::vector<std::u16string> lines;
    };
    const Case cases[] = {
        {u"first\nsecond\nthird", {u"first", u"second", u"third"}},
        {u"a\r\nb", {u"a", u"b"}},
        {u"one line", {u"one line"}},
        {u"ends\n", {u"ends", u""}},  // the rest after the last line feed is the last line
    };
    for (const Case& c : cases) {
        TfrmDataDetail d;
        d.SetCellValue(c.value);
        EXPECT_EQ(MemoLines(*d.mem_Main), c.lines) << U16ToUtf8(c.value);
    }
}

TEST(DataDetailTest, CtrlASelectsTheWholeMemo) {
    TfrmDataDetail d;
    d.SetText(u"select *\r\nfrom EMP");
    d.show();
    Key(d.mem_Main, Qt::Key_A, Qt::ControlModifier, QString(QChar(1)));
    EXPECT_EQ(U16(d.mem_Main->textCursor().selectedText()), u"select *\u2029from EMP");
}

class DataDetailFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (std::filesystem::temp_directory_path() / "velmo-detail-XXXXXX").string();
        dir_ = mkdtemp(tmpl.data());
    }
    void TearDown() override {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::u16string Write(const std::string& name, const std::string& bytes) {
        std::ofstream(dir_ + "/" + name, std::ios::binary) << bytes;
        return Utf8ToU16(dir_ + "/" + name);
    }
    std::string dir_;
};

TEST_F(DataDetailFileTest, FileIsReadByItsMarkElseAsUtf8ElseAsCp932) {
    struct Case {
        const char* name;
        std::string bytes;
    };
    // "表 A" followed by CR LF and "B" in each code.
    const Case cases[] = {
        {"utf16.log", std::string("\xFF\xFE\x68\x88\x20\x00\x41\x00\x0D\x00\x0A\x00\x42\x00", 14)},
        {"utf8bom.sql", "\xEF\xBB\xBF\xE8\xA1\xA8 A\r\nB"},
        {"utf8.sql", "\xE8\xA1\xA8 A\r\nB"},
        {"cp932.sql", "\x95\x5C A\r\nB"},
    };
    for (const Case& c : cases) {
        TfrmDataDetail d;
        EXPECT_TRUE(d.LoadFromFile(Write(c.name, c.bytes))) << c.name;
        EXPECT_EQ(MemoLines(*d.mem_Main), (std::vector<std::u16string>{u"表 A", u"B"})) << c.name;
    }
    TfrmDataDetail d;
    d.SetText(u"old");
    EXPECT_FALSE(d.LoadFromFile(Utf8ToU16(dir_ + "/missing.log")));
    EXPECT_EQ(d.GetText(), u"");
}

// Runs the step once the dialog is shown modally.
void WhenShown(QWidget& dialog, std::function<void()> step) {
    auto* timer = new QTimer(&dialog);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, &dialog, step] {
        if (QApplication::activeModalWidget() != &dialog) return;
        timer->stop();
        step();
    });
    timer->start(5);
}

TEST(InputTest, OkGivesOneAndTheTextWithinItsLimitCancelAndEscGiveZero) {
    {
        TfrmInput d;
        EXPECT_EQ(U16(d.windowTitle()), u"入力画面");
        EXPECT_EQ(U16(d.cmd_Ok->text()), u"Ok(&O)");
        d.SetCaption(u"コメントの入力");
        d.SetData(u"月次", 5);
        WhenShown(d, [&] {
            d.txt_Data->end(false);
            Type(d.txt_Data, QStringLiteral("ABCDEF"));
            d.cmd_Ok->click();
        });
        d.ShowModal();
        EXPECT_EQ(d.GetResult(), 1);
        EXPECT_EQ(d.GetData(), u"月次ABC");  // 5 UTF-16 units
        EXPECT_EQ(U16(d.windowTitle()), u"コメントの入力");
    }
    {
        TfrmInput d;
        WhenShown(d, [&] { d.cmd_Cancel->click(); });
        d.ShowModal();
        EXPECT_EQ(d.GetResult(), 0);
    }
    {
        TfrmInput d;
        d.SetData(u"x");
        WhenShown(d, [&] {
            Type(d.txt_Data, QStringLiteral("y"));
            Key(d.txt_Data, Qt::Key_Escape, Qt::NoModifier, QString(QChar(0x1B)));
        });
        d.ShowModal();
        EXPECT_EQ(d.GetResult(), 0);
    }
}

}  // namespace
