#include "orastore/OraDdl.h"

#include "orastore/OraCatalog.h"
#include "orastore/OraDialect.h"
#include "orastore/OraErrors.h"
#include "orastore/OraObjects.h"
#include "orastore/OraTokenCursor.h"
#include "orastore/OraValues.h"
#include "orastore/SqliteUtil.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <cmath>
#include <optional>

namespace {

[[noreturn]] void Fail(const std::string& text) { throw DbProviderError(text); }

using Tokens = OraTokenCursor;

std::vector<std::string> NameList(Tokens& tk) {
    std::vector<std::string> names;
    tk.ExpectSymbol("(", "ORA-00906: missing left parenthesis");
    do {
        names.push_back(tk.Name());
    } while (tk.AcceptSymbol(","));
    tk.ExpectSymbol(")", "ORA-00907: missing right parenthesis");
    return names;
}

// ---- column types ----

OraColumnDef ParseType(Tokens& tk, std::string name) {
    OraColumnDef c;
    c.name = std::move(name);
    const OraToken* t = tk.Peek();
    if (!t || t->kind != OraTokKind::Word) Fail("ORA-00902: invalid datatype");
    const std::string w = OraUpperAscii(tk.Next().text);
    auto optLength = [&](long long def, bool required) -> long long {
        if (!tk.IsSymbol("(")) {
            if (required) Fail("ORA-00906: missing left parenthesis");
            return def;
        }
        tk.AcceptSymbol("(");
        const long long n = tk.Integer("ORA-00910: specified length too long for its datatype");
        if (tk.AcceptWord("CHAR")) c.charUsed = "C";
        else if (tk.AcceptWord("BYTE")) c.charUsed = "B";
        tk.ExpectSymbol(")", "ORA-00907: missing right parenthesis");
        return n;
    };
    if (w == "VARCHAR2" || w == "VARCHAR" || w == "CHAR" || w == "CHARACTER" || w == "NCHAR" || w == "NVARCHAR2") {
        const bool national = w == "NCHAR" || w == "NVARCHAR2";
        const bool fixed = w == "CHAR" || w == "CHARACTER" || w == "NCHAR";
        if (fixed && tk.AcceptWord("VARYING")) Fail("ORA-00902: invalid datatype");
        const long long n = optLength(1, !fixed);
        const long long max = fixed ? 2000 : 4000;
        if (n < 1 || n > max) Fail(n < 1 ? "ORA-01723: zero-length columns are not allowed"
                                         : "ORA-00910: specified length too long for its datatype");
        c.dataType = national ? (fixed ? "NCHAR" : "NVARCHAR2") : (fixed ? "CHAR" : "VARCHAR2");
        c.charLength = n;
        if (national) {
            c.charUsed = "C";
            c.dataLength = 2 * n;
        } else {
            if (c.charUsed.empty()) c.charUsed = "B";
            c.dataLength = c.charUsed == "C" ? std::min<long long>(4 * n, max) : n;
        }
        return c;
    }
    if (w == "NUMBER" || w == "NUMERIC" || w == "DECIMAL" || w == "DEC") {
        c.dataType = "NUMBER";
        c.dataLength = 22;
        if (tk.AcceptSymbol("(")) {
            if (tk.AcceptSymbol("*")) {
                c.precision = std::nullopt;
            } else {
                const long long p = tk.Integer("ORA-01727: numeric precision specifier is out of range (1 to 38)");
                if (p < 1 || p > 38) Fail("ORA-01727: numeric precision specifier is out of range (1 to 38)");
                c.precision = p;
            }
            if (tk.AcceptSymbol(",")) {
                const bool negative = tk.AcceptSymbol("-");
                long long s = tk.Integer("ORA-01728: numeric scale specifier is out of range (-84 to 127)");
                if (negative) s = -s;
                if (s < -84 || s > 127) Fail("ORA-01728: numeric scale specifier is out of range (-84 to 127)");
                c.scale = s;
            } else if (c.precision) {
                c.scale = 0;
            }
            tk.ExpectSymbol(")", "ORA-00907: missing right parenthesis");
        } else if (w != "NUMBER") {
            c.scale = 0;
        }
        return c;
    }
    if (w == "INTEGER" || w == "INT" || w == "SMALLINT") {
        c.dataType = "NUMBER";
        c.dataLength = 22;
        c.scale = 0;
        return c;
    }
    if (w == "FLOAT" || w == "REAL" || w == "DOUBLE") {
        if (w == "DOUBLE") tk.ExpectWord("PRECISION", "ORA-00902: invalid datatype");
        c.dataType = "FLOAT";
        c.dataLength = 22;
        c.precision = w == "REAL" ? 63 : 126;
        if (w == "FLOAT" && tk.AcceptSymbol("(")) {
            const long long p = tk.Integer("ORA-01724: floating point precision is out of range (1 to 126)");
            if (p < 1 || p > 126) Fail("ORA-01724: floating point precision is out of range (1 to 126)");
            c.precision = p;
            tk.ExpectSymbol(")", "ORA-00907: missing right parenthesis");
        }
        return c;
    }
    if (w == "DATE") {
        c.dataType = "DATE";
        c.dataLength = 7;
        return c;
    }
    if (w == "TIMESTAMP") {
        long long n = 6;
        if (tk.AcceptSymbol("(")) {
            n = tk.Integer("ORA-30088: datetime/interval precision is out of range");
            if (n < 0 || n > 9) Fail("ORA-30088: datetime/interval precision is out of range");
            tk.ExpectSymbol(")", "ORA-00907: missing right parenthesis");
        }
        c.dataType = "TIMESTAMP(" + std::to_string(n) + ")";
        c.dataLength = 11;
        c.scale = n;
        if (tk.AcceptWord("WITH")) {
            const bool local = tk.AcceptWord("LOCAL");
            tk.ExpectWord("TIME", "ORA-00902: invalid datatype");
            tk.ExpectWord("ZONE", "ORA-00902: invalid datatype");
            c.dataType += local ? " WITH LOCAL TIME ZONE" : " WITH TIME ZONE";
            c.dataLength = local ? 11 : 13;
        }
        return c;
    }
    if (w == "BINARY_DOUBLE" || w == "BINARY_FLOAT") {
        c.dataType = w;
        c.dataLength = w == "BINARY_DOUBLE" ? 8 : 4;
        return c;
    }
    if (w == "CLOB" || w == "NCLOB" || w == "BLOB") {
        c.dataType = w;
        c.dataLength = 4000;
        return c;
    }
    if (w == "RAW") {
        const long long n = optLength(0, true);
        if (n < 1 || n > 2000) Fail("ORA-00910: specified length too long for its datatype");
        c.dataType = "RAW";
        c.dataLength = n;
        c.charUsed.clear();
        return c;
    }
    if (w == "LONG") {
        c.dataType = tk.AcceptWord("RAW") ? "LONG RAW" : "LONG";
        c.dataLength = 0;
        return c;
    }
    if (w == "ROWID") {
        c.dataType = "ROWID";
        c.dataLength = 10;
        return c;
    }
    Fail("ORA-00902: invalid datatype");
}

bool IsNumberType(const std::string& t) {
    return t == "NUMBER" || t == "FLOAT" || t == "BINARY_DOUBLE" || t == "BINARY_FLOAT";
}
bool IsCharType(const std::string& t) {
    return t == "VARCHAR2" || t == "NVARCHAR2" || t == "CHAR" || t == "NCHAR";
}
bool IsDateType(const std::string& t) { return t == "DATE" || t.rfind("TIMESTAMP", 0) == 0; }

// The SQLite DEFAULT clause of a catalog default, or empty when SQLite cannot
// apply it (the catalog still shows it).
std::string SqliteDefault(const std::string& text) {
    const std::vector<OraToken> t = OraLexSignificant(text);
    if (t.empty()) return {};
    if (t.size() == 1) {
        if (t[0].kind == OraTokKind::String) return " DEFAULT " + PrepareLiterals(SqlQuoteText(OraStringValue(t[0])));
        if (t[0].kind == OraTokKind::Number) return " DEFAULT " + PrepareLiterals(t[0].text);
        if (OraIsWord(t[0], "NULL")) return {};
        if (OraIsWord(t[0], "SYSDATE") || OraIsWord(t[0], "CURRENT_DATE"))
            return " DEFAULT (strftime('%Y-%m-%d %H:%M:%S', 'now', 'localtime'))";
        if (OraIsWord(t[0], "SYSTIMESTAMP") || OraIsWord(t[0], "CURRENT_TIMESTAMP"))
            return " DEFAULT (strftime('%Y-%m-%d %H:%M:%f', 'now', 'localtime') || '000')";
    }
    if (t.size() == 2 && t[0].kind == OraTokKind::Symbol && (t[0].text == "-" || t[0].text == "+") &&
        t[1].kind == OraTokKind::Number)
        return " DEFAULT " + PrepareLiterals(std::string(t[0].text) + std::string(t[1].text));
    return {};
}

std::string Pow10Text(long long e) {
    if (e >= 0) return "1" + std::string(static_cast<std::size_t>(std::min<long long>(e, 300)), '0') + ".0";
    return "1e" + std::to_string(std::max<long long>(e, -300));
}

}  // namespace

std::string SqliteCreateTable(const OraTableDef& table, const std::string& schema, const std::string& sqliteName) {
    std::string sql = "CREATE TABLE " + SqlQuoteName(schema) + "." + SqlQuoteName(sqliteName) + " (";
    std::vector<std::string> keyColumns;
    for (const OraConstraintDef& k : table.constraints)
        if (k.type == 'P' && k.enabled) keyColumns = k.columns;
    bool first = true;
    for (const OraColumnDef& c : table.columns) {
        const std::string q = SqlQuoteName(c.name);
        sql += first ? "\n  " : ",\n  ";
        first = false;
        sql += q + " " + SqliteColumnType(c);
        const bool inKey = std::find(keyColumns.begin(), keyColumns.end(), c.name) != keyColumns.end();
        if (!c.identity.empty()) {
            // A row that leaves the column out takes the sequence's next value; an
            // explicit NULL fails as NOT NULL, except ON NULL, which fills it too.
            sql += " NOT NULL";
            if (c.identity == "BY DEFAULT ON NULL") sql += " ON CONFLICT REPLACE";
            sql += " DEFAULT (ora_identity_nextval(" + SqlQuoteText(table.owner + "." + c.identitySequence) + "))";
        } else {
            if (!c.nullable || inKey) sql += " NOT NULL";
            if (c.defaultText) sql += SqliteDefault(*c.defaultText);
        }
        // Value checks, named so that a failure maps to Oracle's error.
        if (IsNumberType(c.dataType)) {
            sql += " CONSTRAINT " + SqlQuoteName("VELMO$N$" + c.name) + " CHECK (typeof(" + q +
                   ") IN ('integer', 'real', 'null', 'blob'))";
            if (c.dataType == "NUMBER" && c.precision) {
                const long long s = c.scale.value_or(0);
                // Oracle rounds to the scale first, so the limit is 10^(p-s) less half a unit of the scale.
                sql += " CONSTRAINT " + SqlQuoteName("VELMO$P$" + c.name) + " CHECK (" + q + " IS NULL OR abs(" + q +
                       ") < " + Pow10Text(*c.precision - s) + " - 0.5 * " + Pow10Text(-s) + ")";
            }
        } else if (IsCharType(c.dataType)) {
            sql += " CONSTRAINT " + SqlQuoteName("VELMO$L$" + c.name) + " CHECK (length(" + q + ") <= " +
                   std::to_string(c.charLength) + ")";
        } else if (IsDateType(c.dataType)) {
            sql += " CONSTRAINT " + SqlQuoteName("VELMO$D$" + c.name) + " CHECK (" + q + " IS NULL OR (typeof(" + q +
                   ") = 'text' AND length(" + q + ") IN (19, 26) AND substr(" + q +
                   ", 1, 19) GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]'))";
        } else if (c.dataType == "RAW") {
            sql += " CONSTRAINT " + SqlQuoteName("VELMO$L$" + c.name) + " CHECK (length(" + q + ") <= " +
                   std::to_string(2 * c.dataLength) + ")";
        }
    }
    for (const OraConstraintDef& k : table.constraints) {
        if ((k.type != 'P' && k.type != 'U') || !k.enabled || k.newRowsOnly) continue;
        sql += ",\n  CONSTRAINT " + SqlQuoteName(k.name) + (k.type == 'P' ? " PRIMARY KEY (" : " UNIQUE (");
        for (std::size_t i = 0; i < k.columns.size(); ++i) sql += (i ? ", " : "") + SqlQuoteName(k.columns[i]);
        sql += ")";
    }
    sql += "\n)";
    return sql;
}

