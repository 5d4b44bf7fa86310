// Table dumps from the object list: the export dialog and the dump list, the
// import dialog (restore, comment, delete), the refusals that keep a table
// whole, and the log viewer. The tools run here without a terminal and are
// waited for.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QTest>
#include <QTimer>

#include <csignal>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "FdFixture.h"
#include "TerminalRun.h"
#include "dbclient/TableDump.h"
#include "dbclient/ToolLaunch.h"
#include "main/F_SimpleExp.h"
#include "dialogs/F_RunSql.h"
#include "main/F_SimpleImp.h"
#include "platform/QtMsgBox.h"
#include "support/BoxWatcher.h"
#include "platform/Clock.h"
#include "sheet/F_Input.h"
#include "support/QueryRows.h"

namespace {

// A "Name:  n kB" line of this process's status (peak and present memory).
long StatusKb(const std::string& name) {
    std::ifstream in("/proc/self/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind(name + ":", 0) == 0) return std::stol(line.substr(name.size() + 1));
    return -1;
}

// Runs the console tool the window starts while another session reads SALES
// in an open transaction, so that the tool cannot commit: reads its output
// until `until` shows, then hands the running tool to `stop`.
void RunToolWhileAReaderHoldsTheStore(const std::string& store, const std::vector<std::u16string>& args,
                                      std::string& output, std::string_view until,
                                      const std::function<void(QProcess&)>& stop) {
    std::unique_ptr<DbSession> reader = OpenEmbeddedSession(store, "DEMO", kUserPassword);
    reader->Begin();
    reader->Prepare("SELECT COUNT(*) FROM SALES")->Step();
    QProcess tool;
    tool.setProcessChannelMode(QProcess::MergedChannels);
    QStringList rest;
    for (std::size_t i = 2; i < args.size(); ++i) rest << QStr(args[i]);
    tool.start(QStr(args.at(1)), rest);
    tool.closeWriteChannel();
    while (output.find(until) == std::string::npos && tool.waitForReadyRead(30000))
        output += tool.readAll().toStdString();
    stop(tool);
    reader->Rollback();
}

struct Started {
    std::u16string program;
    std::vector<std::u16string> arguments;
    std::string output;  // of the console tool run here
    std::string parFile;  // its parameter file, read while it existed
};

class DumpTest : public FdTest {
protected:
    void SetUp() override {
        FdTest::SetUp();
        savePath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        // The tools beside the program, and a terminal first on PATH.
        std::filesystem::copy_file(VELMO_EXP, root_ + "/bin/velmo_exp");
        std::filesystem::copy_file(VELMO_IMP, root_ + "/bin/velmo_imp");
        std::filesystem::create_directories(root_ + "/term");
        const std::string term = root_ + "/term/x-terminal-emulator";
        std::ofstream(term) << "#!/bin/sh\nexit 0\n";
        std::filesystem::permissions(term, std::filesystem::perms::owner_all);
        setenv("PATH", (root_ + "/term:" + savePath_).c_str(), 1);
    }
    void TearDown() override {
        setenv("PATH", savePath_.c_str(), 1);
        FdTest::TearDown();
    }

    // A main window on the table tab whose starts are recorded; a console
    // tool ("-e" tool args...) runs here to its end.
    std::unique_ptr<TfrmMain> Start() {
        auto w = StartLoggedIn();
        w->SetProgramStarter([this](std::u16string_view program, const std::vector<std::u16string>& args) {
            Started s{std::u16string(program), args, {}, {}};
            if (args.size() >= 3 && args[0] == u"-e") {
                const std::u16string& last = args.back();
                if (last.rfind(u"parfile=", 0) == 0) s.parFile = U16ToUtf8(last.substr(8));
                struct stat st {};
                if (stat(s.parFile.c_str(), &st) == 0) parMode_ = st.st_mode & 0777;
                s.parFile = ReadBytes(s.parFile);
                s.output = RunAsTerminal(args);
            }
            started_.push_back(std::move(s));
            return true;
        });
        SwitchTab(*w, 1);
        return w;
    }

    // Selects the object's row, scrolled into the pane first (a row outside it is not selected).
    static void Pick(TfrmMain& w, std::u16string_view name) {
        for (int row = 0; row < w.GetObjVisibleCount(); ++row)
            if (RecText(VisibleObj(w, row)->name) == name) w.scr_Right->setValue(row);
        SelectNamed(w, name);
        ASSERT_EQ(RecText(w.GetSelObj(false)->name), name);
    }

    // Exports the table with the comment (empty: the offered one).
    void Export(TfrmMain& w, std::u16string_view table, LocalTime at, std::u16string_view comment = {}) {
        FixedClock clock(at);
        Pick(w, table);
        ModalDriver driver;
        driver.Then<TfrmSimpleExp>([&](TfrmSimpleExp& d) {
            EXPECT_EQ(U16(d.lbl_TableName->text()), table);
            if (!comment.empty()) d.txt_Comment->setText(QStr(comment));
            d.cmd_Ok->click();
        });
        driver.Start();
        w.mnusSimpleExpClick();
        driver.Stop();
        EXPECT_EQ(driver.Done(), 1u);
    }

    // Opens the import dialog and runs the step in it.
    void InImport(TfrmMain& w, std::u16string_view table, std::function<void(TfrmSimpleImp&)> step) {
        Pick(w, table);
        ModalDriver driver;
        driver.Then<TfrmSimpleImp>([&](TfrmSimpleImp& d) {
            step(d);
            if (d.isVisible()) d.cmd_Close->click();
        });
        driver.Start();
        w.mnusSimpleImpClick();
        driver.Stop();
    }

    // Chooses the row and imports, answering the question with Yes.
    void Import(TfrmMain& w, std::u16string_view table, int row) {
        InImport(w, table, [&](TfrmSimpleImp& d) {
            d.lst_Data->setCurrentRow(row);
            boxes_.Queue(IDYES);
            d.cmd_OkClick();
        });
    }

    // Every value of the table in key order, the binary floating types with every digit.
    std::vector<std::string> Values(const std::string& table) {
        std::unique_ptr<DbSession> s = OpenEmbeddedSession(root_ + "/demo", "DEMO", kUserPassword);
        const std::string sql = table == "TYPE_SAMPLE"
                                    ? "SELECT ID, C_VARCHAR, C_CHAR, C_NCHAR, C_NVAR, C_NUMBER, C_NUM20, C_DECIMAL, "
                                      "C_FLOAT, TO_CHAR(C_DOUBLE), TO_CHAR(C_BFLOAT), C_DATE, C_STAMP, C_CLOB, C_RAW "
                                      "FROM TYPE_SAMPLE ORDER BY ID"
                                    : "SELECT * FROM SALES ORDER BY SALE_YM, DEPT_CD, SEQ_NO";
        return SessionRows(*s, sql);
    }
    void Exec(const std::string& sql) {
        std::unique_ptr<DbSession> s = OpenEmbeddedSession(root_ + "/demo", "DEMO", kUserPassword);
        s->Prepare(sql)->Step();
    }

    std::string DumpDir() const { return ProjectFile("simple_dmp"); }
    std::u16string ListText(const std::string& table) const {
        const std::string bytes = ReadBytes(DumpDir() + "/" + table + ".lst");
        std::u16string text;
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8);
        return text;
    }
    static std::vector<std::u16string> Items(TfrmSimpleImp& d) {
        std::vector<std::u16string> out;
        for (int i = 0; i < d.lst_Data->count(); ++i) out.push_back(U16(d.lst_Data->item(i)->text()));
        return out;
    }

    std::vector<Started> started_;
    unsigned parMode_ = 0;
    std::string savePath_;
};

constexpr LocalTime kFirst{2024, 5, 6, 7, 8, 9, 0};
constexpr LocalTime kSecond{2024, 12, 31, 23, 59, 58, 0};
constexpr std::u16string_view kReplace = u"指定のテーブルの内容を削除して入れ直されます。\nよろしいですか？";

TEST_F(DumpTest, TablesChangedAfterAnExportComeBackValueByValue) {
    auto w = Start();
    struct Case {
        std::u16string table;
        std::vector<std::string> change;
    };
    const Case cases[] = {
        {u"SALES",
         {"UPDATE SALES SET AMOUNT = 1 WHERE SEQ_NO = 1", "DELETE FROM SALES WHERE SALE_YM = '202402'",
          "INSERT INTO SALES (SALE_YM, DEPT_CD, SEQ_NO, ITEM_CD) VALUES ('209912', 'D999', 9, 'X')"}},
        {u"TYPE_SAMPLE",
         {"UPDATE TYPE_SAMPLE SET C_CLOB = 'changed', C_DOUBLE = 0, C_STAMP = NULL, C_NUM20 = 1",
          "INSERT INTO TYPE_SAMPLE (ID, C_NVAR) VALUES (3, '追加')"}},
    };
    for (const Case& c : cases) {
        const std::string table = U16ToUtf8(c.table);
        const std::vector<std::string> before = Values(table);
        started_.clear();
        Export(*w, c.table, kFirst);
        ASSERT_EQ(started_.size(), 1u) << table;
        EXPECT_NE(started_[0].output.find("エクスポートは正常に終了しました"), std::string::npos) << started_[0].output;
        const std::string dump = DumpDir() + "/" + table + "20240506070809.dmp";
        ASSERT_TRUE(std::filesystem::exists(dump)) << started_[0].output;
        // The list: four lines, UTF-16LE without a mark, CR LF, the date from the clock.
        EXPECT_EQ(ListText(table), c.table + u"20240506070809.dmp\r\nバックアップ\r\n2024/05/06 07:08:09\r\n\r\n");

        for (const std::string& sql : c.change) Exec(sql);
        ASSERT_NE(Values(table), before);
        boxes_.Clear();
        Import(*w, c.table, 0);
        ASSERT_EQ(boxes_.Count(), 1u);
        EXPECT_EQ(boxes_.Last().text, kReplace);
        EXPECT_EQ(boxes_.Last().style, MsgStyle::YesNoQuestion);
        ASSERT_EQ(started_.size(), 2u);
        EXPECT_NE(started_[1].output.find("インポートは正常に終了しました"), std::string::npos) << started_[1].output;
        EXPECT_EQ(Values(table), before);
    }

    // No password in any argument; it stands in a parameter file only the user reads.
    const std::u16string password = Utf8ToU16(kUserPassword);
    for (const Started& s : started_) {
        for (const std::u16string& arg : s.arguments) EXPECT_EQ(arg.find(password), std::u16string::npos);
        EXPECT_NE(s.parFile.find(kUserPassword), std::string::npos);
        ASSERT_EQ(s.arguments.back().rfind(u"parfile=" + w->GetToolScratchFolder(), 0), 0u);
    }
    EXPECT_EQ(parMode_, 0600u);
    EXPECT_NE(started_.back().parFile.find("tables=(\"TYPE_SAMPLE\")"), std::string::npos);
    EXPECT_NE(started_.back().parFile.find("table_exists_action=truncate"), std::string::npos);  // one transaction
    const std::string folder = U16ToUtf8(w->GetToolScratchFolder());
    w->close();
    EXPECT_FALSE(std::filesystem::exists(folder));
}

TEST_F(DumpTest, NewestDumpIsListedFirstAndCommentsChangeOrStay) {
    auto w = Start();
    Export(*w, u"SALES", kFirst);
    const std::u16string comment30 = u"月末締め前のバックアップ（売上テーブル）一二三四五六七八九十";
    ASSERT_EQ(comment30.size(), 30u);
    Export(*w, u"SALES", kSecond, comment30 + u"切");  // the edit takes 30 characters
    const std::u16string newer = u"2024/12/31 23:59:58  " + comment30 + u"（SALES20241231235958.dmp）";
    const std::u16string older = u"2024/05/06 07:08:09  バックアップ（SALES20240506070809.dmp）";
    InImport(*w, u"SALES", [&](TfrmSimpleImp& d) {
        EXPECT_EQ(Items(d), (std::vector<std::u16string>{newer, older}));
        const std::string list = ReadBytes(DumpDir() + "/SALES.lst");
        d.lst_Data->setCurrentRow(1);
        // Cancelled: the file stays as it was.
        ModalDriver cancel;
        cancel.Then<TfrmInput>([](TfrmInput& in) { in.cmd_CancelClick(); });
        cancel.Start();
        d.cmd_Comment->click();
        cancel.Stop();
        EXPECT_EQ(cancel.Done(), 1u);
        EXPECT_EQ(ReadBytes(DumpDir() + "/SALES.lst"), list);
        // Changed: line 2 of the group; a line break cannot get into the list.
        ModalDriver change;
        change.Then<TfrmInput>([](TfrmInput& in) {
            EXPECT_EQ(U16(in.windowTitle()), u"コメントの入力");
            EXPECT_EQ(U16(in.txt_Data->text()), u"バックアップ");
            EXPECT_EQ(in.txt_Data->maxLength(), 30);
            in.txt_Data->setText(QStr(u"改定前\n2行目"));
            in.cmd_OkClick();
        });
        change.Start();
        d.cmd_Comment->click();
        change.Stop();
        EXPECT_EQ(Items(d)[1], u"2024/05/06 07:08:09  改定前 2行目（SALES20240506070809.dmp）");
    });
    EXPECT_EQ(ListText("SALES"), u"SALES20241231235958.dmp\r\n" + comment30 +
                                     u"\r\n2024/12/31 23:59:58\r\n\r\nSALES20240506070809.dmp\r\n改定前 2行目\r\n"
                                     u"2024/05/06 07:08:09\r\n\r\n");
}

TEST_F(DumpTest, DeletingTheOnlyDumpRemovesItsFileAndTheList) {
    auto w = Start();
    Export(*w, u"SALES", kFirst);
    const std::string dump = DumpDir() + "/SALES20240506070809.dmp";
    ASSERT_TRUE(std::filesystem::exists(dump));
    InImport(*w, u"SALES", [&](TfrmSimpleImp& d) {
        boxes_.Clear();
        d.lst_Data->setCurrentRow(-1);  // no row current: none is chosen
        d.cmd_Del->click();
        d.cmd_Ok->click();
        ASSERT_EQ(boxes_.Count(), 2u);
        EXPECT_EQ(boxes_.Boxes()[0].text, u"ファイルを選択してください。");
        EXPECT_EQ(boxes_.Boxes()[1].text, u"インポートするファイルを選択してください。");
        d.lst_Data->setCurrentRow(0);
        boxes_.Queue(IDNO);
        d.cmd_Del->click();
        EXPECT_EQ(boxes_.Last().text, u"ファイルを削除します。よろしいですか？");
        EXPECT_EQ(boxes_.Last().style, MsgStyle::YesNoExclamation);
        EXPECT_TRUE(std::filesystem::exists(dump));
        boxes_.Queue(IDYES);
        d.cmd_Del->click();
        EXPECT_EQ(d.lst_Data->count(), 0);
    });
    EXPECT_FALSE(std::filesystem::exists(dump));
    EXPECT_FALSE(std::filesystem::exists(DumpDir() + "/SALES.lst"));
    boxes_.Clear();
    Pick(*w, u"SALES");
    w->mnusSimpleImpClick();
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text, u"エクスポートされたファイルが存在しません。");
}

