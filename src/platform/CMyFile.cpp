#include "platform/CMyFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <new>

#include "platform/FileIo.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"

namespace {

constexpr std::size_t kReadChunk = 2048;      // bytes per read from the file
constexpr std::size_t kWriteChunk = 64 * 1024;
const char16_t kCaution[] = u"注意";

}  // namespace

struct CMyFile::Impl {
    // The open file: fd of the file read, or of the temporary file that
    // replaces the target when a written file is closed.
    int mode = -1;  // -1 none
    int fd = -1;
    SaveFile save;  // modes 1 and 2
    int code = kCodeUnicode;
    std::u16string error;

    // Read-ahead: bytes taken from the file but not used yet.
    unsigned char rbuf[kReadChunk + 1] = {};
    std::size_t rlen = 0;
    std::size_t rpos = 0;
    // Written bytes not yet handed to the file.
    std::string wbuf;
    bool writeFailed = false;

    // The current record: fields separated by zero characters, the last one
    // ended by one; empty when there is no record.
    std::u16string record;
    std::ptrdiff_t cursor = -1;  // start of the field last returned
    int fieldsOnLine = 0;
    std::string converted;  // a text in the ANSI code page, reused

    bool IsOpen() const { return mode >= 0; }
    bool CanWrite() const { return mode == kWrite || mode == kReadWrite; }
    bool CanRead() const { return mode == kRead || mode == kReadWrite; }

    void ResetState() {
        rlen = rpos = 0;
        wbuf.clear();
        writeFailed = false;
        record.clear();
        cursor = -1;
        fieldsOnLine = 0;
        error.clear();
    }

    // Gives back the read-ahead so the file position is the logical one.
    void DropReadAhead() {
        if (rpos < rlen && fd >= 0) ::lseek(fd, -static_cast<off_t>(rlen - rpos), SEEK_CUR);
        rlen = rpos = 0;
    }

    bool FlushWrites() {
        if (wbuf.empty()) return !writeFailed;
        bool ok = save.Write(wbuf.data(), wbuf.size());
        wbuf.clear();
        if (!ok) writeFailed = true;
        return ok;
    }

    // Appends bytes for the file; false when they cannot be written.
    bool Put(const void* p, std::size_t n) {
        if (!CanWrite() || writeFailed) return false;
        if (n == 0) return true;
        DropReadAhead();
        if (wbuf.size() + n > kWriteChunk && !FlushWrites()) return false;
        if (n >= kWriteChunk) {
            if (!save.Write(p, n)) {
                writeFailed = true;
                return false;
            }
            return true;
        }
        wbuf.append(static_cast<const char*>(p), n);
        return true;
    }

    // Fills the read-ahead when fewer than two bytes are left; false at the
    // end of the file (a read failure shows its notice and ends the file too).
    bool Fill() {
        if (rlen - rpos >= 2) return true;
        if (!IsOpen()) return false;
        if (!CanRead()) {
            // A file opened only for writing cannot be read.
            MsgBox(kCaution, u"読込失敗", MsgStyle::OkExclamation);
            return false;
        }
        FlushWrites();
        std::size_t keep = rlen - rpos;  // an odd byte waits for its partner
        if (keep) rbuf[0] = rbuf[rpos];
        rlen = keep;
        rpos = 0;
        for (;;) {
            ssize_t r = ::read(fd, rbuf + rlen, kReadChunk - rlen);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) {
                MsgBox(kCaution, u"読込失敗", MsgStyle::OkExclamation);
                rlen = rpos = 0;
                return false;
            }
            rlen += static_cast<std::size_t>(r);
            if (r == 0 || rlen >= 2) break;
        }
        if (rlen < 2) {
            rlen = rpos = 0;  // an odd last byte is ignored
            return false;
        }
        return true;
    }

    long long LogicalPosition() const {
        off_t pos = ::lseek(fd, 0, SEEK_CUR);
        if (pos < 0) return -1;
        return static_cast<long long>(pos) - static_cast<long long>(rlen - rpos) +
               static_cast<long long>(wbuf.size());
    }

    // A text as UTF-16LE bytes, whatever the machine's byte order; bytes written or 0.
    int PutUtf16(std::u16string_view text) {
        if (text.empty()) return 0;
        std::string bytes;
        bytes.reserve(text.size() * 2);
        for (char16_t c : text) {
            bytes.push_back(static_cast<char>(c & 0xFF));
            bytes.push_back(static_cast<char>(c >> 8));
        }
        return Put(bytes.data(), bytes.size()) ? static_cast<int>(bytes.size()) : 0;
    }

    // A text in the file's encoding (ToFileText); bytes written or 0.
    int WriteFileText(std::u16string_view text) {
        if (code != kCodeAnsi) return PutUtf16(text);
        converted = U16ToAnsi(text);
        return Put(converted.data(), converted.size()) ? static_cast<int>(converted.size()) : 0;
    }

    // The field that starts at start, up to its terminating zero.
    std::u16string_view FieldAt(std::size_t start) const {
        if (start >= record.size()) return {};
        std::size_t end = record.find(u'\0', start);
        if (end == std::u16string::npos) end = record.size();
        return std::u16string_view(record).substr(start, end - start);
    }
};

