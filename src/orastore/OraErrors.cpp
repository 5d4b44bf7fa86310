#include "orastore/OraErrors.h"

#include "orastore/OraCatalog.h"
#include "orastore/OraDialectChecks.h"
#include "orastore/OraFunctionNames.h"
#include "orastore/OraLexer.h"
#include "orastore/SqliteUtil.h"

#include <sqlite3.h>

#include <cstdlib>
#include <new>
#include <vector>
#include "platform/GccWarnings.h"

namespace {

constexpr const char* kUnsupported = "ORA-03001: unimplemented feature";

bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }

std::string Upper(std::string_view s) { return OraUpperAscii(s); }

// The table an INSERT, UPDATE or DELETE writes: owner (or the user) and name.
std::pair<std::string, std::string> TargetTable(const OraErrorContext& ctx) {
    const std::vector<OraToken> t = OraLexSignificant(ctx.oracleSql);
    std::size_t i = 0;
    if (i < t.size() && (OraIsWord(t[i], "INSERT") || OraIsWord(t[i], "DELETE"))) {
        ++i;
        if (i < t.size() && (OraIsWord(t[i], "INTO") || OraIsWord(t[i], "FROM"))) ++i;
    } else if (i < t.size() && OraIsWord(t[i], "UPDATE")) {
        ++i;
    } else {
        return {ctx.user, {}};
    }
    if (i >= t.size() || (t[i].kind != OraTokKind::Word && t[i].kind != OraTokKind::Quoted)) return {ctx.user, {}};
    std::string first = OraNameOf(t[i]);
    if (i + 2 < t.size() && t[i + 1].kind == OraTokKind::Symbol && t[i + 1].text == "." &&
        (t[i + 2].kind == OraTokKind::Word || t[i + 2].kind == OraTokKind::Quoted))
        return {first, OraNameOf(t[i + 2])};
    return {ctx.user, first};
}

bool IsUpdate(const OraErrorContext& ctx) {
    const std::vector<OraToken> t = OraLexSignificant(ctx.oracleSql);
    return !t.empty() && OraIsWord(t[0], "UPDATE");
}

std::string Quoted(std::string_view owner, std::string_view table, std::string_view column) {
    VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
    return "\"" + std::string(owner) + "\".\"" + std::string(table) + "\".\"" + std::string(column) + "\"";
    VELMO_STRING_COPY_WARNINGS_ON
}

// "T.A, T.B" -> table T, columns A, B
void SplitColumns(std::string_view list, std::string& table, std::vector<std::string>& columns) {
    while (!list.empty()) {
        const std::size_t comma = list.find(", ");
        std::string_view item = list.substr(0, comma);
        const std::size_t dot = item.rfind('.');
        if (dot != std::string_view::npos) {
            table = std::string(item.substr(0, dot));
            columns.emplace_back(item.substr(dot + 1));
        } else {
            columns.emplace_back(item);
        }
        if (comma == std::string_view::npos) break;
        list.remove_prefix(comma + 2);
    }
}

std::optional<std::int64_t> CharLength(sqlite3* db, const std::string& owner, const std::string& table,
                                       const std::string& column) {
    try {
        if (auto def = CatalogLoadTable(db, owner, table))
            for (const OraColumnDef& c : def->columns)
                if (c.name == column) return c.dataType == "RAW" ? c.dataLength : c.charLength;
    } catch (const DbProviderError&) {
        // Only the error text loses its limit: the statement has failed already.
    }
    return std::nullopt;
}

// The store's own refusal of what a server would run, naming the construct.
std::string Unsupported(std::string_view what) { return std::string(kUnsupported) + " (" + std::string(what) + ")"; }

std::string Limit(const OraErrorContext& ctx, int limit) {
    return ctx.db ? std::to_string(sqlite3_limit(ctx.db, limit, -1)) : std::string("the store's limit of");
}