TEST_F(DumpTest, RowShownAsCurrentIsTheChosenDump) {
    auto w = Start();
    Export(*w, u"SALES", kFirst);
    InImport(*w, u"SALES", [&](TfrmSimpleImp& d) {
        // Shown, the dialog gives the list the focus, which makes its only row current.
        ASSERT_TRUE(WaitFor([&] { return d.lst_Data->currentRow() == 0; }));
        EXPECT_TRUE(d.lst_Data->item(0)->isSelected());
        boxes_.Clear();
        boxes_.Queue(IDNO);
        d.cmd_Ok->click();
        ASSERT_EQ(boxes_.Count(), 1u);
        EXPECT_EQ(boxes_.Last().text, kReplace);
        // A Ctrl+click on the current row leaves it chosen, as it is still drawn so.
        const QRect r = d.lst_Data->visualItemRect(d.lst_Data->item(0));
        QTest::mouseClick(d.lst_Data->viewport(), Qt::LeftButton, Qt::ControlModifier, r.center());
        EXPECT_EQ(d.lst_Data->currentRow(), 0);
        EXPECT_TRUE(d.lst_Data->item(0)->isSelected());
        boxes_.Queue(IDNO);
        d.cmd_Ok->click();
        EXPECT_EQ(boxes_.Last().text, kReplace);
    });
}

