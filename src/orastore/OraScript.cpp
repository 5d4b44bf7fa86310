#include "orastore/OraScript.h"

#include "dbclient/DbProvider.h"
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

bool IsSqlPlusCommand(const std::vector<OraToken>& t) {
    if (t.empty()) return false;
    for (std::string_view w : {"SET", "PROMPT", "SPOOL", "REM", "REMARK", "EXIT", "QUIT", "WHENEVER", "CONNECT", "SHOW",
                               "DEFINE", "UNDEFINE", "COLUMN", "COL", "TTITLE", "BTITLE", "PAUSE", "CLEAR", "BREAK",
                               "COMPUTE", "TIMING", "ACCEPT", "VARIABLE", "PRINT"})
        if (OraIsWord(t[0], w)) return true;
    return OraIsSymbol(t[0], "@");
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// What is still open at a line end: nothing, a text, a quoted name or a comment.
struct OpenState {
    enum Kind { None, Text, QText, Name, Comment } kind = None;
    char closer = '\'';  // for QText: the character before the closing quote
};

// Skips past the end of what is open; npos when the line does not close it.
std::size_t CloseOpen(std::string_view line, OpenState& st) {
    std::size_t i = 0;
    switch (st.kind) {
    case OpenState::None: return 0;
    case OpenState::Comment: {
        const std::size_t end = line.find("*/");
        if (end == std::string_view::npos) return std::string_view::npos;
        st.kind = OpenState::None;
        return end + 2;
    }
    case OpenState::QText:
        for (; i + 1 < line.size(); ++i)
            if (line[i] == st.closer && line[i + 1] == '\'') {
                st.kind = OpenState::None;
                return i + 2;
            }
        return std::string_view::npos;
    case OpenState::Text:
    case OpenState::Name: {
        const char q = st.kind == OpenState::Text ? '\'' : '"';
        while (i < line.size()) {
            if (line[i] == q) {
                if (i + 1 < line.size() && line[i + 1] == q) {
                    i += 2;
                    continue;
                }
                st.kind = OpenState::None;
                return i + 1;
            }
            ++i;
        }
        return std::string_view::npos;
    }
    }
    return 0;
}

// The state a token left open at the end of a line.
OpenState OpenAfter(const OraToken& t) {
    OpenState st;
    if (t.closed) return st;
    if (t.kind == OraTokKind::Comment) st.kind = OpenState::Comment;
    else if (t.kind == OraTokKind::Quoted) st.kind = OpenState::Name;
    else if (t.kind == OraTokKind::String || t.kind == OraTokKind::Blob) {
        std::string_view s = t.text;
        if (!s.empty() && (s[0] == 'n' || s[0] == 'N')) s.remove_prefix(1);
        if (s.size() >= 3 && (s[0] == 'q' || s[0] == 'Q')) {
            st.kind = OpenState::QText;
            const char open = s[2];
            st.closer = open == '[' ? ']' : open == '{' ? '}' : open == '(' ? ')' : open == '<' ? '>' : open;
        } else {
            st.kind = OpenState::Text;
        }
    }
    return st;
}

}  // namespace

std::vector<OraScriptStatement> SplitOraScript(std::string_view script, std::vector<OraScriptNote>* skipped) {
    std::vector<OraScriptStatement> out;
    for (OraScriptItem& item : SplitOraScriptItems(script)) {
        if (!item.command) out.push_back({item.line, std::move(item.text)});
        else if (skipped) skipped->push_back({item.line, std::move(item.text)});
    }
    return out;
}

std::vector<OraScriptItem> SplitOraScriptItems(std::string_view script) {
    std::vector<OraScriptItem> out;
    std::string buffer;
    std::vector<OraToken> head;  // the first significant tokens of the statement (they tell a block)
    std::vector<std::string> headText;
    bool significant = false, plsql = false;
    int lineNo = 0, startLine = 0;
    OpenState open;
    auto flush = [&](std::string_view text, bool ended = true) {
        if (significant && !OraLexSignificant(text).empty()) out.push_back({startLine, false, ended, std::string(text)});
        buffer.clear();
        head.clear();
        headText.clear();
        significant = plsql = false;
        open = OpenState{};
    };
    std::size_t pos = 0;
    while (pos < script.size()) {
        std::size_t end = script.find('\n', pos);
        if (end == std::string_view::npos) end = script.size();
        std::string_view line = script.substr(pos, end - pos);
        pos = end + 1;
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A '/' line ends a statement, but not when it sits inside an open string or comment.
        if (open.kind == OpenState::None && Trim(line) == "/") {
            flush(buffer);
            continue;
        }
        const bool wasOpen = open.kind != OpenState::None;
        std::size_t from = CloseOpen(line, open);
        std::vector<OraToken> tokens;
        if (from != std::string_view::npos) tokens = OraLex(line.substr(from));
        std::vector<OraToken> sig;
        for (const OraToken& t : tokens)
            if (t.kind != OraTokKind::Space && t.kind != OraTokKind::Comment) sig.push_back(t);
        if (!significant && !wasOpen) {
            if (IsSqlPlusCommand(sig)) {
                out.push_back({lineNo, true, true, std::string(line)});
                continue;
            }
            buffer.clear();  // blank and comment lines before a statement are not part of it
            startLine = lineNo;
        }
        const std::size_t lineStart = buffer.size();
        buffer.append(line);
        buffer += '\n';
        if (!tokens.empty()) {
            const OpenState after = OpenAfter(tokens.back());
            if (after.kind != OpenState::None) open = after;
        }
        significant = significant || !sig.empty();
        if (head.size() < 6) {
            for (const OraToken& t : sig) {
                if (head.size() >= 6) break;
                headText.emplace_back(t.text);
                head.push_back({t.kind, headText.back(), t.closed});
            }
            // the views point into headText, which may have moved: point them again
            for (std::size_t k = 0; k < head.size(); ++k) head[k].text = headText[k];
            plsql = IsPlsqlStart(head);
        }
        if (plsql || open.kind != OpenState::None || from == std::string_view::npos) continue;
        // the last token of the line that is no blank and no line comment
        for (auto it = tokens.rbegin(); it != tokens.rend(); ++it) {
            if (it->kind == OraTokKind::Space) continue;
            if (it->kind == OraTokKind::Comment && it->text.substr(0, 2) == "--") continue;
            if (OraIsSymbol(*it, ";")) {
                const std::size_t cut = lineStart + from + static_cast<std::size_t>(it->text.data() - line.substr(from).data());
                flush(std::string_view(buffer).substr(0, cut));
            }
            break;
        }
    }
    flush(buffer, false);
    return out;
}

OraScriptRun RunOraScript(DbSession& session, std::string_view script,
                          const std::function<void(int line, const std::string& error)>& onError,
                          std::vector<OraScriptNote>* skipped) {
    const std::vector<OraScriptStatement> statements = SplitOraScript(script, skipped);
    OraScriptRun run;
    run.statements = statements.size();
    session.Begin();
    for (const OraScriptStatement& s : statements) {
        try {
            std::unique_ptr<DbCursor> cursor = session.Prepare(s.text);
            while (cursor->Step()) {
            }
        } catch (const DbProviderError& e) {
            ++run.failed;
            if (onError) onError(s.line, e.what());
        }
    }
    session.Commit();
    return run;
}
