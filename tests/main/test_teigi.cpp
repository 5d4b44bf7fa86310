// Definition files from the object list: writing and opening them, the
// compile with the line-mode SQL client (run here without a terminal and
// waited for), reading the definition again, and the compile submenus.
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>

#include <sys/stat.h>

#include "FdFixture.h"
#include "TerminalRun.h"
#include "dbclient/ToolLaunch.h"
#include "platform/QtMsgBox.h"
#include "support/BoxWatcher.h"

namespace {

struct Started {
    std::u16string program;
    std::vector<std::u16string> arguments;
    std::string output;  // of a console tool run here
};

class TeigiTest : public FdTest {
protected:
    void SetUp() override {
        FdTest::SetUp();
        savePath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        // The client beside the program, and a terminal first on PATH.
        std::filesystem::copy_file(VELMO_SQLPLUS, root_ + "/bin/velmo_sqlplus");
        std::filesystem::create_directories(root_ + "/term");
        Script(root_ + "/term/x-terminal-emulator", "#!/bin/sh\nexit 0\n");
        setenv("PATH", (root_ + "/term:" + savePath_).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savePath_.c_str(), 1);
        FdTest::TearDown();
    }

    static void Script(const std::string& path, const std::string& text) {
        std::ofstream(path) << text;
        std::filesystem::permissions(path, std::filesystem::perms::owner_all);
    }

    // Records each start; a console tool ("-e" tool args...) runs here to its end.
    void RecordStarts(TfrmMain& w) {
        w.SetProgramStarter([this](std::u16string_view program, const std::vector<std::u16string>& args) {
            Started s{std::u16string(program), args, {}};
            if (args.size() >= 2 && args[0] == u"-e") s.output = RunAsTerminal(args);
            started_.push_back(std::move(s));
            return true;
        });
    }

    static void Options(int toolOn, std::u16string_view toolPath = {}) {
        MyGlobal->SetToolOn(toolOn);
        MyGlobal->SetToolPath(toolPath);
    }

    static std::string ReadCp932(const std::u16string& path) { return U16ToUtf8(AnsiToU16(ReadBytes(U16ToUtf8(path)))); }
    static void WriteCp932(const std::u16string& path, const std::string& utf8) {
        std::ofstream(U16ToUtf8(path), std::ios::binary) << U16ToAnsi(Utf8ToU16(utf8));
    }
    static void ReplaceIn(const std::u16string& path, const std::string& from, const std::string& to) {
        std::string text = ReadCp932(path);
        const std::size_t at = text.find(from);
        ASSERT_NE(at, std::string::npos) << from << " in\n" << text;
        text.replace(at, from.size(), to);
        WriteCp932(path, text);
    }

    // Answers the compile question with Yes and runs the compile.
    void Compile(TfrmMain& w) {
        boxes_.Clear();
        boxes_.Queue(IDYES);
        w.mnusSqlComplileClick();
    }

