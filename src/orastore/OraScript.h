// Splits an Oracle-flavoured SQL script into statements, as SQL*Plus reads
// one: a statement ends with ';' as the last token of a line (not inside a
// string or comment); a PL/SQL block (CREATE [OR REPLACE] PROCEDURE, FUNCTION,
// PACKAGE, TRIGGER, TYPE; BEGIN; DECLARE) ends with a line holding only '/',
// which also ends any other statement. SQL*Plus commands (REM, PROMPT, SET,
// SPOOL, DEFINE, WHENEVER, COLUMN, EXIT, ...) between statements are skipped
// and reported. Each line is read once, so the time is linear in the script.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

class DbSession;

struct OraScriptStatement {
    int line = 0;      // 1-based line where the statement starts
    std::string text;  // without the ending ';' or '/'
};

// A SQL*Plus command line that was skipped.
struct OraScriptNote {
    int line = 0;
    std::string text;
};

std::vector<OraScriptStatement> SplitOraScript(std::string_view script, std::vector<OraScriptNote>* skipped = nullptr);

// The same reading with the SQL*Plus command lines kept, for a tool that runs
// them: each item is a statement or one command line, in script order.
struct OraScriptItem {
    int line = 0;          // 1-based line where the item starts
    bool command = false;  // a SQL*Plus command line (text as written, without its line end)
    bool ended = true;     // ended by ';' or '/' (false: the script stopped inside the statement)
    std::string text;      // a statement without the ending ';' or '/'
};

std::vector<OraScriptItem> SplitOraScriptItems(std::string_view script);

// Runs a script on a session as the store tool does: statement by statement
// in one transaction committed at the end (as SQL*Plus commits at its exit;
// a definition commits the work before it). A failing statement is reported
// with its line and the run goes on. Returns the number of failures.
struct OraScriptRun {
    std::size_t statements = 0;
    int failed = 0;
};
OraScriptRun RunOraScript(DbSession& session, std::string_view script,
                          const std::function<void(int line, const std::string& error)>& onError,
                          std::vector<OraScriptNote>* skipped = nullptr);