CMyFile::CMyFile() : d_(std::make_unique<Impl>()) {}

CMyFile::~CMyFile() { Close(); }

int CMyFile::Open(std::u16string_view path, int mode, int code) {
    if (d_->IsOpen()) {
        d_->error = u"既に開かれています。";
        return -2;
    }
    d_->ResetState();
    d_->code = code;
    const std::u16string failed = u"ファイルオープンに失敗しました。";
    if (mode == kRead) {
        int fd = ::open(NativePath(path).c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd >= 0 && (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode))) {
            ::close(fd);
            fd = -1;
        }
        if (fd < 0) {
            d_->error = failed;
            return -1;
        }
        d_->fd = fd;
    } else if (mode == kWrite || mode == kReadWrite) {
        // Written to a temporary file that replaces the target when closed,
        // so a failed write never leaves a half file behind.
        if (path.empty() || PathKind(path) == 2 || !d_->save.Open(path)) {
            d_->error = failed;
            return -1;
        }
        d_->fd = d_->save.Fd();
    } else {
        d_->error = failed;
        return -1;
    }
    d_->mode = mode;
    return 0;
}

bool CMyFile::Close() {
    Impl& d = *d_;
    bool ok = true;
    if (d.mode == kRead) {
        ::close(d.fd);
    } else if (d.CanWrite()) {
        ok = d.FlushWrites();
        ok = d.save.Commit() && ok;
    }
    d.mode = -1;
    d.fd = -1;
    d.rlen = d.rpos = 0;
    d.wbuf = std::string();
    d.record = std::u16string();
    d.converted = std::string();
    d.cursor = -1;
    d.fieldsOnLine = 0;
    return ok;
}

void CMyFile::Abandon() {
    Impl& d = *d_;
    if (d.CanWrite()) {
        d.wbuf.clear();
        d.save.Abandon();
        d.mode = -1;
    }
    Close();
}

bool CMyFile::IsOpen() const { return d_->IsOpen(); }

std::u16string_view CMyFile::GetErrMsg() const { return d_->error; }

int CMyFile::Write(const void* bytes, int count) {
    if (!bytes || count <= 0) return 0;
    return d_->Put(bytes, static_cast<std::size_t>(count)) ? count : 0;
}

int CMyFile::WriteW(std::u16string_view chars) { return d_->PutUtf16(chars); }

long long CMyFile::Seek(long long distance, int origin) {
    Impl& d = *d_;
    if (!d.IsOpen()) return -1;
    int whence = origin == kBegin ? SEEK_SET : origin == kCurrent ? SEEK_CUR : origin == kEnd ? SEEK_END : -1;
    if (whence < 0) return -1;
    if (d.CanWrite() && !d.FlushWrites()) return -1;
    d.DropReadAhead();
    off_t pos = ::lseek(d.fd, static_cast<off_t>(distance), whence);
    return pos < 0 ? -1 : static_cast<long long>(pos);
}

