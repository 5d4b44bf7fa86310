#include "base/ConsoleToolBase.h"

#include "dbclient/NetServices.h"
#include "platform/IniFile.h"
#include "platform/Text.h"

#include <sodium.h>
#include <termios.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <fstream>
#include <iterator>

namespace {

class EchoOff {
public:
    EchoOff() {
        if (tcgetattr(STDIN_FILENO, &saved_) == 0) {
            termios quiet = saved_;
            quiet.c_lflag &= static_cast<tcflag_t>(~ECHO);
            active_ = tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet) == 0;
        }
    }
    ~EchoOff() {
        if (active_) tcsetattr(STDIN_FILENO, TCSAFLUSH, &saved_);
    }
    EchoOff(const EchoOff&) = delete;
    EchoOff& operator=(const EchoOff&) = delete;

private:
    termios saved_{};
    bool active_ = false;
};

char UpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Splits a line into blank-separated words; a double-quoted stretch belongs
// to its word, quotes kept. False for an open quote.
bool SplitWords(std::string_view line, std::vector<std::string>& out) {
    std::string word;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"') quoted = false;
            word += c;
        } else if (c == '"') {
            quoted = inWord = true;
            word += c;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            if (inWord) out.push_back(std::move(word));
            word.clear();
            inWord = false;
        } else {
            word += c;
            inWord = true;
        }
    }
    if (quoted) return false;
    if (inWord) out.push_back(std::move(word));
    return true;
}

// The part of text up to the first unquoted stop character; quotes removed.
// pos moves past the part. False for an open quote.
bool TakeLogonPart(std::string_view text, std::size_t& pos, std::string_view stops, std::string& out) {
    out.clear();
    bool quoted = false;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (quoted) {
            if (c == '"') {
                quoted = false;
            } else {
                out += c;
            }
        } else if (c == '"') {
            quoted = true;
        } else if (stops.find(c) != std::string_view::npos) {
            break;
        } else {
            out += c;
        }
    }
    return !quoted;
}

}  // namespace

// ---- secrets -------------------------------------------------------------------------

Secret::Secret(Secret&& other) noexcept : text_(std::move(other.text_)) { other.text_.clear(); }

Secret& Secret::operator=(Secret&& other) noexcept {
    if (this != &other) {
        Wipe();
        text_ = std::move(other.text_);
        other.text_.clear();
    }
    return *this;
}

void Secret::Wipe() {
    if (!text_.empty()) sodium_memzero(text_.data(), text_.size());
    text_.clear();
}

bool ReadInputLine(std::string& out) {
    out.clear();
    int ch;
    bool any = false;
    while ((ch = std::getchar()) != EOF) {
        any = true;
        if (ch == '\n') break;
        out += static_cast<char>(ch);
    }
    if (!out.empty() && out.back() == '\r') out.pop_back();
    return any;
}

bool ReadPassword(const char* prompt, Secret& secret, bool confirm) {
    if (isatty(STDIN_FILENO)) {
        Secret again;
        {
            EchoOff quiet;
            std::fprintf(stderr, "%s", prompt);
            ReadInputLine(secret.Text());
            std::fprintf(stderr, "\n");
            if (confirm) {
                std::fprintf(stderr, "Again: ");
                ReadInputLine(again.Text());
                std::fprintf(stderr, "\n");
            }
        }
        if (confirm && again.Text() != secret.Text()) {
            std::fprintf(stderr, "The passwords differ.\n");
            return false;
        }
    } else {
        ReadInputLine(secret.Text());
    }
    if (secret.Text().empty()) {
        std::fprintf(stderr, "No password given.\n");
        return false;
    }
    return true;
}

// ---- logon -----------------------------------------------------------------------------