TEST_F(DumpTest, ShortListShowsItsLastGroupWithEmptyTexts) {
    auto w = Start();
    std::filesystem::create_directories(DumpDir());
    std::ofstream(DumpDir() + "/SALES.lst", std::ios::binary)
        << Utf16Bytes(u"SALES20240101000000.dmp\r\nA\r\n2024/01/01 00:00:00\r\n\r\nSALES20230101000000.dmp\r\nB\r\n");
    InImport(*w, u"SALES", [&](TfrmSimpleImp& d) {
        EXPECT_EQ(d.LoadDumpList(), 6);
        EXPECT_EQ(Items(d), (std::vector<std::u16string>{u"2024/01/01 00:00:00  A（SALES20240101000000.dmp）",
                                                         u"  B（SALES20230101000000.dmp）"}));
    });
}

TEST_F(DumpTest, MissingOrCutDumpsAndMissingToolsLeaveTheTableWhole) {
    auto w = Start();
    Export(*w, u"SALES", kFirst);
    const std::string dump = DumpDir() + "/SALES20240506070809.dmp";
    const std::string whole = ReadBytes(dump);
    const std::vector<std::string> before = Values("SALES");
    struct Case {
        std::string name;
        std::function<void()> spoil;
        std::u16string notice;
    };
    const std::u16string refused = u"ダンプファイルが存在しないか、完全ではありません。インポートを中止しました。\n" +
                                   Utf8ToU16(dump);
    // A copied or edited list can name the dump of another user or table.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = whole;
        text.replace(text.find(from), from.size(), to);
        std::ofstream(dump, std::ios::binary) << text;
    };
    const std::u16string stopped = u"インポートを中止しました。\n" + Utf8ToU16(dump);
    const Case cases[] = {
        {"removed", [&] { std::filesystem::remove(dump); }, refused},
        {"cut", [&] { std::ofstream(dump, std::ios::binary) << whole.substr(0, whole.size() / 2); }, refused},
        {"another user", [&] { replaced("USER\tDEMO\n", "USER\tSCOTT\n"); },
         u"ダンプファイルは別のユーザー(SCOTT)のものです。" + stopped},
        // "A/B" and "A／B" share one file name, so one list holds the dumps of both.
        {"another table", [&] { replaced("TABLE\tSALES\n", "TABLE\tA/B\n"); },
         u"ダンプファイルは別のテーブル(A/B)のものです。" + stopped},
        {"a column the table no longer has", [&] { replaced("COLUMN\tITEM_CD\t", "COLUMN\tOLD_CD\t"); },
         u"ダンプファイルの列(OLD_CD)がテーブルにありません。" + stopped},
        // Broken after a whole head: found while the rest is read behind the progress window.
        {"a broken last row", [&] { replaced(whole.substr(whole.rfind("ROW\t")), "ROW\tx\nROWS\t4\nEND\t1\t4\n"); },
         refused},
        {"a second table", [&] { replaced("END\t1\t4\n", "TABLE\tOTHER\nROWS\t0\nEND\t2\t4\n"); },
         u"ダンプファイルは別のテーブル(SALES, OTHER)のものです。" + stopped},
        {"no tool",
         [&] {
             std::ofstream(dump, std::ios::binary) << whole;
             std::filesystem::remove(root_ + "/bin/velmo_imp");
         },
         u"インポートツールを起動できません。インポートを中止しました。\n" + Utf8ToU16(root_) + u"/bin/velmo_imp が見つかりません。"},
    };
    for (const Case& c : cases) {
        c.spoil();
        started_.clear();
        boxes_.Clear();
        Import(*w, u"SALES", 0);
        ASSERT_EQ(boxes_.Count(), 2u) << c.name;
        EXPECT_EQ(boxes_.Last().text, c.notice) << c.name;
        EXPECT_TRUE(started_.empty()) << c.name;
        EXPECT_EQ(Values("SALES"), before) << c.name;
    }
}