namespace {

// ---- CREATE TABLE ----

bool IsConstraintStart(const Tokens& tk) {
    return tk.IsWord("CONSTRAINT") || tk.IsWord("PRIMARY") || tk.IsWord("UNIQUE") || tk.IsWord("CHECK") ||
           tk.IsWord("FOREIGN") || tk.IsWord("NOT") || tk.IsWord("NULL") || tk.IsWord("REFERENCES");
}

// Reads constraint states: ENABLE, DISABLE, VALIDATE, NOVALIDATE (kept in
// the constraint), USING INDEX (...), DEFERRABLE ...
void SkipConstraintState(Tokens& tk, OraConstraintDef* k = nullptr) {
    std::optional<bool> validate;
    for (;;) {
        if (tk.IsWord("DISABLE") || tk.IsWord("ENABLE")) {
            if (k) k->enabled = tk.IsWord("ENABLE");
            tk.Next();
            continue;
        }
        if (tk.IsWord("VALIDATE") || tk.IsWord("NOVALIDATE")) {
            validate = tk.IsWord("VALIDATE");
            tk.Next();
            continue;
        }
        // ENABLE checks the rows there are unless NOVALIDATE; DISABLE does not unless VALIDATE
        if (k) k->validated = validate.value_or(k->enabled);
        if (tk.AcceptWord("DEFERRABLE") || tk.AcceptWord("RELY") || tk.AcceptWord("NORELY"))
            continue;
        if (tk.IsWord("NOT") && tk.IsWord("DEFERRABLE", 1)) {
            tk.Next();
            tk.Next();
            continue;
        }
        if (tk.AcceptWord("INITIALLY")) {
            tk.Next();
            continue;
        }
        if (tk.AcceptWord("USING")) {
            tk.ExpectWord("INDEX", "ORA-00900: invalid SQL statement");
            if (tk.IsSymbol("(")) tk.Group();
            // storage words of the index up to the end of this element
            while (!tk.AtEnd() && !tk.IsSymbol(",") && !tk.IsSymbol(")") && !tk.IsWord("ENABLE") &&
                   !tk.IsWord("DISABLE") && !IsConstraintStart(tk)) {
                if (tk.IsSymbol("(")) tk.Group(); else tk.Next();
            }
            continue;
        }
        return;
    }
}

void ParseReferences(Tokens& tk, const std::string& user, OraConstraintDef& k) {
    auto [owner, table] = tk.QualifiedName(user);
    k.rOwner = owner;
    k.rConstraint = table;  // resolved to the referenced key's name when the table is saved
    if (tk.IsSymbol("(")) NameList(tk);
    if (tk.AcceptWord("ON")) {
        tk.ExpectWord("DELETE", "ORA-00905: missing keyword");
        if (!tk.AcceptWord("CASCADE")) {
            tk.ExpectWord("SET", "ORA-00905: missing keyword");
            tk.ExpectWord("NULL", "ORA-00905: missing keyword");
        }
    }
}

// One table-level constraint (after an optional CONSTRAINT name).
OraConstraintDef ParseTableConstraint(Tokens& tk, const std::string& user, std::string name) {
    OraConstraintDef k;
    k.name = std::move(name);
    if (tk.AcceptWord("PRIMARY")) {
        tk.ExpectWord("KEY", "ORA-00905: missing keyword");
        k.type = 'P';
        k.columns = NameList(tk);
    } else if (tk.AcceptWord("UNIQUE")) {
        k.type = 'U';
        k.columns = NameList(tk);
    } else if (tk.AcceptWord("CHECK")) {
        k.type = 'C';
        k.searchCondition = std::string(tk.Group());
    } else if (tk.AcceptWord("FOREIGN")) {
        tk.ExpectWord("KEY", "ORA-00905: missing keyword");
        k.type = 'R';
        k.columns = NameList(tk);
        tk.ExpectWord("REFERENCES", "ORA-00905: missing keyword");
        ParseReferences(tk, user, k);
    } else {
        Fail("ORA-00902: invalid datatype");
    }
    SkipConstraintState(tk, &k);
    return k;
}

// GENERATED [ALWAYS | BY DEFAULT [ON NULL]] AS IDENTITY [(sequence options)]
void ParseIdentity(Tokens& tk, OraColumnDef& c) {
    tk.ExpectWord("GENERATED", "ORA-00905: missing keyword");
    c.identity = "ALWAYS";
    if (tk.AcceptWord("BY")) {
        tk.ExpectWord("DEFAULT", "ORA-00905: missing keyword");
        c.identity = "BY DEFAULT";
        if (tk.AcceptWord("ON")) {
            tk.ExpectWord("NULL", "ORA-00905: missing keyword");
            c.identity = "BY DEFAULT ON NULL";
        }
    } else {
        tk.AcceptWord("ALWAYS");
    }
    tk.ExpectWord("AS", "ORA-00905: missing keyword");
    tk.ExpectWord("IDENTITY", "ORA-00905: missing keyword");
    if (tk.IsSymbol("(")) c.identityOptions = std::string(tk.Group());
    if (!IsNumberType(c.dataType)) Fail("ORA-30675: identity column must be a numeric type");
    c.nullable = false;
}

void ParseColumn(Tokens& tk, const std::string& user, OraTableDef& table) {
    std::string name = tk.Name();
    for (const OraColumnDef& c : table.columns)
        if (c.name == name) Fail("ORA-00957: duplicate column name");
    OraColumnDef c = ParseType(tk, name);
    tk.AcceptWord("SORT");
    for (;;) {
        if (tk.IsWord("GENERATED")) {
            ParseIdentity(tk, c);
            continue;
        }
        if (tk.AcceptWord("DEFAULT")) {
            const std::size_t from = tk.Pos();
            int depth = 0;
            while (!tk.AtEnd()) {
                if (depth == 0 && (tk.IsSymbol(",") || tk.IsSymbol(")") || IsConstraintStart(tk))) break;
                if (tk.IsSymbol("(")) ++depth;
                if (tk.IsSymbol(")")) --depth;
                tk.Next();
            }
            if (tk.Pos() == from) Fail("ORA-00936: missing expression");
            c.defaultText = std::string(tk.Span(from, tk.Pos()));
            continue;
        }
        std::string conName;
        const std::size_t constraintsBefore = table.constraints.size();
        if (tk.AcceptWord("CONSTRAINT")) conName = tk.Name();
        if (tk.IsWord("NOT") && tk.IsWord("NULL", 1)) {
            tk.Next();
            tk.Next();
            c.nullable = false;
            OraConstraintDef k;
            k.name = conName;
            k.type = 'C';
            k.searchCondition = SqlQuoteName(c.name) + " IS NOT NULL";
            k.columns = {c.name};
            table.constraints.push_back(std::move(k));
        } else if (tk.AcceptWord("NULL")) {
            c.nullable = true;
        } else if (tk.IsWord("PRIMARY")) {
            tk.Next();
            tk.ExpectWord("KEY", "ORA-00905: missing keyword");
            table.constraints.push_back(OraConstraintDef{conName, 'P', {c.name}, {}, {}, {}, false});
        } else if (tk.AcceptWord("UNIQUE")) {
            table.constraints.push_back(OraConstraintDef{conName, 'U', {c.name}, {}, {}, {}, false});
        } else if (tk.AcceptWord("CHECK")) {
            table.constraints.push_back(OraConstraintDef{conName, 'C', {c.name}, std::string(tk.Group()), {}, {}, false});
        } else if (tk.AcceptWord("REFERENCES")) {
            OraConstraintDef k{conName, 'R', {c.name}, {}, {}, {}, false};
            ParseReferences(tk, user, k);
            table.constraints.push_back(std::move(k));
        } else {
            if (!conName.empty()) Fail("ORA-00902: invalid datatype");
            break;
        }
        if (table.constraints.size() == constraintsBefore) {  // NULL: no constraint to put a state on
            SkipConstraintState(tk);
            continue;
        }
        OraConstraintDef& k = table.constraints.back();
        SkipConstraintState(tk, &k);
        if (!k.enabled && k.searchCondition == SqlQuoteName(c.name) + " IS NOT NULL") c.nullable = true;
    }
    table.columns.push_back(std::move(c));
}

// Key columns cannot hold NULL, as the dictionary shows (NULLABLE 'N').
void ApplyKeyNotNull(OraTableDef& t) {
    for (const OraConstraintDef& k : t.constraints)
        if (k.type == 'P' && k.enabled)
            for (OraColumnDef& c : t.columns)
                if (std::find(k.columns.begin(), k.columns.end(), c.name) != k.columns.end()) c.nullable = false;
}

void CheckTableDef(const OraTableDef& t) {
    if (t.columns.empty()) Fail("ORA-00904: : invalid identifier");
    if (t.columns.size() > 1000) Fail("ORA-01792: maximum number of columns in a table or view is 1000");
    int keys = 0;
    for (const OraConstraintDef& k : t.constraints) {
        if (k.type == 'P' && ++keys > 1) Fail("ORA-02260: table can have only one primary key");
        for (const std::string& col : k.columns) {
            const bool known = std::any_of(t.columns.begin(), t.columns.end(),
                                           [&](const OraColumnDef& c) { return c.name == col; });
            if (!known) Fail("ORA-00904: \"" + col + "\": invalid identifier");
        }
    }
}

// Names unnamed constraints, refuses taken names, resolves references.
void NameConstraints(const OraDdlContext& ctx, OraTableDef& t) {
    for (OraConstraintDef& k : t.constraints) {
        if (k.name.empty()) {
            k.name = CatalogNewConstraintName(ctx.db);
            k.generatedName = true;
        } else {
            if (CatalogConstraintExists(ctx.db, t.owner, k.name))
                Fail("ORA-02264: name already used by an existing constraint");
            for (const OraConstraintDef& other : t.constraints)
                if (&other != &k && other.name == k.name) Fail("ORA-02264: name already used by an existing constraint");
        }
        if (k.type == 'R' && !k.rConstraint.empty()) {
            const std::string table = k.rConstraint;
            std::optional<OraTableDef> ref = table == t.name && k.rOwner == t.owner ? std::optional<OraTableDef>(t)
                                                                                   : CatalogLoadTable(ctx.db, k.rOwner, table);
            if (!ref) Fail("ORA-00942: table or view does not exist");
            k.rConstraint.clear();
            for (const OraConstraintDef& rk : ref->constraints)
                if (rk.type == 'P') k.rConstraint = rk.name;
            if (k.rConstraint.empty()) Fail("ORA-02270: no matching unique or primary key for this column-list");
        }
    }
}

void RunSql(sqlite3* db, const std::string& sql, const char* notNullError = nullptr);
OraColumnDef ColumnFromDeclared(const std::string& name, const char* declared);
void CreateSequence(const OraDdlContext& ctx, Tokens& tk);

// The sequence of each new identity column ("ISEQ$$_n", as Oracle names it);
// the column's default shows it, as on Oracle.
void MakeIdentitySequences(const OraDdlContext& ctx, OraTableDef& t) {
    for (OraColumnDef& c : t.columns) {
        if (c.identity.empty() || !c.identitySequence.empty()) continue;
        SqlStmt next(ctx.db, R"(SELECT coalesce(max(OBJECT_ID), 0) + 1 FROM "VELMO$CAT"."VELMO$OBJECTS")");
        next.Step();
        c.identitySequence = "ISEQ$$_" + std::to_string(next.Int(0));
        const std::string create =
            "CREATE SEQUENCE " + SqlQuoteName(t.owner) + "." + SqlQuoteName(c.identitySequence) + " " + c.identityOptions;
        Tokens seq(create);  // reads the text in place: it must outlive the tokens
        CreateSequence(ctx, seq);
        SqlStmt start(ctx.db, R"(SELECT LAST_NUMBER FROM "VELMO$CAT"."VELMO$SEQUENCES"
                                 WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2)");
        start.Bind(1, t.owner).Bind(2, c.identitySequence);
        if (start.Step()) c.identityStart = start.Text(0);
        c.identityOptions.clear();
        c.defaultText = SqlQuoteName(t.owner) + "." + SqlQuoteName(c.identitySequence) + ".nextval";
    }
}

// The triggers an identity column needs besides its default: ALWAYS refuses
// any value the statement gives (NULL too), which only the default's own
// value, just handed out, tells apart; ON NULL refuses an update to NULL,
// which NOT NULL ON CONFLICT REPLACE would fill with a new value.
void InstallIdentityTriggers(const OraDdlContext& ctx, const OraTableDef& t, const std::string& schema) {
    for (const OraColumnDef& c : t.columns) {
        if (c.identity.empty()) continue;
        const std::string table = SqlQuoteName(t.name), col = SqlQuoteName(c.name);
        auto name = [&](const char* what) {
            return SqlQuoteName(schema) + "." + SqlQuoteName("VELMO$ID$" + t.name + "$" + c.name + "$" + what);
        };
        if (c.identity == "BY DEFAULT ON NULL") {
            const std::string quoted = "\"" + t.owner + "\".\"" + t.name + "\".\"" + c.name + "\"";
            RunSql(ctx.db, "CREATE TRIGGER " + name("UPDATE") + " BEFORE UPDATE OF " + col + " ON " + table + " WHEN NEW." +
                               col + " IS NULL BEGIN SELECT RAISE(ABORT, " +
                               SqlQuoteText("ORA-01407: cannot update (" + quoted + ") to NULL") + "); END");
        }
        if (c.identity != "ALWAYS") continue;
        RunSql(ctx.db, "CREATE TRIGGER " + name("INSERT") + " BEFORE INSERT ON " + table +
                           " WHEN NOT ora_identity_defaulted(" + SqlQuoteText(t.owner + "." + c.identitySequence) + ", NEW." +
                           col + ") BEGIN SELECT RAISE(ABORT, " +
                           SqlQuoteText("ORA-32795: cannot insert into a generated always identity column") + "); END");
        RunSql(ctx.db, "CREATE TRIGGER " + name("UPDATE") + " BEFORE UPDATE OF " + col + " ON " + table + " WHEN NEW." + col +
                           " IS NOT OLD." + col + " BEGIN SELECT RAISE(ABORT, " +
                           SqlQuoteText("ORA-32796: cannot update a generated always identity column") + "); END");
    }
}
std::string ViewQuery(const std::string& owner, std::string_view text);

// "[(names)] AS query" after the table name.
bool IsCreateAsSelect(std::string_view rest) {
    const std::vector<OraToken> t = OraLexSignificant(rest);
    std::size_t i = 0;
    if (i < t.size() && OraIsSymbol(t[i], "(")) {
        int depth = 0;
        for (; i < t.size(); ++i) {
            if (OraIsSymbol(t[i], "(")) ++depth;
            if (OraIsSymbol(t[i], ")") && --depth == 0) break;
            if (depth == 1 && !OraIsSymbol(t[i], "(") && !OraIsSymbol(t[i], ",") && t[i].kind != OraTokKind::Word &&
                t[i].kind != OraTokKind::Quoted)
                return false;
        }
        ++i;
    }
    return i < t.size() && OraIsWord(t[i], "AS");
}

bool IsPlainColumnName(const std::string& name) {
    if (name.empty() || name.size() > 128) return false;
    for (char ch : name)
        if (!((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9') || ch == '_' || ch == '$' || ch == '#' ||
              static_cast<unsigned char>(ch) >= 0x80))
            return false;
    return true;
}

// CREATE TABLE t [(names)] AS query: the columns and rows of the query. A
// column that is no table column takes its type from its first value.
void CreateTableAsSelect(const OraDdlContext& ctx, Tokens& tk, OraTableDef t, const std::string& schema) {
    std::vector<std::string> names;
    if (tk.IsSymbol("(")) names = NameList(tk);
    tk.ExpectWord("AS", "ORA-00905: missing keyword");
    const std::string_view text = tk.Rest();
    tk.SkipToEnd();
    if (OraLexSignificant(text).empty()) Fail("ORA-00928: missing SELECT keyword");
    const std::string query = ViewQuery(ctx.user, text);
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(ctx.db, query.c_str(), static_cast<int>(query.size()), &raw, nullptr) != SQLITE_OK) {
        const std::string error = sqlite3_errmsg(ctx.db);
        sqlite3_finalize(raw);
        Fail(OraErrorText(SQLITE_ERROR, error, OraErrorContext{ctx.db, ctx.user, text}));
    }
    std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
    const int n = sqlite3_column_count(raw);
    if (!names.empty() && static_cast<int>(names.size()) != n) Fail("ORA-01730: invalid number of column names specified");
    const bool row = sqlite3_step(raw) == SQLITE_ROW;
    for (int i = 0; i < n; ++i) {
        const std::string name = names.empty() ? std::string(sqlite3_column_name(raw, i)) : names[static_cast<std::size_t>(i)];
        if (!IsPlainColumnName(name) && names.empty()) Fail("ORA-00998: must name this expression with a column alias");
        const char* declared = sqlite3_column_decltype(raw, i);
        if (!declared && row) {
            const int type = sqlite3_column_type(raw, i);
            const char* value = reinterpret_cast<const char*>(sqlite3_column_text(raw, i));
            const std::size_t len = value ? std::strlen(value) : 0;
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT || type == SQLITE_BLOB) declared = "NUMBER";
            else if (value && (len == 19 || len == 26) && value[4] == '-' && value[10] == ' ')
                declared = len == 19 ? "DATE" : "TIMESTAMP(6)";
        }
        for (const OraColumnDef& c : t.columns)
            if (c.name == name) Fail("ORA-00957: duplicate column name");
        t.columns.push_back(ColumnFromDeclared(name, declared));
    }
    stmt.reset();
    CheckTableDef(t);
    RunSql(ctx.db, SqliteCreateTable(t, schema, t.name));
    RunSql(ctx.db, "INSERT INTO " + SqlQuoteName(schema) + "." + SqlQuoteName(t.name) + " " + query);
    CatalogSaveTable(ctx.db, t);
    CatalogAddObject(ctx.db, t.owner, t.name, "TABLE");
    CatalogSetTableComment(ctx.db, t.owner, t.name, "");
}

