// What the table export and import tools of the embedded store share: their
// key=value parameters (on the command line or in a parameter file), the log
// that goes to the terminal and to the LOG file, the logon with its password
// prompt, the wait for the store while another session (Velmo's) holds it,
// and the end of a run. Their texts are Japanese, as a Japanese client's are.
#pragma once

#include "base/ConsoleToolBase.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct DumpToolArgs {
    ToolLogon logon;
    std::string file = "expdat.dmp";
    std::string log;                  // empty: the terminal only
    std::vector<std::string> tables;  // names as the store keeps them
    bool rows = true;
    bool ignore = false;
    bool emptyFirst = false;          // TABLE_EXISTS_ACTION=TRUNCATE: the rows are replaced
    std::string fromUser, toUser;     // upper case; empty when not given
};

// Reads the arguments: USERID (or a first bare argument) as
// user[/password][@service], and the keys in allowedKeys (upper case) besides
// USERID. Anything else fails with the reason in error.
std::optional<DumpToolArgs> ReadDumpToolArgs(const std::vector<std::string>& args,
                                             const std::vector<std::string_view>& allowedKeys, std::string& error);

// "(\"T\", U)" -> {"T", "U"}: quoted names as written, bare names upper-cased.
// Nothing for an open quote or an empty name.
std::optional<std::vector<std::string>> ParseTableList(std::string_view text);

// The tool's messages: each line to standard output and to the log file.
class ToolLog {
public:
    ToolLog() = default;
    ~ToolLog();
    ToolLog(const ToolLog&) = delete;
    ToolLog& operator=(const ToolLog&) = delete;
    // Starts the log file anew; false when it cannot be written.
    bool Open(const std::string& path);
    void Line(const std::string& text);

private:
    std::FILE* file_ = nullptr;
};

// Ctrl+C (SIGINT), the terminal closing (SIGHUP) and SIGTERM do not end a
// tool where it stands: while a StopSignals lives they are noted, and the
// tool stops at its next StopPoint, ends its transaction and says in its log
// what became of the tables. A second signal of the same kind ends it at once.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();  // the handlers before it are back
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;
    // The signal that asked the tool to stop; 0 when none has.
    static int Caught();
    // "Ctrl+C" and the like, for the log.
    static std::string Reason(int signal);

private:
    struct Saved;
    std::unique_ptr<Saved> saved_;
};

// Thrown at a stop point after a stop signal.
class ToolStopped : public DbProviderError {
public:
    ToolStopped() : DbProviderError("stopped by a signal") {}
};

// Throws ToolStopped when a stop signal has come.
void StopPoint();

// Opens the session, asking for a missing password in the terminal.
// Throws DbProviderError.
std::unique_ptr<DbSession> ConnectDumpTool(DumpToolArgs& args);

// Ends the run with its exit code: in a terminal (input and output both one)
// the user is asked to press Enter first, so the window that a program
// opened for the tool stays until its result has been read; not after the
// terminal closed or the tool was told to end (SIGHUP, SIGTERM).
int EndOfRun(int code);

// Runs the attempt again while the store is locked by another session (as the
// server waits for a lock), at most about a minute; other errors go through.
// After a stop signal a failed attempt throws ToolStopped.
void WhileStoreLocked(const std::function<void()>& attempt);

// The first column of the first row as UTF-8; empty without a row.
std::string QueryText(DbSession& session, std::string_view sql);