// The import's notices come after its question, and after the progress
// window that reads the dump, have closed: they open above the import
// dialog all the same.
TEST_F(DumpTest, TheImportsQuestionAndNoticesOpenAboveTheImportDialog) {
    auto w = Start();
    Export(*w, u"SALES", kFirst);
    const std::string dump = DumpDir() + "/SALES20240506070809.dmp";
    const std::string whole = ReadBytes(dump);
    const std::string lastRow = whole.substr(whole.rfind("ROW\t"));
    const struct {
        const char* name;
        std::function<void()> spoil;
        std::u16string notice;  // how it begins
    } cases[] = {
        {"a broken last row",
         [&] {
             std::string text = whole;
             text.replace(text.rfind(lastRow), lastRow.size(), "ROW\tx\nROWS\t4\nEND\t1\t4\n");
             std::ofstream(dump, std::ios::binary) << text;
         },
         u"ダンプファイルが存在しないか、完全ではありません。"},
        {"no tool",
         [&] {
             std::ofstream(dump, std::ios::binary) << whole;
             std::filesystem::remove(root_ + "/bin/velmo_imp");
         },
         u"インポートツールを起動できません。"},
    };
    QtMsgBoxHandler realBoxes;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.spoil();
        started_.clear();
        BoxWatcher watcher;
        const QWidget* dialog = nullptr;
        const QWindow* dialogWindow = nullptr;
        InImport(*w, u"SALES", [&](TfrmSimpleImp& d) {
            dialog = &d;
            dialogWindow = d.windowHandle();
            d.lst_Data->setCurrentRow(0);
            QTest::mouseClick(d.cmd_Ok, Qt::LeftButton);
        });
        ASSERT_EQ(watcher.seen.size(), 2u);
        EXPECT_EQ(watcher.seen[0].text, QStr(u"指定のテーブルの内容を削除して入れ直されます。\nよろしいですか？"));
        EXPECT_TRUE(watcher.seen[1].text.startsWith(QStr(c.notice))) << watcher.seen[1].text.toStdString();
        for (const BoxWatcher::Seen& box : watcher.seen) {
            EXPECT_EQ(box.owner, dialog) << box.text.toStdString();
            EXPECT_EQ(box.transientParent, dialogWindow) << box.text.toStdString();
        }
        EXPECT_TRUE(started_.empty());
    }
}

