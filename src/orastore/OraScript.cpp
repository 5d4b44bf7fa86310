#include "orastore/OraScript.h"

#include "orastore/OraLexer.h"

namespace {

bool IsPlsqlStart(const std::vector<OraToken>& t) {
    if (t.empty()) return false;
    if (OraIsWord(t[0], "BEGIN") || OraIsWord(t[0], "DECLARE")) return true;
    if (!OraIsWord(t[0], "CREATE")) return false;
    std::size_t i = 1;
    if (i + 1 < t.size() && OraIsWord(t[i], "OR") && OraIsWord(t[i + 1], "REPLACE")) i += 2;
    if (i < t.size() && (OraIsWord(t[i], "EDITIONABLE") || OraIsWord(t[i], "NONEDITIONABLE"))) ++i;
    if (i >= t.size()) return false;
    for (std::string_view w : {"PROCEDURE", "FUNCTION", "PACKAGE", "TRIGGER", "TYPE"})
        if (OraIsWord(t[i], w)) return true;
    return false;
}

bool IsSqlPlusCommand(std::string_view line) {
    const std::vector<OraToken> t = OraLexSignificant(line);
    if (t.empty()) return false;
    for (std::string_view w : {"SET", "PROMPT", "SPOOL", "REM", "REMARK", "EXIT", "QUIT", "WHENEVER", "CONNECT",
                               "SHOW", "DEFINE", "UNDEFINE", "COLUMN", "TTITLE", "BTITLE", "PAUSE"})
        if (OraIsWord(t[0], w)) return true;
    return t[0].kind == OraTokKind::Symbol && t[0].text == "@";
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::vector<OraScriptStatement> SplitOraScript(std::string_view script) {
    std::vector<OraScriptStatement> out;
    for (OraScriptItem& item : SplitOraScriptItems(script))
        if (!item.command) out.push_back({item.line, std::move(item.text)});
    return out;
}

std::vector<OraScriptItem> SplitOraScriptItems(std::string_view script) {
    std::vector<OraScriptItem> out;
    std::string buffer;
    int lineNo = 0, startLine = 0;
    auto flush = [&](std::string_view text, bool ended = true) {
        if (!OraLexSignificant(text).empty()) out.push_back({startLine, false, ended, std::string(text)});
        buffer.clear();
    };
    std::size_t pos = 0;
    while (pos < script.size()) {
        std::size_t end = script.find('\n', pos);
        if (end == std::string_view::npos) end = script.size();
        std::string_view line = script.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const bool inStatement = !OraLexSignificant(buffer).empty();
        // A '/' line ends a statement, but not when it sits inside an open string or comment.
        if (Trim(line) == "/") {
            const std::vector<OraToken> all = OraLex(buffer);
            const bool open = !all.empty() && !all.back().closed;
            if (!open) {
                flush(buffer);
                continue;
            }
        }
        if (!inStatement) {
            if (IsSqlPlusCommand(line)) {
                out.push_back({lineNo, true, true, std::string(line)});
                continue;
            }
            buffer.clear();
            startLine = lineNo;
        }
        buffer.append(line);
        buffer += '\n';
        const std::vector<OraToken> all = OraLex(buffer);
        std::vector<OraToken> sig;
        for (const OraToken& t : all)
            if (t.kind != OraTokKind::Space && t.kind != OraTokKind::Comment) sig.push_back(t);
        if (IsPlsqlStart(sig)) continue;  // ends at its '/' line
        for (auto it = all.rbegin(); it != all.rend(); ++it) {
            if (it->kind == OraTokKind::Space) continue;
            if (it->kind == OraTokKind::Comment && it->text.substr(0, 2) == "--") continue;
            if (it->kind == OraTokKind::Symbol && it->text == ";") {
                const std::size_t cut = static_cast<std::size_t>(it->text.data() - buffer.data());
                flush(std::string_view(buffer).substr(0, cut));
            }
            break;
        }
    }
    flush(buffer, false);
    return out;
}
