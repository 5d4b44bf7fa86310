#include "files/MyLog.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <mutex>
#include <string>

#include "files/MyPath.h"
#include "files/SecretMask.h"
#include "platform/Clock.h"
#include "platform/FileIo.h"
#include "platform/Text.h"

namespace {

// The trace is written by the worker while the main thread waits; the lock
// only keeps two writers from interleaving.
struct TraceLog {
    std::mutex mutex;
    int fd = -1;
    int number = 0;
};

TraceLog& Trace() {
    static TraceLog log;
    return log;
}

std::string ToUtf16Le(std::u16string_view text) {
    std::string bytes;
    bytes.reserve(text.size() * 2);
    for (char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}

bool WriteAll(int fd, const std::string& bytes) {
    const char* p = bytes.data();
    std::size_t n = bytes.size();
    while (n > 0) {
        ssize_t w = ::write(fd, p, n);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<std::size_t>(w);
    }
    return true;
}

constexpr char kBom[] = "\xFF\xFE";

}  // namespace

void LogOpen(int on) {
    TraceLog& log = Trace();
    std::lock_guard lock(log.mutex);
    if (log.fd >= 0) {
        ::close(log.fd);
        log.fd = -1;
    }
    log.number = 0;
    if (on != 1) return;
    std::u16string path = GetBaseFilePath(u"Velmo.log");
    if (path.empty()) return;
    int fd = ::open(NativePath(path).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return;
    if (!WriteAll(fd, std::string(kBom, 2))) {
        ::close(fd);
        return;
    }
    log.fd = fd;
}

bool IsLogOpen() {
    TraceLog& log = Trace();
    std::lock_guard lock(log.mutex);
    return log.fd >= 0;
}

void LogWrite(std::u16string_view text) {
    TraceLog& log = Trace();
    std::lock_guard lock(log.mutex);
    if (log.fd < 0) return;
    std::u16string entry = IntToU16(log.number) + u":" + MaskSecrets(text).text + u"\r\n";
    // Written straight to the file (no user-space buffer), so a crash keeps every entry.
    WriteAll(log.fd, ToUtf16Le(entry));
    ++log.number;
}

bool ErrLogWrite(std::u16string_view message, std::optional<std::u16string_view> sql) {
    // No password of the statement reaches the file, neither in the SQL nor
    // quoted back in the database's message.
    std::u16string text = u"-- " + StampDateTime(Now()) + u"\r\n";
    if (sql) {
        text += u"-- " + MaskMessage(message, *sql) + u"\r\n\r\n" + MaskSecrets(*sql).text + u"\r\n";
    } else {
        text += MaskSecrets(message).text + u"\r\n";
    }
    std::u16string path = GetBaseFilePath(u"VelmoErr.log");
    if (path.empty()) return false;
    SaveFile file;
    if (!file.Open(path)) return false;
    std::string bytes = std::string(kBom, 2) + ToUtf16Le(text);
    return file.Write(bytes.data(), bytes.size()) && file.Commit();
}