// A dump of any size is checked a line at a time behind the progress window:
// the program's memory does not grow with it.
TEST_F(DumpTest, BigDumpIsCheckedBehindTheProgressWindowInLittleMemory) {
    auto w = Start();
    Export(*w, u"SALES", kFirst);
    const std::string dump = DumpDir() + "/SALES20240506070809.dmp";
    const std::string whole = ReadBytes(dump);
    const std::size_t rowsAt = whole.find("ROW\t"), rowsEnd = whole.find("ROWS\t");
    constexpr int kCopies = 320'000;
    {
        std::ofstream out(dump, std::ios::binary);
        out << whole.substr(0, rowsAt);
        for (int i = 0; i < kCopies; ++i) out << whole.substr(rowsAt, rowsEnd - rowsAt);
        out << "ROWS\t" << 4 * kCopies << "\nEND\t1\t" << 4 * kCopies << "\n";
    }
    const auto size = static_cast<long>(std::filesystem::file_size(dump));
    ASSERT_GT(size, 40'000'000);
    // The tool is only recorded: the check is what is measured here.
    started_.clear();
    w->SetProgramStarter([this](std::u16string_view program, const std::vector<std::u16string>& args) {
        started_.push_back({std::u16string(program), args, {}, {}});
        return true;
    });
    bool progressShown = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (dynamic_cast<TfrmRunSql*>(QApplication::activeModalWidget())) progressShown = true;
    });
    watch.start(1);
    std::ofstream("/proc/self/clear_refs") << "5";  // the peak below starts here
    const long before = StatusKb("VmRSS");
    boxes_.Clear();
    Import(*w, u"SALES", 0);
    const long peak = StatusKb("VmHWM");
    watch.stop();
    EXPECT_EQ(boxes_.Count(), 1u);  // the question only
    ASSERT_EQ(started_.size(), 1u);
    EXPECT_TRUE(progressShown);
    EXPECT_LT((peak - before) * 1024L, size / 4) << "peak " << peak << " kB, before " << before << " kB, dump " << size;
}