void CreateTable(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("CREATE");
    if (tk.AcceptWord("GLOBAL")) tk.ExpectWord("TEMPORARY", "ORA-00905: missing keyword");
    tk.ExpectWord("TABLE", "ORA-00901: invalid CREATE command");
    OraTableDef t;
    std::tie(t.owner, t.name) = tk.QualifiedName(ctx.user);
    const std::string schema = ctx.schemaOf(t.owner);
    if (CatalogObjectType(ctx.db, t.owner, t.name)) Fail("ORA-00955: name is already used by an existing object");
    if (IsCreateAsSelect(tk.Rest())) return CreateTableAsSelect(ctx, tk, std::move(t), schema);
    tk.ExpectSymbol("(", "ORA-00906: missing left parenthesis");
    do {
        if (tk.IsWord("CONSTRAINT") || tk.IsWord("PRIMARY") || (tk.IsWord("UNIQUE") && tk.IsSymbol("(", 1)) ||
            (tk.IsWord("CHECK") && tk.IsSymbol("(", 1)) || (tk.IsWord("FOREIGN") && tk.IsWord("KEY", 1))) {
            std::string name;
            if (tk.AcceptWord("CONSTRAINT")) name = tk.Name();
            t.constraints.push_back(ParseTableConstraint(tk, ctx.user, name));
        } else {
            ParseColumn(tk, ctx.user, t);
        }
    } while (tk.AcceptSymbol(","));
    tk.ExpectSymbol(")", "ORA-00907: missing right parenthesis");
    tk.SkipToEnd();  // storage, tablespace and temporary-table clauses
    CheckTableDef(t);
    NameConstraints(ctx, t);
    ApplyKeyNotNull(t);
    MakeIdentitySequences(ctx, t);
    RunSql(ctx.db, SqliteCreateTable(t, schema, t.name));
    InstallIdentityTriggers(ctx, t, schema);
    CatalogSaveTable(ctx.db, t);
    CatalogAddObject(ctx.db, t.owner, t.name, "TABLE");
    CatalogSetTableComment(ctx.db, t.owner, t.name, "");
}

void RunSql(sqlite3* db, const std::string& sql, const char* notNullError) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
        std::string text = message ? message : "";
        sqlite3_free(message);
        if (text.rfind("ORA-", 0) == 0) Fail(text);
        if (text.find("already exists") != std::string::npos) Fail("ORA-00955: name is already used by an existing object");
        if (text.find("UNIQUE constraint failed") != std::string::npos)
            Fail("ORA-02437: cannot validate - primary key violated");
        if (text.find("NOT NULL constraint failed") != std::string::npos)
            Fail(notNullError ? notNullError : "ORA-01758: table must be empty to add mandatory (NOT NULL) column");
        if (text.find("CHECK constraint failed") != std::string::npos)
            Fail("ORA-01441: cannot decrease column length because some value is too big");
        if (text.find("locked") != std::string::npos || text.find("busy") != std::string::npos)
            Fail("ORA-00054: resource busy and acquire with NOWAIT specified or timeout expired");
        Fail(OraErrorText(SQLITE_ERROR, text, OraErrorContext{db, {}, {}}));
    }
}

OraTableDef LoadExistingTable(const OraDdlContext& ctx, const std::string& owner, const std::string& name) {
    std::optional<OraTableDef> t = CatalogLoadTable(ctx.db, owner, name);
    if (!t) Fail("ORA-00942: table or view does not exist");
    return *t;
}

// ---- DROP / TRUNCATE / COMMENT ----

void DropTable(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("DROP");
    tk.ExpectWord("TABLE", "ORA-00950: invalid DROP option");
    auto [owner, name] = tk.QualifiedName(ctx.user);
    const std::string schema = ctx.schemaOf(owner);
    const OraTableDef t = LoadExistingTable(ctx, owner, name);
    if (tk.AcceptWord("CASCADE")) tk.ExpectWord("CONSTRAINTS", "ORA-00905: missing keyword");
    tk.AcceptWord("PURGE");
    RunSql(ctx.db, "DROP TABLE " + SqlQuoteName(schema) + "." + SqlQuoteName(name));
    CatalogDeleteTable(ctx.db, owner, name);
    for (const OraColumnDef& c : t.columns) {
        if (c.identitySequence.empty()) continue;
        SqlStmt del(ctx.db, R"(DELETE FROM "VELMO$CAT"."VELMO$SEQUENCES" WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2)");
        del.Bind(1, owner).Bind(2, c.identitySequence);
        del.Run();
        CatalogDropObject(ctx.db, owner, c.identitySequence, "SEQUENCE");
    }
}

