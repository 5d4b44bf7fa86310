// Tables and columns: Oracle column types, CREATE TABLE (with its
// constraints, identity columns and AS query), the SQLite table text,
// DROP / TRUNCATE TABLE and COMMENT ON.
#include "orastore/OraDdlInternal.h"

#include "orastore/OraDecimalMath.h"
#include "orastore/OraDialect.h"
#include "orastore/OraValues.h"
#include "orastore/SqliteUtil.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <optional>

namespace oraddl {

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
        // bytes; the national types count characters of two bytes
        const long long max = (fixed ? 2000 : 4000) / (national ? 2 : 1);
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
            // the store keeps no time zone with a value
            Fail(std::string("ORA-03001: unimplemented feature (a column of TIMESTAMP WITH ") + (local ? "LOCAL " : "") +
                 "TIME ZONE)");
        }
        return c;
    }
    if (w == "INTERVAL") Fail("ORA-03001: unimplemented feature (a column of an INTERVAL type)");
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

namespace {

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
        if (k && !k->enabled && k->validated) Fail(kDisableValidate);
        return;
    }
}

void ParseReferences(Tokens& tk, const std::string& user, OraConstraintDef& k) {
    auto [owner, table] = tk.QualifiedName(user);
    k.rOwner = owner;
    k.rConstraint = table;  // resolved to the referenced key's name when the table is saved
    if (tk.IsSymbol("(")) k.rColumns = NameList(tk);
    k.deleteRule = "NO ACTION";
    if (tk.AcceptWord("ON")) {
        tk.ExpectWord("DELETE", "ORA-00905: missing keyword");
        if (tk.AcceptWord("CASCADE")) {
            k.deleteRule = "CASCADE";
        } else {
            tk.ExpectWord("SET", "ORA-00905: missing keyword");
            tk.ExpectWord("NULL", "ORA-00905: missing keyword");
            k.deleteRule = "SET NULL";
        }
    }
}

}  // namespace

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
    std::string name = tk.NewName();
    for (const OraColumnDef& c : table.columns)
        if (c.name == name) Fail("ORA-00957: duplicate column name");
    OraColumnDef c = ParseType(tk, name);
    tk.AcceptWord("SORT");
    const std::size_t firstConstraint = table.constraints.size();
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
            k.searchCondition = NotNullCondition(c.name);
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
        if (!k.enabled && k.searchCondition == NotNullCondition(c.name)) c.nullable = true;
    }
    // an identity column holds a NOT NULL constraint of its own, named by the system unless declared
    if (!c.identity.empty() && !HasNotNullCheck(table, c.name)) {
        table.constraints.insert(table.constraints.begin() + static_cast<std::ptrdiff_t>(firstConstraint),
                                 OraConstraintDef{{}, 'C', {c.name}, NotNullCondition(c.name), {}, {}, false});
        c.nullable = false;
    }
    table.columns.push_back(std::move(c));
}

std::string NotNullCondition(const std::string& column) { return SqlQuoteName(column) + " IS NOT NULL"; }

