#include "dbclient/ConsoleTools.h"

std::u16string ConsoleToolProgram(std::string_view provider, ConsoleTool tool, std::u16string_view programFolder) {
    if (provider == "odbc") {
        switch (tool) {
        case ConsoleTool::SqlPlus: return u"sqlplus";
        case ConsoleTool::Export: return u"exp";
        case ConsoleTool::Import: return u"imp";
        }
    }
    std::u16string path(programFolder);
    if (!path.empty() && path.back() != u'/') path += u'/';
    switch (tool) {
    case ConsoleTool::SqlPlus: return path + u"velmo_sqlplus";
    case ConsoleTool::Export: return path + u"velmo_exp";
    case ConsoleTool::Import: return path + u"velmo_imp";
    }
    return path;
}
