#include "files/MyPath.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "files/CMyFile.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"

namespace {

constexpr char16_t kSep = u'/';
const std::u16string kCaution = u"注意";

// The process-wide folders: set at start, by the working-folder choice and by the login.
struct Folders {
    std::u16string exe;
    std::u16string base;
    std::u16string project;
};

Folders& TheFolders() {
    static Folders folders;
    return folders;
}

void Notice(std::u16string_view text) { MsgBox(kCaution, text, MsgStyle::OkExclamation); }

bool IsHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }

// Cuts the text to at most n units without splitting a surrogate pair.
void CutUnits(std::u16string& text, std::size_t n) {
    if (text.size() <= n) return;
    if (n > 0 && IsHighSurrogate(text[n - 1])) --n;
    text.resize(n);
}

// Drops characters from the end until the text takes at most n UTF-8 bytes
// together with 'extra' bytes of its surroundings.
bool CutBytes(std::u16string& text, std::size_t extra, std::size_t n) {
    bool cut = false;
    while (!text.empty() && U16ToUtf8(text).size() + extra > n) {
        std::size_t len = text.size() - 1;
        if (len > 0 && IsHighSurrogate(text[len - 1])) --len;
        text.resize(len);
        cut = true;
    }
    return cut;
}

int SetFolder(std::u16string& folder, std::u16string_view path) {
    if (path.empty()) {
        Notice(u"パス名を指定してください。");
        return -1;
    }
    if (path.size() + 10 >= kMaxPath) {
        Notice(u"パス名が長すぎます。");
        return -1;
    }
    folder.assign(path);
    if (folder.back() != kSep) folder += kSep;
    return 0;
}

std::u16string JoinFolder(const std::u16string& folder, std::u16string_view name) {
    if (folder.size() + name.size() < kMaxPath) return folder + std::u16string(name);
    Notice(u"ファイル名が長すぎます。");
    if (name.size() < kMaxPath) return std::u16string(name);
    return {};
}

std::u16string Env(const char* name) {
    const char* v = std::getenv(name);
    return v ? Utf8ToU16(v) : std::u16string();
}

std::u16string HomeFolder() {
    std::u16string home = Env("HOME");
    if (!home.empty()) return home;
    std::vector<char> buf(16384);
    passwd pw{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &pw, buf.data(), buf.size(), &found) == 0 && found && found->pw_dir)
        return Utf8ToU16(found->pw_dir);
    return {};
}

// An XDG base folder: the variable when it holds an absolute path, else home + fallback.
std::u16string XdgHome(const char* variable, std::u16string_view fallback) {
    std::u16string v = Env(variable);
    if (!v.empty() && v.front() == kSep) return v;
    std::u16string home = HomeFolder();
    if (home.empty()) return {};
    return home + std::u16string(fallback);
}

// A folder of "user-dirs.dirs" (XDG_DESKTOP_DIR="$HOME/Desktop"), else home + fallback.
std::u16string XdgUserDir(std::string_view key, std::u16string_view fallback) {
    std::u16string home = HomeFolder();
    std::u16string config = XdgHome("XDG_CONFIG_HOME", u"/.config");
    if (!config.empty()) {
        std::ifstream in(NativePath(config + u"/user-dirs.dirs"));
        std::string line;
        while (std::getline(in, line)) {
            std::size_t p = line.find_first_not_of(" \t");
            if (p == std::string::npos || line.compare(p, key.size(), key) != 0) continue;
            p += key.size();
            p = line.find_first_not_of(" \t", p);
            if (p == std::string::npos || line[p] != '=') continue;
            std::string value = line.substr(p + 1);
            while (!value.empty() && (value.back() == '\r' || value.back() == ' ' || value.back() == '\t'))
                value.pop_back();
            if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
                value = value.substr(1, value.size() - 2);
            std::u16string dir;
            if (value.rfind("$HOME", 0) == 0) {
                if (home.empty()) continue;
                dir = home + Utf8ToU16(value.substr(5));
            } else if (!value.empty() && value.front() == '/') {
                dir = Utf8ToU16(value);
            } else {
                continue;
            }
            return dir;
        }
    }
    if (home.empty()) return {};
    return home + std::u16string(fallback);
}

