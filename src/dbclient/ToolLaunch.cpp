#include "dbclient/ToolLaunch.h"

#include "dbclient/ConsoleTools.h"
#include "platform/Text.h"

#include <fcntl.h>
#include <sodium.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// Appends the client's logon text: the password in double quotes (so '/',
// '@' and blanks stay inside it); a password that holds a double quote or a
// line end cannot be written, and the client asks for it in its terminal.
void AppendLogon(std::string& out, std::u16string_view user, std::u16string_view password,
                 std::u16string_view service) {
    out.append(U16ToUtf8(user));
    if (!password.empty() && password.find_first_of(u"\"\r\n") == std::u16string_view::npos) {
        std::string clear = U16ToUtf8(password);
        out.append("/\"").append(clear).append("\"");
        sodium_memzero(clear.data(), clear.size());
    }
    if (!service.empty()) out.append("@").append(U16ToUtf8(service));
}

// Where the private folders go: $XDG_RUNTIME_DIR, else the temporary folder.
std::filesystem::path ScratchBase() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code ec;
    std::filesystem::path base =
        runtime && *runtime ? std::filesystem::path(runtime) : std::filesystem::temp_directory_path(ec);
    if (base.empty()) base = "/tmp";
    return base;
}

constexpr std::string_view kScratchHead = "velmo-";

// The process number in a folder name "velmo-<pid>-XXXXXX"; 0 for any other name.
pid_t ScratchOwner(std::string_view name) {
    if (name.substr(0, kScratchHead.size()) != kScratchHead) return 0;
    name.remove_prefix(kScratchHead.size());
    const std::size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || name.size() - dash - 1 != 6) return 0;
    long pid = 0;
    for (char c : name.substr(0, dash)) {
        if (c < '0' || c > '9' || pid > 100000000) return 0;
        pid = pid * 10 + (c - '0');
    }
    return static_cast<pid_t>(pid);
}

}  // namespace

// ---- the private folder ----------------------------------------------------------------

ToolScratch::~ToolScratch() { Clear(); }

void ToolScratch::RemoveStale() {
    std::error_code ec;
    std::filesystem::directory_iterator it(ScratchBase(), ec);
    if (ec) return;
    for (const std::filesystem::directory_entry& entry : it) {
        const std::string name = entry.path().filename().string();
        const pid_t owner = ScratchOwner(name);
        if (owner <= 0) continue;
        // Only the user's own real folder, and only when its program has gone
        // (a folder of a running program stays, whoever started it).
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) continue;
        if (::kill(owner, 0) == 0 || errno != ESRCH) continue;
        std::filesystem::remove_all(entry.path(), ec);  // one that stays is tried again at the next start
    }
}

std::u16string ToolScratch::WritePrivateFile(std::u16string_view stem, std::u16string_view suffix,
                                             std::string_view bytes) {
    if (folder_.empty()) {
        // The program's number in the name lets a later start remove the folder
        // of a run that was killed before it could.
        const std::string name = std::string(kScratchHead) + std::to_string(::getpid()) + "-XXXXXX";
        std::string pattern = (ScratchBase() / name).string();
        if (!mkdtemp(pattern.data())) return {};  // made with mode 0700
        folder_ = Utf8ToU16(pattern);
    }
    std::u16string path = folder_;
    path.append(u"/").append(stem).append(IntToU16(++counter_)).append(suffix);
    const std::string native = U16ToUtf8(path);
    const int fd = ::open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) return {};
    const bool written = WriteAll(fd, bytes) && ::fchmod(fd, 0600) == 0;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        ::unlink(native.c_str());
        return {};
    }
    return path;
}

void ToolScratch::Clear() {
    if (folder_.empty()) return;
    std::error_code ec;
    std::filesystem::remove_all(U16ToUtf8(folder_), ec);  // a file that stays is in a folder only the user reads
    folder_.clear();
}

// ---- launches ----------------------------------------------------------------------------

std::u16string SqlPlusFileName(std::u16string_view path) {
    if (path.find_first_of(u" \t") == std::u16string_view::npos) return std::u16string(path);
    std::u16string quoted(u"\"");
    return quoted.append(path).append(u"\"");
}