bool HasNotNullCheck(const OraTableDef& t, const std::string& column) {
    return std::any_of(t.constraints.begin(), t.constraints.end(), [&](const OraConstraintDef& k) {
        return k.type == 'C' && k.columns == std::vector<std::string>{column} && k.searchCondition == NotNullCondition(column);
    });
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
    if (std::count_if(t.columns.begin(), t.columns.end(),
                      [](const OraColumnDef& c) { return c.dataType == "LONG" || c.dataType == "LONG RAW"; }) > 1)
        Fail("ORA-01754: a table may contain only one column of type LONG");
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

// Names the constraints from the `first` on that have no name, refuses taken
// names, lists the columns a CHECK names and resolves references. A
// reference to the table itself finds its keys as the statement leaves them,
// whatever the order its clauses add them in.
void NameConstraints(const OraDdlContext& ctx, OraTableDef& t, std::size_t first) {
    for (std::size_t i = first; i < t.constraints.size(); ++i) {
        OraConstraintDef& k = t.constraints[i];
        if (k.name.empty()) {
            k.name = CatalogNewConstraintName(ctx.db);
            k.generatedName = true;
        } else {
            if (CatalogConstraintExists(ctx.db, t.owner, k.name))
                Fail("ORA-02264: name already used by an existing constraint");
            for (const OraConstraintDef& other : t.constraints)
                if (&other != &k && other.name == k.name) Fail("ORA-02264: name already used by an existing constraint");
        }
        if (k.type == 'C') k.columns = CheckColumns(t, k.searchCondition);
    }
    for (std::size_t i = first; i < t.constraints.size(); ++i) {
        OraConstraintDef& k = t.constraints[i];
        if (k.type != 'R' || k.rConstraint.empty()) continue;  // holds the referenced table's name
        const std::string table = k.rConstraint;
        const bool itself = table == t.name && k.rOwner == t.owner;
        const std::optional<OraTableDef> stored = itself ? std::nullopt : CatalogLoadTable(ctx.db, k.rOwner, table);
        if (!itself && !stored) Fail("ORA-00942: table or view does not exist");
        const OraTableDef& ref = itself ? t : *stored;
        k.rConstraint.clear();
        for (const OraConstraintDef& rk : ref.constraints)
            if (k.rColumns.empty() ? rk.type == 'P' : (rk.type == 'P' || rk.type == 'U') && rk.columns == k.rColumns) {
                k.rConstraint = rk.name;
                if (rk.columns.size() != k.columns.size())
                    Fail("ORA-02256: number of referencing columns must match referenced columns");
            }
        if (k.rConstraint.empty()) Fail("ORA-02270: no matching unique or primary key for this column-list");
        k.rColumns.clear();
    }
}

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

std::string TableTriggerName(const std::string& schema, std::string_view family, const std::string& table,
                             const std::string& part, std::string_view event) {
    return SqlQuoteName(schema) + "." +
           SqlQuoteName("VELMO$" + std::string(family) + "$" + std::to_string(table.size()) + "$" + table + "$" + part + "$" +
                        std::string(event));
}

// The triggers an identity column needs besides its default: ALWAYS refuses
// any value the statement gives (NULL too), which only the default's own
// value, just handed out, tells apart; ON NULL refuses an update to NULL,
// which NOT NULL ON CONFLICT REPLACE would fill with a new value.
void InstallIdentityTriggers(const OraDdlContext& ctx, const OraTableDef& t, const std::string& schema) {
    for (const OraColumnDef& c : t.columns) {
        if (c.identity.empty()) continue;
        const std::string table = SqlQuoteName(t.name), col = SqlQuoteName(c.name);
        auto name = [&](const char* what) { return TableTriggerName(schema, "ID", t.name, c.name, what); };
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

namespace {

// The test that a value of the column needs shaping and its shaped form (see
// InstallShapeTriggers); both empty for a column that stores values as given.
struct ColumnShape {
    std::string test, shaped;
};

ColumnShape ShapeOf(const OraColumnDef& c, const std::string& value) {
    if (c.dataType == "NUMBER" || c.dataType == "FLOAT") {
        // A double may stand outside a NUMBER's range (an infinity SQLite made
        // of a text, a value below 1E-130: refused or made 0) or have more
        // digits than the store keeps a double for (then its exact form); a
        // value is rounded to the scale, or to a FLOAT's digits, where it has
        // more. Integers and a BLOB's digits are exact: only a negative scale
        // or a FLOAT of fewer digits than they may have rounds them.
        // Every kind but text and NULL is said as the two it is not: SQLite
        // builds a list of more than two constants into a small table again
        // for every row a trigger runs for.
        std::string scale = "NULL", digits = "NULL", kinds = "IN ('real')";
        if (c.dataType == "NUMBER" && c.scale) {
            scale = std::to_string(*c.scale);
            kinds = *c.scale < 0 ? "NOT IN ('text', 'null')" : "IN ('real', 'blob')";
        } else if (c.dataType == "FLOAT") {
            const int n = oradialect::FloatDecimalDigits(static_cast<int>(c.precision.value_or(126)));
            digits = std::to_string(n);
            // an integer has up to 19 digits
            kinds = n < 19 ? "NOT IN ('text', 'null')" : "IN ('real', 'blob')";
        }
        const std::string shaped = "ora_number_fit(" + value + ", " + scale + ", " + digits + ")";
        return {"typeof(" + value + ") " + kinds + " AND " + value + " IS NOT " + shaped, shaped};
    }
    if (c.dataType == "CHAR" || c.dataType == "NCHAR") {
        const bool chars = c.charUsed == "C";
        const std::string size = std::to_string(chars ? c.charLength : c.dataLength);
        // printf's width counts bytes, with ! characters
        return {"length(" + (chars ? value : "CAST(" + value + " AS BLOB)") + ") < " + size,
                "printf('%" + std::string(chars ? "!" : "") + "-" + size + "s', " + value + ")"};
    }
    // TIMESTAMP(n) keeps n digits, in the one stored form of its value: six
    // digits for whole microseconds, else nine (never nine ending in 000)
    if (const int digits = TimestampFraction(c.dataType); digits >= 0) {
        auto past = [&](int width) {  // digits past the n-th that are not all zeros
            return "substr(" + value + ", " + std::to_string(21 + digits) + ") <> '" +
                   std::string(static_cast<std::size_t>(width - digits), '0') + "'";
        };
        std::string test = "typeof(" + value + ") = 'text' AND (length(" + value + ") = 29";
        if (digits > 6) test += " AND (substr(" + value + ", 27) = '000'" + (digits < 9 ? " OR " + past(9) : "") + ")";
        if (digits < 6) test += " OR length(" + value + ") = 26 AND " + past(6);
        return {test + ")", "ora_timestamp_fit(" + value + ", " + std::to_string(digits) + ")"};
    }
    const std::string binary = "CAST(CAST(" + value + " AS TEXT) AS REAL)";
    if (c.dataType == "BINARY_DOUBLE") return {"typeof(" + value + ") = 'blob'", binary};
    if (c.dataType == "BINARY_FLOAT")  // rounded to single precision
        return {"typeof(" + value + ") = 'blob' OR typeof(" + value + ") = 'real' AND " + value + " IS NOT ora_binary_float(" +
                    value + ")",
                "ora_binary_float(" + binary + ")"};
    return {};
}

}  // namespace

// The check of a DATE or TIMESTAMP column's stored text: "YYYY-MM-DD
// HH:MM:SS", with ".ffffff" or, where nineDigits, ".fffffffff" after it. The
// three lengths are three comparisons: SQLite builds a list of more than two
// constants in a CHECK into a small table again for every row it writes.
// (Files made before keep "IN (19, 26, 29)", which answers the same.)
std::string StoredDateCheck(const OraColumnDef& c, bool nineDigits) {
    const std::string q = SqlQuoteName(c.name);
    const std::string lengths = nineDigits ? "(length(" + q + ") = 19 OR length(" + q + ") = 26 OR length(" + q + ") = 29)"
                                           : "length(" + q + ") IN (19, 26)";
    return " CONSTRAINT " + SqlQuoteName("VELMO$D$" + c.name) + " CHECK (" + q + " IS NULL OR (typeof(" + q +
           ") = 'text' AND " + lengths + " AND substr(" + q +
           ", 1, 19) GLOB '[0-9][0-9][0-9][0-9]-[01][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]'))";
}

std::string ShapeTest(const OraColumnDef& c, const std::string& value) { return ShapeOf(c, value).test; }

std::string ShapedValue(const OraColumnDef& c, const std::string& value) {
    const ColumnShape s = ShapeOf(c, value);
    return s.test.empty() ? value : "CASE WHEN " + s.test + " THEN " + s.shaped + " ELSE " + value + " END";
}

// The triggers that give a stored value its column's shape, as a server
// stores it: a NUMBER within its range, rounded to its scale (INTEGER too) or
// to a FLOAT's digits, CHAR(n) padded with blanks to n, TIMESTAMP(n) rounded
// to n fractional digits, BINARY_DOUBLE as a binary double, BINARY_FLOAT in
// single precision. A row is changed only when a value needs it, so plain rows cost
// the triggers' tests alone. One pair per column: an update of several
// columns at once, some with checks, made SQLite copy the row set on every
// row (a 20,000-row insert took 20 s).
void InstallShapeTriggers(const OraDdlContext& ctx, const OraTableDef& t, const std::string& schema) {
    const std::string table = SqlQuoteName(t.name);
    for (const OraColumnDef& c : t.columns) {
        const std::string q = SqlQuoteName(c.name);
        const std::string test = ShapeOf(c, "NEW." + q).test;
        if (test.empty()) continue;
        auto name = [&](const char* what) { return TableTriggerName(schema, "FIT", t.name, c.name, what); };
        const std::string body = " WHEN " + test + " BEGIN UPDATE " + table + " SET " + q + " = " + ShapeOf(c, q).shaped +
                                 " WHERE rowid = NEW.rowid; END";
        RunSql(ctx.db, "CREATE TRIGGER " + name("INSERT") + " AFTER INSERT ON " + table + body);
        RunSql(ctx.db, "CREATE TRIGGER " + name("UPDATE") + " AFTER UPDATE OF " + q + " ON " + table + body);
    }
}

void InstallTableTriggers(const OraDdlContext& ctx, const OraTableDef& t, const std::string& schema) {
    InstallIdentityTriggers(ctx, t, schema);
    InstallShapeTriggers(ctx, t, schema);
    InstallKeyTriggers(ctx, t, schema);
    InstallCheckTriggers(ctx, t);
}

namespace {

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

}  // namespace

// CREATE TABLE t [(names)] AS query: the columns and rows of the query. A
// column that is no table column takes the type of its expression, and only
// when the store cannot tell that, the type of its first value.
void CreateTableAsSelect(const OraDdlContext& ctx, Tokens& tk, OraTableDef t, const std::string& schema,
                         std::vector<std::string> names) {
    if (tk.IsSymbol("(")) names = NameList(tk);
    tk.ExpectWord("AS", "ORA-00905: missing keyword");
    const std::string_view text = tk.Rest();
    tk.SkipToEnd();
    if (OraLexSignificant(text).empty()) Fail("ORA-00928: missing SELECT keyword");
    std::vector<char> kinds;
    const std::string query = ViewQuery(ctx, ctx.user, text, &kinds);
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
        const char kind = static_cast<std::size_t>(i) < kinds.size() ? kinds[static_cast<std::size_t>(i)] : 0;
        if (!declared && kind) {
            declared = kind == 'N' ? "NUMBER" : kind == 'D' ? "DATE" : kind == 'T' ? "TIMESTAMP(6)" : nullptr;
        } else if (!declared && row) {
            const int type = sqlite3_column_type(raw, i);
            const char* value = reinterpret_cast<const char*>(sqlite3_column_text(raw, i));
            const std::size_t len = value ? std::strlen(value) : 0;
            if (type == SQLITE_INTEGER || type == SQLITE_FLOAT || type == SQLITE_BLOB) declared = "NUMBER";
            else if (value && (len == 19 || len == 26 || len == 29) && value[4] == '-' && value[10] == ' ')
                declared = len == 19 ? "DATE" : len == 26 ? "TIMESTAMP(6)" : "TIMESTAMP(9)";
        }
        for (const OraColumnDef& c : t.columns)
            if (c.name == name) Fail("ORA-00957: duplicate column name");
        t.columns.push_back(ColumnFromDeclared(name, declared));
    }
    stmt.reset();
    CheckTableDef(t);
    RunSql(ctx.db, SqliteCreateTable(t, schema, t.name));
    InstallShapeTriggers(ctx, t, schema);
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
    std::tie(t.owner, t.name) = tk.NewQualifiedName(ctx.user);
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
    ValidateChecks(ctx, t, OraTableDef{});
    InstallTableTriggers(ctx, t, schema);
    CatalogSaveTable(ctx.db, t);
    CatalogAddObject(ctx.db, t.owner, t.name, "TABLE");
    CatalogSetTableComment(ctx.db, t.owner, t.name, "");
    InstallForeignKeyTriggers(ctx, t.owner, t.name);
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
    if (IsMaterializedView(ctx, owner, name)) Fail("ORA-12083: must use DROP MATERIALIZED VIEW to drop \"" + owner + "\".\"" + name + "\"");
    const bool cascade = tk.AcceptWord("CASCADE");
    if (cascade) tk.ExpectWord("CONSTRAINTS", "ORA-00905: missing keyword");
    tk.AcceptWord("PURGE");
    ReleaseReferences(ctx, t, cascade);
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
    const OraTableDef t = LoadExistingTable(ctx, owner, name);
    CheckNoEnabledReferences(ctx, t);
    // rows that refer to rows of the same table go with them
    DropForeignKeyTriggers(ctx, t, nullptr);
    RunSql(ctx.db, "DELETE FROM " + SqlQuoteName(schema) + "." + SqlQuoteName(name));
    InstallForeignKeyTriggers(ctx, owner, name);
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

}  // namespace oraddl

using namespace oraddl;

std::string TextLengthCheck(const OraTableDef& table, const OraColumnDef& c) {
    if (!IsCharType(c.dataType)) return {};
    // Bytes of UTF-8 by default, as a server counts them; characters for n CHAR
    // and the national types. An n CHAR column of the other types is also held
    // to the type's bytes (4000, a CHAR's 2000) where n characters may take more.
    const bool chars = c.charUsed == "C";
    const bool national = c.dataType == "NCHAR" || c.dataType == "NVARCHAR2";
    const std::string column = "\"" + table.owner + "\".\"" + table.name + "\".\"" + c.name + "\"";
    std::string check = " CONSTRAINT " + SqlQuoteName("VELMO$L$" + c.name) + " CHECK (ora_text_fits(" +
                        SqlQuoteName(c.name) + ", " + std::to_string(chars ? c.charLength : c.dataLength) + ", " +
                        (chars ? "'C'" : "'B'") + ", " + SqlQuoteText(column);
    if (chars && !national && c.dataLength < 4 * c.charLength) check += ", " + std::to_string(c.dataLength);
    return check + "))";
}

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
            // Any type but text, said as one comparison: SQLite builds a list of
            // more than two constants in a CHECK into a small table again for
            // every row it writes.
            sql += " CONSTRAINT " + SqlQuoteName("VELMO$N$" + c.name) + " CHECK (typeof(" + q + ") <> 'text')";
            if (c.dataType == "NUMBER" && (c.precision || c.scale)) {
                // rounded to the scale, the value keeps at most p - s digits before the point (exact);
                // a scale without precision (INTEGER, NUMBER(*,0)) has 38
                sql += " CONSTRAINT " + SqlQuoteName("VELMO$P$" + c.name) + " CHECK (ora_number_fits(" + q + ", " +
                       std::to_string(c.precision.value_or(38)) + ", " + std::to_string(c.scale.value_or(0)) + "))";
            }
        } else if (IsCharType(c.dataType)) {
            sql += TextLengthCheck(table, c);
        } else if (IsDateType(c.dataType)) {
            sql += StoredDateCheck(c, TimestampFraction(c.dataType) >= 0);
        } else if (c.dataType == "RAW") {
            // kept as hex text: two digits a byte
            sql += " CONSTRAINT " + SqlQuoteName("VELMO$L$" + c.name) + " CHECK (length(" + q + ") <= " +
                   std::to_string(2 * c.dataLength) + ")";
            sql += " CONSTRAINT " + SqlQuoteName("VELMO$X$" + c.name) + " CHECK (" + q + " NOT GLOB '*[^0-9A-Fa-f]*')";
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