void TruncateTable(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("TRUNCATE");
    tk.ExpectWord("TABLE", "ORA-03290: Invalid truncate command - missing CLUSTER or TABLE keyword");
    auto [owner, name] = tk.QualifiedName(ctx.user);
    const std::string schema = ctx.schemaOf(owner);
    LoadExistingTable(ctx, owner, name);
    RunSql(ctx.db, "DELETE FROM " + SqlQuoteName(schema) + "." + SqlQuoteName(name));
    CatalogTouchObject(ctx.db, owner, name, "TABLE");
}

void Comment(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("COMMENT");
    tk.ExpectWord("ON", "ORA-00905: missing keyword");
    const bool onColumn = tk.AcceptWord("COLUMN");
    if (!onColumn && !tk.AcceptWord("TABLE")) Fail("ORA-00905: missing keyword");
    std::vector<std::string> parts{tk.Name()};
    while (tk.AcceptSymbol(".")) parts.push_back(tk.Name());
    tk.ExpectWord("IS", "ORA-00905: missing keyword");
    const OraToken& text = tk.Next();
    if (text.kind != OraTokKind::String) Fail("ORA-01780: string literal required");
    const std::string comment = OraStringValue(text);
    if (onColumn) {
        if (parts.size() < 2 || parts.size() > 3) Fail("ORA-00904: : invalid identifier");
        const std::string owner = parts.size() == 3 ? parts[0] : ctx.user;
        const std::string& table = parts[parts.size() - 2];
        const std::string& column = parts.back();
        const OraTableDef t = LoadExistingTable(ctx, owner, table);
        if (std::none_of(t.columns.begin(), t.columns.end(), [&](const OraColumnDef& c) { return c.name == column; }))
            Fail("ORA-00904: \"" + column + "\": invalid identifier");
        CatalogSetColumnComment(ctx.db, owner, table, column, comment);
    } else {
        if (parts.size() > 2) Fail("ORA-00903: invalid table name");
        const std::string owner = parts.size() == 2 ? parts[0] : ctx.user;
        LoadExistingTable(ctx, owner, parts.back());
        CatalogSetTableComment(ctx.db, owner, parts.back(), comment);
    }
}

// ---- INDEX ----

std::string SqliteCreateIndex(const OraIndexDef& x, const std::string& schema) {
    std::string sql = std::string("CREATE ") + (x.unique ? "UNIQUE " : "") + "INDEX " + SqlQuoteName(schema) + "." +
                      SqlQuoteName(x.name) + " ON " + SqlQuoteName(x.tableName) + " (";
    for (std::size_t i = 0; i < x.columns.size(); ++i)
        sql += (i ? ", " : "") + SqlQuoteName(x.columns[i].first) + (x.columns[i].second ? " DESC" : "");
    return sql + ")";
}

void CreateIndex(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("CREATE");
    OraIndexDef x;
    x.unique = tk.AcceptWord("UNIQUE");
    tk.AcceptWord("BITMAP");
    tk.ExpectWord("INDEX", "ORA-00901: invalid CREATE command");
    std::tie(x.owner, x.name) = tk.QualifiedName(ctx.user);
    tk.ExpectWord("ON", "ORA-00969: missing ON keyword");
    std::tie(x.tableOwner, x.tableName) = tk.QualifiedName(ctx.user);
    const OraTableDef t = LoadExistingTable(ctx, x.tableOwner, x.tableName);
    if (CatalogLoadIndex(ctx.db, x.owner, x.name)) Fail("ORA-00955: name is already used by an existing object");
    tk.ExpectSymbol("(", "ORA-00906: missing left parenthesis");
    do {
        std::string col = tk.Name();
        if (std::none_of(t.columns.begin(), t.columns.end(), [&](const OraColumnDef& c) { return c.name == col; }))
            Fail("ORA-00904: \"" + col + "\": invalid identifier");
        bool desc = false;
        if (tk.AcceptWord("DESC")) desc = true; else tk.AcceptWord("ASC");
        x.columns.emplace_back(std::move(col), desc);
    } while (tk.AcceptSymbol(","));
    tk.ExpectSymbol(")", "ORA-00907: missing right parenthesis");
    tk.SkipToEnd();
    x.owner = x.tableOwner;  // an index lives with its table
    RunSql(ctx.db, SqliteCreateIndex(x, ctx.schemaOf(x.tableOwner)));
    CatalogSaveIndex(ctx.db, x);
    CatalogAddObject(ctx.db, x.owner, x.name, "INDEX");
}

void DropIndex(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("DROP");
    tk.ExpectWord("INDEX", "ORA-00950: invalid DROP option");
    auto [owner, name] = tk.QualifiedName(ctx.user);
    std::optional<OraIndexDef> x = CatalogLoadIndex(ctx.db, owner, name);
    if (!x) Fail("ORA-01418: specified index does not exist");
    if (CatalogIsConstraintIndex(ctx.db, owner, name))
        Fail("ORA-02429: cannot drop index used for enforcement of unique/primary key");
    RunSql(ctx.db, "DROP INDEX " + SqlQuoteName(ctx.schemaOf(x->tableOwner)) + "." + SqlQuoteName(name));
    CatalogDeleteIndex(ctx.db, owner, name);
    CatalogDropObject(ctx.db, owner, name, "INDEX");
}

// ---- ALTER TABLE (the SQLite table is rebuilt from the changed definition) ----

// A key enabled NOVALIDATE over a non-unique index of the table leaves the
// rows there as they are and checks only new ones (the index serves it); with
// no such index the key gets its unique index, so the rows must be unique.
void MarkNewRowsOnlyKeys(const OraDdlContext& ctx, const std::string& owner, const std::string& table, OraTableDef& t,
                         const std::vector<std::pair<std::string, std::string>>& kept) {
    const std::vector<OraIndexDef> indexes = CatalogTableIndexes(ctx.db, owner, table);
    for (OraConstraintDef& k : t.constraints) {
        k.newRowsOnly = false;
        if ((k.type != 'P' && k.type != 'U') || !k.enabled || k.validated) continue;
        for (const OraIndexDef& x : indexes) {
            std::vector<std::string> cols;
            for (const auto& [col, desc] : x.columns) {
                auto it = std::find_if(kept.begin(), kept.end(), [&c = col](const auto& p) { return p.second == c; });
                cols.push_back(it == kept.end() ? col : it->first);
            }
            if (!x.unique && cols == k.columns) k.newRowsOnly = true;
        }
    }
}

// The triggers of keys checked on new rows only: a row whose key (not all
// NULL) repeats one there is refused as the unique index would refuse it.
void InstallKeyTriggers(const OraDdlContext& ctx, const OraTableDef& t, const std::string& schema) {
    for (const OraConstraintDef& k : t.constraints) {
        if (!k.newRowsOnly) continue;
        const std::string table = SqlQuoteName(t.name);
        std::string given, same, changed, cols;
        for (const std::string& c : k.columns) {
            const std::string q = SqlQuoteName(c);
            given += (given.empty() ? "" : " OR ") + std::string("NEW.") + q + " IS NOT NULL";
            same += " AND " + q + " IS NEW." + q;
            changed += (changed.empty() ? "" : " OR ") + std::string("NEW.") + q + " IS NOT OLD." + q;
            cols += (cols.empty() ? "" : ", ") + q;
        }
        const std::string raise = " BEGIN SELECT RAISE(ABORT, " +
                                  SqlQuoteText("ORA-00001: unique constraint (" + t.owner + "." + k.name + ") violated") +
                                  "); END";
        auto name = [&](const char* what) {
            return SqlQuoteName(schema) + "." + SqlQuoteName("VELMO$KEY$" + t.name + "$" + k.name + "$" + what);
        };
        RunSql(ctx.db, "CREATE TRIGGER " + name("INSERT") + " BEFORE INSERT ON " + table + " WHEN (" + given +
                           ") AND EXISTS (SELECT 1 FROM " + table + " WHERE 1" + same + ")" + raise);
        RunSql(ctx.db, "CREATE TRIGGER " + name("UPDATE") + " BEFORE UPDATE OF " + cols + " ON " + table + " WHEN (" +
                           changed + ") AND (" + given + ") AND EXISTS (SELECT 1 FROM " + table + " WHERE rowid <> OLD.rowid" +
                           same + ")" + raise);
    }
}

// A key that starts to hold for the rows there finds them unique first, so
// that the error names it (Oracle's: NULLs match NULLs unless all are NULL).
void CheckKeyRows(const OraDdlContext& ctx, const std::string& schema, const OraTableDef& before, const OraTableDef& after,
                  const std::vector<std::pair<std::string, std::string>>& kept) {
    for (const OraConstraintDef& k : after.constraints) {
        if ((k.type != 'P' && k.type != 'U') || !k.enabled || k.newRowsOnly) continue;
        auto was = std::find_if(before.constraints.begin(), before.constraints.end(),
                                [&](const OraConstraintDef& b) { return b.name == k.name; });
        if (was != before.constraints.end() && was->enabled && !was->newRowsOnly) continue;
        std::string cols, given;
        bool known = true;
        for (const std::string& c : k.columns) {
            auto it = std::find_if(kept.begin(), kept.end(), [&](const auto& p) { return p.first == c; });
            if (it == kept.end()) known = false;
            else {
                cols += (cols.empty() ? "" : ", ") + SqlQuoteName(it->second);
                given += (given.empty() ? "" : " OR ") + SqlQuoteName(it->second) + " IS NOT NULL";
            }
        }
        if (!known) continue;  // a new column: SQLite's own check stands
        SqlStmt dup(ctx.db, "SELECT 1 FROM " + SqlQuoteName(schema) + "." + SqlQuoteName(before.name) + " WHERE " + given +
                                " GROUP BY " + cols + " HAVING count(*) > 1 LIMIT 1");
        if (!dup.Step()) continue;
        const std::string full = after.owner + "." + k.name;
        Fail(k.type == 'P' ? "ORA-02437: cannot validate (" + full + ") - primary key violated"
                           : "ORA-02299: cannot validate (" + full + ") - duplicate keys found");
    }
}


