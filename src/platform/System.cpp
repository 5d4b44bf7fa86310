#include "platform/System.h"

#include <pwd.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>

#include "platform/Clock.h"
#include "platform/Text.h"

namespace {

std::u16string EnvText(const char* name) {
    const char* v = std::getenv(name);
    return v ? Utf8ToU16(v) : std::u16string();
}

std::u16string UserHome() {
    std::u16string home = EnvText("HOME");
    if (!home.empty()) return home;
    if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) return Utf8ToU16(pw->pw_dir);
    return u"/";
}

std::u16string WithoutTrailingSlash(std::u16string path) {
    while (path.size() > 1 && path.back() == u'/') path.pop_back();
    return path;
}

std::u16string ConfigHome(std::u16string_view home, std::u16string_view configHome) {
    // The XDG rules ignore a relative config home.
    if (!configHome.empty() && configHome.front() == u'/') return WithoutTrailingSlash(std::u16string(configHome));
    return WithoutTrailingSlash(std::u16string(home)) + u"/.config";
}

std::u16string UserDirOr(std::u16string_view home, std::u16string_view config, std::string_view key,
                         std::u16string_view fallbackName) {
    std::u16string dir = ReadUserDir(std::u16string(config) + u"/user-dirs.dirs", key, home);
    if (!dir.empty()) return dir;
    return WithoutTrailingSlash(std::u16string(home)) + u"/" + std::u16string(fallbackName);
}

}  // namespace

std::u16string ReadUserDir(std::u16string_view userDirsFile, std::string_view key, std::u16string_view home) {
    std::ifstream in(U16ToUtf8(userDirsFile));
    if (!in) return {};
    std::string line;
    std::u16string found;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::size_t p = line.find_first_not_of(" \t");
        if (p == std::string::npos || line[p] == '#') continue;
        if (line.compare(p, key.size(), key) != 0) continue;
        p += key.size();
        if (p >= line.size() || line[p] != '=') continue;
        std::string value = line.substr(p + 1);
        if (value.size() >= 2 && value.front() == '"' && value.back() == '"') value = value.substr(1, value.size() - 2);
        std::u16string path;
        if (value.rfind("$HOME", 0) == 0 && (value.size() == 5 || value[5] == '/')) {
            path = WithoutTrailingSlash(std::u16string(home)) + Utf8ToU16(value.substr(5));
        } else if (!value.empty() && value.front() == '/') {
            path = Utf8ToU16(value);
        } else {
            continue;
        }
        found = WithoutTrailingSlash(path);  // the last assignment wins, as in a shell
    }
    return found;
}

std::u16string SpecialFolderOf(int kind, std::u16string_view home, std::u16string_view configHome) {
    const std::u16string config = ConfigHome(home, configHome);
    switch (kind) {
        case 0:
            return UserDirOr(home, config, "XDG_DESKTOP_DIR", u"Desktop");
        case 1:
            return config + u"/autostart";
        case 3:
            return WithoutTrailingSlash(std::u16string(home)) + u"/.local/share/applications";
        case 4:
            return UserDirOr(home, config, "XDG_DOCUMENTS_DIR", u"Documents");
        case 5:
            return u"/usr";
        case 6:
            return config;
        case 7:
            return config + u"/Mirtal/Velmo";
        default:
            return {};  // 2 (send-to) has no counterpart here
    }
}

std::u16string SpecialFolder(int kind) { return SpecialFolderOf(kind, UserHome(), EnvText("XDG_CONFIG_HOME")); }

std::u16string ExecutablePath() {
    char buf[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf);
    if (n <= 0 || n >= static_cast<ssize_t>(sizeof buf)) return {};
    return Utf8ToU16(std::string_view(buf, static_cast<std::size_t>(n)));
}

std::u16string RunStamp() { return StampTime(Now()); }
