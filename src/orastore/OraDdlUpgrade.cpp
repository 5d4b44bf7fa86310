// A schema file made before NUMBER values were compared and checked by value
// everywhere (format 2 and older): its tables' precision checks, the values of
// its narrow NUMBER columns and its views are made as this make makes them.
// The trigger texts are remade by RemakeTableTriggers. One made while an
// identity column's NOT NULL was no constraint of its own gets that constraint,
// and one whose indexes had their own names as SQLite names moves them apart.
// One made while FLOAT columns kept doubles and whole-number columns kept
// fractions (format 7 and older) gets those tables made again and its stored
// numbers shaped, with notes of what stays as it was. One made while an n CHAR
// column took more bytes than its type holds (format 8 and older) gets those
// tables made again with that limit.
#include "orastore/OraCatalog.h"
#include "orastore/OraDdl.h"
#include "orastore/OraDdlInternal.h"
#include "orastore/OraDialectFormat.h"
#include "orastore/OraDialectOrder.h"
#include "orastore/SqliteUtil.h"

#include <map>

namespace oraddl {
namespace {

std::vector<OraTableDef> UserTables(const OraDdlContext& ctx) {
    std::vector<std::string> names;
    {
        SqlStmt s(ctx.db, R"(SELECT name FROM main.sqlite_schema WHERE type = 'table' AND name NOT LIKE 'sqlite\_%' ESCAPE '\')");
        while (s.Step()) names.push_back(s.Text(0));
    }
    std::vector<OraTableDef> tables;
    for (const std::string& name : names)
        if (std::optional<OraTableDef> t = CatalogLoadTable(ctx.db, ctx.user, name)) tables.push_back(std::move(*t));
    return tables;
}

std::string TableSql(const OraDdlContext& ctx, const std::string& name) {
    SqlStmt s(ctx.db, "SELECT sql FROM main.sqlite_schema WHERE type = 'table' AND name = ?1");
    s.Bind(1, name);
    return s.Step() ? s.Text(0) : std::string();
}

// A NUMBER(p,s) of more than 15 digits whose check compares in binary
// (abs(value) < 1E38 - 0.5 refused 38 nines).
bool ChecksPrecisionInBinary(const OraDdlContext& ctx, const OraTableDef& t) {
    const bool wide = std::any_of(t.columns.begin(), t.columns.end(), [](const OraColumnDef& c) {
        return c.dataType == "NUMBER" && c.precision && *c.precision > 15;
    });
    return wide && TableSql(ctx, t.name).find("ora_number_fits(") == std::string::npos;
}

// The SQLite table made again from its definition (its CHECK constraints as
// this make writes them) with every row, index and trigger it had.
void RemakeSqliteTable(const OraDdlContext& ctx, const OraTableDef& t) {
    std::vector<std::string> kept;
    {
        SqlStmt s(ctx.db, "SELECT sql FROM main.sqlite_schema WHERE tbl_name = ?1 AND type IN ('index', 'trigger') "
                          "AND sql IS NOT NULL");
        s.Bind(1, t.name);
        while (s.Step()) kept.push_back(s.Text(0));
    }
    std::string columns;
    for (const OraColumnDef& c : t.columns) columns += (columns.empty() ? "" : ", ") + SqlQuoteName(c.name);
    const std::string temp = "VELMO$REMAKE";
    RunSql(ctx.db, SqliteCreateTable(t, "main", temp));
    RunSql(ctx.db, "INSERT INTO main." + SqlQuoteName(temp) + " (" + columns + ") SELECT " + columns + " FROM main." +
                       SqlQuoteName(t.name));
    RunSql(ctx.db, "DROP TABLE main." + SqlQuoteName(t.name));
    // legacy renaming leaves the views that name the table alone
    RunSql(ctx.db, "PRAGMA legacy_alter_table = ON");
    RunSql(ctx.db, "ALTER TABLE main." + SqlQuoteName(temp) + " RENAME TO " + SqlQuoteName(t.name));
    RunSql(ctx.db, "PRAGMA legacy_alter_table = OFF");
    for (const std::string& sql : kept) RunSql(ctx.db, sql);
}

// A column whose type keeps every value within SQLite's INTEGER or REAL got
// a value its shape would have rounded before the store shaped values: it is
// rounded now (a value the column's checks refuse stays as it is).
void ShapeNarrowNumbers(const OraDdlContext& ctx, const OraTableDef& t) {
    for (const OraColumnDef& c : t.columns) {
        if (c.dataType != "NUMBER" || !c.precision || !oradialect::IsNarrowNumberType(SqliteColumnType(c))) continue;
        const std::string q = SqlQuoteName(c.name);
        RunSql(ctx.db, "SAVEPOINT velmo_shape");
        try {
            RunSql(ctx.db, "UPDATE main." + SqlQuoteName(t.name) + " SET " + q + " = " + ShapedValue(c, q) +
                               " WHERE typeof(" + q + ") = 'blob'");
        } catch (const DbProviderError&) {
            RunSql(ctx.db, "ROLLBACK TO velmo_shape");
        }
        RunSql(ctx.db, "RELEASE velmo_shape");
    }
}

// Each column's declared type as SQLite has it.
std::map<std::string, std::string> SqliteDeclaredTypes(const OraDdlContext& ctx, const std::string& table) {
    std::map<std::string, std::string> types;
    SqlStmt s(ctx.db, "SELECT name, type FROM pragma_table_info(?1, 'main')");
    s.Bind(1, table);
    while (s.Step()) types.emplace(s.Text(0), s.Text(1));
    return types;
}

std::string ColumnName(const OraTableDef& t, const OraColumnDef& c) { return t.name + "." + c.name; }

// The count of the table's rows that the condition holds for.
std::int64_t CountWhere(const OraDdlContext& ctx, const OraTableDef& t, const std::string& condition) {
    SqlStmt s(ctx.db, "SELECT count(*) FROM main." + SqlQuoteName(t.name) + " WHERE " + condition);
    return s.Step() ? s.Int(0) : 0;
}

// Doubles of more than the 15 digits a double keeps exactly: such a value
// may be what SQLite made of a longer number, whose digits are lost.
std::int64_t CountLongDoubles(const OraDdlContext& ctx, const OraTableDef& t, const OraColumnDef& c) {
    const std::string q = SqlQuoteName(c.name);
    SqlStmt s(ctx.db, "SELECT " + q + " FROM main." + SqlQuoteName(t.name) + " WHERE typeof(" + q + ") = 'real'");
    std::int64_t n = 0;
    while (s.Step())
        if (oradialect::DecimalFromDouble(sqlite3_column_double(s.Get(), 0)).digits.size() > 15) ++n;
    return n;
}

// The column list a CREATE VIEW text gives after the view's name (" (...)"), or "".
std::string ViewColumnList(const std::string& sql, const std::string& name) {
    const std::string quoted = SqlQuoteName(name);
    std::size_t at = sql.find(quoted);
    if (at == std::string::npos) return {};
    at += quoted.size();
    while (at < sql.size() && sql[at] == ' ') ++at;
    if (at >= sql.size() || sql[at] != '(') return {};
    bool inName = false;
    for (std::size_t k = at + 1; k < sql.size(); ++k) {
        if (sql[k] == '"') inName = !inName;
        else if (sql[k] == ')' && !inName) return std::string(1, ' ').append(sql, at, k - at + 1);
    }
    return {};
}

// The user's views kept in the file, their queries rewritten by this make (a
// view this make cannot make stays as it was).
void RemakeViews(const OraDdlContext& ctx) {
    std::vector<std::pair<std::string, std::string>> views;  // name, Oracle text
    {
        SqlStmt v(ctx.db, R"(SELECT VIEW_NAME, TEXT FROM "VELMO$CAT"."VELMO$VIEWS" WHERE OWNER = ?1)");
        v.Bind(1, ctx.user);
        while (v.Step()) views.emplace_back(v.Text(0), v.Text(1));
    }
    for (const auto& [name, text] : views) {
        std::string made;
        {
            SqlStmt s(ctx.db, "SELECT sql FROM main.sqlite_schema WHERE type = 'view' AND name = ?1");
            s.Bind(1, name);
            if (!s.Step()) continue;  // a view of the session only, made by each session
            made = s.Text(0);
        }
        const std::string columns = ViewColumnList(made, name);
        RunSql(ctx.db, "SAVEPOINT velmo_view");
        try {
            const std::string query = ViewQuery(ctx, ctx.user, text);
            RunSql(ctx.db, "DROP VIEW main." + SqlQuoteName(name));
            RunSql(ctx.db, "CREATE VIEW main." + SqlQuoteName(name) + columns + " AS " + query);
            SqlStmt check(ctx.db, "SELECT * FROM main." + SqlQuoteName(name) + " LIMIT 0");
            check.Step();
        } catch (const DbProviderError&) {
            RunSql(ctx.db, "ROLLBACK TO velmo_view");
        }
        RunSql(ctx.db, "RELEASE velmo_view");
    }
}

}  // namespace
}  // namespace oraddl

