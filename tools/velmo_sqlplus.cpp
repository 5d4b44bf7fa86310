// velmo_sqlplus: the line-mode SQL client of the embedded store, started by
// Velmo (in a terminal) to compile a definition file, and usable by hand.
//
//   velmo_sqlplus [-S] [-L] {LOGON | /nolog} [@FILE]
//
// LOGON is user[/password][@service]; a part may be enclosed in double
// quotes. The service is resolved through the client's services file, as
// Velmo resolves it. Without a password the tool asks for it in the
// terminal; Velmo itself starts the tool with /nolog and a script file that
// CONNECTs, so no password ever stands on a command line.
//
// A script (CP932, UTF-8 or UTF-16 with its mark) holds statements ended by
// ';' at the end of a line or by a line holding only '/', PL/SQL units ended
// by their '/' line, and the commands CONNECT, DISCONNECT, @file, @@file,
// START, SET, PROMPT, REM, EXIT and QUIT (SPOOL, SHOW, DEFINE, COLUMN and the
// like are accepted and ignored). Each statement's result or its ORA- text
// is printed; a query's rows as they come, in columns as wide as their types
// say (base/QueryPrinter.h). After the script the tool reads commands from the terminal
// until EXIT, QUIT or the end of input; EXIT commits, EXIT ROLLBACK does not.
// INSERT, UPDATE and DELETE open a transaction that COMMIT, ROLLBACK, a
// definition statement or EXIT ends, as on the server. A statement that finds
// the store locked by another session (Velmo's) waits for it for a while.
#include "base/ConsoleToolBase.h"
#include "base/QueryPrinter.h"
#include "dbclient/OdbcProvider.h"
#include "orastore/EmbeddedProvider.h"
#include "orastore/OraLexer.h"
#include "orastore/OraScript.h"
#include "platform/Text.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr int kMaxNesting = 20;         // script files inside script files
constexpr int kLockRetries = 12;        // each waits the store's busy time (5 s)
constexpr std::size_t kLookAhead = 50;           // rows read before the first is printed, when a text expression's width comes from its values
constexpr std::size_t kOutputBuffer = 1 << 16;  // bytes of output gathered before they are written

int Usage() {
    std::fprintf(stderr,
                 "usage: velmo_sqlplus [-S] [-L] {user[/password][@service] | /nolog} [@file]\n"
                 "A missing password is asked for in the terminal.\n");
    return 2;
}

std::string Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return std::string(s);
}

std::string Upper(std::string_view s) { return OraUpperAscii(s); }

std::vector<std::string> Words(std::string_view s) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    while ((pos = s.find_first_not_of(" \t", pos)) != std::string_view::npos) {
        const std::size_t end = std::min(s.find_first_of(" \t", pos), s.size());
        out.emplace_back(s.substr(pos, end - pos));
        pos = end;
    }
    return out;
}

// The first blank-separated word of a command line and the rest after it.
std::pair<std::string, std::string> SplitCommand(std::string_view line) {
    const std::string t = Trim(line);
    if (!t.empty() && t[0] == '@') {
        const bool twice = t.size() > 1 && t[1] == '@';
        return {twice ? "@@" : "@", Trim(std::string_view(t).substr(twice ? 2 : 1))};
    }
    const std::size_t end = t.find_first_of(" \t");
    if (end == std::string::npos) return {Upper(t), ""};
    return {Upper(std::string_view(t).substr(0, end)), Trim(std::string_view(t).substr(end))};
}

// A file name as the script writes it: double quotes removed, a trailing ';'
// dropped, ".sql" added when the name has no extension.
std::string ScriptFileName(std::string_view text, std::string_view baseFolder) {
    std::string name = Trim(text);
    if (!name.empty() && name.back() == ';') name = Trim(std::string_view(name).substr(0, name.size() - 1));
    if (name.size() >= 2 && name.front() == '"') {
        const std::size_t close = name.find('"', 1);
        name = name.substr(1, close == std::string::npos ? std::string::npos : close - 1);
    } else {
        const std::size_t blank = name.find_first_of(" \t");
        if (blank != std::string::npos) name.resize(blank);  // the rest are the script's arguments
    }
    const std::size_t slash = name.rfind('/');
    if (name.find('.', slash == std::string::npos ? 0 : slash) == std::string::npos) name += ".sql";
    if (!name.empty() && name[0] != '/' && !baseFolder.empty()) name = std::string(baseFolder) + "/" + name;
    return name;
}

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