TEST_F(DumpTest, ImportStoppedOnTheWayLeavesTheTableAsItWas) {
    auto w = Start();
    Export(*w, u"SALES", kFirst);
    Exec("DELETE FROM SALES WHERE SALE_YM = '202402'");
    const std::vector<std::string> before = Values("SALES");
    // The tool is killed after it has emptied the table and loaded the dump's
    // rows: a reader holds the store meanwhile, so the tool cannot commit first.
    std::string output;
    w->SetProgramStarter([&](std::u16string_view, const std::vector<std::u16string>& args) {
        RunToolWhileAReaderHoldsTheStore(root_ + "/demo", args, output, "の行を入れ替え中", [](QProcess& tool) {
            tool.kill();
            tool.waitForFinished();
        });
        return true;
    });
    Import(*w, u"SALES", 0);
    EXPECT_NE(output.find(". . 表 SALES の行を入れ替え中: 4 行"), std::string::npos) << output;
    EXPECT_EQ(Values("SALES"), before);
}

// Ctrl+C, the terminal closing or SIGTERM while the tool waits to commit (a
// reader holds the store) stop it: the table is as it was, and the log that
// "エクスポート/インポート直前ログ..." shows says that the import stopped and
// changed nothing.
TEST_F(DumpTest, ImportStoppedBySignalSaysSoInItsLog) {
    auto w = Start();
    Export(*w, u"SALES", kFirst);
    Exec("DELETE FROM SALES WHERE SALE_YM = '202402'");
    const std::vector<std::string> before = Values("SALES");
    struct Case {
        int signal;
        std::u16string reason;
    };
    const Case cases[] = {{SIGINT, u"Ctrl+C (SIGINT) を受けました"},
                          {SIGHUP, u"端末が閉じられました (SIGHUP)"},
                          {SIGTERM, u"終了を要求されました (SIGTERM)"}};
    for (const Case& c : cases) {
        std::string output;
        int exitCode = -1;
        w->SetProgramStarter([&](std::u16string_view, const std::vector<std::u16string>& args) {
            // Once the rows are in, the commit waits for the reader.
            RunToolWhileAReaderHoldsTheStore(root_ + "/demo", args, output, "の行を入れ替え中: 4 行", [&](QProcess& tool) {
                kill(static_cast<pid_t>(tool.processId()), c.signal);
                EXPECT_TRUE(tool.waitForFinished(60000));
                output += tool.readAll().toStdString();
                exitCode = tool.exitStatus() == QProcess::NormalExit ? tool.exitCode() : -1;
            });
            return true;
        });
        Import(*w, u"SALES", 0);
        EXPECT_EQ(Values("SALES"), before) << c.signal;
        EXPECT_EQ(exitCode, 128 + c.signal) << output;
        const ViewerShown log = ViewerShownBy([&] { w->mnusImpExpLogClick(); });
        EXPECT_NE(log.text.find(u"インポートは中断されました: " + c.reason + u"。表のデータは変更されていません。"),
                  std::u16string::npos)
            << U16ToUtf8(log.text);
    }
}