using namespace oraddl;

void RemakeForValueOrder(const OraDdlContext& context) {
    for (const OraTableDef& t : UserTables(context)) {
        if (ChecksPrecisionInBinary(context, t)) RemakeSqliteTable(context, t);
        ShapeNarrowNumbers(context, t);
    }
    RemakeViews(context);
}

std::vector<std::string> RemakeNumberTables(const OraDdlContext& context) {
    std::vector<std::string> notes;
    for (const OraTableDef& t : UserTables(context)) {
        const std::map<std::string, std::string> declared = SqliteDeclaredTypes(context, t.name);
        const std::string sql = TableSql(context, t.name);
        bool remake = false;
        for (const OraColumnDef& c : t.columns) {
            // a scale without precision got its check of 38 digits with this make
            if (c.dataType == "NUMBER" && c.scale && !c.precision &&
                sql.find("CHECK (ora_number_fits(" + SqlQuoteName(c.name) + ", 38,") == std::string::npos)
                remake = true;
            const auto it = declared.find(c.name);
            if (c.dataType != "FLOAT" || it == declared.end() || it->second == SqliteColumnType(c)) continue;
            remake = true;
            if (const std::int64_t n = CountLongDoubles(context, t, c))
                notes.push_back(ColumnName(t, c) + ": " + std::to_string(n) +
                                " value(s) kept as binary doubles of more than 15 digits; digits past the 15th may "
                                "differ from those stored, and are left as they are");
        }
        if (remake) RemakeSqliteTable(context, t);
    }
    return notes;
}