// "表", "パッケージ本体", "データベース・リンク": the kind a definition statement
// names, as the Japanese client names it (a kind it has no name for: the word).
std::string KindWords(const std::vector<OraToken>& t, std::size_t i) {
    for (; i < t.size(); ++i) {
        const std::string w = Upper(t[i].text);
        if (w != "OR" && w != "REPLACE" && w != "EDITIONABLE" && w != "NONEDITIONABLE" && w != "FORCE" &&
            w != "NOFORCE" && w != "PUBLIC" && w != "UNIQUE" && w != "BITMAP" && w != "GLOBAL" &&
            w != "TEMPORARY" && w != "PRIVATE")
            break;
    }
    if (i >= t.size() || t[i].kind != OraTokKind::Word) return "文";
    std::string kind = Upper(t[i].text);
    if (i + 1 < t.size() && (OraIsWord(t[i + 1], "BODY") || OraIsWord(t[i + 1], "LINK") || OraIsWord(t[i + 1], "VIEW")))
        kind.append(" ").append(Upper(t[i + 1].text));
    static constexpr std::pair<std::string_view, std::string_view> kNames[] = {
        {"TABLE", "表"},
        {"VIEW", "ビュー"},
        {"INDEX", "索引"},
        {"SEQUENCE", "順序"},
        {"SYNONYM", "シノニム"},
        {"PROCEDURE", "プロシージャ"},
        {"FUNCTION", "ファンクション"},
        {"PACKAGE", "パッケージ"},
        {"PACKAGE BODY", "パッケージ本体"},
        {"TRIGGER", "トリガー"},
        {"TYPE", "型"},
        {"TYPE BODY", "型本体"},
        {"DATABASE LINK", "データベース・リンク"},
        {"MATERIALIZED VIEW", "マテリアライズド・ビュー"},
        {"CLUSTER", "クラスタ"},
        {"USER", "ユーザー"},
        {"ROLE", "ロール"},
        {"DIRECTORY", "ディレクトリ"},
    };
    for (const auto& [word, name] : kNames)
        if (kind == word) return std::string(name);
    return kind;
}

// "3行が作成されました。": a count of rows and what was done to them.
std::string Rows(std::int64_t n, const char* what) { return std::to_string(n) + "行が" + what + "されました。"; }

class SqlPlus {
public:
    explicit SqlPlus(bool silent) : silent_(silent) {}

    // Runs a script file; false after EXIT.
    bool RunFile(const std::string& path, int depth) {
        if (depth > kMaxNesting) {
            Print("SP2-0309: SQL*Plusコマンド・プロシージャは20レベルまでしかネストできません。");
            return true;
        }
        std::string text;
        if (!ReadScriptFile(path, text)) {
            Print("SP2-0310: ファイル\"" + path + "\"をオープンできません。");
            return true;
        }
        // A statement the file leaves open is not run (it waits in the buffer on the server's tool too).
        for (const OraScriptItem& item : SplitOraScriptItems(text)) {
            if (!item.ended) continue;
            const bool goOn = RunItem(item, FolderOf(path), depth);
            std::fflush(stdout);
            if (!goOn) return false;
        }
        return true;
    }

    // Reads and runs commands from standard input until EXIT or its end.
    void RunInput() {
        std::string buffer, line;
        int lineNo = 1;
        for (;;) {
            Prompt(lineNo == 1 ? "SQL> " : std::to_string(lineNo) + "  ");
            if (!ReadInputLine(line)) {
                Prompt("\n");
                break;
            }
            if (buffer.empty() && Trim(line).empty()) continue;
            buffer += line;
            buffer += '\n';
            const std::vector<OraScriptItem> items = SplitOraScriptItems(buffer);
            if (!items.empty() && !items.back().ended) {
                ++lineNo;
                continue;
            }
            buffer.clear();
            lineNo = 1;
            for (const OraScriptItem& item : items)
                if (!RunItem(item, ".", 0)) return;
        }
        Finish(true);
    }

    // The logon given on the command line.
    void Connect(const std::string& logonText) { RunConnect(logonText); }

    int ExitCode() const { return exitCode_; }

private:
    // Lines gather in the output's buffer, which goes out after each command
    // and before any input is read: a long result costs few writes, and the
    // terminal (or the program's test) still sees each command's result at once.
    void Print(std::string_view text) {
        Write(text);
        std::fputc('\n', stdout);
    }

