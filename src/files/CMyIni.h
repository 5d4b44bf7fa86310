// The sequential key/value settings file of a project ("ini.prj"): UTF-16LE
// with byte-order mark, one record per key (key, TAB, value, CR LF) in a
// fixed order. Reading is forgiving: each record answers only the request that
// comes when it is the next unread record; anything else gives the default.
#pragma once

#include <memory>
#include <string>
#include <string_view>

class CMyFile;

class CMyIni {
public:
    CMyIni();
    ~CMyIni();
    CMyIni(const CMyIni&) = delete;
    CMyIni& operator=(const CMyIni&) = delete;

    // The result of CMyFile::Open (0 done). A byte-order mark is skipped.
    int OpenRead(std::u16string_view path);
    void Close();

    std::u16string ReadString(std::u16string_view key, std::u16string_view def);
    int ReadInt(std::u16string_view key, int def);
    bool ReadBool(std::u16string_view key, bool def);

    // The result of CMyFile::Open (0 done); the byte-order mark is written.
    int OpenWrite(std::u16string_view path);
    // True when every record reached the file; otherwise the old file is kept.
    bool CloseWrite();

    void WriteString(std::u16string_view key, std::u16string_view value);
    void WriteInt(std::u16string_view key, int value);
    void WriteBool(std::u16string_view key, bool value);

    // 1 next request reads the next record, 2 a record waits for its key,
    // 0 reading stopped, -1 the file could not be opened.
    int State() const { return state_; }

private:
    std::unique_ptr<CMyFile> file_;
    int state_ = 0;
    bool writeFailed_ = false;
};