std::optional<ToolLaunch> SqlPlusLaunch(std::string_view provider, std::u16string_view programFolder,
                                        ToolScratch& scratch, std::u16string_view user,
                                        std::u16string_view password, std::u16string_view service,
                                        std::u16string_view file) {
    std::string script("CONNECT ");
    // One buffer large enough for the whole text (UTF-8 takes at most 3 bytes
    // a unit), so no copy of the password is left behind unwiped.
    script.reserve(32 + 3 * (user.size() + password.size() + service.size() + file.size()));
    AppendLogon(script, user, password, service);
    script.append("\n@").append(U16ToUtf8(SqlPlusFileName(file))).append("\n");
    ToolLaunch launch;
    launch.credentialsFile = scratch.WritePrivateFile(u"sqlplus", u".sql", script);
    sodium_memzero(script.data(), script.size());
    if (launch.credentialsFile.empty()) return std::nullopt;
    launch.program = ConsoleToolProgram(provider, ConsoleTool::SqlPlus, programFolder);
    std::u16string at(u"@");
    launch.arguments = {u"/nolog", at.append(SqlPlusFileName(launch.credentialsFile))};
    return launch;
}

// ---- the table export and import ---------------------------------------------------------

namespace {

bool FitsParFile(std::u16string_view value) { return value.find_first_of(u"\"\r\n") == std::u16string_view::npos; }

std::u16string InQuotes(std::u16string_view value) {
    std::u16string out(u"\"");
    return out.append(value).append(u"\"");
}

}  // namespace

std::optional<std::vector<std::u16string>> ExportParameters(std::u16string_view dumpFile, std::u16string_view table,
                                                            std::u16string_view logFile) {
    if (!FitsParFile(dumpFile) || !FitsParFile(table) || !FitsParFile(logFile)) return std::nullopt;
    return std::vector<std::u16string>{u"file=" + InQuotes(dumpFile), u"rows=y", u"tables=(" + InQuotes(table) + u")",
                                       u"log=" + InQuotes(logFile)};
}

std::optional<std::vector<std::u16string>> ImportParameters(std::u16string_view dumpFile, std::u16string_view user,
                                                            std::u16string_view table, std::u16string_view logFile,
                                                            bool emptyFirst) {
    if (!FitsParFile(dumpFile) || !FitsParFile(user) || !FitsParFile(table) || !FitsParFile(logFile) ||
        user.find_first_of(u" \t") != std::u16string_view::npos)
        return std::nullopt;
    const std::u16string u(user);
    std::vector<std::u16string> lines{u"file=" + InQuotes(dumpFile), u"fromuser=" + u, u"touser=" + u, u"ignore=y",
                                      u"tables=(" + InQuotes(table) + u")", u"log=" + InQuotes(logFile)};
    if (emptyFirst) lines.emplace_back(u"table_exists_action=truncate");
    return lines;
}

std::optional<ToolLaunch> DumpToolLaunch(std::string_view provider, std::u16string_view programFolder,
                                         ToolScratch& scratch, ConsoleTool tool, std::u16string_view user,
                                         std::u16string_view password, std::u16string_view service,
                                         const std::vector<std::u16string>& parameters) {
    std::string text("userid=");
    std::size_t room = 32 + 3 * (user.size() + password.size() + service.size());
    for (const std::u16string& p : parameters) room += 3 * p.size() + 1;
    text.reserve(room);  // one buffer, so no copy of the password is left behind unwiped
    AppendLogon(text, user, password, service);
    text += '\n';
    for (const std::u16string& p : parameters) text.append(U16ToUtf8(p)).append("\n");
    ToolLaunch launch;
    launch.credentialsFile = scratch.WritePrivateFile(tool == ConsoleTool::Import ? u"imp" : u"exp", u".par", text);
    sodium_memzero(text.data(), text.size());
    if (launch.credentialsFile.empty()) return std::nullopt;
    launch.program = ConsoleToolProgram(provider, tool, programFolder);
    launch.arguments = {u"parfile=" + launch.credentialsFile};
    return launch;
}
