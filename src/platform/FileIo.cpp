#include "platform/FileIo.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/Text.h"

namespace {

// Temporary files of a save: ".~" + 16 hex digits of the file name's hash +
// "." + the six characters mkstemp picks (25 bytes whatever the name).
constexpr std::string_view kTempHead = ".~";
constexpr std::size_t kHashDigits = 16;
constexpr std::size_t kTempLength = kTempHead.size() + kHashDigits + 1 + 6;
// Links followed before a target counts as unreachable (the kernel's own limit).
constexpr int kMaxLinks = 40;

std::string TempPrefix(std::string_view fileName) {
    std::uint64_t h = 14695981039346656037ull;  // FNV-1a
    for (unsigned char c : fileName) {
        h ^= c;
        h *= 1099511628211ull;
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out(kTempHead);
    for (int shift = 60; shift >= 0; shift -= 4) out += kHex[(h >> shift) & 0xF];
    out += '.';
    return out;
}

bool IsTempName(std::string_view name) {
    if (name.size() != kTempLength || name.substr(0, kTempHead.size()) != kTempHead) return false;
    if (name[kTempHead.size() + kHashDigits] != '.') return false;
    for (std::size_t i = kTempHead.size(); i < kTempHead.size() + kHashDigits; ++i) {
        char c = name[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    return true;
}

// The file a path finally names: symbolic links are followed (also one that
// points nowhere yet), so the save replaces the file behind them.
std::string ResolveLinks(std::string path) {
    for (int i = 0; i < kMaxLinks; ++i) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::string link(static_cast<std::size_t>(st.st_size > 0 ? st.st_size : 4096) + 1, '\0');
        ssize_t n = ::readlink(path.c_str(), link.data(), link.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= link.size()) return path;
        link.resize(static_cast<std::size_t>(n));
        if (link.front() == '/') {
            path = link;
        } else {
            std::size_t cut = path.rfind('/');
            path = (cut == std::string::npos ? std::string() : path.substr(0, cut + 1)) + link;
        }
    }
    return path;
}

// Removes one leftover temporary file unless a running save holds it.
void RemoveIfStale(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
    ::close(fd);
}

// Removes the leftovers in the folder: of one file (prefix given) or all.
void RemoveLeftovers(const std::string& folder, std::string_view prefix) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return;
    while (const dirent* e = ::readdir(dir)) {
        std::string_view name = e->d_name;
        if (!IsTempName(name) || name.substr(0, prefix.size()) != prefix) continue;
        RemoveIfStale((folder.empty() ? std::string() : folder + "/") + std::string(name));
    }
    ::closedir(dir);
}

}  // namespace

std::string NativePath(std::u16string_view path) { return U16ToUtf8(path); }

int PathKind(std::u16string_view path) {
    struct stat st {};
    if (path.empty() || ::stat(NativePath(path).c_str(), &st) != 0) return 0;
    return S_ISDIR(st.st_mode) ? 2 : 1;
}

bool RemoveFile(std::u16string_view path) {
    std::string p = NativePath(path);
    return ::unlink(p.c_str()) == 0 || errno == ENOENT;
}

bool MakeFolder(std::u16string_view path) {
    std::string p = NativePath(path);
    if (::mkdir(p.c_str(), 0777) == 0) return true;
    return PathKind(path) == 2;
}

bool RenamePath(std::u16string_view from, std::u16string_view to) {
    return ::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

SaveFile::~SaveFile() { Abandon(); }

bool SaveFile::Open(std::u16string_view path, unsigned newMode) {
    Abandon();
    failed_ = true;
    if (path.empty() || path.back() == u'/') return false;
    target_ = ResolveLinks(NativePath(path));
    std::size_t cut = target_.rfind('/');
    const std::string folder = cut == std::string::npos ? std::string() : target_.substr(0, cut);
    const std::string name = cut == std::string::npos ? target_ : target_.substr(cut + 1);
    if (name.empty() || name == "." || name == "..") return false;
    const std::string prefix = TempPrefix(name);
    RemoveLeftovers(folder, prefix);

    temp_ = (cut == std::string::npos ? std::string() : folder + "/") + prefix + "XXXXXX";
    fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
    if (fd_ < 0) {
        temp_.clear();
        return false;
    }
    // Held until the file is complete, so that no cleanup takes a save that runs.
    ::flock(fd_, LOCK_EX | LOCK_NB);
    struct stat old {};
    if (::stat(target_.c_str(), &old) == 0 && S_ISREG(old.st_mode)) {
        // The replaced file's owner where the user may give it, and its mode.
        if ((old.st_uid != ::geteuid() || old.st_gid != ::getegid()) && ::fchown(fd_, old.st_uid, old.st_gid) != 0) {
            // Not the user's to give away: the file becomes the user's, with the same mode.
        }
        ::fchmod(fd_, old.st_mode & 07777);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd_, static_cast<mode_t>(newMode) & 0777 & ~mask);
    }
    failed_ = false;
    return true;
}

bool SaveFile::Write(const void* data, std::size_t n) {
    if (fd_ < 0 || failed_) return false;
    const char* p = static_cast<const char*>(data);
    while (n > 0) {
        ssize_t w = ::write(fd_, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            failed_ = true;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

bool SaveFile::Commit() {
    if (fd_ < 0) return false;
    // Renamed while still open, so the lock covers the file until it has its name.
    bool ok = !failed_ && ::fdatasync(fd_) == 0;
    if (ok) ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) ::unlink(temp_.c_str());
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    temp_.clear();
    return ok;
}

void SaveFile::Abandon() {
    if (fd_ >= 0) {
        if (!temp_.empty()) ::unlink(temp_.c_str());
        ::close(fd_);
        fd_ = -1;
    }
    temp_.clear();
}

void RemoveStaleSaves(std::u16string_view folder) {
    std::string f = NativePath(folder);
    while (f.size() > 1 && f.back() == '/') f.pop_back();
    if (f.empty()) return;
    RemoveLeftovers(f, kTempHead);
}
