// Which console tools (the line-mode SQL client, the table export and the
// table import) serve a connection. They follow the connection's provider: a
// real server reached through ODBC gets the server maker's client tools from
// PATH; the embedded store gets the program's own stand-ins, installed beside
// the program, since the real tools cannot reach the store.
#pragma once

#include <string>
#include <string_view>

enum class ConsoleTool { SqlPlus, Export, Import };

// The program to start: a bare name ("sqlplus", "exp", "imp") that the
// starter looks up in PATH, or the stand-in's path in programFolder (the
// folder of the running program).
std::u16string ConsoleToolProgram(std::string_view provider, ConsoleTool tool, std::u16string_view programFolder);
