#include "orastore/OraErrors.h"

#include "orastore/OraCatalog.h"
#include "orastore/OraDialectChecks.h"
#include "orastore/OraFunctionNames.h"
#include "orastore/OraLexer.h"
#include "orastore/SqliteUtil.h"

#include <sqlite3.h>

#include <algorithm>
#include <cstdlib>
#include <new>
#include <utility>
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


// ---- SQLite's refusals in Oracle's words ----

// One failure of SQLite, as the rules below read it.
struct SqliteFailure {
    int primary;                 // SQLite's primary result code
    std::string_view msg;        // SQLite's message
    std::string_view rest;       // the message after the prefix its rule matched
    const OraErrorContext& ctx;
};

using TextOf = std::string (*)(const SqliteFailure&);

// A message starting with `prefix` and holding `part` (each when given), or a
// failure with the primary code `primary`, gets `text` or what `build` makes.
struct ErrorRule {
    std::string_view prefix, part;
    int primary = 0;
    const char* text = nullptr;
    TextOf build = nullptr;
};

constexpr ErrorRule Prefix(std::string_view prefix, const char* text) { return {prefix, {}, 0, text, nullptr}; }
constexpr ErrorRule Prefix(std::string_view prefix, TextOf build) { return {prefix, {}, 0, nullptr, build}; }
constexpr ErrorRule Holds(std::string_view part, const char* text) { return {{}, part, 0, text, nullptr}; }
constexpr ErrorRule Holds(std::string_view part, TextOf build) { return {{}, part, 0, nullptr, build}; }
constexpr ErrorRule PrefixHolds(std::string_view prefix, std::string_view part, const char* text) {
    return {prefix, part, 0, text, nullptr};
}
constexpr ErrorRule Code(int primary, const char* text) { return {{}, {}, primary, text, nullptr}; }
constexpr ErrorRule Code(int primary, TextOf build) { return {{}, {}, primary, nullptr, build}; }

bool Matches(const ErrorRule& rule, const SqliteFailure& f) {
    if (rule.primary) return f.primary == rule.primary;
    return StartsWith(f.msg, rule.prefix) && (rule.part.empty() || f.msg.find(rule.part) != std::string_view::npos);
}