    std::vector<Started> started_;
    std::string savePath_;
};

constexpr std::u16string_view kDone = u"コンパイルが完了してからOKを押してください。定義の読み直しをします。";

TEST_F(TeigiTest, ViewDefinitionIsWrittenAndShownInTheViewer) {
    auto w = StartLoggedIn();
    Options(9);
    SwitchTab(*w, 1);
    SelectNamed(*w, u"EMP_VIEW");
    const auto [shown, caption, text] = ViewerShownBy([&] { w->mnusTbTeigiOutClick(); });
    EXPECT_TRUE(shown);
    EXPECT_EQ(caption, u"定義SQL");
    const std::u16string path = MakeFileName(FK_SQL, OBJ_VISQL, u"EMP_VIEW");
    std::u16string written = AnsiToU16(ReadBytes(U16ToUtf8(path)));
    std::erase(written, u'\r');
    EXPECT_EQ(text, written);  // the CP932 file reads right
    EXPECT_NE(text.find(u"EMP_VIEW"), std::u16string::npos);
    EXPECT_EQ(boxes_.Count(), 0u);
}

TEST_F(TeigiTest, DefinitionFilesOpenWithTheEditorOrTheDesktopHandler) {
    auto w = StartLoggedIn();
    RecordStarts(*w);
    SwitchTab(*w, 1);
    SelectNamed(*w, u"ITEM");  // a synonym's definition is written and opened too
    const std::u16string synonym = MakeFileName(FK_SQL, OBJ_SYNONYM, u"ITEM");
    struct Case {
        int toolOn;
        std::u16string toolPath;
        std::u16string program;
    };
    const Case cases[] = {
        {1, u"/opt/my editor/edit", u"/opt/my editor/edit"},
        {1, u"", u"xdg-open"},  // no editor named: the desktop's handler
        {0, u"/opt/my editor/edit", u"xdg-open"},
    };
    for (const Case& c : cases) {
        started_.clear();
        Options(c.toolOn, c.toolPath);
        w->mnusTbTeigiOutClick();
        ASSERT_EQ(started_.size(), 1u) << c.toolOn;
        EXPECT_EQ(started_[0].program, c.program);
        EXPECT_EQ(started_[0].arguments, std::vector<std::u16string>{synonym});
    }
    EXPECT_TRUE(std::filesystem::exists(U16ToUtf8(synonym)));
}

TEST_F(TeigiTest, TheEditorGetsAPathWithABlankAsOneArgument) {
    auto w = StartLoggedIn();
    const std::string editor = root_ + "/term/record-editor";
    Script(editor, "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$0.tmp\" && mv \"$0.tmp\" \"$0.out\"\n");
    Options(1, Utf8ToU16(editor));
    const std::string file = root_ + "/with blank/TB_EMP.sql";
    w->OpenTeigiSql(Utf8ToU16(file));  // started for real, not waited for
    ASSERT_TRUE(WaitFor([&] { return std::filesystem::exists(editor + ".out"); }));
    EXPECT_EQ(ReadBytes(editor + ".out"), "1\n" + file + "\n");
}

TEST_F(TeigiTest, ProcedureEditedCompiledAndItsPreviewReadAgain) {
    auto w = StartLoggedIn();
    RecordStarts(*w);
    SwitchTab(*w, 2);
    SelectNamed(*w, u"RAISE_SALARY", OBJ_PROCEDURE);
    Options(0);
    w->mnusSqlTeigiOutClick();  // written and handed to the desktop's handler
    const std::u16string path = MakeFileName(FK_SQL, OBJ_PROCEDURE, u"RAISE_SALARY");
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_EQ(started_[0].program, u"xdg-open");
    EXPECT_EQ(started_[0].arguments, std::vector<std::u16string>{path});
    started_.clear();
    ReplaceIn(path, "END RAISE_SALARY;", "  -- 改訂版\r\nEND RAISE_SALARY;");

    Compile(*w);
    const std::vector<MsgRequest> boxes = boxes_.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, u"確認");
    EXPECT_EQ(boxes[0].text, u"下記ファイルをコンパイルします。よろしいですか？\n" + path);
    EXPECT_EQ(boxes[0].style, MsgStyle::YesNoQuestion);
    EXPECT_EQ(boxes[1].caption, u"確認");
    EXPECT_EQ(boxes[1].text, kDone);
    EXPECT_EQ(boxes[1].style, MsgStyle::OkInformation);

    // The terminal runs the client beside the program with /nolog and a private script.
    ASSERT_EQ(started_.size(), 1u);
    const Started& s = started_[0];
    EXPECT_EQ(s.program, Utf8ToU16(root_ + "/term/x-terminal-emulator"));
    ASSERT_EQ(s.arguments.size(), 4u);
    EXPECT_EQ(s.arguments[1], Utf8ToU16(root_ + "/bin/velmo_sqlplus"));
    EXPECT_EQ(s.arguments[2], u"/nolog");
    EXPECT_NE(s.output.find("接続されました。"), std::string::npos) << s.output;
    EXPECT_NE(s.output.find("プロシージャが作成されました。"), std::string::npos) << s.output;

    // The source preview shows the compiled text.
    const std::vector<std::u16string> lines = Rows(*w, true);
    EXPECT_NE(std::find(lines.begin(), lines.end(), u"  -- 改訂版"), lines.end());
}

TEST_F(TeigiTest, ThePasswordStaysInAPrivateScriptThatGoesAtShutdown) {
    auto w = StartLoggedIn();
    RecordStarts(*w);
    SwitchTab(*w, 2);
    SelectNamed(*w, u"RAISE_SALARY", OBJ_PROCEDURE);
    DB->MakeSourceSql(OBJ_PROCEDURE, u"RAISE_SALARY", 1);
    Compile(*w);
    ASSERT_EQ(started_.size(), 1u);
    const std::u16string password = Utf8ToU16(kUserPassword);
    for (const std::u16string& arg : started_[0].arguments)
        EXPECT_EQ(arg.find(password), std::u16string::npos) << U16ToUtf8(arg);
    const std::u16string script = started_[0].arguments.back().substr(1);  // after '@'
    ASSERT_EQ(script.rfind(w->GetToolScratchFolder(), 0), 0u);
    struct stat file {}, folder{};
    ASSERT_EQ(stat(U16ToUtf8(script).c_str(), &file), 0);
    ASSERT_EQ(stat(U16ToUtf8(w->GetToolScratchFolder()).c_str(), &folder), 0);
    EXPECT_EQ(file.st_mode & 0777, 0600u);
    EXPECT_EQ(folder.st_mode & 0777, 0700u);
    EXPECT_NE(ReadBytes(U16ToUtf8(script)).find(kUserPassword), std::string::npos);

    const std::string folderPath = U16ToUtf8(w->GetToolScratchFolder());
    w->close();
    EXPECT_FALSE(std::filesystem::exists(U16ToUtf8(script)));
    EXPECT_FALSE(std::filesystem::exists(folderPath));
}