std::u16string UserFolder(int kind) {
    switch (kind) {
        case 0:
            return XdgUserDir("XDG_DESKTOP_DIR", u"/Desktop");
        case 1: {
            std::u16string c = XdgHome("XDG_CONFIG_HOME", u"/.config");
            return c.empty() ? c : c + u"/autostart";
        }
        case 2:
            return {};  // no send-to folder on this system
        case 3: {
            std::u16string d = XdgHome("XDG_DATA_HOME", u"/.local/share");
            return d.empty() ? d : d + u"/applications";
        }
        case 4:
            return XdgUserDir("XDG_DOCUMENTS_DIR", u"/Documents");
        case 5:
            return u"/usr";
        case 6:
        case 7:
            return XdgHome("XDG_CONFIG_HOME", u"/.config");
        default:
            return {};
    }
}

std::u16string_view ObjPrefix(OBJ_TYPE type) {
    switch (type) {
        case OBJ_TABLE: return u"TABLE_";
        case OBJ_VIEW: return u"VIEW_";
        case OBJ_SYNONYM: return u"SYNONYM_";
        case OBJ_MYSQL: return u"MY_";
        case OBJ_PACKAGE: return u"PACKAGE_";
        case OBJ_PACKAGEBODY: return u"PACKAGEBODY_";
        case OBJ_PROCEDURE: return u"PROCEDURE_";
        case OBJ_FUNCTION: return u"FUNCTION_";
        case OBJ_PKG: return u"PKG_";
        case OBJ_INDEX: return u"INDEX_";
        case OBJ_CLUSTER: return u"CLUSTER_";
        case OBJ_SEQUENCE: return u"SEQUENCE_";
        case OBJ_DBLINK: return u"DBLINK_";
        case OBJ_TRIGGER: return u"TRIGGER_";
        case OBJ_CTL: return u"CTL_";
        case OBJ_TBSQL: return u"TB_SQL_";
        case OBJ_VISQL: return u"VI_SQL_";
        default: return u"_ETC_";
    }
}

char16_t SafeChar(char16_t c) {
    switch (c) {
        case u'\\': return u'\uFFE5';
        case u'/': return u'\uFF0F';
        case u':': return u'\uFF1A';
        case u'*': return u'\uFF0A';
        case u'?': return u'\uFF1F';
        case u'"': return u'\u201D';
        case u'<': return u'\uFF1C';
        case u'>': return u'\uFF1E';
        case u'|': return u'\uFF5C';
        case u',': return u'\uFF0C';
        case u';': return u'\uFF1B';
        default: return c;
    }
}

}  // namespace

std::u16string InitExePathFrom(std::u16string_view executable) {
    Folders& f = TheFolders();
    std::size_t cut = executable.rfind(kSep);
    f.exe.assign(cut == std::u16string_view::npos ? std::u16string_view() : executable.substr(0, cut + 1));
    f.base = f.exe;
    f.project = f.exe;
    return f.project;
}

std::u16string InitExePath() {
    std::vector<char> buf(4096);
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size() - 1);
    std::u16string exe = n > 0 ? Utf8ToU16(std::string_view(buf.data(), static_cast<std::size_t>(n))) : u"";
    return InitExePathFrom(exe);
}

int SetBasePath(std::u16string_view path) { return SetFolder(TheFolders().base, path); }
int SetProjectPath(std::u16string_view path) { return SetFolder(TheFolders().project, path); }

std::u16string GetExePath() { return TheFolders().exe; }
std::u16string GetBasePath() { return TheFolders().base; }
std::u16string GetProjectPath() { return TheFolders().project; }

std::u16string GetExeFilePath(std::u16string_view name) { return JoinFolder(TheFolders().exe, name); }
std::u16string GetBaseFilePath(std::u16string_view name) { return JoinFolder(TheFolders().base, name); }