// A call SQLite found no function for: a built-in function of a server the
// store lacks, a PL/SQL function or package the store keeps but never runs,
// else an unknown name ("PKG"."FN" for a package's).
std::string UnknownFunctionText(std::string_view called, const OraErrorContext& ctx) {
    const std::string name = Upper(called);
    if (oradialect::IsOracleBuiltinFunction(name)) return Unsupported("function " + name);
    const std::size_t dot = name.find('.');
    const std::string head = name.substr(0, dot);
    if (StartsWith(head, "DBMS_") || StartsWith(head, "UTL_")) return Unsupported("package " + head);
    std::optional<std::string> type;
    try {
        if (ctx.db) type = CatalogObjectType(ctx.db, ctx.user, head);
    } catch (const DbProviderError&) {
        // The text names the call as unknown: the statement has failed already.
    }
    if (type && (*type == "FUNCTION" || *type == "PACKAGE")) return Unsupported("calling PL/SQL " + name);
    if (dot == std::string::npos) return "ORA-00904: \"" + name + "\": invalid identifier";
    return "ORA-00904: \"" + head + "\".\"" + name.substr(dot + 1) + "\": invalid identifier";
}

bool IsQueryWord(const OraErrorContext& ctx) {
    const std::vector<OraToken> t = OraLexSignificant(ctx.oracleSql);
    if (t.empty()) return false;
    for (std::string_view w : {"SELECT", "INSERT", "UPDATE", "DELETE", "WITH", "MERGE"})
        if (OraIsWord(t[0], w)) return true;
    return t[0].kind == OraTokKind::Symbol && t[0].text == "(";
}

}  // namespace

