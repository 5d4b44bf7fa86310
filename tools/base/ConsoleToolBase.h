// The shared base of the command-line tools that stand in for the database
// maker's console tools (the line-mode SQL client, the table export and
// import) and of the store tool: passwords read without echo and wiped, the
// logon text "user[/password][@service]", the login through the services
// file, key=value arguments with their parameter files, and script text of
// any of the program's codes.
//
// A password is never taken from the program's own command line: the tools
// are started with "/nolog" or a parameter file, or prompt in their terminal.
#pragma once

#include "dbclient/DbProvider.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A password string wiped when it goes.
class Secret {
public:
    Secret() = default;
    ~Secret() { Wipe(); }
    Secret(const Secret&) = delete;
    Secret& operator=(const Secret&) = delete;
    Secret(Secret&& other) noexcept;
    Secret& operator=(Secret&& other) noexcept;
    std::string& Text() { return text_; }
    const std::string& Text() const { return text_; }
    void Wipe();

private:
    std::string text_;
};

// One line of standard input without its line end; false at the end of input
// with nothing read.
bool ReadInputLine(std::string& out);

// Reads a password: from the terminal without echo after the prompt (and a
// second time when confirm is set), else one line of standard input. False
// (after a message on standard error) when it is empty or the two differ.
bool ReadPassword(const char* prompt, Secret& secret, bool confirm);

// "user[/password][@service]"; each part may be enclosed in double quotes
// (so a password may hold '/', '@' or blanks). "/nolog" is not a logon.
struct ToolLogon {
    std::string user;
    Secret password;
    bool hasPassword = false;
    std::string service;
};
std::optional<ToolLogon> ParseLogon(std::string_view text);

// Opens a session for the logon: the service is resolved through the
// services file (servicesFile empty: the per-user default). Throws
// DbProviderError with the ORA- text of the failure.
std::unique_ptr<DbSession> ConnectLogon(const ToolLogon& logon, std::u16string_view servicesFile = {});

// The arguments of a key=value tool ("KEY=VALUE", keys without letter case,
// upper-cased here; a value may be enclosed in double quotes). "PARFILE=FILE"
// reads more arguments from the file, one or more per line, blank-separated;
// lines starting with '#' are comments. Unknown keys are kept for the tool
// to judge.
struct ToolParam {
    std::string key;
    std::string value;
};
struct ToolParams {
    std::vector<ToolParam> items;
    std::vector<std::string> bare;  // arguments without '=' (a logon, as a rule)
    std::string error;              // why the arguments could not be read; empty when they were
    // The last value of a key; nothing when it is not given.
    std::optional<std::string> Value(std::string_view key) const;
};
ToolParams ParseToolParams(const std::vector<std::string>& args);

// A text file's bytes as UTF-8: UTF-16LE after its byte-order mark, UTF-8
// (with or without its mark) when valid, else CP932 (the code of the
// program's definition files). False when the file cannot be read.
bool ReadScriptFile(const std::string& path, std::string& utf8);

// A path made absolute against the current folder.
std::string AbsolutePath(const std::string& path);