    static void Write(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

    // Shows the prompt (none when silent) and what is waiting before it.
    void Prompt(const std::string& text) {
        if (!silent_) Write(text);
        std::fflush(stdout);
    }

    // False after EXIT or QUIT.
    bool RunItem(const OraScriptItem& item, const std::string& folder, int depth) {
        if (item.command) return RunCommand(item.text, folder, depth);
        RunStatement(item.text);
        return true;
    }

    bool RunCommand(const std::string& line, const std::string& folder, int depth) {
        const auto [word, rest] = SplitCommand(line);
        if (word == "EXIT" || word == "QUIT") {
            // EXIT [SUCCESS | FAILURE | WARNING | n] [COMMIT | ROLLBACK]
            bool rollback = false;
            std::string how = Upper(rest);
            std::replace(how.begin(), how.end(), ';', ' ');
            for (const std::string& w : Words(how)) {
                if (w == "ROLLBACK") rollback = true;
                if (w == "FAILURE") exitCode_ = 1;
                if (w == "WARNING") exitCode_ = 2;
                if (w.find_first_not_of("0123456789") == std::string::npos && w.size() < 4) exitCode_ = std::atoi(w.c_str());
            }
            Finish(!rollback);
            return false;
        }
        if (word == "@" || word == "@@" || word == "START" || word == "STA") {
            const std::string base = word == "@@" ? folder : std::string(".");
            const std::string file = ScriptFileName(rest, base == "." ? std::string() : base);
            return RunFile(file, depth + 1);
        }
        if (word == "CONNECT" || word == "CONN") {
            RunConnect(rest);
        } else if (word == "DISCONNECT" || word == "DISC") {
            Finish(true);
            Print("切断されました。");
        } else if (word == "PROMPT" || word == "PRO") {
            Print(rest);
        }
        // SET, REM and the display commands change nothing here.
        return true;
    }

    void RunConnect(const std::string& text) {
        Finish(true);
        std::string logonText = Trim(text);
        if (!logonText.empty() && logonText.back() == ';') logonText.pop_back();
        if (logonText.empty()) {
            Prompt("ユーザー名を入力してください: ");
            if (!ReadInputLine(logonText)) return;
        }
        std::optional<ToolLogon> logon = ParseLogon(Trim(logonText));
        if (!logon || logon->user.empty()) {
            Print("SP2-0306: オプションが無効です。");
            return;
        }
        std::fflush(stdout);
        if (!logon->hasPassword && !ReadPassword("パスワードを入力してください: ", logon->password, false)) return;
        try {
            session_ = ConnectLogon(*logon);
            Print("接続されました。");
        } catch (const DbProviderError& e) {
            Print(std::string("ERROR:\n") + e.what());
        }
    }

    // Ends the open work (commit or rollback) and the session.
    void Finish(bool commit) {
        if (!session_) return;
        try {
            if (session_->InTransaction()) EndTransaction(commit);
        } catch (const DbProviderError& e) {
            Print(std::string("ERROR:\n") + e.what());
        }
        session_.reset();
    }

    void RunStatement(const std::string& sql) {
        if (!session_) {
            Print("SP2-0640: 接続されていません。");
            return;
        }
        const std::vector<OraToken> t = OraLexSignificant(sql);
        if (t.empty()) return;
        const std::string first = Upper(t[0].text);
        for (int attempt = 0;; ++attempt) {
            try {
                RunOnce(sql, t, first);
                return;
            } catch (const DbProviderError& e) {
                const std::string text = e.what();
                // The store is locked by another session: wait for it as the server waits for a lock.
                if (text.rfind("ORA-00054", 0) == 0 && attempt < kLockRetries) {
                    // A transaction that has changed nothing yet holds the store's read
                    // lock, and the store refuses it the write lock at once instead of
                    // waiting; ended, it loses nothing, and the next try waits.
                    if (session_->InTransaction() && !changed_) EndTransaction(false);
                    continue;
                }
                Print("ERROR:\n" + text);
                return;
            }
        }
    }

    void EndTransaction(bool commit) {
        commit ? session_->Commit() : session_->Rollback();
        changed_ = false;
    }

    void RunOnce(const std::string& sql, const std::vector<OraToken>& t, const std::string& first) {
        if (first == "COMMIT" || first == "ROLLBACK") {
            if (session_->InTransaction()) EndTransaction(first == "COMMIT");
            Print(first == "COMMIT" ? "コミットが完了しました。" : "ロールバックが完了しました。");
            return;
        }
        const bool dml = first == "INSERT" || first == "UPDATE" || first == "DELETE" || first == "MERGE";
        const bool ddl = first == "CREATE" || first == "DROP" || first == "ALTER" || first == "TRUNCATE" ||
                         first == "COMMENT" || first == "RENAME";
        // A definition commits the work before it, as on the server.
        if (ddl && session_->InTransaction()) EndTransaction(true);
        // Prepared before the transaction begins: its reads of the dictionary
        // then take no lock that the statement's write lock would have to
        // outgrow, so the write waits for another session's lock.
        std::unique_ptr<DbCursor> cursor = session_->Prepare(sql);
        if (dml && !session_->InTransaction()) session_->Begin();
        if (cursor->ColumnCount() > 0) {
            PrintRows(*cursor);
            return;
        }
        while (cursor->Step()) {
        }
        if (session_->InTransaction()) changed_ = true;
        const std::int64_t n = cursor->RowsAffected();
        if (first == "INSERT") return Print(Rows(n, "作成"));
        if (first == "UPDATE") return Print(Rows(n, "更新"));
        if (first == "DELETE") return Print(Rows(n, "削除"));
        if (first == "MERGE") return Print(Rows(n, "マージ"));
        if (first == "CREATE") return Print(KindWords(t, 1) + "が作成されました。");
        if (first == "DROP") return Print(KindWords(t, 1) + "が削除されました。");
        if (first == "ALTER") return Print(KindWords(t, 1) + "が変更されました。");
        if (first == "TRUNCATE") return Print("表が切り捨てられました。");
        if (first == "COMMENT") return Print("コメントが作成されました。");
        Print("文が処理されました。");
    }

    // The rows as they come, in columns as wide as their types say. Only a
    // text expression, whose type gives no width, has its width from the
    // first rows, which wait until it is known.
    void PrintRows(DbCursor& cursor) {
        const auto n = static_cast<std::size_t>(cursor.ColumnCount());
        if (!cursor.Step()) return Print("\nレコードが選択されませんでした。");
        std::vector<std::optional<PrintColumn>> declared(n);
        bool fromValues = false;
        for (std::size_t i = 0; i < n; ++i) {
            const int c = static_cast<int>(i);
            declared[i] = DeclaredColumn(cursor.ColumnName(c), cursor.ColumnType(c), cursor.ColumnKind(c));
            fromValues = fromValues || !declared[i];
        }
        std::vector<std::u16string> row(n);
        auto read = [&] {
            for (std::size_t i = 0; i < n; ++i) {
                row[i].clear();
                if (!cursor.IsNull(static_cast<int>(i))) cursor.AppendText(static_cast<int>(i), row[i]);
            }
        };
        read();
        std::vector<std::vector<std::u16string>> ahead{row};
        bool more = true;
        while (fromValues && ahead.size() < kLookAhead && (more = cursor.Step())) {
            read();
            ahead.push_back(row);
        }
        std::vector<PrintColumn> columns;
        for (std::size_t i = 0; i < n; ++i) {
            if (declared[i]) {
                columns.push_back(std::move(*declared[i]));
                continue;
            }
            std::size_t widest = 0;
            for (const auto& r : ahead) widest = std::max(widest, static_cast<std::size_t>(TextColumns(r[i])));
            columns.push_back(TextColumn(cursor.ColumnName(static_cast<int>(i)), widest));
        }
        QueryPrinter printer(std::move(columns));
        std::string out("\n");
        printer.AppendHeading(out);
        std::int64_t count = 0;
        auto put = [&](const std::vector<std::u16string>& r) {
            printer.AppendRow(r, out);
            ++count;
            if (out.size() < kOutputBuffer) return;
            Write(out);
            out.clear();
        };
        try {
            for (const auto& r : ahead) put(r);
            ahead = {};
            while (more && cursor.Step()) {
                read();
                put(row);
            }
        } catch (const DbProviderError&) {
            Write(out);  // the rows before the failure, as the server's client shows them
            throw;
        }
        out.append("\n").append(std::to_string(count)).append("行が選択されました。");
        Print(out);
    }

    bool silent_ = false;
    int exitCode_ = 0;
    std::unique_ptr<DbSession> session_;
    bool changed_ = false;  // a statement of the open transaction has run to its end
};

}  // namespace

