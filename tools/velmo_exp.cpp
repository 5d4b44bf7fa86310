// velmo_exp: the table export of the embedded store, started by Velmo (in a
// terminal) to dump one table before a change, and usable by hand.
//
//   velmo_exp [LOGON] [KEY=VALUE ...]      (or PARFILE=FILE holding them)
//
//   USERID  user[/password][@service]; a missing password is asked for
//   FILE    the dump file (default expdat.dmp)
//   LOG     a copy of the messages (rewritten)
//   ROWS    Y (default) or N: the rows, or the definition only
//   TABLES  ("NAME", NAME, ...): quoted names as written, bare ones upper-cased
//
// Anything else is refused. The dump holds each table's definition and every
// row with its exact values (a table named twice once), and ends with a
// marker line; it is written as the rows are read (its memory does not grow
// with the table) beside its place, and moved there when whole, so a failed
// or stopped (Ctrl+C, a closed terminal, SIGTERM) export leaves no dump. The
// tool waits while another session (Velmo's) holds the store, and ends with a
// non-zero code after any failure; in a terminal it waits for Enter first.
#include "base/DumpToolBase.h"
#include "dbclient/OdbcProvider.h"
#include "dbclient/TableDump.h"
#include "orastore/EmbeddedProvider.h"
#include "orastore/SqliteUtil.h"
#include "platform/FileIo.h"
#include "platform/Text.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {

int Usage(const std::string& why) {
    std::fprintf(stderr,
                 "velmo_exp: %s\n"
                 "使い方: velmo_exp [user[/password][@service]] [USERID=logon] [FILE=file] [LOG=file] [ROWS=Y|N]\n"
                 "                  TABLES=(name, ...) [PARFILE=file]\n",
                 why.c_str());
    return 2;
}

// The dump as it is read: gathered in a small buffer and written a block at
// a time to the file beside its place, which it takes when whole.
class DumpOutput {
public:
    static constexpr std::size_t kBlock = 1 << 16;

    explicit DumpOutput(const std::string& path) : path_(path) {
        if (!file_.Open(Utf8ToU16(AbsolutePath(path)))) Fail();
    }

    // Appends to the text; it is written once a block has gathered.
    std::string& Text() { return text_; }
    void Written() {
        if (text_.size() >= kBlock) Flush();
    }
    void Commit() {
        Flush();
        if (!file_.Commit()) Fail();
    }

private:
    void Flush() {
        if (!file_.Write(text_.data(), text_.size())) Fail();
        text_.clear();
    }
    [[noreturn]] void Fail() const { throw DbProviderError("ダンプ・ファイル " + path_ + " を書き込めません"); }

    std::string path_;
    SaveFile file_;
    std::string text_;
};