void RebuildTable(const OraDdlContext& ctx, const OraTableDef& before, OraTableDef after,
                  const std::vector<std::pair<std::string, std::string>>& kept /* new name, old name */,
                  const char* notNullError) {
    const std::string schema = ctx.schemaOf(after.owner);
    CheckTableDef(after);
    ApplyKeyNotNull(after);
    OraTableDef was = before;
    MarkNewRowsOnlyKeys(ctx, before.owner, before.name, was, {});
    MarkNewRowsOnlyKeys(ctx, before.owner, before.name, after, kept);
    CheckKeyRows(ctx, schema, was, after, kept);
    const std::string temp = "VELMO$REBUILD";
    RunSql(ctx.db, SqliteCreateTable(after, schema, temp));
    std::string to, from;
    for (const auto& [newName, oldName] : kept) {
        to += (to.empty() ? "" : ", ") + SqlQuoteName(newName);
        from += (from.empty() ? "" : ", ") + SqlQuoteName(oldName);
    }
    if (!kept.empty())
        RunSql(ctx.db, "INSERT INTO " + SqlQuoteName(schema) + "." + SqlQuoteName(temp) + " (" + to + ") SELECT " + from +
                           " FROM " + SqlQuoteName(schema) + "." + SqlQuoteName(before.name),
               notNullError);
    RunSql(ctx.db, "DROP TABLE " + SqlQuoteName(schema) + "." + SqlQuoteName(before.name));
    // Legacy renaming leaves the schema's views alone (they may name the table being rebuilt).
    RunSql(ctx.db, "PRAGMA legacy_alter_table = ON");
    RunSql(ctx.db, "ALTER TABLE " + SqlQuoteName(schema) + "." + SqlQuoteName(temp) + " RENAME TO " +
                       SqlQuoteName(after.name));
    RunSql(ctx.db, "PRAGMA legacy_alter_table = OFF");
    InstallIdentityTriggers(ctx, after, schema);
    InstallKeyTriggers(ctx, after, schema);
    // Indexes: renamed columns follow, indexes on dropped columns go.
    for (OraIndexDef x : CatalogTableIndexes(ctx.db, before.owner, before.name)) {
        if (CatalogIsKeyMadeIndex(ctx.db, x.owner, x.name)) {  // made again with its key
            CatalogDeleteIndex(ctx.db, x.owner, x.name);
            CatalogDropObject(ctx.db, x.owner, x.name, "INDEX");
            continue;
        }
        bool valid = true;
        for (auto& [col, desc] : x.columns) {
            auto it = std::find_if(kept.begin(), kept.end(), [&c = col](const auto& p) { return p.second == c; });
            if (it == kept.end()) valid = false; else col = it->first;
        }
        CatalogDeleteIndex(ctx.db, x.owner, x.name);
        if (!valid) {
            CatalogDropObject(ctx.db, x.owner, x.name, "INDEX");
            continue;
        }
        x.tableName = after.name;
        RunSql(ctx.db, SqliteCreateIndex(x, schema));
        CatalogSaveIndex(ctx.db, x);
    }
    if (after.name != before.name) {
        for (const char* sql : {R"(UPDATE "VELMO$CAT"."VELMO$OBJECTS" SET OBJECT_NAME = ?3 WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = 'TABLE')",
                                R"(UPDATE "VELMO$CAT"."VELMO$TAB_COMMENTS" SET TABLE_NAME = ?3 WHERE OWNER = ?1 AND TABLE_NAME = ?2)",
                                R"(UPDATE "VELMO$CAT"."VELMO$COL_COMMENTS" SET TABLE_NAME = ?3 WHERE OWNER = ?1 AND TABLE_NAME = ?2)"}) {
            SqlStmt s(ctx.db, sql);
            s.Bind(1, before.owner).Bind(2, before.name).Bind(3, after.name);
            s.Run();
        }
        SqlStmt del(ctx.db, R"(DELETE FROM "VELMO$CAT"."VELMO$TAB_COLUMNS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)");
        del.Bind(1, before.owner).Bind(2, before.name);
        del.Run();
        for (const char* sql : {R"(DELETE FROM "VELMO$CAT"."VELMO$CONSTRAINTS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)",
                                R"(DELETE FROM "VELMO$CAT"."VELMO$CONS_COLUMNS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)"}) {
            SqlStmt s(ctx.db, sql);
            s.Bind(1, before.owner).Bind(2, before.name);
            s.Run();
        }
    }
    CatalogSaveTable(ctx.db, after);
    // comments of dropped columns go, of renamed columns follow
    SqlStmt comments(ctx.db, R"(SELECT COLUMN_NAME, COMMENTS FROM "VELMO$CAT"."VELMO$COL_COMMENTS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)");
    comments.Bind(1, after.owner).Bind(2, after.name);
    std::vector<std::pair<std::string, std::string>> old;
    while (comments.Step()) old.emplace_back(comments.Text(0), comments.Text(1));
    SqlStmt clear(ctx.db, R"(DELETE FROM "VELMO$CAT"."VELMO$COL_COMMENTS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)");
    clear.Bind(1, after.owner).Bind(2, after.name);
    clear.Run();
    for (const auto& [col, text] : old) {
        auto it = std::find_if(kept.begin(), kept.end(), [&c = col](const auto& p) { return p.second == c; });
        if (it != kept.end() && !text.empty()) CatalogSetColumnComment(ctx.db, after.owner, after.name, it->first, text);
    }
    CatalogTouchObject(ctx.db, after.owner, after.name, "TABLE");
}

// The options of ALTER ... AS IDENTITY (...): START WITH n | LIMIT VALUE and
// INCREMENT BY n change the column's sequence.
void RestartIdentity(const OraDdlContext& ctx, const std::string& owner, const std::string& table, OraColumnDef& c,
                     const std::string& options) {
    Tokens tk(options);
    while (!tk.AtEnd()) {
        std::string field, value;
        if (tk.AcceptWord("START")) {
            tk.ExpectWord("WITH", "ORA-00905: missing keyword");
            field = "LAST_NUMBER";
            if (tk.AcceptWord("LIMIT")) {
                tk.ExpectWord("VALUE", "ORA-00905: missing keyword");
                SqlStmt top(ctx.db, "SELECT coalesce(max(" + SqlQuoteName(c.name) + "), 0) + 1 FROM " +
                                        SqlQuoteName(ctx.schemaOf(owner)) + "." + SqlQuoteName(table));
                top.Step();
                value = std::to_string(top.Int(0));
            }
        } else if (tk.AcceptWord("INCREMENT")) {
            tk.ExpectWord("BY", "ORA-00905: missing keyword");
            field = "INCREMENT_BY";
        } else if (tk.AcceptWord("CACHE") || tk.AcceptWord("MAXVALUE") || tk.AcceptWord("MINVALUE")) {
            tk.Next();
            continue;
        } else if (tk.AcceptWord("NOCACHE") || tk.AcceptWord("CYCLE") || tk.AcceptWord("NOCYCLE") || tk.AcceptWord("ORDER") ||
                   tk.AcceptWord("NOORDER") || tk.AcceptWord("NOMAXVALUE") || tk.AcceptWord("NOMINVALUE")) {
            continue;
        } else {
            Fail("ORA-00933: SQL command not properly ended");
        }
        if (value.empty()) {
            std::string sign;
            if (tk.AcceptSymbol("-")) sign = "-";
            const OraToken& t = tk.Next();
            std::optional<std::string> canon = CanonicalDecimal(sign + std::string(t.text));
            if (t.kind != OraTokKind::Number || !canon || canon->find('.') != std::string::npos) Fail("ORA-01722: invalid number");
            value = *canon;
        }
        SqlStmt up(ctx.db, "UPDATE \"VELMO$CAT\".\"VELMO$SEQUENCES\" SET " + field +
                               " = ?3 WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2");
        up.Bind(1, owner).Bind(2, c.identitySequence).Bind(3, value);
        up.Run();
        if (field == "LAST_NUMBER") c.identityStart = value;
    }
}

