#include "platform/FileIo.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/Text.h"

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

bool SaveFile::Open(std::u16string_view path) {
    Abandon();
    target_ = NativePath(path);
    temp_ = target_ + ".tmp~XXXXXX";
    fd_ = ::mkstemp(temp_.data());
    failed_ = fd_ < 0;
    if (fd_ < 0) {
        temp_.clear();
        return false;
    }
    // mkstemp makes 0600; a saved file gets the usual mode.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd_, 0666 & ~mask);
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
    bool ok = !failed_ && ::fdatasync(fd_) == 0;
    ok = (::close(fd_) == 0) && ok;
    fd_ = -1;
    if (ok) ok = ::rename(temp_.c_str(), target_.c_str()) == 0;
    if (!ok) ::unlink(temp_.c_str());
    temp_.clear();
    return ok;
}

void SaveFile::Abandon() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_.empty()) {
        ::unlink(temp_.c_str());
        temp_.clear();
    }
}