TEST_F(TeigiTest, ColumnAddedToTheViewFileShowsAfterTheCompile) {
    auto w = StartLoggedIn();
    RecordStarts(*w);
    Options(0);
    SwitchTab(*w, 1);
    SelectNamed(*w, u"EMP_VIEW");
    ASSERT_EQ(RowOf(*w, u"MAIL"), -1);
    w->mnusTbTeigiOutClick();
    const std::u16string path = MakeFileName(FK_SQL, OBJ_VISQL, u"EMP_VIEW");
    ReplaceIn(path, "\"SALARY\")", "\"SALARY\", \"MAIL\")");
    ReplaceIn(path, "e.SALARY", "e.SALARY, e.MAIL");
    started_.clear();
    Compile(*w);
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_NE(started_[0].output.find("ビューが作成されました。"), std::string::npos) << started_[0].output;
    EXPECT_NE(RowOf(*w, u"MAIL"), -1);
}

TEST_F(TeigiTest, CompileTakesTheKindsFileOrRefusesIt) {
    auto w = StartLoggedIn();
    RecordStarts(*w);
    std::u16string flags = MyGlobal->GetViewFlags();  // package bodies listed
    ASSERT_GT(flags.size(), 11u);
    flags[11] = u'1';
    MyGlobal->SetViewFlag(flags);
    struct Case {
        int tab;
        std::u16string_view name;
        int type;
        std::u16string file;  // empty: refused
    };
    const Case cases[] = {
        {2, u"EMP_PKG", OBJ_PACKAGE, MakeFileName(FK_SQL, OBJ_PKG, u"EMP_PKG")},
        {2, u"EMP_PKG", OBJ_PACKAGEBODY, MakeFileName(FK_SQL, OBJ_PKG, u"EMP_PKG")},  // the same "PKG_" file
        {1, u"EMP", OBJ_TABLE, MakeFileName(FK_SQL, OBJ_TBSQL, u"EMP")},
        {1, u"ITEM", OBJ_SYNONYM, u""},
    };
    for (const Case& c : cases) {
        if (w->tab_Obj->TabIndex() != c.tab) SwitchTab(*w, c.tab);
        SelectNamed(*w, c.name, c.type);
        boxes_.Clear();
        boxes_.Queue(IDNO);
        w->mnusSqlComplileClick();
        ASSERT_EQ(boxes_.Count(), 1u) << U16ToUtf8(c.name);
        if (c.file.empty()) {
            EXPECT_EQ(boxes_.Last().caption, u"注意");
            EXPECT_EQ(boxes_.Last().text, u"対象外です。");
        } else {
            EXPECT_EQ(boxes_.Last().text, u"下記ファイルをコンパイルします。よろしいですか？\n" + c.file);
        }
    }
    EXPECT_NE(MakeFileName(FK_SQL, OBJ_PKG, u"EMP_PKG").find(u"/PKG_EMP_PKG.sql"), std::u16string::npos);
    EXPECT_TRUE(started_.empty());  // No starts nothing
}

TEST_F(TeigiTest, NoKeepsTheCachedColumns) {
    auto w = StartLoggedIn();
    RecordStarts(*w);
    SwitchTab(*w, 1);
    SelectNamed(*w, u"EMP");
    const int first = w->GetFdFirst(), last = w->GetFdLast();
    const int cached = w->GetFdCacheCount();
    boxes_.Queue(IDNO);
    w->mnusSqlComplileClick();
    EXPECT_TRUE(started_.empty());
    EXPECT_EQ(w->GetShownObjName(), u"EMP");
    EXPECT_EQ(w->GetFdFirst(), first);
    EXPECT_EQ(w->GetFdLast(), last);
    w->mnusTbTeigiReloadClick();  // reading again reads the columns anew
    EXPECT_GT(w->GetFdCacheCount(), cached);
    EXPECT_EQ(Rows(*w).size(), 9u);
}