std::string OraErrorText(int code, std::string_view msg, const OraErrorContext& ctx) {
    if (StartsWith(msg, "ORA-")) return std::string(msg);
    const int primary = code & 0xff;
    if (StartsWith(msg, "no such table: ") || StartsWith(msg, "no such view: "))
        return "ORA-00942: table or view does not exist";
    if (StartsWith(msg, "no such column: ")) {
        std::string name = Upper(msg.substr(16));
        // a function a server calls without parentheses
        for (std::string_view niladic : {"DBTIMEZONE", "SESSIONTIMEZONE", "UID"})
            if (name == niladic) return Unsupported("function " + name);
        std::string quoted;
        std::size_t start = 0;
        for (;;) {
            const std::size_t dot = name.find('.', start);
            VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
            quoted += "\"" + name.substr(start, dot - start) + "\"";
            VELMO_STRING_COPY_WARNINGS_ON
            if (dot == std::string::npos) break;
            quoted += ".";
            start = dot + 1;
        }
        return "ORA-00904: " + quoted + ": invalid identifier";
    }
    if (StartsWith(msg, "no such function: ")) return UnknownFunctionText(msg.substr(18), ctx);
    if (StartsWith(msg, "ambiguous column name")) return "ORA-00918: column ambiguously defined";
    if (StartsWith(msg, "wrong number of arguments")) return "ORA-00909: invalid number of arguments";
    if (StartsWith(msg, "UNIQUE constraint failed: ")) {
        std::string table;
        std::vector<std::string> columns;
        SplitColumns(msg.substr(26), table, columns);
        auto [owner, target] = TargetTable(ctx);
        if (!target.empty()) table = target;
        std::optional<std::string> name;
        try {
            name = CatalogFindKeyConstraint(ctx.db, owner, table, columns);
        } catch (const DbProviderError&) {
            // The text names the table instead: the statement has failed already.
        }
        return "ORA-00001: unique constraint (" + (name ? *name : owner + "." + table) + ") violated";
    }
    if (StartsWith(msg, "NOT NULL constraint failed: ")) {
        std::string table;
        std::vector<std::string> columns;
        SplitColumns(msg.substr(28), table, columns);
        auto [owner, target] = TargetTable(ctx);
        if (!target.empty()) table = target;
        const std::string column = columns.empty() ? std::string() : columns.front();
        if (IsUpdate(ctx)) return "ORA-01407: cannot update (" + Quoted(owner, table, column) + ") to NULL";
        return "ORA-01400: cannot insert NULL into (" + Quoted(owner, table, column) + ")";
    }
    if (StartsWith(msg, "CHECK constraint failed: ")) {
        const std::string name(msg.substr(25));
        auto [owner, table] = TargetTable(ctx);
        if (StartsWith(name, "VELMO$N$")) return "ORA-01722: invalid number";
        if (StartsWith(name, "VELMO$P$")) return "ORA-01438: value larger than specified precision allowed for this column";
        if (StartsWith(name, "VELMO$D$")) return "ORA-01861: literal does not match format string";
        if (StartsWith(name, "VELMO$L$")) {
            const std::string column = name.substr(8);
            std::string text = "ORA-12899: value too large for column " + Quoted(owner, table, column);
            if (auto max = CharLength(ctx.db, owner, table, column)) text += " (maximum: " + std::to_string(*max) + ")";
            return text;
        }
        return "ORA-02290: check constraint (" + owner + "." + name + ") violated";
    }
    if (msg.find("values were supplied") != std::string_view::npos || msg.find(" values for ") != std::string_view::npos) {
        // "table T has N columns but M values were supplied" / "M values for N columns"
        long long a = -1, b = -1;
        std::size_t i = 0;
        auto nextNumber = [&]() -> long long {
            while (i < msg.size() && !(msg[i] >= '0' && msg[i] <= '9')) ++i;
            long long v = -1;
            while (i < msg.size() && msg[i] >= '0' && msg[i] <= '9') v = (v < 0 ? 0 : v) * 10 + (msg[i++] - '0');
            return v;
        };
        a = nextNumber();
        b = nextNumber();
        const bool tooFew = msg.find("values were supplied") != std::string_view::npos ? b < a : a < b;
        return tooFew ? "ORA-00947: not enough values" : "ORA-00913: too many values";
    }
    if (msg.find("incomplete input") != std::string_view::npos || msg.find("syntax error") != std::string_view::npos ||
        msg.find("unrecognized token") != std::string_view::npos)
        return SyntaxErrorText(ctx.oracleSql, IsQueryWord(ctx), msg.find("unrecognized token") != std::string_view::npos);
    if (StartsWith(msg, "misuse of aggregate") || msg.find("aggregate functions are not allowed") != std::string_view::npos)
        return "ORA-00934: group function is not allowed here";
    if (StartsWith(msg, "misuse of window function")) return "ORA-30483: window  functions are not allowed here";
    if (msg.find(" has no column named ") != std::string_view::npos)
        return "ORA-00904: \"" + Upper(msg.substr(msg.rfind(' ') + 1)) + "\": invalid identifier";
    if (msg.find("ORDER BY term out of range") != std::string_view::npos ||
        msg.find("ORDER BY term does not match") != std::string_view::npos)
        return "ORA-01785: ORDER BY item must be the number of a SELECT-list expression";
    if (msg.find("do not have the same number of result columns") != std::string_view::npos)
        return "ORA-01789: query block has incorrect number of result columns";
    if (StartsWith(msg, "sub-select returns ")) {
        // "sub-select returns N columns - expected M"
        const long long got = std::atoll(std::string(msg.substr(19)).c_str());
        const std::size_t at = msg.find("expected ");
        const long long expected = at == std::string_view::npos ? 0 : std::atoll(std::string(msg.substr(at + 9)).c_str());
        return got < expected ? "ORA-00947: not enough values" : "ORA-00913: too many values";
    }
    if (StartsWith(msg, "row value misused") || StartsWith(msg, "only a single result allowed"))
        return "ORA-00913: too many values";
    if (msg.find("HAVING clause on a non-aggregate query") != std::string_view::npos ||
        msg.find("GROUP BY clause is required before HAVING") != std::string_view::npos)
        return "ORA-00979: not a GROUP BY expression";
    if (StartsWith(msg, "DISTINCT aggregates must have exactly one argument")) return "ORA-00909: invalid number of arguments";
    if (msg.find("circularly defined") != std::string_view::npos) return "ORA-01731: circular view definition encountered";
    if (StartsWith(msg, "cannot modify ") && msg.find("because it is a view") != std::string_view::npos)
        return "ORA-01732: data manipulation operation not legal on this view";
    if (msg.find("may not be modified") != std::string_view::npos) return "ORA-01031: insufficient privileges";
    if (msg.find("already exists") != std::string_view::npos) return "ORA-00955: name is already used by an existing object";
    if (StartsWith(msg, "no such index")) return "ORA-01418: specified index does not exist";
    if (msg.find("NATURAL join may not have") != std::string_view::npos ||
        msg.find("clause should come after") != std::string_view::npos)
        return "ORA-00933: SQL command not properly ended";
    if (StartsWith(msg, "unknown join type") || StartsWith(msg, "unknown or unsupported join type"))
        return "ORA-00905: missing keyword";
    if (StartsWith(msg, "cannot join using column ")) {
        const std::string_view rest = msg.substr(25);
        return "ORA-00904: \"" + Upper(rest.substr(0, rest.find(' '))) + "\": invalid identifier";
    }
    if (StartsWith(msg, "ESCAPE expression must be a single character"))
        return "ORA-01425: escape character must be character string of length 1";
    if (StartsWith(msg, "expected ") && msg.find(" columns for ") != std::string_view::npos)
        return "ORA-01730: invalid number of column names specified";
    if (msg.find("may not be used as a window function") != std::string_view::npos) {
        // "name() may not be used ...": an aggregate of a server is analytic there too
        const std::string name = Upper(msg.substr(0, msg.find('(')));
        if (oradialect::IsOracleAggregateFunction(name)) return Unsupported(name + " as an analytic function");
        return "ORA-00923: FROM keyword not found where expected";
    }
    if (StartsWith(msg, "DISTINCT is not supported for window functions"))
        return Unsupported("DISTINCT in an analytic function");
    if (StartsWith(msg, "RANGE with offset PRECEDING/FOLLOWING requires one ORDER BY expression"))
        return "ORA-30486: invalid window aggregation group in the window specification";
    if (StartsWith(msg, "recursive aggregate queries not supported") ||
        StartsWith(msg, "multiple references to recursive table") || StartsWith(msg, "multiple recursive references"))
        return "ORA-32486: unsupported operation in recursive branch of recursive WITH clause";
    if (StartsWith(msg, "too many columns")) return "ORA-01792: maximum number of columns in a table or view is 1000";
    if (StartsWith(msg, "too many levels of trigger recursion"))
        return "ORA-00036: maximum number of recursive SQL levels (50) exceeded";
    if (StartsWith(msg, "there is already another table or index with this name"))
        return "ORA-00955: name is already used by an existing object";
    // The limits SQLite is built with, beyond which a server still goes on.
    if (StartsWith(msg, "too many arguments on function "))
        return Unsupported("a call with more than " + Limit(ctx, SQLITE_LIMIT_FUNCTION_ARG) + " arguments");
    if (StartsWith(msg, "too many terms in compound SELECT"))
        return Unsupported("more than " + Limit(ctx, SQLITE_LIMIT_COMPOUND_SELECT) +
                           " queries joined by UNION, INTERSECT or MINUS");
    if (StartsWith(msg, "Expression tree is too large") || StartsWith(msg, "parser stack overflow"))
        return Unsupported("expressions nested deeper than " + Limit(ctx, SQLITE_LIMIT_EXPR_DEPTH) + " levels");
    if (StartsWith(msg, "too many FROM clause terms") || StartsWith(msg, "at most 64 tables in a join"))
        return Unsupported("more than 64 tables in one query");
    if (StartsWith(msg, "LIKE or GLOB pattern too complex"))
        return Unsupported("LIKE patterns longer than " + Limit(ctx, SQLITE_LIMIT_LIKE_PATTERN_LENGTH) + " bytes");
    if (StartsWith(msg, "too many SQL variables"))
        return Unsupported("more than " + Limit(ctx, SQLITE_LIMIT_VARIABLE_NUMBER) + " bind variables");
    if (StartsWith(msg, "no such collation sequence: ")) return Unsupported("COLLATE " + Upper(msg.substr(28)));
    if (StartsWith(msg, "object name reserved for internal use")) return Unsupported("names beginning with SQLITE_");
    if (StartsWith(msg, "no tables specified")) return "ORA-00923: FROM keyword not found where expected";
    if (StartsWith(msg, "no such savepoint")) return "ORA-01086: savepoint never established in this session or is invalid";
    if (msg.find("string or blob too big") != std::string_view::npos || primary == SQLITE_TOOBIG)
        return "ORA-01489: result of string concatenation is too large";
    if (msg.find("not authorized") != std::string_view::npos || primary == SQLITE_AUTH)
        return "ORA-01031: insufficient privileges";
    if (msg.find("integer overflow") != std::string_view::npos) return "ORA-01426: numeric overflow";
    if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
        return "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired";
    if (primary == SQLITE_READONLY) return "ORA-16000: database or pluggable database open for read-only access";
    if (primary == SQLITE_CORRUPT || primary == SQLITE_NOTADB) return "ORA-01578: ORACLE data block corrupted";
    if (primary == SQLITE_FULL) return "ORA-01653: unable to extend table";
    if (primary == SQLITE_NOMEM) return "ORA-04030: out of process memory";
    if (primary == SQLITE_INTERRUPT) return "ORA-01013: user requested cancel of current operation";
    // Anything else SQLite refuses in a statement is a form the store does not
    // take: named by SQLite's own words, which say what it was.
    if (primary == SQLITE_ERROR || primary == SQLITE_RANGE || primary == SQLITE_MISMATCH || primary == SQLITE_CONSTRAINT)
        return IsQueryWord(ctx) ? Unsupported(msg) : "ORA-00900: invalid SQL statement";
    return std::string("ORA-00600: internal error code, arguments: [store], [") + sqlite3_errstr(code) + "]";
}