void AlterTable(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("ALTER");
    tk.ExpectWord("TABLE", "ORA-00940: invalid ALTER command");
    auto [owner, name] = tk.QualifiedName(ctx.user);
    const OraTableDef before = LoadExistingTable(ctx, owner, name);
    OraTableDef after = before;
    std::vector<std::pair<std::string, std::string>> kept;
    for (const OraColumnDef& c : before.columns) kept.emplace_back(c.name, c.name);
    bool modifying = false;
    auto dropColumn = [&](const std::string& col) {
        auto it = std::find_if(after.columns.begin(), after.columns.end(), [&](const OraColumnDef& c) { return c.name == col; });
        if (it == after.columns.end()) Fail("ORA-00904: \"" + col + "\": invalid identifier");
        if (after.columns.size() == 1) Fail("ORA-12983: cannot drop all columns in a table");
        after.columns.erase(it);
        std::erase_if(kept, [&](const auto& p) { return p.first == col; });
        std::erase_if(after.constraints, [&](const OraConstraintDef& k) {
            return std::find(k.columns.begin(), k.columns.end(), col) != k.columns.end();
        });
    };
    if (tk.AcceptWord("ADD")) {
        auto addOne = [&]() {
            if (tk.IsWord("CONSTRAINT") || tk.IsWord("PRIMARY") || tk.IsWord("UNIQUE") || tk.IsWord("CHECK") ||
                tk.IsWord("FOREIGN")) {
                std::string cname;
                if (tk.AcceptWord("CONSTRAINT")) cname = tk.Name();
                after.constraints.push_back(ParseTableConstraint(tk, ctx.user, cname));
            } else {
                const std::size_t before_count = after.constraints.size();
                ParseColumn(tk, ctx.user, after);
                (void)before_count;
            }
        };
        if (tk.AcceptSymbol("(")) {
            do addOne(); while (tk.AcceptSymbol(","));
            tk.ExpectSymbol(")", "ORA-00907: missing right parenthesis");
        } else {
            addOne();
        }
        // only the new constraints need names
        OraTableDef fresh = after;
        fresh.constraints.assign(after.constraints.begin() + static_cast<long>(before.constraints.size()), after.constraints.end());
        NameConstraints(ctx, fresh);
        std::copy(fresh.constraints.begin(), fresh.constraints.end(),
                  after.constraints.begin() + static_cast<long>(before.constraints.size()));
    } else if (tk.AcceptWord("DROP")) {
        if (tk.AcceptWord("COLUMN")) {
            dropColumn(tk.Name());
        } else if (tk.IsSymbol("(")) {
            for (const std::string& col : NameList(tk)) dropColumn(col);
        } else if (tk.AcceptWord("CONSTRAINT")) {
            const std::string cname = tk.Name();
            const auto n = std::erase_if(after.constraints, [&](const OraConstraintDef& k) { return k.name == cname; });
            if (n == 0) Fail("ORA-02443: Cannot drop constraint  - nonexistent constraint");
        } else if (tk.AcceptWord("PRIMARY")) {
            tk.ExpectWord("KEY", "ORA-00905: missing keyword");
            const auto n = std::erase_if(after.constraints, [](const OraConstraintDef& k) { return k.type == 'P'; });
            if (n == 0) Fail("ORA-02441: Cannot drop nonexistent primary key");
        } else {
            Fail("ORA-00905: missing keyword");
        }
        tk.SkipToEnd();  // CASCADE CONSTRAINTS, KEEP INDEX ...
    } else if (tk.IsWord("MODIFY") && !tk.IsWord("CONSTRAINT", 1) && !tk.IsWord("PRIMARY", 1)) {
        tk.Next();
        modifying = true;
        auto modifyOne = [&]() {
            const std::string col = tk.Name();
            auto it = std::find_if(after.columns.begin(), after.columns.end(), [&](const OraColumnDef& c) { return c.name == col; });
            if (it == after.columns.end()) Fail("ORA-00904: \"" + col + "\": invalid identifier");
            if (tk.IsWord("GENERATED")) {
                if (it->identity.empty()) Fail("ORA-30673: column to be modified is not an identity column");
                OraColumnDef spec = *it;
                ParseIdentity(tk, spec);
                it->identity = spec.identity;
                RestartIdentity(ctx, owner, name, *it, spec.identityOptions);
                return;
            }
            if (!tk.IsWord("DEFAULT") && !tk.IsWord("NOT") && !tk.IsWord("NULL") && !tk.IsSymbol(",") && !tk.IsSymbol(")") && !tk.AtEnd()) {
                OraColumnDef changed = ParseType(tk, col);
                changed.nullable = it->nullable;
                changed.defaultText = it->defaultText;
                *it = changed;
            }
            if (tk.AcceptWord("DEFAULT")) {
                const std::size_t from = tk.Pos();
                while (!tk.AtEnd() && !tk.IsSymbol(",") && !tk.IsSymbol(")") && !tk.IsWord("NOT") && !tk.IsWord("NULL")) tk.Next();
                it->defaultText = std::string(tk.Span(from, tk.Pos()));
            }
            if (tk.IsWord("NOT") && tk.IsWord("NULL", 1)) {
                tk.Next();
                tk.Next();
                if (it->nullable) {
                    it->nullable = false;
                    OraConstraintDef k{CatalogNewConstraintName(ctx.db), 'C', {col}, SqlQuoteName(col) + " IS NOT NULL", {}, {}, true};
                    after.constraints.push_back(k);
                }
            } else if (tk.AcceptWord("NULL")) {
                it->nullable = true;
                std::erase_if(after.constraints, [&](const OraConstraintDef& k) {
                    return k.type == 'C' && k.columns == std::vector<std::string>{col} &&
                           k.searchCondition == SqlQuoteName(col) + " IS NOT NULL";
                });
            }
        };
        if (tk.AcceptSymbol("(")) {
            do modifyOne(); while (tk.AcceptSymbol(","));
            tk.ExpectSymbol(")", "ORA-00907: missing right parenthesis");
        } else {
            modifyOne();
        }
    } else if (tk.IsWord("ENABLE") || tk.IsWord("DISABLE") ||
               (tk.IsWord("MODIFY") && (tk.IsWord("CONSTRAINT", 1) || tk.IsWord("PRIMARY", 1)))) {
        // [MODIFY CONSTRAINT c] ENABLE|DISABLE [VALIDATE|NOVALIDATE] [CONSTRAINT c | PRIMARY KEY | UNIQUE (cols)]
        std::string target;
        bool primary = false;
        auto readTarget = [&]() {
            if (tk.AcceptWord("CONSTRAINT")) {
                target = tk.Name();
            } else if (tk.AcceptWord("PRIMARY")) {
                tk.ExpectWord("KEY", "ORA-00905: missing keyword");
                primary = true;
            }
        };
        if (tk.AcceptWord("MODIFY")) readTarget();
        bool enable = false;
        if (tk.AcceptWord("ENABLE")) enable = true; else tk.ExpectWord("DISABLE", "ORA-00905: missing keyword");
        bool validate = enable;
        if (tk.AcceptWord("VALIDATE")) validate = true; else if (tk.AcceptWord("NOVALIDATE")) validate = false;
        if (target.empty() && !primary) readTarget();
        if (target.empty() && !primary) {
            if (tk.AcceptWord("ALL")) {  // ALL TRIGGERS: triggers do not fire in the store
                tk.ExpectWord("TRIGGERS", "ORA-00905: missing keyword");
                return;
            }
            Fail("ORA-00905: missing keyword");
        }
        tk.AcceptWord("CASCADE");
        if (tk.AcceptWord("KEEP") || tk.AcceptWord("DROP")) tk.ExpectWord("INDEX", "ORA-00905: missing keyword");
        auto it = std::find_if(after.constraints.begin(), after.constraints.end(), [&](const OraConstraintDef& k) {
            return primary ? k.type == 'P' : k.name == target;
        });
        if (it == after.constraints.end())
            Fail(primary ? "ORA-02441: Cannot drop nonexistent primary key"
                         : "ORA-02430: cannot enable constraint (" + owner + "." + target + ") - no such constraint");
        if (it->enabled == enable && it->validated == validate) return;  // nothing changes
        // NOVALIDATE leaves what was checked as it is; VALIDATE checks the rows now
        const bool recheck = enable && validate && !it->validated;
        if (it->enabled == enable && (it->type == 'C' || it->type == 'R' || !recheck)) {
            it->validated = validate;
            CatalogSaveTable(ctx.db, after);
            CatalogTouchObject(ctx.db, owner, name, "TABLE");
            return;
        }
        it->enabled = enable;
        it->validated = validate;
        const std::string notNull = it->columns.size() == 1 ? SqlQuoteName(it->columns[0]) + " IS NOT NULL" : std::string();
        if (it->type == 'C' && !notNull.empty() && it->searchCondition == notNull)
            for (OraColumnDef& c : after.columns)
                if (c.name == it->columns[0]) c.nullable = !enable;
        if (it->type == 'C' || it->type == 'R') {
            // not enforced by the store: only the dictionary changes
            CatalogSaveTable(ctx.db, after);
            if (it->type == 'C' && !notNull.empty() && it->searchCondition == notNull)
                RebuildTable(ctx, before, std::move(after), kept, "ORA-02296: cannot enable constraint - null values found");
            else
                CatalogTouchObject(ctx.db, owner, name, "TABLE");
            return;
        }
        modifying = true;
    } else if (tk.AcceptWord("RENAME")) {
        if (tk.AcceptWord("TO")) {
            after.name = tk.Name();
            if (CatalogObjectType(ctx.db, owner, after.name)) Fail("ORA-00955: name is already used by an existing object");
        } else {
            tk.ExpectWord("COLUMN", "ORA-14155: missing PARTITION or SUBPARTITION keyword");
            const std::string from = tk.Name();
            tk.ExpectWord("TO", "ORA-00905: missing keyword");
            const std::string to = tk.Name();
            auto it = std::find_if(after.columns.begin(), after.columns.end(), [&](const OraColumnDef& c) { return c.name == from; });
            if (it == after.columns.end()) Fail("ORA-00904: \"" + from + "\": invalid identifier");
            if (std::any_of(after.columns.begin(), after.columns.end(), [&](const OraColumnDef& c) { return c.name == to; }))
                Fail("ORA-00957: duplicate column name");
            it->name = to;
            for (OraConstraintDef& k : after.constraints)
                for (std::string& c : k.columns)
                    if (c == from) c = to;
            for (auto& p : kept)
                if (p.first == from) p.first = to;
        }
    } else {
        Fail("ORA-01735: invalid ALTER TABLE option");
    }
    if (!tk.AtEnd()) Fail("ORA-01735: invalid ALTER TABLE option");
    MakeIdentitySequences(ctx, after);  // an identity column added
    RebuildTable(ctx, before, std::move(after), kept,
                 modifying ? "ORA-02296: cannot enable constraint - null values found" : nullptr);
}

// ---- PL/SQL units: kept as source (not compiled), VALID ----

// CREATE [OR REPLACE] [EDITIONABLE|NONEDITIONABLE] PROCEDURE|FUNCTION|PACKAGE [BODY]|TRIGGER|TYPE [BODY] [owner.]name ...
void CreatePlsql(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("CREATE");
    bool replace = false;
    if (tk.AcceptWord("OR")) {
        tk.ExpectWord("REPLACE", "ORA-00922: missing or invalid option");
        replace = true;
    }
    if (!tk.AcceptWord("EDITIONABLE")) tk.AcceptWord("NONEDITIONABLE");
    const std::string_view source = tk.Rest();
    std::string type = OraUpperAscii(tk.Next().text);
    if ((type == "PACKAGE" || type == "TYPE") && tk.AcceptWord("BODY")) type += " BODY";
    auto [owner, name] = tk.QualifiedName(ctx.user);
    ctx.schemaOf(owner);
    tk.SkipToEnd();
    if (std::optional<std::string> existing = CatalogObjectType(ctx.db, owner, name)) {
        if (*existing != type && type.find(" BODY") == std::string::npos)
            Fail("ORA-00955: name is already used by an existing object");
    }
    SqlStmt has(ctx.db, R"(SELECT 1 FROM "VELMO$CAT"."VELMO$OBJECTS" WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = ?3)");
    has.Bind(1, owner).Bind(2, name).Bind(3, type);
    const bool exists = has.Step();
    if (exists && !replace) Fail("ORA-00955: name is already used by an existing object");
    SqlStmt del(ctx.db, R"(DELETE FROM "VELMO$CAT"."VELMO$SOURCE" WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3)");
    del.Bind(1, owner).Bind(2, name).Bind(3, type);
    del.Run();
    // One row per line, each line with its line end but the last, as the dictionary shows source.
    std::string_view text = source;
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    SqlStmt ins(ctx.db, R"(INSERT INTO "VELMO$CAT"."VELMO$SOURCE" VALUES (?1, ?2, ?3, ?4, ?5))");
    std::int64_t line = 0;
    for (std::size_t pos = 0; pos <= text.size();) {
        std::size_t end = text.find('\n', pos);
        const bool last = end == std::string_view::npos;
        if (last) end = text.size();
        std::string row(text.substr(pos, end - pos));
        if (!row.empty() && row.back() == '\r') row.pop_back();
        if (!last) row += '\n';
        ins.Reset();
        ins.Bind(1, owner).Bind(2, name).Bind(3, type).Bind(4, ++line).Bind(5, row);
        ins.Run();
        pos = end + 1;
    }
    if (exists) CatalogTouchObject(ctx.db, owner, name, type);
    else CatalogAddObject(ctx.db, owner, name, type);
}

void DropPlsql(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("DROP");
    std::string type = OraUpperAscii(tk.Next().text);
    if ((type == "PACKAGE" || type == "TYPE") && tk.AcceptWord("BODY")) type += " BODY";
    auto [owner, name] = tk.QualifiedName(ctx.user);
    tk.AcceptWord("FORCE");
    SqlStmt has(ctx.db, R"(SELECT 1 FROM "VELMO$CAT"."VELMO$OBJECTS" WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = ?3)");
    has.Bind(1, owner).Bind(2, name).Bind(3, type);
    if (!has.Step()) Fail("ORA-04043: object " + name + " does not exist");
    // Dropping a package (or type) drops its body too.
    for (const std::string& t : type == "PACKAGE" || type == "TYPE" ? std::vector<std::string>{type, type + " BODY"}
                                                                    : std::vector<std::string>{type}) {
        SqlStmt del(ctx.db, R"(DELETE FROM "VELMO$CAT"."VELMO$SOURCE" WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3)");
        del.Bind(1, owner).Bind(2, name).Bind(3, t);
        del.Run();
        CatalogDropObject(ctx.db, owner, name, t);
    }
}

// ALTER TRIGGER [owner.]name ENABLE | DISABLE | COMPILE: triggers never fire
// in the store, so only the trigger's existence is checked.
void AlterTrigger(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("ALTER");
    tk.ExpectWord("TRIGGER", "ORA-00940: invalid ALTER command");
    auto [owner, name] = tk.QualifiedName(ctx.user);
    SqlStmt has(ctx.db, R"(SELECT 1 FROM "VELMO$CAT"."VELMO$OBJECTS" WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = 'TRIGGER')");
    has.Bind(1, owner).Bind(2, name);
    if (!has.Step()) Fail("ORA-04080: trigger '" + name + "' does not exist");
    if (!tk.AcceptWord("ENABLE") && !tk.AcceptWord("DISABLE")) {
        tk.ExpectWord("COMPILE", "ORA-00922: missing or invalid option");
        tk.SkipToEnd();
    }
    CatalogTouchObject(ctx.db, owner, name, "TRIGGER");
}

// ---- sequences ----

void CreateSequence(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("CREATE");
    tk.ExpectWord("SEQUENCE", "ORA-00901: invalid CREATE command");
    auto [owner, name] = tk.QualifiedName(ctx.user);
    ctx.schemaOf(owner);
    if (CatalogObjectType(ctx.db, owner, name)) Fail("ORA-00955: name is already used by an existing object");
    auto number = [&]() -> std::string {
        std::string text;
        if (tk.AcceptSymbol("-")) text = "-";
        else tk.AcceptSymbol("+");
        const OraToken& t = tk.Next();
        if (t.kind != OraTokKind::Number) Fail("ORA-01722: invalid number");
        std::optional<std::string> canon = CanonicalDecimal(text + std::string(t.text));
        if (!canon || canon->find('.') != std::string::npos) Fail("ORA-01722: invalid number");
        return *canon;
    };
    std::string increment = "1", start, minValue, maxValue, cache = "20", cycle = "N", order = "N";
    while (!tk.AtEnd()) {
        if (tk.AcceptWord("INCREMENT")) {
            tk.ExpectWord("BY", "ORA-00905: missing keyword");
            increment = number();
            if (increment == "0") Fail("ORA-04002: INCREMENT must be a non-zero integer");
        } else if (tk.AcceptWord("START")) {
            tk.ExpectWord("WITH", "ORA-00905: missing keyword");
            start = number();
        } else if (tk.AcceptWord("MAXVALUE")) maxValue = number();
        else if (tk.AcceptWord("MINVALUE")) minValue = number();
        else if (tk.AcceptWord("NOMAXVALUE")) maxValue.clear();
        else if (tk.AcceptWord("NOMINVALUE")) minValue.clear();
        else if (tk.AcceptWord("CYCLE")) cycle = "Y";
        else if (tk.AcceptWord("NOCYCLE")) cycle = "N";
        else if (tk.AcceptWord("CACHE")) cache = number();
        else if (tk.AcceptWord("NOCACHE")) cache = "0";
        else if (tk.AcceptWord("ORDER")) order = "Y";
        else if (tk.AcceptWord("NOORDER")) order = "N";
        else Fail("ORA-00933: SQL command not properly ended");
    }
    const bool descending = increment[0] == '-';
    if (minValue.empty()) minValue = descending ? "-999999999999999999999999999" : "1";
    if (maxValue.empty()) maxValue = descending ? "-1" : "9999999999999999999999999999";
    if (start.empty()) start = descending ? maxValue : minValue;
    SqlStmt ins(ctx.db, R"(INSERT INTO "VELMO$CAT"."VELMO$SEQUENCES" VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9))");
    ins.Bind(1, owner).Bind(2, name).Bind(3, minValue).Bind(4, maxValue).Bind(5, increment).Bind(6, cycle).Bind(7, order);
    ins.Bind(8, cache).Bind(9, start);
    ins.Run();
    CatalogAddObject(ctx.db, owner, name, "SEQUENCE");
}

