// The main window's table dumps: dumping the selected table with the export
// tool (the dump list of "simple_dmp" grows by one group of four lines,
// newest first), the import dialog that restores it, and the viewer of the
// tools' last log. The tools run in a terminal with a private parameter file
// that carries the login; nothing waits for them.
#include "main/F_Main.h"

#include <QAction>
#include <algorithm>
#include <filesystem>
#include <fstream>

#include "db/DB_Main.h"
#include "dbclient/TableDump.h"
#include "dbclient/ToolLaunch.h"
#include "files/MyPath.h"
#include "main/F_SimpleExp.h"
#include "main/F_SimpleImp.h"
#include "model/CMyLine.h"
#include "platform/CMyFile.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"
#include "dialogs/F_DataDetail.h"
#include "dialogs/F_RunSql.h"

namespace {

constexpr std::u16string_view kCaution = u"注意";

constexpr std::u16string_view kDumpExt = u".dmp";
constexpr int kGroupLines = 4;  // a dump list's group: file name, comment, date and time, empty

// "yyyy/MM/dd HH:mm:ss" from the stamp "yyyyMMddHHmmss" that ends the dump's
// name before ".dmp" (or before its "_n"), so the list's date is the dump's own.
std::u16string DumpDateText(std::u16string_view fileName) {
    constexpr std::size_t kStamp = 14;
    if (fileName.size() < kDumpExt.size()) return {};
    std::u16string_view stem = fileName.substr(0, fileName.size() - kDumpExt.size());
    const std::size_t mark = stem.rfind(u'_');
    if (mark != std::u16string_view::npos && mark + 1 < stem.size() &&
        stem.find_first_not_of(u"0123456789", mark + 1) == std::u16string_view::npos)
        stem = stem.substr(0, mark);
    if (stem.size() < kStamp) return {};
    const std::u16string_view s = stem.substr(stem.size() - kStamp);
    std::u16string out;
    out.append(s.substr(0, 4)).append(u"/").append(s.substr(4, 2)).append(u"/").append(s.substr(6, 2));
    out.append(u" ").append(s.substr(8, 2)).append(u":").append(s.substr(10, 2)).append(u":").append(s.substr(12, 2));
    return out;
}

// Loads the table's dump list (a missing list is empty); false when a list is
// there but cannot be read whole: a folder, a file that cannot be opened, or
// one that ends inside a character. Such a list is never written over.
bool LoadDumpList(const std::u16string& path, CMyLine& list) {
    list.Clear();
    const int kind = CheckPath(path);
    if (kind == 0) return true;
    if (kind != 1) return false;
    const std::string native = U16ToUtf8(path);
    std::error_code ec;
    const auto size = std::filesystem::file_size(native, ec);
    if (ec || size % 2 != 0 || !std::ifstream(native, std::ios::binary)) return false;
    return list.LoadText(path) >= 0;
}

// The dump's own path: the stamped one, or with "_2", "_3", ... before ".dmp"
// when a dump of the same second is on disk or in the list already (a second
// export within one second, or another table whose name maps to the same file
// name); empty when none is free.
std::u16string FreeDumpPath(const std::u16string& stamped, const CMyLine& list) {
    constexpr int kMaxTries = 1000;
    if (stamped.empty()) return {};
    auto taken = [&](const std::u16string& path) {
        if (CheckPath(path) != 0) return true;
        const std::u16string name = CMyFile::GetFileName(path);
        for (int i = 0; i < list.GetCount(); i += kGroupLines)
            if (list.GetStr(i) == name) return true;
        return false;
    };
    if (!taken(stamped)) return stamped;
    const std::u16string stem = stamped.substr(0, stamped.size() - kDumpExt.size());
    for (int n = 2; n < kMaxTries; ++n) {
        const std::u16string path = stem + u"_" + IntToU16(n) + std::u16string(kDumpExt);
        if (!taken(path)) return path;
    }
    return {};
}

// The table's column names now; nothing when they cannot be read (the import
// tool checks them again before it changes anything).
std::optional<std::vector<std::u16string>> TableColumnNames(std::u16string_view table) {
    if (!DB) return std::nullopt;
    DbQuery& q = DB->dbQueryWork;
    std::vector<std::u16string> names;
    try {
        q.Close();
        q.SQL.Clear();
        q.SQL.Add(u"select COLUMN_NAME from USER_TAB_COLUMNS where TABLE_NAME = '" + SqlLiteralText(table) + u"'");
        q.Open();
        for (; !q.Eof(); q.Next()) names.push_back(q.Field(0).AsText());
        q.Close();
    } catch (const std::exception&) {
        // Nothing is lost: the tool makes the same check inside its transaction.
        try {
            q.Close();
        } catch (const std::exception&) {
        }
        return std::nullopt;
    }
    return names;
}

// The selected table's name; nothing after the notices.
std::optional<std::u16string> SelectedTable(TfrmMain& w) {
    const OBJ_REC* rec = w.GetSelObj(true);
    if (!rec) {
        MsgBox(kCaution, u"オブジェクトを選択してください。");
        return std::nullopt;
    }
    if (rec->type != OBJ_TABLE) {
        MsgBox(kCaution, u"テーブルを選択してください。");
        return std::nullopt;
    }
    return std::u16string(RecText(rec->name));
}

}  // namespace