TEST_F(TeigiTest, AToolOrTerminalThatCannotStartEndsInANotice) {
    auto w = StartLoggedIn();
    RecordStarts(*w);
    SwitchTab(*w, 1);
    SelectNamed(*w, u"EMP");
    struct Case {
        bool withTerminal;
        bool withTool;
        std::u16string reason;
    };
    const Case cases[] = {
        {false, true, u"端末エミュレータ(x-terminal-emulator, xterm)が見つかりません。"},
        {true, false, Utf8ToU16(root_) + u"/bin/velmo_sqlplus が見つかりません。"},
    };
    for (const Case& c : cases) {
        setenv("PATH", (c.withTerminal ? root_ + "/term" : root_ + "/nothing").c_str(), 1);
        if (!c.withTool) std::filesystem::remove(root_ + "/bin/velmo_sqlplus");
        Compile(*w);
        ASSERT_EQ(boxes_.Count(), 2u);
        EXPECT_EQ(boxes_.Last().caption, u"注意");
        EXPECT_EQ(boxes_.Last().text, u"SQL*Plusを起動できませんでした。\n" + c.reason);
        EXPECT_TRUE(started_.empty());
        EXPECT_EQ(Rows(*w).size(), 9u);  // the definition is read again all the same
    }
}

// The compile's notice comes right after its question has closed, before the
// window manager has made any window active again: it opens above the main
// window all the same, whether the client started or not.
TEST_F(TeigiTest, TheCompilesQuestionAndNoticeOpenAboveTheMainWindow) {
    auto w = StartLoggedIn();
    RecordStarts(*w);
    SwitchTab(*w, 1);
    SelectNamed(*w, u"EMP");
    QtMsgBoxHandler realBoxes;
    for (const bool withTerminal : {true, false}) {
        SCOPED_TRACE(withTerminal ? "started" : "no terminal");
        setenv("PATH", (root_ + (withTerminal ? "/term" : "/nothing")).c_str(), 1);
        BoxWatcher watcher;
        w->activateWindow();
        ASSERT_TRUE(WaitFor([&] { return QApplication::activeWindow() == w.get(); }, 5000));
        w->mnusTbComplile->trigger();
        ASSERT_EQ(watcher.seen.size(), 2u);
        EXPECT_TRUE(watcher.seen[0].text.startsWith(QStr(u"下記ファイルをコンパイルします。"))) << watcher.seen[0].text.toStdString();
        EXPECT_EQ(watcher.seen[1].text,
                  QStr(withTerminal ? std::u16string(kDone)
                                    : u"SQL*Plusを起動できませんでした。\n端末エミュレータ(x-terminal-emulator, xterm)が見つかりません。"));
        for (const BoxWatcher::Seen& box : watcher.seen) {
            EXPECT_EQ(box.owner, w.get()) << box.text.toStdString();
            EXPECT_EQ(box.transientParent, w->windowHandle()) << box.text.toStdString();
        }
    }
}

TEST_F(TeigiTest, CompileSubmenusOpenOnlyAfterAWriteInThisRun) {
    auto w = StartLoggedIn();
    RecordStarts(*w);
    Options(0);
    // A file from an earlier run does not count.
    const std::u16string old = MakeFileName(FK_SQL, OBJ_TBSQL, u"EMP");
    std::ofstream(U16ToUtf8(old)) << "CREATE TABLE EMP (A NUMBER);\n";
    SwitchTab(*w, 1);
    SelectNamed(*w, u"EMP");
    w->PopupMenuTablePopup();
    EXPECT_FALSE(w->mnusTbOutSousa->menuAction()->isEnabled());
    w->mnusTbTeigiOutClick();
    w->PopupMenuTablePopup();
    EXPECT_TRUE(w->mnusTbOutSousa->menuAction()->isEnabled());

    SwitchTab(*w, 2);
    SelectNamed(*w, u"RAISE_SALARY", OBJ_PROCEDURE);
    w->PopupMenu2Popup();
    EXPECT_FALSE(w->mnusSqlOutSousa->menuAction()->isEnabled());
    w->mnusSqlTeigiOutClick();
    w->PopupMenu2Popup();
    EXPECT_TRUE(w->mnusSqlOutSousa->menuAction()->isEnabled());

    EXPECT_EQ(w->mnusTbComplile->text(), QStr(u"SqlPlusでコンパイル"));
    EXPECT_EQ(w->mnusSqlComplile->text(), QStr(u"SQLPlusでコンパイル"));
}

}  // namespace