void DropSequence(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("DROP");
    tk.ExpectWord("SEQUENCE", "ORA-00950: invalid DROP option");
    auto [owner, name] = tk.QualifiedName(ctx.user);
    SqlStmt del(ctx.db, R"(DELETE FROM "VELMO$CAT"."VELMO$SEQUENCES" WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2)");
    del.Bind(1, owner).Bind(2, name);
    del.Run();
    if (sqlite3_changes(ctx.db) == 0) Fail("ORA-02289: sequence does not exist");
    CatalogDropObject(ctx.db, owner, name, "SEQUENCE");
}

// ---- views and synonyms ----
//
// A view or a private synonym whose query reads only its owner's schema is an
// SQLite view in that schema's file, so OWNER.NAME reaches it from every
// session. One that reads other schemas or the dictionary (which SQLite does
// not allow in a schema file), and every public synonym, is a TEMP view made
// on each connection of its owner (public: of everyone) by
// InstallSessionViews.

// The column of a view as the dictionary shows it, from SQLite's declared type.
OraColumnDef ColumnFromDeclared(const std::string& name, const char* declared) {
    const std::string decl = declared ? OraUpperAscii(declared) : std::string();
    OraColumnDef c;
    c.name = name;
    auto fallback = [&]() {
        c.dataType = "VARCHAR2";
        c.dataLength = c.charLength = 4000;
        c.charUsed = "B";
        return c;
    };
    if (decl.empty() || decl == "TEXT") return fallback();
    if (decl == "INTEGER" || decl == "INT") {
        c.dataType = "NUMBER";
        c.dataLength = 22;
        return c;
    }
    if (decl.rfind("RAW_TEXT(", 0) == 0) {
        c.dataType = "RAW";
        c.dataLength = TextToInt64(decl.substr(9));
        return c;
    }
    const std::pair<const char*, const char*> special[] = {{"LONG_TEXT", "LONG"}, {"LONG_RAW_BLOB", "LONG RAW"}, {"ROWID_TEXT", "ROWID"}};
    for (const auto& [from, to] : special)
        if (decl == from) {
            c.dataType = to;
            c.dataLength = decl == "ROWID_TEXT" ? 10 : 0;
            return c;
        }
    try {
        Tokens tk(decl);
        OraColumnDef parsed = ParseType(tk, name);
        if (tk.AtEnd()) return parsed;
    } catch (const DbProviderError&) {
        // A declaration the type reader does not take shows as VARCHAR2(4000), as an unknown one.
    }
    return fallback();
}

// Prepares SELECT * of an SQLite view and reads its columns; false when SQLite cannot resolve it.
bool ReadViewColumns(sqlite3* db, const std::string& from, std::vector<OraColumnDef>& columns, std::string& error) {
    sqlite3_stmt* stmt = nullptr;
    const std::string sql = "SELECT * FROM " + from;
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
        error = sqlite3_errmsg(db);
        sqlite3_finalize(stmt);
        return false;
    }
    columns.clear();
    for (int i = 0; i < sqlite3_column_count(stmt); ++i)
        columns.push_back(ColumnFromDeclared(sqlite3_column_name(stmt, i), sqlite3_column_decltype(stmt, i)));
    sqlite3_finalize(stmt);
    return true;
}