TEST_F(DumpTest, LoginFilesOfAKilledRunGoAtTheNextStart) {
    const std::string runtime = root_ + "/runtime";
    std::filesystem::create_directories(runtime);
    const char* saved = std::getenv("XDG_RUNTIME_DIR");
    const std::string savedRuntime = saved ? saved : "";
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    const pid_t gone = fork();  // a number that no program has any more
    ASSERT_GE(gone, 0);
    if (gone == 0) _exit(0);
    ASSERT_EQ(waitpid(gone, nullptr, 0), gone);
    const std::string killed = runtime + "/velmo-" + std::to_string(gone) + "-AbC123";
    const std::string running = runtime + "/velmo-" + std::to_string(getpid()) + "-DeF456";
    const std::string other = runtime + "/velmo-GhI789";  // not a name this program gives
    for (const std::string& folder : {killed, running, other}) {
        std::filesystem::create_directories(folder);
        std::ofstream(folder + "/imp1.par") << "userid=DEMO/\"secret\"@DEMO\n";
    }
    auto w = Start();
    EXPECT_FALSE(std::filesystem::exists(killed));
    EXPECT_TRUE(std::filesystem::exists(running + "/imp1.par"));
    EXPECT_TRUE(std::filesystem::exists(other + "/imp1.par"));
    // This run's own folder carries its number, for the next start after a kill.
    Export(*w, u"SALES", kFirst);
    EXPECT_EQ(w->GetToolScratchFolder().rfind(Utf8ToU16(runtime + "/velmo-" + std::to_string(getpid()) + "-"), 0), 0u);
    w->close();
    if (saved) setenv("XDG_RUNTIME_DIR", savedRuntime.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
}

TEST_F(DumpTest, ExportThatCannotStartAddsNoDumpToTheList) {
    auto w = Start();
    std::filesystem::remove(root_ + "/bin/velmo_exp");
    boxes_.Clear();
    Export(*w, u"SALES", kFirst);
    ASSERT_EQ(boxes_.Count(), 1u);
    EXPECT_EQ(boxes_.Last().text, u"エクスポートツールを起動できません。\n" + Utf8ToU16(root_) + u"/bin/velmo_exp が見つかりません。");
    EXPECT_FALSE(std::filesystem::exists(DumpDir() + "/SALES.lst"));
}

TEST_F(DumpTest, ExportsWithinOneSecondGetTheirOwnDumps) {
    auto w = Start();
    Export(*w, u"SALES", kFirst, u"一回目");
    const std::string first = ReadBytes(DumpDir() + "/SALES20240506070809.dmp");
    Exec("DELETE FROM SALES WHERE SALE_YM = '202402'");
    Export(*w, u"SALES", kFirst, u"二回目");
    ASSERT_EQ(started_.size(), 2u);
    EXPECT_EQ(ReadBytes(DumpDir() + "/SALES20240506070809.dmp"), first);
    EXPECT_TRUE(IsCompleteTableDump(DumpDir() + "/SALES20240506070809_2.dmp")) << started_[1].output;
    EXPECT_EQ(ListText("SALES"), u"SALES20240506070809_2.dmp\r\n二回目\r\n2024/05/06 07:08:09\r\n\r\n"
                                 u"SALES20240506070809.dmp\r\n一回目\r\n2024/05/06 07:08:09\r\n\r\n");
}

TEST_F(DumpTest, ListThatCannotBeReadIsNeverRewritten) {
    auto w = Start();
    std::filesystem::create_directories(DumpDir());
    const std::string list = DumpDir() + "/SALES.lst";
    struct Case {
        std::string name;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"a folder", [&] { std::filesystem::create_directory(list); }},
        {"cut inside a character", [&] { std::ofstream(list, std::ios::binary) << Utf16Bytes(u"SALES1.dmp\r\n") << 'x'; }},
    };
    for (const Case& c : cases) {
        std::filesystem::remove_all(list);
        c.make();
        const std::string before = std::filesystem::is_regular_file(list) ? ReadBytes(list) : std::string();
        started_.clear();
        boxes_.Clear();
        Export(*w, u"SALES", kFirst);
        ASSERT_EQ(boxes_.Count(), 1u) << c.name;
        EXPECT_EQ(boxes_.Last().text, u"エクスポートの一覧を読み込めません。エクスポートを中止しました。\n" +
                                          Utf8ToU16(list)) << c.name;
        EXPECT_TRUE(started_.empty()) << c.name;
        if (!before.empty()) {
            EXPECT_EQ(ReadBytes(list), before) << c.name;
        }
    }
}