// One table's lines of the dump.
std::int64_t ExportTable(DbSession& session, const std::string& owner, const std::string& name, bool rows,
                         DumpOutput& dump) {
    std::string& out = dump.Text();
    const std::string ddl = QueryText(session, "SELECT DBMS_METADATA.GET_DDL('TABLE', '" + [&] {
        std::string lit;
        for (char c : name) lit.append(c == '\'' ? "''" : std::string(1, c));
        return lit;
    }() + "') FROM DUAL");
    const std::string head = "CREATE TABLE " + DumpQuotedName(owner) + "." + DumpQuotedName(name);
    const std::size_t start = ddl.find_first_not_of(" \t\r\n");
    if (start == std::string::npos || ddl.compare(start, head.size(), head) != 0)
        throw DbProviderError("表 " + name + " の定義が " + head + " で始まっていません");
    out += DumpLine("TABLE", name);
    out += DumpLine("DDL", ddl.substr(start + head.size()));

    const std::string from = " FROM " + DumpQuotedName(owner) + "." + DumpQuotedName(name);
    std::vector<DumpValueKind> kinds;
    std::vector<bool> binaries;  // read with TO_CHAR and as shown
    std::vector<std::string> names;
    std::string select;
    {
        std::unique_ptr<DbCursor> shape = session.Prepare("SELECT *" + from + " WHERE 1 = 0");
        for (int i = 0; i < shape->ColumnCount(); ++i) {
            const std::string column = U16ToUtf8(shape->ColumnName(i));
            const std::string type = U16ToUtf8(shape->ColumnType(i));
            out += "COLUMN\t" + column + "\t" + type + "\n";
            const DumpValueKind kind = kinds.emplace_back(DumpKindOfType(type));
            if (i > 0) select += ", ";
            // The binary floating types show 15 digits; TO_CHAR gives every digit. The
            // shown value comes too, to see the infinities that TO_CHAR cannot give.
            const bool binary = kind == DumpValueKind::BinaryDouble || kind == DumpValueKind::BinaryFloat;
            select += binary ? "TO_CHAR(" + DumpQuotedName(column) + "), " + DumpQuotedName(column)
                             : DumpQuotedName(column);
            binaries.push_back(binary);
            names.push_back(column);
        }
    }
    std::int64_t count = 0;
    if (rows && !kinds.empty()) {
        std::unique_ptr<DbCursor> cursor = session.Prepare("SELECT " + select + from);
        std::vector<std::optional<std::string>> values(kinds.size());
        std::u16string text;
        while (cursor->Step()) {
            StopPoint();
            int field = 0;
            for (std::size_t i = 0; i < kinds.size(); ++i, ++field) {
                auto& v = values[i];
                if (cursor->IsNull(field)) {
                    v.reset();
                    if (binaries[i]) ++field;
                    continue;
                }
                text.clear();
                cursor->AppendText(field, text);
                v = U16ToUtf8(text);
                if (!binaries[i]) continue;
                text.clear();
                cursor->AppendText(++field, text);
                if (text == u"Inf" || text == u"-Inf" || text == u"Nan")
                    throw DbProviderError("列 " + names[i] + " の値 " + U16ToUtf8(text) +
                                          " はインポートで正確に戻せません");
            }
            AppendDumpRowLine(out, values);
            dump.Written();
            ++count;
        }
    }
    out += "ROWS\t" + std::to_string(count) + "\n";
    return count;
}

}  // namespace

int main(int argc, char** argv) {
    ConfigureSqlite();  // before any store is opened, as the program does
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    std::string error;
    std::optional<DumpToolArgs> args =
        ReadDumpToolArgs(std::vector<std::string>(argv + 1, argv + argc), {"FILE", "LOG", "ROWS", "TABLES"}, error);
    if (!args) return EndOfRun(Usage(error));
    if (args->tables.empty()) return EndOfRun(Usage("TABLES に表が指定されていません"));
    ToolLog log;
    if (!args->log.empty() && !log.Open(args->log)) return EndOfRun(Usage("ログ・ファイル " + args->log + " を書き込めません"));
    log.Line("velmo_exp: 組込みストアの表エクスポート");
    StopSignals stops;
    try {
        std::unique_ptr<DbSession> session = ConnectDumpTool(*args);
        const std::string owner = QueryText(*session, "SELECT USER FROM DUAL");
        log.Line("ユーザー " + owner + " として接続されました。");
        std::vector<std::pair<std::string, std::int64_t>> counts;
        std::int64_t total = 0;
        WhileStoreLocked([&] {
            DumpOutput dump(args->file);
            dump.Text().assign(kDumpHeader).append("\n").append(DumpLine("USER", owner));
            counts.clear();
            total = 0;
            for (const std::string& name : args->tables) {
                const std::int64_t n = ExportTable(*session, owner, name, args->rows, dump);
                counts.emplace_back(name, n);
                total += n;
            }
            dump.Text() += DumpEndLine(static_cast<std::int64_t>(args->tables.size()), total);
            StopPoint();
            dump.Commit();
        });
        for (const auto& [name, n] : counts) log.Line(". . 表 " + name + " をエクスポートしました: " + std::to_string(n) + " 行");
        log.Line("エクスポートは正常に終了しました: 表 " + std::to_string(counts.size()) + " 個、" + std::to_string(total) +
                 " 行 (" + args->file + ")。");
        return EndOfRun(0);
    } catch (const DbProviderError& e) {
        if (const int signal = StopSignals::Caught()) {
            log.Line("エクスポートは中断されました: " + StopSignals::Reason(signal) + "。ダンプ・ファイルは書き込まれていません。");
            return EndOfRun(128 + signal);
        }
        log.Line(std::string("エラー: ") + e.what());
        log.Line("エクスポートは正常に終了しませんでした。ダンプ・ファイルは書き込まれていません。");
        return EndOfRun(1);
    }
}