int main(int argc, char** argv) {
    RegisterEmbeddedProvider();
    RegisterOdbcProvider();
    std::vector<std::string> args(argv + 1, argv + argc);
    bool silent = false;
    std::size_t i = 0;
    for (; i < args.size() && args[i].size() > 1 && args[i][0] == '-'; ++i) {
        const std::string flag = Upper(args[i]);
        if (flag == "-S" || flag == "-SILENT") {
            silent = true;
        } else if (flag != "-L" && flag != "-LOGON") {
            return Usage();
        }
    }
    std::optional<std::string> logon;
    if (i < args.size() && args[i][0] != '@') logon = args[i++];
    std::optional<std::string> script;
    if (i < args.size() && args[i][0] == '@') script = args[i++].substr(1);
    if (i < args.size()) return Usage();

    std::setvbuf(stdout, nullptr, _IOFBF, kOutputBuffer);
    SqlPlus tool(silent);
    if (!silent) std::printf("velmo_sqlplus: 組込みストアのライン・モードSQLクライアント\n\n");
    if (!logon) {
        tool.Connect("");
    } else if (Upper(*logon) != "/NOLOG") {
        tool.Connect(*logon);
    }
    if (script && !tool.RunFile(ScriptFileName(*script, {}), 1)) return tool.ExitCode();
    tool.RunInput();
    return tool.ExitCode();
}
