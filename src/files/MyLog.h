// The two logs of the working folder: the optional trace "Velmo.log" (numbered
// entries, UTF-16LE with byte-order mark, each entry on disk at once) and the
// last-error log "VelmoErr.log" (rewritten for every error). Passwords in the
// texts are hidden before they are written (SecretMask.h).
#pragma once

#include <optional>
#include <string_view>

// Closes the trace if open and restarts numbering at 0; with on = 1 creates
// "Velmo.log" anew (silently stays closed when it cannot be created).
void LogOpen(int on);
bool IsLogOpen();
// One entry "n:text" CR LF while the trace is open; nothing otherwise.
void LogWrite(std::u16string_view text);

// Rewrites "VelmoErr.log" with the time, the message and, when given, the SQL.
// A file that cannot be written is left as it was, silently: false.
bool ErrLogWrite(std::u16string_view message, std::optional<std::u16string_view> sql = std::nullopt);
