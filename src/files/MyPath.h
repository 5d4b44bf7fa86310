// The three folders of the program (program, working and project folder), the
// path builders over them, the file names of the project folder by kind, and
// the user's special folders. Folders always end with '/'. Results are
// returned by value.
#pragma once

#include <string>
#include <string_view>

#include "model/ObjType.h"

// What MakeFileName builds: prefix and suffix around the file-safe name.
enum FILE_KIND : int {
    FK_SQL = 0,          // prefix by object kind, ".sql" (definition files, saved SQL)
    FK_LAYOUT = 1,       // "_FD_" ... ".fd"
    FK_OBJMARK = 2,      // "_OD_" ... ".od"
    FK_FDLOCAL = 3,      // "_FD_" ... ".fd2"
    FK_TMP = 4,          // "_TMP_" ... ".tmp"
    FK_FOLDER = 5,       // type 0 "databak", type 1 "simple_dmp", else the bare name
    FK_BACKUP_DAY = 6,   // "databak/" ... yyyyMMdd ".txt"
    FK_BACKUP_TIME = 7,  // "databak/" ... yyyyMMddHHmmss ".txt"
    FK_PLAIN = 8,        // a plain file of the project folder
    FK_DUMPLIST = 9,     // "simple_dmp/" ... ".lst"
    FK_DUMPLOG = 10,     // "simple_dmp/" ... ".log"
    FK_DUMP = 11,        // "simple_dmp/" ... yyyyMMddHHmmss ".dmp"
    FK_DUMPFILE = 12,    // "simple_dmp/" ...
};

// Longest path the program builds, in UTF-16 units (a Windows path buffer).
inline constexpr std::size_t kMaxPath = 260;
// Longest file-safe name, in UTF-16 units.
inline constexpr std::size_t kMaxSafeName = 130;
// Longest path component the file system takes, in UTF-8 bytes.
inline constexpr std::size_t kMaxComponentBytes = 255;

// Program folder from the running executable; working and project folder
// become the same. Returns the project folder.
std::u16string InitExePath();
// The same from a given executable path (cut after its last '/').
std::u16string InitExePathFrom(std::u16string_view executable);

// 0 set; -1 with a notice when the path is empty or too long (folder unchanged).
// Setting a folder removes the temporary files that killed saves left in it.
int SetBasePath(std::u16string_view path);
int SetProjectPath(std::u16string_view path);

// The folders themselves, each ending with '/'.
std::u16string GetExePath();
std::u16string GetBasePath();
std::u16string GetProjectPath();

// Folder + name; when too long, a notice and the empty text.
std::u16string GetExeFilePath(std::u16string_view name);
std::u16string GetBaseFilePath(std::u16string_view name);

// Special folder of the kind (0 desktop, 1 autostart, 2 none, 3 applications,
// 4 documents, 5 "/usr", 6 the user's configuration folder, 7 kind 6 +
// "/Mirtal/Velmo") without a trailing '/', then "/" + name when a name is given.
// The empty text for an unknown kind or when the folder cannot be found.
std::u16string GetSpecialPath(int kind, std::u16string_view name = {});

// The name made file-safe: the characters files cannot hold become their
// full-width forms; cut at 130 units with a notice.
std::u16string MakeSafeName(std::u16string_view name);

// Path in the project folder for the kind, object kind and name. The empty
// text, which every caller takes as a failure, when the path would leave the
// folder: too long (with the notice), a name with a control character, or a
// last part "." or "..".
std::u16string MakeFileName(int kind, OBJ_TYPE type, std::u16string_view name);

// 0 empty or missing, 1 a file, 2 a folder.
int CheckPath(std::u16string_view path);

// Adds the extension (with its point) when the file name has none; with
// replace set, an existing extension is replaced.
void SetFileExt(std::u16string& path, std::u16string_view ext, int replace);