void DropSqliteView(sqlite3* db, const std::string& schema, const std::string& name) {
    sqlite3_exec(db, ("DROP VIEW IF EXISTS " + SqlQuoteName(schema) + "." + SqlQuoteName(name)).c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(db, ("DROP VIEW IF EXISTS temp." + SqlQuoteName(name)).c_str(), nullptr, nullptr, nullptr);
}

// Makes the SQLite view of an Oracle view or synonym: in the owner's schema
// when SQLite can resolve it there, else as a TEMP view of this session.
// Returns its columns; throws the query's error when neither resolves.
std::vector<OraColumnDef> MakeSqliteView(const OraDdlContext& ctx, const std::string& owner, const std::string& name,
                                         const std::string& columnList, const std::string& query, bool allowPersistent) {
    const std::string schema = ctx.schemaOf(owner);
    std::vector<OraColumnDef> columns;
    std::string error;
    if (allowPersistent) {
        const std::string create = "CREATE VIEW " + SqlQuoteName(schema) + "." + SqlQuoteName(name) + columnList + " AS " + query;
        if (sqlite3_exec(ctx.db, create.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK &&
            ReadViewColumns(ctx.db, SqlQuoteName(schema) + "." + SqlQuoteName(name), columns, error))
            return columns;
        sqlite3_exec(ctx.db, ("DROP VIEW IF EXISTS " + SqlQuoteName(schema) + "." + SqlQuoteName(name)).c_str(), nullptr,
                     nullptr, nullptr);
    }
    if (owner != ctx.user) Fail("ORA-01031: insufficient privileges");
    RunSql(ctx.db, "CREATE TEMP VIEW " + SqlQuoteName(name) + columnList + " AS " + query);
    if (!ReadViewColumns(ctx.db, "temp." + SqlQuoteName(name), columns, error)) {
        sqlite3_exec(ctx.db, ("DROP VIEW IF EXISTS temp." + SqlQuoteName(name)).c_str(), nullptr, nullptr, nullptr);
        if (error.rfind("no such table", 0) == 0) Fail("ORA-00942: table or view does not exist");
        if (error.rfind("no such column: ", 0) == 0) Fail("ORA-00904: \"" + OraUpperAscii(error.substr(16)) + "\": invalid identifier");
        if (error.rfind("ORA-", 0) == 0) Fail(error);
        Fail("ORA-00933: SQL command not properly ended");
    }
    return columns;
}

void DeleteViewRows(const OraDdlContext& ctx, const std::string& owner, const std::string& name) {
    for (const char* sql : {R"(DELETE FROM "VELMO$CAT"."VELMO$VIEWS" WHERE OWNER = ?1 AND VIEW_NAME = ?2)",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$TAB_COLUMNS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$CONSTRAINTS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$CONS_COLUMNS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$TAB_COMMENTS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$COL_COMMENTS" WHERE OWNER = ?1 AND TABLE_NAME = ?2)",
                            R"(DELETE FROM "VELMO$CAT"."VELMO$OBJECTS" WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = 'VIEW')"}) {
        SqlStmt s(ctx.db, sql);
        s.Bind(1, owner).Bind(2, name);
        s.Run();
    }
}

std::string ViewQuery(const std::string& owner, std::string_view text) {
    return PrepareLiterals(RewriteOracleSql(text, DialectContext{owner, {}}));
}

void CreateView(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("CREATE");
    bool replace = false;
    if (tk.AcceptWord("OR")) {
        tk.ExpectWord("REPLACE", "ORA-00922: missing or invalid option");
        replace = true;
    }
    if (tk.AcceptWord("NO")) tk.ExpectWord("FORCE", "ORA-00922: missing or invalid option");
    else tk.AcceptWord("FORCE");
    tk.AcceptWord("EDITIONING");
    tk.ExpectWord("VIEW", "ORA-00901: invalid CREATE command");
    auto [owner, name] = tk.QualifiedName(ctx.user);
    const std::string schema = ctx.schemaOf(owner);
    std::string columnList;
    std::vector<std::string> aliases;
    if (tk.IsSymbol("(")) {
        aliases = NameList(tk);
        for (std::size_t i = 0; i < aliases.size(); ++i) columnList += (i ? ", " : " (") + SqlQuoteName(aliases[i]);
        columnList += ")";
    }
    tk.ExpectWord("AS", "ORA-00905: missing keyword");
    std::string_view text = tk.Rest();
    tk.SkipToEnd();
    // WITH READ ONLY / WITH CHECK OPTION [CONSTRAINT name] at the end are not kept in
    // the query: they are the view's constraint (type O / V).
    std::optional<OraConstraintDef> viewConstraint;
    {
        const std::vector<OraToken> t = OraLexSignificant(text);
        for (std::size_t i = 0; i + 1 < t.size(); ++i) {
            if (OraIsWord(t[i], "WITH") && (OraIsWord(t[i + 1], "READ") || OraIsWord(t[i + 1], "CHECK")) &&
                (t.size() - i <= 5)) {
                OraConstraintDef k;
                k.type = OraIsWord(t[i + 1], "READ") ? 'O' : 'V';
                if (i + 4 < t.size() && OraIsWord(t[i + 3], "CONSTRAINT")) k.name = OraNameOf(t[i + 4]);
                viewConstraint = k;
                text = text.substr(0, static_cast<std::size_t>(t[i].text.data() - text.data()));
                break;
            }
        }
        while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n' || text.back() == '\t'))
            text.remove_suffix(1);
    }
    if (OraLexSignificant(text).empty()) Fail("ORA-00936: missing expression");
    if (std::optional<std::string> existing = CatalogObjectType(ctx.db, owner, name)) {
        if (*existing != "VIEW" || !replace) Fail("ORA-00955: name is already used by an existing object");
        DropSqliteView(ctx.db, schema, name);
        DeleteViewRows(ctx, owner, name);
    }
    OraTableDef def;
    def.owner = owner;
    def.name = name;
    def.columns = MakeSqliteView(ctx, owner, name, columnList, ViewQuery(owner, text), true);
    if (viewConstraint) {
        if (viewConstraint->name.empty()) {
            viewConstraint->name = CatalogNewConstraintName(ctx.db);
            viewConstraint->generatedName = true;
        } else if (CatalogConstraintExists(ctx.db, owner, viewConstraint->name)) {
            Fail("ORA-02264: name already used by an existing constraint");
        }
        def.constraints.push_back(*viewConstraint);
    }
    CatalogSaveTable(ctx.db, def);
    SqlStmt v(ctx.db, R"(INSERT INTO "VELMO$CAT"."VELMO$VIEWS" VALUES (?1, ?2, ?3))");
    v.Bind(1, owner).Bind(2, name).Bind(3, text);
    v.Run();
    CatalogAddObject(ctx.db, owner, name, "VIEW");
    CatalogSetTableComment(ctx.db, owner, name, "");  // the row USER_TAB_COMMENTS shows
}

void DropView(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("DROP");
    tk.ExpectWord("VIEW", "ORA-00950: invalid DROP option");
    auto [owner, name] = tk.QualifiedName(ctx.user);
    tk.AcceptWord("CASCADE") && tk.AcceptWord("CONSTRAINTS");
    if (CatalogObjectType(ctx.db, owner, name) != std::optional<std::string>("VIEW"))
        Fail("ORA-00942: table or view does not exist");
    DropSqliteView(ctx.db, ctx.schemaOf(owner), name);
    DeleteViewRows(ctx, owner, name);
}

// The query of a synonym's view: the target in its owner's schema.
std::string SynonymQuery(const OraDdlContext& ctx, const std::string& tableOwner, const std::string& table) {
    return "SELECT * FROM " + SqlQuoteName(ctx.schemaOf(tableOwner)) + "." + SqlQuoteName(table);
}

void CreateSynonym(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("CREATE");
    bool replace = false;
    if (tk.AcceptWord("OR")) {
        tk.ExpectWord("REPLACE", "ORA-00922: missing or invalid option");
        replace = true;
    }
    const bool isPublic = tk.AcceptWord("PUBLIC");
    tk.ExpectWord("SYNONYM", "ORA-00901: invalid CREATE command");
    std::string owner, name;
    if (isPublic) {
        owner = "PUBLIC";
        name = tk.Name();
    } else {
        std::tie(owner, name) = tk.QualifiedName(ctx.user);
        ctx.schemaOf(owner);
    }
    tk.ExpectWord("FOR", "ORA-00905: missing keyword");
    auto [tableOwner, table] = tk.QualifiedName(ctx.user);
    std::string link;
    if (tk.AcceptSymbol("@")) {
        link = tk.Name();
        while (tk.AcceptSymbol(".")) link += "." + tk.Name();
    }
    if (owner == tableOwner && name == table) Fail("ORA-01471: cannot create a synonym with same name as object");
    const std::optional<std::string> existing = CatalogObjectType(ctx.db, owner, name);
    if (existing) {
        if (*existing != "SYNONYM" || !replace) Fail("ORA-00955: name is already used by an existing object");
        if (owner != "PUBLIC") DropSqliteView(ctx.db, ctx.schemaOf(owner), name);
        SqlStmt del(ctx.db, R"(DELETE FROM "VELMO$CAT"."VELMO$SYNONYMS" WHERE OWNER = ?1 AND SYNONYM_NAME = ?2)");
        del.Bind(1, owner).Bind(2, name);
        del.Run();
        CatalogDropObject(ctx.db, owner, name, "SYNONYM");
    }
    // The SQLite view: in the owner's schema for a target there; else a TEMP view of this session.
    if (link.empty() && owner != "PUBLIC") {
        try {
            const bool local = tableOwner == owner;
            MakeSqliteView(ctx, owner, name, "", local ? "SELECT * FROM " + SqlQuoteName(table) : SynonymQuery(ctx, tableOwner, table),
                           local);
        } catch (const DbProviderError&) {
            // Oracle accepts a synonym for an object that does not exist (yet).
        }
    }
    SqlStmt ins(ctx.db, R"(INSERT INTO "VELMO$CAT"."VELMO$SYNONYMS" VALUES (?1, ?2, ?3, ?4, ?5))");
    ins.Bind(1, owner).Bind(2, name).Bind(3, tableOwner).Bind(4, table);
    if (link.empty()) ins.BindNull(5); else ins.Bind(5, link);
    ins.Run();
    CatalogAddObject(ctx.db, owner, name, "SYNONYM");
}

void DropSynonym(const OraDdlContext& ctx, Tokens& tk) {
    tk.AcceptWord("DROP");
    const bool isPublic = tk.AcceptWord("PUBLIC");
    tk.ExpectWord("SYNONYM", "ORA-00950: invalid DROP option");
    std::string owner, name;
    if (isPublic) {
        owner = "PUBLIC";
        name = tk.Name();
    } else {
        std::tie(owner, name) = tk.QualifiedName(ctx.user);
    }
    tk.AcceptWord("FORCE");
    SqlStmt del(ctx.db, R"(DELETE FROM "VELMO$CAT"."VELMO$SYNONYMS" WHERE OWNER = ?1 AND SYNONYM_NAME = ?2)");
    del.Bind(1, owner).Bind(2, name);
    del.Run();
    if (sqlite3_changes(ctx.db) == 0) Fail("ORA-01434: private synonym to be dropped does not exist");
    CatalogDropObject(ctx.db, owner, name, "SYNONYM");
    if (owner != "PUBLIC") DropSqliteView(ctx.db, ctx.schemaOf(owner), name);
}

// ---- dispatch ----

struct DdlHandler {
    std::vector<std::string_view> words;  // leading words (optional words are handled by the handler)
    void (*run)(const OraDdlContext&, Tokens&);
};

const std::vector<DdlHandler>& Handlers() {
    static const std::vector<DdlHandler> handlers = {
        {{"CREATE", "TABLE"}, CreateTable},
        {{"CREATE", "GLOBAL", "TEMPORARY", "TABLE"}, CreateTable},
        {{"CREATE", "INDEX"}, CreateIndex},
        {{"CREATE", "UNIQUE", "INDEX"}, CreateIndex},
        {{"CREATE", "BITMAP", "INDEX"}, CreateIndex},
        {{"DROP", "TABLE"}, DropTable},
        {{"DROP", "INDEX"}, DropIndex},
        {{"TRUNCATE", "TABLE"}, TruncateTable},
        {{"COMMENT", "ON"}, Comment},
        {{"ALTER", "TABLE"}, AlterTable},
        {{"CREATE", "PROCEDURE"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "PROCEDURE"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "EDITIONABLE", "PROCEDURE"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "NONEDITIONABLE", "PROCEDURE"}, CreatePlsql},
        {{"DROP", "PROCEDURE"}, DropPlsql},
        {{"CREATE", "FUNCTION"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "FUNCTION"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "EDITIONABLE", "FUNCTION"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "NONEDITIONABLE", "FUNCTION"}, CreatePlsql},
        {{"DROP", "FUNCTION"}, DropPlsql},
        {{"CREATE", "PACKAGE"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "PACKAGE"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "EDITIONABLE", "PACKAGE"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "NONEDITIONABLE", "PACKAGE"}, CreatePlsql},
        {{"DROP", "PACKAGE"}, DropPlsql},
        {{"CREATE", "TRIGGER"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "TRIGGER"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "EDITIONABLE", "TRIGGER"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "NONEDITIONABLE", "TRIGGER"}, CreatePlsql},
        {{"DROP", "TRIGGER"}, DropPlsql},
        {{"ALTER", "TRIGGER"}, AlterTrigger},
        {{"CREATE", "TYPE"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "TYPE"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "EDITIONABLE", "TYPE"}, CreatePlsql},
        {{"CREATE", "OR", "REPLACE", "NONEDITIONABLE", "TYPE"}, CreatePlsql},
        {{"DROP", "TYPE"}, DropPlsql},
        {{"CREATE", "SEQUENCE"}, CreateSequence},
        {{"CREATE", "VIEW"}, CreateView},
        {{"CREATE", "OR", "REPLACE", "VIEW"}, CreateView},
        {{"CREATE", "FORCE", "VIEW"}, CreateView},
        {{"CREATE", "OR", "REPLACE", "FORCE", "VIEW"}, CreateView},
        {{"CREATE", "NO", "FORCE", "VIEW"}, CreateView},
        {{"CREATE", "OR", "REPLACE", "NO", "FORCE", "VIEW"}, CreateView},
        {{"DROP", "VIEW"}, DropView},
        {{"CREATE", "SYNONYM"}, CreateSynonym},
        {{"CREATE", "PUBLIC", "SYNONYM"}, CreateSynonym},
        {{"CREATE", "OR", "REPLACE", "SYNONYM"}, CreateSynonym},
        {{"CREATE", "OR", "REPLACE", "PUBLIC", "SYNONYM"}, CreateSynonym},
        {{"DROP", "SYNONYM"}, DropSynonym},
        {{"DROP", "PUBLIC", "SYNONYM"}, DropSynonym},
        {{"DROP", "SEQUENCE"}, DropSequence},
    };
    return handlers;
}

const DdlHandler* FindHandler(const std::vector<OraToken>& sig) {
    for (const DdlHandler& h : Handlers()) {
        if (sig.size() < h.words.size()) continue;
        bool match = true;
        for (std::size_t i = 0; i < h.words.size() && match; ++i) match = OraIsWord(sig[i], h.words[i]);
        if (match) return &h;
    }
    return nullptr;
}

bool IsDdlWord(const OraToken& t) {
    for (std::string_view w : {"CREATE", "DROP", "ALTER", "TRUNCATE", "COMMENT", "GRANT", "REVOKE", "RENAME", "ANALYZE"})
        if (OraIsWord(t, w)) return true;
    return false;
}

}  // namespace

bool IsOraDdl(const std::vector<OraToken>& significant) {
    return !significant.empty() && IsDdlWord(significant[0]);
}

void RunOraDdl(const OraDdlContext& context, std::string_view sql) {
    const std::vector<OraToken> sig = OraLexSignificant(sql);
    if (IsOraObjectDdl(sig)) {
        RunOraObjectDdl(context, sql);
        return;
    }
    const DdlHandler* handler = FindHandler(sig);
    if (!handler) {
        if (!sig.empty() && (OraIsWord(sig[0], "GRANT") || OraIsWord(sig[0], "REVOKE") ||
                             (sig.size() > 1 && OraIsWord(sig[1], "USER"))))
            Fail("ORA-01031: insufficient privileges");
        Fail("ORA-00900: invalid SQL statement");
    }
    Tokens tk(sql);
    handler->run(context, tk);
    if (!tk.AtEnd()) Fail("ORA-00933: SQL command not properly ended");
    UpdateOraReferences(context, sql);
}

void InstallSessionViews(const OraDdlContext& ctx) {
    // The user's views and synonyms that are not SQLite views of the schema file.
    std::vector<std::tuple<std::string, std::string, std::string>> wanted;  // name, query, column list
    {
        SqlStmt v(ctx.db, R"(SELECT VIEW_NAME, TEXT FROM "VELMO$CAT"."VELMO$VIEWS" WHERE OWNER = ?1)");
        v.Bind(1, ctx.user);
        while (v.Step()) wanted.emplace_back(v.Text(0), ViewQuery(ctx.user, v.Text(1)), std::string());
    }
    {
        SqlStmt s(ctx.db, R"(SELECT OWNER, SYNONYM_NAME, TABLE_OWNER, TABLE_NAME FROM "VELMO$CAT"."VELMO$SYNONYMS"
                             WHERE (OWNER = ?1 OR OWNER = 'PUBLIC') AND DB_LINK IS NULL ORDER BY OWNER = 'PUBLIC')");
        s.Bind(1, ctx.user);
        while (s.Step()) {
            const std::string owner = s.Text(0), name = s.Text(1), tableOwner = s.Text(2), table = s.Text(3);
            // a public synonym never hides the user's own object of that name
            if (owner == "PUBLIC" && CatalogObjectType(ctx.db, ctx.user, name)) continue;
            try {
                wanted.emplace_back(name, SynonymQuery(ctx, tableOwner, table), std::string());
            } catch (const DbProviderError&) {
                // A synonym whose target cannot be reached gets no view now; the
                // catalog row stays, and a statement that names it fails then.
            }
        }
    }
    for (const auto& [name, query, columns] : wanted) {
        bool inSchema = false;
        {
            SqlStmt has(ctx.db, "SELECT 1 FROM main.sqlite_schema WHERE type = 'view' AND name = ?1");
            has.Bind(1, name);
            inSchema = has.Step();
        }
        if (inSchema) continue;
        const std::string create = "CREATE TEMP VIEW IF NOT EXISTS " + SqlQuoteName(name) + columns + " AS " + query;
        sqlite3_exec(ctx.db, create.c_str(), nullptr, nullptr, nullptr);  // a broken view fails when it is read
    }
}