void TfrmMain::BindDump() {
    for (QAction* item : {mnusSimpleExp, mnusSimpleImp, mnusImpExpLog}) item->setEnabled(true);
    QObject::connect(mnusSimpleExp, &QAction::triggered, this, [this] { mnusSimpleExpClick(); });
    QObject::connect(mnusSimpleImp, &QAction::triggered, this, [this] { mnusSimpleImpClick(); });
    QObject::connect(mnusImpExpLog, &QAction::triggered, this, [this] { mnusImpExpLogClick(); });
}

// ---- starting the tools --------------------------------------------------------------------

std::optional<Launch> TfrmMain::PrepareDumpTool(ConsoleTool tool, const std::vector<std::u16string>& parameters,
                                                std::u16string& failure) {
    if (!DB || !toolScratch_) {
        failure = u"接続されていません。";
        return std::nullopt;
    }
    // The password goes into a private parameter file, never onto the command line.
    const std::optional<ToolLaunch> launch =
        DumpToolLaunch(DB->dbConnection.Provider(), GetExePath(), *toolScratch_, tool, DB->GetUserId(),
                       DB->GetPassword(), DB->GetDataSource(), parameters);
    if (!launch) {
        failure = u"接続用のファイルを書き込めません。";
        return std::nullopt;
    }
    if (FindOnPath(launch->program).empty()) {
        failure = launch->program + u" が見つかりません。";
        return std::nullopt;
    }
    std::optional<Launch> console = ConsoleLaunch(launch->program, launch->arguments);
    if (!console) failure = u"端末エミュレータ(x-terminal-emulator, xterm)が見つかりません。";
    return console;
}

bool TfrmMain::StartDumpTool(const Launch& launch, std::u16string& failure) {
    // An idle dictionary query would hold the store's read lock while the tool writes.
    if (DB) DB->dbQueryWork.Close();
    if (starter_(launch.program, launch.arguments)) return true;
    failure = launch.program + u" を起動できません。";
    return false;
}

bool TfrmMain::DumpToolEmptiesTable() const { return DB && DB->dbConnection.Provider() != "odbc"; }

std::u16string TfrmMain::DumpRefusal(std::u16string_view path, std::u16string_view table, QWidget* owner) const {
    const std::u16string refused = u"インポートを中止しました。\n" + std::u16string(path);
    const std::u16string incomplete = u"ダンプファイルが存在しないか、完全ではありません。" + refused;
    if (path.empty() || CheckPath(path) != 1) return incomplete;
    const std::string native = U16ToUtf8(path);
    if (!DumpToolEmptiesTable()) {
        // The server's tool has a format of its own: an empty file is all that can be seen.
        std::error_code ec;
        const auto size = std::filesystem::file_size(native, ec);
        return !ec && size > 0 ? std::u16string() : incomplete;
    }
    // The head: a list can be copied or edited, and names such as "A/B" and
    // "A／B" share one file name, so the dump itself must name this user and
    // only this table.
    TableDumpReader reader(native);
    if (reader.Next() != TableDumpReader::Part::Table) return incomplete;
    const std::u16string user = Utf8ToU16(reader.User());
    if (!DB || user != UpperStr(DB->GetUserId()))
        return u"ダンプファイルは別のユーザー(" + user + u")のものです。" + refused;
    std::vector<std::u16string> tables{Utf8ToU16(reader.Table().name)};
    auto otherTables = [&] {
        std::u16string names;
        for (const std::u16string& t : tables) names += (names.empty() ? u"" : u", ") + t;
        return u"ダンプファイルは別のテーブル(" + names + u")のものです。" + refused;
    };
    if (tables[0] != table) return otherTables();
    // A table that is not there is made by the tool from the dump's definition.
    if (const std::optional<std::vector<std::u16string>> has = TableColumnNames(table); has && !has->empty()) {
        std::u16string missing;
        for (const DumpColumn& c : reader.Table().columns) {
            const std::u16string name = Utf8ToU16(c.name);
            if (std::find(has->begin(), has->end(), name) == has->end()) missing += (missing.empty() ? u"" : u", ") + name;
        }
        if (!missing.empty()) return u"ダンプファイルの列(" + missing + u")がテーブルにありません。" + refused;
    }
    // The rest, a row at a time in the worker, so the window stays alive and
    // a dump of any size is read in the same little memory.
    TableDumpReader::Part last = TableDumpReader::Part::Table;
    TfrmRunSql progress(owner);
    progress.SetWorkJob([&](const std::function<bool()>& step) {
        while ((last = reader.Next()) == TableDumpReader::Part::Row || last == TableDumpReader::Part::Table) {
            if (last == TableDumpReader::Part::Table) tables.push_back(Utf8ToU16(reader.Table().name));
            if (!step()) return;
        }
    });
    progress.ShowModal();
    if (progress.IsInterrupted() || progress.IsFailed()) return refused;
    if (last != TableDumpReader::Part::End) return incomplete;
    if (tables.size() != 1) return otherTables();
    return {};
}