int CMyFile::ReadLine(int split) {
    Impl& d = *d_;
    d.record.clear();
    d.cursor = -1;
    if (!d.IsOpen()) return 0;
    int fields = 1;
    bool stored = false;
    try {
        while (d.Fill()) {
            const char16_t c = static_cast<char16_t>(d.rbuf[d.rpos] | (d.rbuf[d.rpos + 1] << 8));
            d.rpos += 2;
            if (c == u'\r') {
                d.record.push_back(u'\0');
                return fields;
            }
            if (c == u'\n') continue;
            if (c == u'\t' && split == 1) {
                d.record.push_back(u'\0');
                ++fields;
            } else {
                d.record.push_back(c);
            }
            stored = true;
        }
        if (!stored) {
            d.record.clear();
            return 0;
        }
        d.record.push_back(u'\0');
        return fields;
    } catch (const std::bad_alloc&) {
        d.record = std::u16string();
        MsgBox(kCaution, u"領域確保に失敗しました。", MsgStyle::OkExclamation);
        return -1;
    }
}

std::u16string_view CMyFile::GetField(int i) {
    Impl& d = *d_;
    if (i < 0 || d.record.empty()) return {};
    std::size_t start = 0;
    for (int k = 0; k < i; ++k) {
        std::size_t end = d.record.find(u'\0', start);
        if (end == std::u16string::npos || end + 1 >= d.record.size()) return {};
        start = end + 1;
    }
    d.cursor = static_cast<std::ptrdiff_t>(start);
    return d.FieldAt(start);
}

std::u16string_view CMyFile::NextField() {
    Impl& d = *d_;
    if (d.record.empty()) return {};
    std::size_t start = 0;
    if (d.cursor >= 0) {
        std::size_t end = d.record.find(u'\0', static_cast<std::size_t>(d.cursor));
        if (end == std::u16string::npos || end + 1 >= d.record.size()) {
            d.cursor = static_cast<std::ptrdiff_t>(d.record.size());  // past the last field
            return {};
        }
        start = end + 1;
    }
    d.cursor = static_cast<std::ptrdiff_t>(start);
    return d.FieldAt(start);
}

int CMyFile::NextFieldInt() { return U16ToInt(NextField()); }

int CMyFile::FindLine(std::u16string_view key) {
    bool wrapped = false;
    for (;;) {
        int n = ReadLine(1);
        if (n < 0) return 0;
        if (n == 0) {
            if (wrapped || !d_->IsOpen()) return 0;
            wrapped = true;
            if (Seek(0, kBegin) < 0) return 0;
            continue;
        }
        if (d_->FieldAt(0) == key) {
            d_->cursor = 0;
            return n;
        }
    }
}

int CMyFile::WriteText(std::u16string_view text) { return d_->WriteFileText(text); }

int CMyFile::WriteField(std::u16string_view text) {
    Impl& d = *d_;
    if (d.fieldsOnLine > 0) {
        if (d.code == kCodeAnsi) {
            if (!d.Put("\t", 1)) return 0;
        } else if (!d.Put("\t\0", 2)) {
            return 0;
        }
    }
    ++d.fieldsOnLine;
    return d.WriteFileText(text);
}

int CMyFile::WriteFieldInt(int value) { return WriteField(IntToU16(value)); }

int CMyFile::WriteEol() {
    Impl& d = *d_;
    d.fieldsOnLine = 0;
    if (d.code == kCodeAnsi) return d.Put("\r\n", 2) ? 2 : 0;
    return d.Put("\r\0\n\0", 4) ? 4 : 0;
}

int CMyFile::WriteBom() {
    Impl& d = *d_;
    d.fieldsOnLine = 0;
    if (d.code != 0) return 0;
    return d.Put("\xFF\xFE", 2) ? 2 : 0;
}

int CMyFile::SkipBom() {
    Impl& d = *d_;
    if (!d.IsOpen()) return 0;
    if (!d.CanRead()) return -1;
    // Two bytes from the current position, straight from the file.
    long long start = d.LogicalPosition();
    if (start < 0 || !d.FlushWrites()) return -1;
    d.rlen = d.rpos = 0;
    ::lseek(d.fd, static_cast<off_t>(start), SEEK_SET);
    unsigned char two[2];
    std::size_t got = 0;
    while (got < 2) {
        ssize_t r = ::read(d.fd, two + got, 2 - got);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return -1;
        if (r == 0) break;
        got += static_cast<std::size_t>(r);
    }
    if (got == 2 && two[0] == 0xFF && two[1] == 0xFE) return 2;
    // Back to where the two bytes began (the start, for the usual first call),
    // so that a caller may skip several marks in a row.
    ::lseek(d.fd, static_cast<off_t>(start), SEEK_SET);
    return 0;
}
