// Where the program and the user's folders live, and the run stamp. Plain
// standard library only, so the core units can call it.
#pragma once

#include <string>
#include <string_view>

// The user's folders by the kinds the program asks for, without a trailing '/':
//   0 desktop and 4 documents (XDG user folders, ~/.config/user-dirs.dirs),
//   1 autostart, 2 none (empty), 3 the menu's applications folder,
//   5 the system's program folder "/usr",
//   6 application data = the XDG config home (~/.config),
//   7 kind 6 + "/Mirtal/Velmo".
// Any other kind gives the empty text.
std::u16string SpecialFolder(int kind);

// The same from a given home folder and config home (an empty config home
// means home + "/.config"); SpecialFolder() passes the user's own.
std::u16string SpecialFolderOf(int kind, std::u16string_view home, std::u16string_view configHome);

// The folder an XDG user-dirs file names for a key such as "XDG_DESKTOP_DIR"
// ("$HOME/..." or an absolute path); empty when the file or key is missing or
// the value is neither.
std::u16string ReadUserDir(std::u16string_view userDirsFile, std::string_view key, std::u16string_view home);

// Full path of the running program ("/opt/velmo/Velmo"); empty when unknown.
std::u16string ExecutablePath();

// The run stamp: the time of day at the call as "HHmmss" (from the replaceable clock).
std::u16string RunStamp();