// ---- the commands -------------------------------------------------------------------------

void TfrmMain::mnusSimpleExpClick() {
    const std::optional<std::u16string> table = SelectedTable(*this);
    if (!table || !DB) return;
    std::u16string comment;
    {
        TfrmSimpleExp dialog(this);
        dialog.SetTableName(*table);
        dialog.ShowModal();
        if (dialog.GetResult() == 0) return;
        comment = dialog.GetComment();
    }

    // The new dump's entry goes in front of the older ones, so they are read first.
    const std::u16string listPath = MakeFileName(FK_DUMPLIST, OBJ_TABLE, *table);
    if (listPath.empty()) return;  // MakeFileName has given its notice
    CMyLine list;
    if (!LoadDumpList(listPath, list)) {
        MsgBox(kCaution, u"エクスポートの一覧を読み込めません。エクスポートを中止しました。\n" + listPath);
        return;
    }
    std::u16string dump, log, failure;
    std::optional<Launch> launch;
    {
        HourglassCursor hourglass;
        std::error_code ec;
        const std::u16string folder = MakeFileName(FK_FOLDER, OBJ_VIEW, u"");
        if (!folder.empty()) std::filesystem::create_directories(U16ToUtf8(folder), ec);
        dump = FreeDumpPath(MakeFileName(FK_DUMP, OBJ_TABLE, *table), list);
        log = MakeFileName(FK_DUMPLOG, OBJ_TABLE, *table);
        if (dump.empty() || log.empty()) return;  // MakeFileName has given its notice
        const std::optional<std::vector<std::u16string>> parameters = ExportParameters(dump, *table, log);
        if (!parameters) {
            failure = u"パラメータファイルに書けない名前です。";
        } else {
            launch = PrepareDumpTool(ConsoleTool::Export, *parameters, failure);
        }
    }
    // A dump that is never made gets no place in the list.
    if (!launch || !StartDumpTool(*launch, failure)) {
        MsgBox(kCaution, u"エクスポートツールを起動できません。\n" + failure);
        return;
    }

    HourglassCursor hourglass;
    list.InsertLines(0, kGroupLines);
    const std::u16string fileName = CMyFile::GetFileName(dump);
    list.SetStr(0, fileName);
    list.SetStr(1, comment);
    list.SetStr(2, DumpDateText(fileName));
    list.SetStr(3, u"");
    if (list.SaveText(listPath) < 0) MsgBox(kCaution, u"一覧の保存に失敗しました。");
}

void TfrmMain::mnusSimpleImpClick() {
    const std::optional<std::u16string> table = SelectedTable(*this);
    if (!table) return;
    if (CheckPath(MakeFileName(FK_DUMPLIST, OBJ_TABLE, *table)) != 1) {
        MsgBox(kCaution, u"エクスポートされたファイルが存在しません。");
        return;
    }
    TfrmSimpleImp dialog(this);
    dialog.SetTableName(*table);
    dialog.LoadDumpList();
    dialog.ShowModal();
}

void TfrmMain::mnusImpExpLogClick() {
    const OBJ_REC* rec = GetSelObj(true);
    if (!rec) {
        MsgBox(kCaution, u"オブジェクトを選択してください。");
        return;
    }
    const std::u16string table(RecText(rec->name));
    const std::u16string log = MakeFileName(FK_DUMPLOG, OBJ_TABLE, table);
    if (log.empty() || CheckPath(log) != 1) {
        MsgBox(kCaution, table + u"のログが存在しません。");
        return;
    }
    TfrmDataDetail viewer(this);
    viewer.SetCaption(u"エクスポート/インポート直前ログ");
    viewer.LoadFromFile(log);
    viewer.ShowModal();
}
