#include "base/DumpToolBase.h"

#include "platform/Text.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <thread>
#include <unistd.h>

namespace {

// How long a run waits for another session's lock in all, and between its
// tries: a try that meets the lock mostly waits the store's busy time
// itself, but a transaction that has read before it writes is refused the
// write lock at once (it could otherwise wait on a session waiting for it).
constexpr auto kLockPatience = std::chrono::seconds(60);
constexpr auto kLockPause = std::chrono::milliseconds(100);

std::string Upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return out;
}

std::optional<bool> YesNo(std::string_view v) {
    const std::string u = Upper(v);
    if (u == "Y" || u == "YES") return true;
    if (u == "N" || u == "NO") return false;
    return std::nullopt;
}

std::string Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

// The stop signal caught: set by the handler, read at the stop points.
volatile std::sig_atomic_t caughtSignal = 0;

void NoteStop(int signal) { caughtSignal = signal; }

constexpr int kStopSignals[] = {SIGINT, SIGHUP, SIGTERM};

}  // namespace

// ---- stop signals ------------------------------------------------------------------------

struct StopSignals::Saved {
    struct sigaction before[std::size(kStopSignals)]{};
};

StopSignals::StopSignals() : saved_(std::make_unique<Saved>()) {
    struct sigaction stop{};
    stop.sa_handler = NoteStop;
    sigemptyset(&stop.sa_mask);
    stop.sa_flags = SA_RESETHAND;  // a second signal ends the tool at once
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &stop, &saved_->before[i]);
}

StopSignals::~StopSignals() {
    for (std::size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &saved_->before[i], nullptr);
}

int StopSignals::Caught() { return caughtSignal; }

std::string StopSignals::Reason(int signal) {
    switch (signal) {
        case SIGINT: return "Ctrl+C (SIGINT) を受けました";
        case SIGHUP: return "端末が閉じられました (SIGHUP)";
        case SIGTERM: return "終了を要求されました (SIGTERM)";
        default: return "シグナル " + std::to_string(signal) + " を受けました";
    }
}

void StopPoint() {
    if (caughtSignal) throw ToolStopped();
}

std::optional<std::vector<std::string>> ParseTableList(std::string_view text) {
    std::string_view s = text;
    if (s.size() >= 2 && s.front() == '(' && s.back() == ')') s = s.substr(1, s.size() - 2);
    std::vector<std::string> names;
    std::string part;
    bool quoted = false;
    auto take = [&]() -> bool {
        const std::string t = Trim(part);
        part.clear();
        if (t.empty()) return false;
        if (t.front() == '"') {
            if (t.size() < 3 || t.back() != '"') return false;
            std::string name;
            for (std::size_t i = 1; i + 1 < t.size(); ++i) {
                name += t[i];
                if (t[i] == '"') ++i;  // a doubled quote stands for one
            }
            names.push_back(std::move(name));
        } else {
            names.push_back(Upper(t));
        }
        return true;
    };
    for (char c : s) {
        if (c == '"') quoted = !quoted;
        if (c == ',' && !quoted) {
            if (!take()) return std::nullopt;
            continue;
        }
        part += c;
    }
    if (quoted || !take()) return std::nullopt;
    return names;
}