void RemakeTextLengthTables(const OraDdlContext& context) {
    for (const OraTableDef& t : UserTables(context)) {
        const std::string sql = TableSql(context, t.name);
        if (std::any_of(t.columns.begin(), t.columns.end(), [&](const OraColumnDef& c) {
                const std::string check = TextLengthCheck(t, c);
                return !check.empty() && sql.find(check) == std::string::npos;
            }))
            RemakeSqliteTable(context, t);
    }
}

std::vector<std::string> ShapeStoredNumbers(const OraDdlContext& context) {
    std::vector<std::string> notes;
    for (const OraTableDef& t : UserTables(context)) {
        for (const OraColumnDef& c : t.columns) {
            if (c.dataType != "NUMBER" && c.dataType != "FLOAT") continue;
            const std::string q = SqlQuoteName(c.name);
            const std::string outside = "typeof(" + q + ") = 'real' AND NOT abs(" + q + ") < 1e126";
            if (const std::int64_t n = CountWhere(context, t, outside))
                notes.push_back(ColumnName(t, c) + ": " + std::to_string(n) +
                                " value(s) no NUMBER holds (1E126 or more in magnitude, an infinity) are left as they are");
            RunSql(context.db, "SAVEPOINT velmo_shape");
            try {
                // the values left out first: the shaping refuses them
                RunSql(context.db, "UPDATE main." + SqlQuoteName(t.name) + " SET " + q + " = " + ShapedValue(c, q) +
                                       " WHERE CASE WHEN " + outside + " THEN 0 ELSE " + ShapeTest(c, q) + " END");
            } catch (const DbProviderError& e) {
                RunSql(context.db, "ROLLBACK TO velmo_shape");
                notes.push_back(ColumnName(t, c) + ": values its type rounds are left as they are (" + e.what() + ")");
            }
            RunSql(context.db, "RELEASE velmo_shape");
        }
    }
    return notes;
}

void NameIndexesApart(const OraDdlContext& context) {
    std::vector<std::string> names;
    {
        SqlStmt s(context.db, R"(SELECT name FROM main.sqlite_schema WHERE type = 'index' AND sql IS NOT NULL
                                 AND substr(name, 1, 6) <> 'VELMO$')");
        while (s.Step()) names.push_back(s.Text(0));
    }
    for (const std::string& name : names) {
        const std::optional<OraIndexDef> x = CatalogLoadIndex(context.db, context.user, name);
        if (!x) continue;
        RunSql(context.db, "DROP INDEX main." + SqlQuoteName(name));
        RunSql(context.db, SqliteCreateIndex(*x, "main"));
    }
}

void ListIdentityNotNull(const OraDdlContext& context) {
    for (OraTableDef& t : UserTables(context)) {
        bool added = false;
        for (const OraColumnDef& c : t.columns) {
            if (c.identity.empty() || HasNotNullCheck(t, c.name)) continue;
            t.constraints.push_back(
                OraConstraintDef{CatalogNewConstraintName(context.db), 'C', {c.name}, NotNullCondition(c.name), {}, {}, true});
            added = true;
        }
        if (added) CatalogSaveTable(context.db, t);
    }
}
