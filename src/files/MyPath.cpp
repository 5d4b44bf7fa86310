#include "files/MyPath.h"

#include "platform/System.h"

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "platform/CMyFile.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/GccWarnings.h"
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
        VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
        text.resize(len);
        VELMO_STRING_COPY_WARNINGS_ON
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
    // Saves that were killed part-way leave their temporary files behind.
    RemoveStaleSaves(folder);
    return 0;
}

// A path that is too long is refused (the empty text), never cut down to the
// bare name: that would land in whatever folder the process runs in.
std::u16string JoinFolder(const std::u16string& folder, std::u16string_view name) {
    if (folder.size() + name.size() < kMaxPath) return folder + std::u16string(name);
    Notice(u"ファイル名が長すぎます。");
    return {};
}

// A name with a control character cannot name a file of the folder (a zero
// would even end the path early).
bool HasControl(std::u16string_view name) {
    for (char16_t c : name)
        if (c < 0x20 || c == 0x7F) return true;
    return false;
}

// True when the last part of the path is "." or "..", which name a folder above.
bool EndsInDots(std::u16string_view path) {
    std::size_t cut = path.rfind(kSep);
    std::u16string_view last = cut == std::u16string_view::npos ? path : path.substr(cut + 1);
    return last == u"." || last == u"..";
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
    std::u16string path = SpecialFolder(kind);
    if (path.empty()) return {};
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
    if (path.size() + 2 >= kMaxPath) {
        Notice(u"名前が長すぎます。");
        return {};
    }
    if (HasControl(name) || EndsInDots(path)) return {};
    return path;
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