std::optional<ToolLogon> ParseLogon(std::string_view text) {
    ToolLogon logon;
    std::size_t pos = 0;
    if (!TakeLogonPart(text, pos, "/@", logon.user)) return std::nullopt;
    if (pos < text.size() && text[pos] == '/') {
        ++pos;
        if (!TakeLogonPart(text, pos, "@", logon.password.Text())) return std::nullopt;
        logon.hasPassword = true;
    }
    if (pos < text.size() && text[pos] == '@') {
        ++pos;
        if (!TakeLogonPart(text, pos, "", logon.service)) return std::nullopt;
    }
    if (logon.user.empty() && !logon.hasPassword && logon.service.empty()) return std::nullopt;
    return logon;
}

std::unique_ptr<DbSession> ConnectLogon(const ToolLogon& logon, std::u16string_view servicesFile) {
    const std::u16string file = servicesFile.empty() ? DefaultNetServicesPath() : std::u16string(servicesFile);
    const std::optional<NetService> resolved = ResolveNetService(file, Utf8ToU16(logon.service));
    if (!resolved) throw DbProviderError("ORA-12154: TNS:could not resolve the connect identifier specified");
    DbLogin login;
    login.service = logon.service;
    login.provider = resolved->provider;
    login.store = resolved->store;
    login.odbc = resolved->odbc;
    login.user = logon.user;
    login.password = logon.password.Text();
    try {
        std::unique_ptr<DbSession> session = OpenDbSession(login);
        sodium_memzero(login.password.data(), login.password.size());
        return session;
    } catch (...) {
        sodium_memzero(login.password.data(), login.password.size());
        throw;
    }
}

// ---- key=value arguments -----------------------------------------------------------------

std::optional<std::string> ToolParams::Value(std::string_view key) const {
    for (auto it = items.rbegin(); it != items.rend(); ++it)
        if (it->key == key) return it->value;
    return std::nullopt;
}

ToolParams ParseToolParams(const std::vector<std::string>& args) {
    ToolParams params;
    // Parameter files may not name each other in a circle.
    constexpr int kMaxParFiles = 16;
    int parFiles = 0;
    auto add = [&](auto& self, const std::vector<std::string>& words) -> void {
        for (const std::string& word : words) {
            if (!params.error.empty()) return;
            const std::size_t eq = word.find('=');
            if (eq == std::string::npos) {
                params.bare.push_back(word);
                continue;
            }
            ToolParam p;
            for (char c : word.substr(0, eq)) p.key += UpperAscii(c);
            p.value = word.substr(eq + 1);
            if (p.value.size() >= 2 && p.value.front() == '"' && p.value.back() == '"')
                p.value = p.value.substr(1, p.value.size() - 2);
            if (p.key != "PARFILE") {
                params.items.push_back(std::move(p));
                continue;
            }
            if (++parFiles > kMaxParFiles) {
                params.error = "too many parameter files";
                return;
            }
            std::string text;
            if (!ReadScriptFile(p.value, text)) {
                params.error = "cannot read the parameter file " + p.value;
                return;
            }
            std::vector<std::string> more;
            std::size_t pos = 0;
            while (pos <= text.size()) {
                std::size_t end = text.find('\n', pos);
                if (end == std::string::npos) end = text.size();
                const std::string_view line = std::string_view(text).substr(pos, end - pos);
                pos = end + 1;
                if (!line.empty() && line.front() == '#') continue;
                if (!SplitWords(line, more)) {
                    params.error = "open quote in the parameter file " + p.value;
                    return;
                }
            }
            self(self, more);
        }
    };
    add(add, args);
    return params;
}

// ---- files -------------------------------------------------------------------------------

bool ReadScriptFile(const std::string& path, std::string& utf8) {
    utf8.clear();
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return false;
    utf8 = U16ToUtf8(IniFile::DecodeBytes(bytes));
    return true;
}

std::string AbsolutePath(const std::string& path) {
    if (!path.empty() && path[0] == '/') return path;
    char buf[PATH_MAX];
    if (!getcwd(buf, sizeof buf)) return path;
    return std::string(buf) + "/" + path;
}