std::string SyntaxErrorText(std::string_view oracleSql, bool query, bool badCharacter) {
    int depth = 0;
    bool extraClose = false;
    for (const OraToken& t : OraLex(oracleSql)) {
        if (!t.closed) {
            if (t.kind == OraTokKind::String) return "ORA-01756: quoted string not properly terminated";
            if (t.kind == OraTokKind::Quoted) return "ORA-01740: missing double quote in identifier";
            return "ORA-01742: comment not terminated properly";
        }
        if (OraIsSymbol(t, "(")) ++depth;
        if (OraIsSymbol(t, ")") && --depth < 0) extraClose = true;
    }
    if (depth > 0) return "ORA-00907: missing right parenthesis";
    if (badCharacter && !extraClose) return "ORA-00911: invalid character";
    if (query && !extraClose) {
        std::string list = oradialect::SelectListError(oracleSql);
        if (!list.empty()) return list;
    }
    return query || extraClose ? "ORA-00933: SQL command not properly ended" : "ORA-00900: invalid SQL statement";
}

std::string OraErrorOf(const std::exception& e, std::string_view step) {
    if (dynamic_cast<const DbProviderError*>(&e)) return e.what();
    if (dynamic_cast<const std::bad_alloc*>(&e)) return "ORA-04030: out of process memory";
    return "ORA-00600: internal error code, arguments: [" + std::string(step) + "], [" + e.what() + "]";
}
