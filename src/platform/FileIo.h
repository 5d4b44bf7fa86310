// File-system basics: paths are UTF-16 inside and UTF-8 on disk; saves go
// through a temporary file that replaces the old one only when complete.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

// UTF-16 path to the UTF-8 name the file system takes.
std::string NativePath(std::u16string_view path);

// 0 missing, 1 file, 2 folder.
int PathKind(std::u16string_view path);
bool RemoveFile(std::u16string_view path);  // true when removed or already missing
bool MakeFolder(std::u16string_view path);  // one level; true when it exists afterwards
bool RenamePath(std::u16string_view from, std::u16string_view to);

// Writes a file atomically: bytes go to a temporary file in the same folder;
// Commit() renames it over the target. Destroyed without Commit(), the
// temporary file is removed and the old file stays whole.
//
// The temporary file has a short name of its own (".~" + a hash of the file's
// name + a random tail), so a file name of any allowed length can be saved,
// and the leftovers of a save that was killed can be found again: they are
// removed by the next save of the same file and by RemoveStaleSaves. A target
// that is a symbolic link is written through the link; a replaced file keeps
// its mode (and, where the user may, its owner).
class SaveFile {
public:
    SaveFile() = default;
    ~SaveFile();
    SaveFile(const SaveFile&) = delete;
    SaveFile& operator=(const SaveFile&) = delete;

    // False when the path is empty or names a folder, or the temporary file
    // cannot be made. newMode is the mode of a file that does not exist yet
    // (before the umask).
    bool Open(std::u16string_view path, unsigned newMode = 0666);
    bool IsOpen() const { return fd_ >= 0; }
    bool Write(const void* data, std::size_t n);  // false once any write failed
    bool Commit();                                // false when a write or the rename failed
    void Abandon();                               // drops the temporary file
    int Fd() const { return fd_; }
    bool Failed() const { return failed_; }

private:
    int fd_ = -1;
    bool failed_ = false;
    std::string target_;
    std::string temp_;
};

// Removes the temporary files of saves that were killed before they ended,
// from one folder. A save still running in another process holds a lock on its
// temporary file, and its file is left alone.
void RemoveStaleSaves(std::u16string_view folder);