std::optional<DumpToolArgs> ReadDumpToolArgs(const std::vector<std::string>& argv,
                                             const std::vector<std::string_view>& allowedKeys, std::string& error) {
    const ToolParams params = ParseToolParams(argv);
    if (!params.error.empty()) {
        error = params.error;
        return std::nullopt;
    }
    DumpToolArgs args;
    std::optional<std::string> logon;
    if (params.bare.size() > 1) {
        error = "不明な引数です: " + params.bare[1];
        return std::nullopt;
    }
    if (!params.bare.empty()) logon = params.bare[0];
    for (const ToolParam& p : params.items) {
        if (p.key == "USERID") {
            logon = p.value;
            continue;
        }
        if (std::find(allowedKeys.begin(), allowedKeys.end(), p.key) == allowedKeys.end()) {
            error = "不明またはサポートされていないパラメータです: " + p.key;
            return std::nullopt;
        }
        if (p.key == "FILE") {
            args.file = p.value;
        } else if (p.key == "LOG") {
            args.log = p.value;
        } else if (p.key == "ROWS" || p.key == "IGNORE") {
            const std::optional<bool> yes = YesNo(p.value);
            if (!yes) {
                error = p.key + " には Y か N を指定してください";
                return std::nullopt;
            }
            (p.key == "ROWS" ? args.rows : args.ignore) = *yes;
        } else if (p.key == "TABLES") {
            std::optional<std::vector<std::string>> names = ParseTableList(p.value);
            if (!names) {
                error = "TABLES が表名のリストではありません: " + p.value;
                return std::nullopt;
            }
            // A table named twice is one table: a dump holds each table once.
            for (std::string& name : *names)
                if (std::find(args.tables.begin(), args.tables.end(), name) == args.tables.end())
                    args.tables.push_back(std::move(name));
        } else if (p.key == "FROMUSER" || p.key == "TOUSER") {
            std::optional<std::vector<std::string>> names = ParseTableList(p.value);
            if (!names || names->size() != 1) {
                error = p.key + " にはユーザー名を1つ指定してください";
                return std::nullopt;
            }
            (p.key == "FROMUSER" ? args.fromUser : args.toUser) = names->front();
        } else if (p.key == "TABLE_EXISTS_ACTION") {
            const std::string action = Upper(p.value);
            if (action != "APPEND" && action != "TRUNCATE") {
                error = "TABLE_EXISTS_ACTION には APPEND か TRUNCATE を指定してください";
                return std::nullopt;
            }
            args.emptyFirst = action == "TRUNCATE";
        }
    }
    if (!logon) {
        error = "USERID が指定されていません";
        return std::nullopt;
    }
    std::optional<ToolLogon> parsed = ParseLogon(*logon);
    if (!parsed || parsed->user.empty()) {
        error = "USERID が user[/password][@service] の形式ではありません";
        return std::nullopt;
    }
    args.logon = std::move(*parsed);
    if (args.file.empty()) {
        error = "FILE が空です";
        return std::nullopt;
    }
    return args;
}

// ---- the log ---------------------------------------------------------------------------

ToolLog::~ToolLog() {
    if (file_) std::fclose(file_);
}

bool ToolLog::Open(const std::string& path) {
    file_ = std::fopen(path.c_str(), "wb");
    return file_ != nullptr;
}

// The file first: after the terminal closed, the log still gets every line.
void ToolLog::Line(const std::string& text) {
    if (file_) {
        std::fprintf(file_, "%s\n", text.c_str());
        std::fflush(file_);
    }
    std::printf("%s\n", text.c_str());
    std::fflush(stdout);
}

// ---- the store -------------------------------------------------------------------------

std::unique_ptr<DbSession> ConnectDumpTool(DumpToolArgs& args) {
    if (!args.logon.hasPassword) {
        if (!ReadPassword("パスワード: ", args.logon.password, false))
            throw DbProviderError("ORA-01005: null password given; logon denied");
        args.logon.hasPassword = true;
    }
    std::unique_ptr<DbSession> session;
    WhileStoreLocked([&] { session = ConnectLogon(args.logon); });
    args.logon.password.Wipe();
    return session;
}

int EndOfRun(int code) {
    std::fflush(stderr);
    const int stop = StopSignals::Caught();
    if (stop != SIGHUP && stop != SIGTERM && isatty(STDIN_FILENO) && isatty(STDOUT_FILENO)) {
        std::printf("Enterキーを押すと終了します。");
        std::fflush(stdout);
        std::string line;
        ReadInputLine(line);
    }
    return code;
}

void WhileStoreLocked(const std::function<void()>& attempt) {
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        try {
            StopPoint();
            attempt();
            return;
        } catch (const DbProviderError& e) {
            StopPoint();  // whatever failed, the stop is what the user asked for
            if (std::string_view(e.what()).rfind("ORA-00054", 0) != 0 ||
                std::chrono::steady_clock::now() - start >= kLockPatience)
                throw;
        }
        std::this_thread::sleep_for(kLockPause);
    }
}

std::string QueryText(DbSession& session, std::string_view sql) {
    std::unique_ptr<DbCursor> cursor = session.Prepare(sql);
    if (!cursor->Step() || cursor->IsNull(0)) return {};
    std::u16string text;
    cursor->AppendText(0, text);
    return U16ToUtf8(text);
}