// "no such column: t.c": a function a server calls without parentheses, else
// the name quoted part by part.
std::string NoSuchColumnText(const SqliteFailure& f) {
    std::string name = Upper(f.rest);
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

// The owner, table and columns of a failed constraint ("T.A, T.B" after the
// message's prefix), the table as the statement names it where it does.
struct FailedColumns {
    std::string owner, table;
    std::vector<std::string> columns;
};

FailedColumns FailedColumnsOf(const SqliteFailure& f) {
    FailedColumns c;
    SplitColumns(f.rest, c.table, c.columns);
    auto [owner, target] = TargetTable(f.ctx);
    c.owner = std::move(owner);
    if (!target.empty()) c.table = std::move(target);
    return c;
}

std::string UniqueText(const SqliteFailure& f) {
    const FailedColumns c = FailedColumnsOf(f);
    std::optional<std::string> name;
    try {
        name = CatalogFindKeyConstraint(f.ctx.db, c.owner, c.table, c.columns);
    } catch (const DbProviderError&) {
        // The text names the table instead: the statement has failed already.
    }
    return "ORA-00001: unique constraint (" + (name ? *name : c.owner + "." + c.table) + ") violated";
}

std::string NotNullText(const SqliteFailure& f) {
    const FailedColumns c = FailedColumnsOf(f);
    const std::string column = c.columns.empty() ? std::string() : c.columns.front();
    if (IsUpdate(f.ctx)) return "ORA-01407: cannot update (" + Quoted(c.owner, c.table, column) + ") to NULL";
    return "ORA-01400: cannot insert NULL into (" + Quoted(c.owner, c.table, column) + ")";
}

// The store's own checks say by their name's head which rule of a column
// failed; any other check is the user's constraint.
std::string CheckText(const SqliteFailure& f) {
    const std::string name(f.rest);
    auto [owner, table] = TargetTable(f.ctx);
    if (StartsWith(name, "VELMO$N$")) return "ORA-01722: invalid number";
    if (StartsWith(name, "VELMO$P$")) return "ORA-01438: value larger than specified precision allowed for this column";
    if (StartsWith(name, "VELMO$D$")) return "ORA-01861: literal does not match format string";
    if (StartsWith(name, "VELMO$X$")) return "ORA-01465: invalid hex number";
    if (StartsWith(name, "VELMO$L$")) {
        const std::string column = name.substr(8);
        std::string text = "ORA-12899: value too large for column " + Quoted(owner, table, column);
        if (auto max = CharLength(f.ctx.db, owner, table, column)) text += " (maximum: " + std::to_string(*max) + ")";
        return text;
    }
    return "ORA-02290: check constraint (" + owner + "." + name + ") violated";
}

// "table T has N columns but M values were supplied" / "M values for N columns"
std::string ValueCountText(const SqliteFailure& f) {
    const std::string_view msg = f.msg;
    std::size_t i = 0;
    auto nextNumber = [&]() -> long long {
        while (i < msg.size() && !(msg[i] >= '0' && msg[i] <= '9')) ++i;
        long long v = -1;
        while (i < msg.size() && msg[i] >= '0' && msg[i] <= '9') v = (v < 0 ? 0 : v) * 10 + (msg[i++] - '0');
        return v;
    };
    const long long a = nextNumber();
    const long long b = nextNumber();
    const bool tooFew = msg.find("values were supplied") != std::string_view::npos ? b < a : a < b;
    return tooFew ? "ORA-00947: not enough values" : "ORA-00913: too many values";
}

// "sub-select returns N columns - expected M"
std::string SubSelectText(const SqliteFailure& f) {
    const long long got = std::atoll(std::string(f.rest).c_str());
    const std::size_t at = f.msg.find("expected ");
    const long long expected = at == std::string_view::npos ? 0 : std::atoll(std::string(f.msg.substr(at + 9)).c_str());
    return got < expected ? "ORA-00947: not enough values" : "ORA-00913: too many values";
}

std::string SyntaxText(const SqliteFailure& f) {
    return SyntaxErrorText(f.ctx.oracleSql, IsQueryWord(f.ctx),
                           f.msg.find("unrecognized token") != std::string_view::npos);
}

// "name() may not be used as a window function": an aggregate of a server is
// analytic there too.
std::string WindowAggregateText(const SqliteFailure& f) {
    const std::string name = Upper(f.msg.substr(0, f.msg.find('(')));
    if (oradialect::IsOracleAggregateFunction(name)) return Unsupported(name + " as an analytic function");
    return "ORA-00923: FROM keyword not found where expected";
}

std::string InvalidIdentifier(std::string_view name) { return "ORA-00904: \"" + Upper(name) + "\": invalid identifier"; }

std::string ExpressionDepthText(const SqliteFailure& f) {
    return Unsupported("expressions nested deeper than " + Limit(f.ctx, SQLITE_LIMIT_EXPR_DEPTH) + " levels");
}

// Anything else SQLite refuses in a statement is a form the store does not
// take: named by SQLite's own words, which say what it was.
std::string RefusedFormText(const SqliteFailure& f) {
    return IsQueryWord(f.ctx) ? Unsupported(f.msg) : "ORA-00900: invalid SQL statement";
}

// In order: the first rule that matches gives the text.
constexpr ErrorRule kErrorRules[] = {
    Prefix("ORA-", [](const SqliteFailure& f) { return std::string(f.msg); }),
    Prefix("no such table: ", "ORA-00942: table or view does not exist"),
    Prefix("no such view: ", "ORA-00942: table or view does not exist"),
    Prefix("no such column: ", NoSuchColumnText),
    Prefix("no such function: ", [](const SqliteFailure& f) { return UnknownFunctionText(f.rest, f.ctx); }),
    Prefix("ambiguous column name", "ORA-00918: column ambiguously defined"),
    Prefix("wrong number of arguments", "ORA-00909: invalid number of arguments"),
    Prefix("UNIQUE constraint failed: ", UniqueText),
    Prefix("NOT NULL constraint failed: ", NotNullText),
    Prefix("CHECK constraint failed: ", CheckText),
    Holds("values were supplied", ValueCountText),
    Holds(" values for ", ValueCountText),
    Holds("incomplete input", SyntaxText),
    Holds("syntax error", SyntaxText),
    Holds("unrecognized token", SyntaxText),
    Prefix("misuse of aggregate", "ORA-00934: group function is not allowed here"),
    Holds("aggregate functions are not allowed", "ORA-00934: group function is not allowed here"),
    Prefix("misuse of window function", "ORA-30483: window  functions are not allowed here"),
    Holds(" has no column named ", [](const SqliteFailure& f) { return InvalidIdentifier(f.msg.substr(f.msg.rfind(' ') + 1)); }),
    Holds("ORDER BY term out of range", "ORA-01785: ORDER BY item must be the number of a SELECT-list expression"),
    Holds("ORDER BY term does not match", "ORA-01785: ORDER BY item must be the number of a SELECT-list expression"),
    Holds("do not have the same number of result columns", "ORA-01789: query block has incorrect number of result columns"),
    Prefix("sub-select returns ", SubSelectText),
    Prefix("row value misused", "ORA-00913: too many values"),
    Prefix("only a single result allowed", "ORA-00913: too many values"),
    Holds("HAVING clause on a non-aggregate query", "ORA-00979: not a GROUP BY expression"),
    Holds("GROUP BY clause is required before HAVING", "ORA-00979: not a GROUP BY expression"),
    Prefix("DISTINCT aggregates must have exactly one argument", "ORA-00909: invalid number of arguments"),
    Holds("circularly defined", "ORA-01731: circular view definition encountered"),
    PrefixHolds("cannot modify ", "because it is a view", "ORA-01732: data manipulation operation not legal on this view"),
    Holds("may not be modified", "ORA-01031: insufficient privileges"),
    Holds("already exists", "ORA-00955: name is already used by an existing object"),
    Prefix("no such index", "ORA-01418: specified index does not exist"),
    Holds("NATURAL join may not have", "ORA-00933: SQL command not properly ended"),
    Holds("clause should come after", "ORA-00933: SQL command not properly ended"),
    Prefix("unknown join type", "ORA-00905: missing keyword"),
    Prefix("unknown or unsupported join type", "ORA-00905: missing keyword"),
    Prefix("cannot join using column ", [](const SqliteFailure& f) { return InvalidIdentifier(f.rest.substr(0, f.rest.find(' '))); }),
    Prefix("ESCAPE expression must be a single character", "ORA-01425: escape character must be character string of length 1"),
    PrefixHolds("expected ", " columns for ", "ORA-01730: invalid number of column names specified"),
    Holds("may not be used as a window function", WindowAggregateText),
    Prefix("DISTINCT is not supported for window functions",
           [](const SqliteFailure&) { return Unsupported("DISTINCT in an analytic function"); }),
    Prefix("RANGE with offset PRECEDING/FOLLOWING requires one ORDER BY expression",
           "ORA-30486: invalid window aggregation group in the window specification"),
    Prefix("recursive aggregate queries not supported",
           "ORA-32486: unsupported operation in recursive branch of recursive WITH clause"),
    Prefix("multiple references to recursive table",
           "ORA-32486: unsupported operation in recursive branch of recursive WITH clause"),
    Prefix("multiple recursive references", "ORA-32486: unsupported operation in recursive branch of recursive WITH clause"),
    Prefix("too many columns", "ORA-01792: maximum number of columns in a table or view is 1000"),
    Prefix("too many levels of trigger recursion", "ORA-00036: maximum number of recursive SQL levels (50) exceeded"),
    Prefix("there is already another table or index with this name", "ORA-00955: name is already used by an existing object"),
    // The limits SQLite is built with, beyond which a server still goes on.
    Prefix("too many arguments on function ",
           [](const SqliteFailure& f) {
               return Unsupported("a call with more than " + Limit(f.ctx, SQLITE_LIMIT_FUNCTION_ARG) + " arguments");
           }),
    Prefix("too many terms in compound SELECT",
           [](const SqliteFailure& f) {
               return Unsupported("more than " + Limit(f.ctx, SQLITE_LIMIT_COMPOUND_SELECT) +
                                  " queries joined by UNION, INTERSECT or MINUS");
           }),
    Prefix("Expression tree is too large", ExpressionDepthText),
    Prefix("parser stack overflow", ExpressionDepthText),
    Prefix("too many FROM clause terms", [](const SqliteFailure&) { return Unsupported("more than 64 tables in one query"); }),
    Prefix("at most 64 tables in a join", [](const SqliteFailure&) { return Unsupported("more than 64 tables in one query"); }),
    Prefix("LIKE or GLOB pattern too complex",
           [](const SqliteFailure& f) {
               return Unsupported("LIKE patterns longer than " + Limit(f.ctx, SQLITE_LIMIT_LIKE_PATTERN_LENGTH) + " bytes");
           }),
    Prefix("too many SQL variables",
           [](const SqliteFailure& f) {
               return Unsupported("more than " + Limit(f.ctx, SQLITE_LIMIT_VARIABLE_NUMBER) + " bind variables");
           }),
    Prefix("no such collation sequence: ", [](const SqliteFailure& f) { return Unsupported("COLLATE " + Upper(f.rest)); }),
    Prefix("object name reserved for internal use",
           [](const SqliteFailure&) { return Unsupported("names beginning with SQLITE_"); }),
    Prefix("no tables specified", "ORA-00923: FROM keyword not found where expected"),
    Prefix("no such savepoint", "ORA-01086: savepoint never established in this session or is invalid"),
    Holds("string or blob too big", "ORA-01489: result of string concatenation is too large"),
    Code(SQLITE_TOOBIG, "ORA-01489: result of string concatenation is too large"),
    Holds("not authorized", "ORA-01031: insufficient privileges"),
    Code(SQLITE_AUTH, "ORA-01031: insufficient privileges"),
    Holds("integer overflow", "ORA-01426: numeric overflow"),
    Code(SQLITE_BUSY, "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired"),
    Code(SQLITE_LOCKED, "ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired"),
    Code(SQLITE_READONLY, "ORA-16000: database or pluggable database open for read-only access"),
    Code(SQLITE_CORRUPT, "ORA-01578: ORACLE data block corrupted"),
    Code(SQLITE_NOTADB, "ORA-01578: ORACLE data block corrupted"),
    Code(SQLITE_FULL, "ORA-01653: unable to extend table"),
    Code(SQLITE_NOMEM, "ORA-04030: out of process memory"),
    Code(SQLITE_INTERRUPT, "ORA-01013: user requested cancel of current operation"),
    Code(SQLITE_ERROR, RefusedFormText),
    Code(SQLITE_RANGE, RefusedFormText),
    Code(SQLITE_MISMATCH, RefusedFormText),
    Code(SQLITE_CONSTRAINT, RefusedFormText),
};

}  // namespace

std::string OraErrorText(int code, std::string_view msg, const OraErrorContext& ctx) {
    for (const ErrorRule& rule : kErrorRules) {
        const SqliteFailure f{code & 0xff, msg, msg.substr(std::min(rule.prefix.size(), msg.size())), ctx};
        if (!Matches(rule, f)) continue;
        return rule.build ? rule.build(f) : std::string(rule.text);
    }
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