TEST_F(DumpTest, CommandsAskForATableAndTheLogViewerShowsTheLastLog) {
    auto w = Start();
    // Nothing selected, then a view: refused with the texts of each command.
    w->SelectObj(-1);
    for (auto command : {&TfrmMain::mnusSimpleExpClick, &TfrmMain::mnusSimpleImpClick, &TfrmMain::mnusImpExpLogClick}) {
        boxes_.Clear();
        (w.get()->*command)();
        ASSERT_EQ(boxes_.Count(), 2u);
        EXPECT_EQ(boxes_.Boxes()[0].text, u"選択してください。");
        EXPECT_EQ(boxes_.Boxes()[1].text, u"オブジェクトを選択してください。");
    }
    Pick(*w, u"EMP_VIEW");
    for (auto command : {&TfrmMain::mnusSimpleExpClick, &TfrmMain::mnusSimpleImpClick}) {
        boxes_.Clear();
        (w.get()->*command)();
        ASSERT_EQ(boxes_.Count(), 1u);
        EXPECT_EQ(boxes_.Last().text, u"テーブルを選択してください。");
    }

    Pick(*w, u"SALES");
    boxes_.Clear();
    w->mnusImpExpLogClick();
    EXPECT_EQ(boxes_.Last().text, u"SALESのログが存在しません。");
    Export(*w, u"SALES", kFirst);
    const ViewerShown log = ViewerShownBy([&] { w->mnusImpExpLogClick(); });
    EXPECT_EQ(log.caption, u"エクスポート/インポート直前ログ");
    EXPECT_NE(log.text.find(u". . 表 SALES をエクスポートしました: 4 行"), std::u16string::npos) << U16ToUtf8(log.text);
    EXPECT_TRUE(w->mnusSimpleExp->isEnabled() && w->mnusSimpleImp->isEnabled() && w->mnusImpExpLog->isEnabled());
}

}  // namespace
