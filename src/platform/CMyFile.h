// The program's own tab-separated text files: records of fields, fields
// separated by TAB, records ended by CR LF on writing and by CR on reading (LF
// dropped). Reads UTF-16LE; writes UTF-16LE or the ANSI code page (CP932).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

class CMyFile {
public:
    static constexpr int kCodeAnsi = 10;    // the ANSI code page
    static constexpr int kCodeUnicode = 0;  // UTF-16LE (any value but 10)
    enum Mode { kRead = 0, kWrite = 1, kReadWrite = 2 };
    enum Origin { kBegin = 0, kCurrent = 1, kEnd = 2 };

    CMyFile();
    ~CMyFile();
    CMyFile(const CMyFile&) = delete;
    CMyFile& operator=(const CMyFile&) = delete;

    // 0 done; -2 a file is already open; -1 the file could not be opened or the mode is unknown.
    // A file opened for writing is written to a temporary file that replaces the
    // target only when Close() completes it.
    int Open(std::u16string_view path, int mode, int code);
    // Closes the file. For a file opened for writing: true when every write and
    // the final replacement succeeded (else the old file is left whole).
    bool Close();
    // Closes a file opened for writing without replacing the target: what was
    // written is dropped and the old file stays whole. Otherwise as Close().
    void Abandon();
    bool IsOpen() const;
    std::u16string_view GetErrMsg() const;

    int Write(const void* bytes, int count);
    int WriteW(std::u16string_view chars);
    long long Seek(long long distance, int origin);

    // Reads the next record: the number of fields (>= 1), 0 at the end, -1 on failure.
    int ReadLine(int split);
    // Field i of the current record, or the empty text. Valid until the next
    // ReadLine, FindLine or Close.
    std::u16string_view GetField(int i);
    std::u16string_view NextField();
    int NextFieldInt();
    int FindLine(std::u16string_view key);

    int WriteText(std::u16string_view text);
    int WriteField(std::u16string_view text);
    int WriteFieldInt(int value);
    int WriteEol();
    int WriteBom();
    int SkipBom();

    // The part of a path after its last separator (and after a drive's "X:").
    static std::u16string GetFileName(std::u16string_view path);

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};
