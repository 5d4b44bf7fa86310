#include "files/CMyIni.h"

#include "platform/CMyFile.h"
#include "platform/Text.h"

CMyIni::CMyIni() : file_(std::make_unique<CMyFile>()) {}

CMyIni::~CMyIni() = default;

int CMyIni::OpenRead(std::u16string_view path) {
    int r = file_->Open(path, CMyFile::kRead, CMyFile::kCodeUnicode);
    if (r == 0) {
        state_ = 1;
        // Every mark at the start: an editor may have added a second one.
        while (file_->SkipBom() == 2) {
        }
    } else {
        state_ = -1;
    }
    return r;
}

void CMyIni::Close() {
    file_->Close();
    if (state_ > 0) state_ = 0;
}

std::u16string CMyIni::ReadString(std::u16string_view key, std::u16string_view def) {
    if (state_ == 1) state_ = file_->ReadLine(1) == 2 ? 2 : 0;
    if (state_ == 2 && file_->GetField(0) == key) {
        state_ = 1;
        return std::u16string(file_->GetField(1));
    }
    return std::u16string(def);
}

int CMyIni::ReadInt(std::u16string_view key, int def) {
    std::u16string v = ReadString(key, u"");
    return v.empty() ? def : U16ToInt(v);
}

bool CMyIni::ReadBool(std::u16string_view key, bool def) {
    std::u16string v = ReadString(key, u"");
    if (v.empty()) return def;
    if (v.front() == u'T') return true;
    if (v.front() == u'F') return false;
    return def;
}

int CMyIni::OpenWrite(std::u16string_view path) {
    writeFailed_ = false;
    int r = file_->Open(path, CMyFile::kWrite, CMyFile::kCodeUnicode);
    if (r == 0 && file_->WriteBom() == 0) writeFailed_ = true;
    return r;
}

bool CMyIni::CloseWrite() {
    bool ok = file_->Close();
    return ok && !writeFailed_;
}

void CMyIni::WriteString(std::u16string_view key, std::u16string_view value) {
    // A TAB or line break would split the record and end the reading of every
    // later key: the value is cut there.
    value = value.substr(0, value.find_first_of(u"\t\r\n"));
    if (file_->WriteField(key) == 0 && !key.empty()) writeFailed_ = true;
    if (file_->WriteField(value) == 0 && !value.empty()) writeFailed_ = true;
    if (file_->WriteEol() == 0) writeFailed_ = true;
}

void CMyIni::WriteInt(std::u16string_view key, int value) { WriteString(key, IntToU16(value)); }

void CMyIni::WriteBool(std::u16string_view key, bool value) { WriteString(key, value ? u"T" : u"F"); }