std::u16string GetSpecialPath(int kind, std::u16string_view name) {
    if (kind < 0 || kind > 7) return {};
    std::u16string path = UserFolder(kind);
    if (path.empty()) return {};
    if (path.size() > 1 && path.back() == kSep) path.pop_back();
    if (kind == 7) path += u"/Mirtal/Velmo";
    if (!name.empty()) {
        path += kSep;
        path += name;
    }
    return path;
}

std::u16string MakeSafeName(std::u16string_view name) {
    std::u16string safe;
    safe.reserve(name.size());
    for (char16_t c : name) safe += SafeChar(c);
    if (safe.size() > kMaxSafeName) {
        CutUnits(safe, kMaxSafeName);
        Notice(u"名前が長すぎます。");
    }
    return safe;
}

std::u16string MakeFileName(int kind, OBJ_TYPE type, std::u16string_view name) {
    const std::u16string project = TheFolders().project;
    std::u16string safe = MakeSafeName(name);
    bool noticed = safe.size() < name.size();
    std::u16string prefix;
    std::u16string suffix;
    const LocalTime now = (kind == FK_BACKUP_DAY || kind == FK_BACKUP_TIME || kind == FK_DUMP) ? Now() : LocalTime{};
    switch (kind) {
        case FK_SQL:
            prefix = ObjPrefix(type);
            suffix = u".sql";
            break;
        case FK_LAYOUT: prefix = u"_FD_"; suffix = u".fd"; break;
        case FK_OBJMARK: prefix = u"_OD_"; suffix = u".od"; break;
        case FK_FDLOCAL: prefix = u"_FD_"; suffix = u".fd2"; break;
        case FK_TMP: prefix = u"_TMP_"; suffix = u".tmp"; break;
        case FK_FOLDER:
            if (type == 0) prefix = u"databak";
            else if (type == 1) prefix = u"simple_dmp";
            break;
        case FK_BACKUP_DAY:
            prefix = u"databak/";
            suffix = StampDate(now) + u".txt";
            break;
        case FK_BACKUP_TIME:
            prefix = u"databak/";
            suffix = StampDate(now) + StampTime(now) + u".txt";
            break;
        case FK_PLAIN: break;
        case FK_DUMPLIST: prefix = u"simple_dmp/"; suffix = u".lst"; break;
        case FK_DUMPLOG: prefix = u"simple_dmp/"; suffix = u".log"; break;
        case FK_DUMP:
            prefix = u"simple_dmp/";
            suffix = StampDate(now) + StampTime(now) + u".dmp";
            break;
        case FK_DUMPFILE: prefix = u"simple_dmp/"; break;
        default:
            Notice(u"CMyFileエラー未定義の処理です。");
            break;
    }
    // The file system takes at most 255 bytes per component: the name gives way.
    std::size_t folderPart = prefix.rfind(kSep);
    std::u16string_view ownPrefix =
        folderPart == std::u16string::npos ? std::u16string_view(prefix) : std::u16string_view(prefix).substr(folderPart + 1);
    std::size_t around = U16ToUtf8(ownPrefix).size() + U16ToUtf8(suffix).size();
    if (CutBytes(safe, around, kMaxComponentBytes) && !noticed) Notice(u"名前が長すぎます。");

    std::u16string path = project + prefix + safe + suffix;
    if (path.size() + 2 < kMaxPath) return path;
    Notice(u"名前が長すぎます。");
    return safe;
}

int CheckPath(std::u16string_view path) { return PathKind(path); }

void SetFileExt(std::u16string& path, std::u16string_view ext, int replace) {
    for (std::size_t i = path.size(); i-- > 1;) {
        if (path[i] == kSep) break;
        if (path[i] == u'.') {
            if (replace == 1) path.replace(i, std::u16string::npos, ext);
            return;
        }
    }
    path += ext;
}

std::u16string CMyFile::GetFileName(std::u16string_view path) {
    std::size_t cut = path.rfind(kSep);
    std::u16string_view name = cut == std::u16string_view::npos ? path : path.substr(cut + 1);
    if (name.size() >= 2 && name[1] == u':') name.remove_prefix(2);
    return std::u16string(name);
}
