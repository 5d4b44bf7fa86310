#include "orastore/OraGetDdl.h"

#include "dbclient/DbProvider.h"
#include "orastore/OraCatalog.h"
#include "orastore/OraLexer.h"
#include "orastore/SqliteUtil.h"

#include <sqlite3.h>

#include <algorithm>
#include <memory>
#include "platform/GccWarnings.h"

namespace {

[[noreturn]] void Fail(const std::string& text) { throw DbProviderError(text); }

std::string Q(std::string_view name) { return SqlQuoteName(name); }

[[noreturn]] void NotFound(std::string_view name, std::string_view kind, std::string_view owner) {
    Fail("ORA-31603: object \"" + std::string(name) + "\" of type " + std::string(kind) + " not found in schema \"" +
         std::string(owner) + "\"");
}

std::string TypeText(const OraColumnDef& c) {
    const std::string& t = c.dataType;
    if (t == "NUMBER") {
        if (c.precision) return "NUMBER(" + std::to_string(*c.precision) + "," + std::to_string(c.scale.value_or(0)) + ")";
        if (c.scale) return "NUMBER(*," + std::to_string(*c.scale) + ")";
        return "NUMBER";
    }
    if (t == "FLOAT") return "FLOAT(" + std::to_string(c.precision.value_or(126)) + ")";
    if (t == "VARCHAR2" || t == "CHAR")
        return t + "(" + std::to_string(c.charLength ? c.charLength : c.dataLength) + (c.charUsed == "C" ? " CHAR)" : ")");
    if (t == "NVARCHAR2" || t == "NCHAR") return t + "(" + std::to_string(c.charLength) + ")";
    if (t == "RAW") return "RAW(" + std::to_string(c.dataLength) + ")";
    if (t.rfind("TIMESTAMP(", 0) == 0) return "TIMESTAMP " + t.substr(9);
    return t;
}

std::string ColumnList(const std::vector<std::string>& columns) {
    std::string s;
    for (std::size_t i = 0; i < columns.size(); ++i) s += (i ? ", " : "") + Q(columns[i]);
    return s;
}

bool IsNotNullCheck(const OraConstraintDef& k) {
    return k.type == 'C' && k.columns.size() == 1 && k.searchCondition == Q(k.columns[0]) + " IS NOT NULL";
}

std::string TableDdl(sqlite3* db, const std::string& owner, const std::string& name) {
    const std::optional<std::string> type = CatalogObjectType(db, owner, name);
    if (!type || *type != "TABLE") NotFound(name, "TABLE", owner);
    const std::optional<OraTableDef> t = CatalogLoadTable(db, owner, name);
    if (!t) NotFound(name, "TABLE", owner);
    bool temporary = false;
    {
        SqlStmt s(db, R"(SELECT TEMPORARY FROM "VELMO$CAT"."VELMO$OBJECTS" WHERE OWNER = ?1 AND OBJECT_NAME = ?2 AND OBJECT_TYPE = 'TABLE')");
        s.Bind(1, owner).Bind(2, name);
        temporary = s.Step() && s.Text(0) == "Y";
    }
    std::vector<std::string> items;
    for (const OraColumnDef& c : t->columns) {
        std::string item = Q(c.name) + " " + TypeText(c);
        if (c.defaultText) item += " DEFAULT " + *c.defaultText;
        for (const OraConstraintDef& k : t->constraints) {
            if (!IsNotNullCheck(k) || k.columns[0] != c.name) continue;
            item += k.generatedName ? " NOT NULL ENABLE" : " CONSTRAINT " + Q(k.name) + " NOT NULL ENABLE";
        }
        items.push_back(std::move(item));
    }
    for (const OraConstraintDef& k : t->constraints) {
        if (IsNotNullCheck(k)) continue;
        std::string item = " CONSTRAINT " + Q(k.name);
        switch (k.type) {
        case 'P':
            item += " PRIMARY KEY (" + ColumnList(k.columns) + ") ENABLE";
            break;
        case 'U':
            item += " UNIQUE (" + ColumnList(k.columns) + ") ENABLE";
            break;
        case 'R': {
            item += " FOREIGN KEY (" + ColumnList(k.columns) + ")\n\t  REFERENCES ";
            SqlStmt r(db, R"(SELECT TABLE_NAME FROM "VELMO$CAT"."VELMO$CONSTRAINTS" WHERE OWNER = ?1 AND CONSTRAINT_NAME = ?2)");
            r.Bind(1, k.rOwner).Bind(2, k.rConstraint);
            std::vector<std::string> refColumns;
            std::string refTable;
            if (r.Step()) {
                refTable = r.Text(0);
                SqlStmt cols(db, R"(SELECT COLUMN_NAME FROM "VELMO$CAT"."VELMO$CONS_COLUMNS" WHERE OWNER = ?1 AND CONSTRAINT_NAME = ?2 ORDER BY POSITION)");
                cols.Bind(1, k.rOwner).Bind(2, k.rConstraint);
                while (cols.Step()) refColumns.push_back(cols.Text(0));
            }
            item += Q(k.rOwner) + "." + Q(refTable) + " (" + ColumnList(refColumns) + ")";
            if (k.deleteRule == "CASCADE" || k.deleteRule == "SET NULL") item += " ON DELETE " + k.deleteRule;
            item += " ENABLE";
            break;
        }
        default:
            item += " CHECK (" + k.searchCondition + ") ENABLE";
            break;
        }
        items.push_back(std::move(item));
    }
    std::string ddl = "\n  CREATE " + std::string(temporary ? "GLOBAL TEMPORARY " : "") + "TABLE " + Q(owner) + "." +
                      Q(name) + " \n   (";
    for (std::size_t i = 0; i < items.size(); ++i) ddl += (i ? ", \n\t" : "\t") + items[i];
    ddl += "\n   ) ";
    if (!temporary) ddl += "TABLESPACE \"USERS\" ";
    return ddl;
}

std::string ViewDdl(sqlite3* db, const std::string& owner, const std::string& name) {
    SqlStmt v(db, R"(SELECT TEXT FROM "VELMO$CAT"."VELMO$VIEWS" WHERE OWNER = ?1 AND VIEW_NAME = ?2)");
    v.Bind(1, owner).Bind(2, name);
    if (!v.Step()) NotFound(name, "VIEW", owner);
    const std::string text = v.Text(0);
    std::vector<std::string> columns;
    SqlStmt c(db, R"(SELECT COLUMN_NAME FROM "VELMO$CAT"."VELMO$TAB_COLUMNS" WHERE OWNER = ?1 AND TABLE_NAME = ?2 ORDER BY COLUMN_ID)");
    c.Bind(1, owner).Bind(2, name);
    while (c.Step()) columns.push_back(c.Text(0));
    return "\n  CREATE OR REPLACE FORCE VIEW " + Q(owner) + "." + Q(name) + " (" + ColumnList(columns) + ") AS \n  " + text;
}

std::string SynonymDdl(sqlite3* db, const std::string& owner, const std::string& name) {
    SqlStmt s(db, R"(SELECT TABLE_OWNER, TABLE_NAME, DB_LINK FROM "VELMO$CAT"."VELMO$SYNONYMS" WHERE OWNER = ?1 AND SYNONYM_NAME = ?2)");
    s.Bind(1, owner).Bind(2, name);
    if (!s.Step()) NotFound(name, "SYNONYM", owner);
    std::string ddl = owner == "PUBLIC" ? "\n  CREATE OR REPLACE PUBLIC SYNONYM " + Q(name)
                                        : "\n  CREATE OR REPLACE SYNONYM " + Q(owner) + "." + Q(name);
    ddl += " FOR " + Q(s.Text(0)) + "." + Q(s.Text(1));
    VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
    if (!s.IsNull(2)) ddl += "@" + Q(s.Text(2));
    VELMO_STRING_COPY_WARNINGS_ON
    return ddl;
}

std::string IndexDdl(sqlite3* db, const std::string& owner, const std::string& name) {
    const std::optional<OraIndexDef> x = CatalogLoadIndex(db, owner, name);
    if (!x) NotFound(name, "INDEX", owner);
    std::string cols;
    for (std::size_t i = 0; i < x->columns.size(); ++i)
        cols += (i ? ", " : "") + Q(x->columns[i].first) + (x->columns[i].second ? " DESC" : "");
    return "\n  CREATE " + std::string(x->unique ? "UNIQUE " : "") + "INDEX " + Q(owner) + "." + Q(name) + " ON " +
           Q(x->tableOwner) + "." + Q(x->tableName) + " (" + cols + ") \n  TABLESPACE \"USERS\" ";
}

std::string SequenceDdl(sqlite3* db, const std::string& owner, const std::string& name) {
    SqlStmt s(db, R"(SELECT MIN_VALUE, MAX_VALUE, INCREMENT_BY, LAST_NUMBER, CACHE_SIZE, ORDER_FLAG, CYCLE_FLAG
                     FROM "VELMO$CAT"."VELMO$SEQUENCES" WHERE SEQUENCE_OWNER = ?1 AND SEQUENCE_NAME = ?2)");
    s.Bind(1, owner).Bind(2, name);
    if (!s.Step()) NotFound(name, "SEQUENCE", owner);
    const std::string cache = s.Text(4);
    return "\n   CREATE SEQUENCE  " + Q(owner) + "." + Q(name) + "  MINVALUE " + s.Text(0) + " MAXVALUE " + s.Text(1) +
           " INCREMENT BY " + s.Text(2) + " START WITH " + s.Text(3) +
           (cache == "0" || cache.empty() ? " NOCACHE " : " CACHE " + cache + " ") +
           (s.Text(5) == "Y" ? " ORDER " : " NOORDER ") + (s.Text(6) == "Y" ? " CYCLE " : " NOCYCLE ");
}

// PL/SQL source: "CREATE OR REPLACE " and the stored lines, the first line's
// kind and name written with the owner as Oracle does.
bool AppendSource(sqlite3* db, const std::string& owner, const std::string& name, const std::string& type,
                  std::string& out) {
    SqlStmt s(db, R"(SELECT TEXT FROM "VELMO$CAT"."VELMO$SOURCE" WHERE OWNER = ?1 AND NAME = ?2 AND TYPE = ?3 ORDER BY LINE)");
    s.Bind(1, owner).Bind(2, name).Bind(3, type);
    bool any = false;
    while (s.Step()) {
        if (!any) out += "\n  CREATE OR REPLACE ";
        any = true;
        out += s.Text(0);
    }
    if (any && (out.empty() || out.back() != '\n')) out += "\n";
    return any;
}

std::string SourceDdl(sqlite3* db, const std::string& owner, const std::string& name, const std::string& kind) {
    std::string type = kind;
    std::replace(type.begin(), type.end(), '_', ' ');
    std::string ddl;
    if (!AppendSource(db, owner, name, type, ddl)) NotFound(name, kind, owner);
    // The package's DDL holds its body too.
    if (type == "PACKAGE" || type == "TYPE") {
        std::string body;
        if (AppendSource(db, owner, name, type + " BODY", body)) ddl += body;
    }
    return ddl;
}

}  // namespace

std::string OraGetDdl(sqlite3* db, std::string_view kindIn, std::string_view nameIn, std::string_view ownerIn) {
    const std::string kind(kindIn);
    const std::string name(nameIn), owner(ownerIn);
    if (name.empty()) Fail("ORA-31600: invalid input value NULL for parameter NAME in function GET_DDL");
    if (kind == "TABLE") return TableDdl(db, owner, name);
    if (kind == "VIEW") return ViewDdl(db, owner, name);
    if (kind == "SYNONYM") return SynonymDdl(db, owner, name);
    if (kind == "INDEX") return IndexDdl(db, owner, name);
    if (kind == "SEQUENCE") return SequenceDdl(db, owner, name);
    if (kind == "PACKAGE" || kind == "PACKAGE_BODY" || kind == "PROCEDURE" || kind == "FUNCTION" || kind == "TRIGGER" ||
        kind == "TYPE" || kind == "TYPE_BODY")
        return SourceDdl(db, owner, name, kind);
    Fail("ORA-31600: invalid input value " + kind + " for parameter OBJECT_TYPE in function GET_DDL");
}

namespace {

struct GetDdlState {
    sqlite3* db = nullptr;
    std::string user;
    bool* internal = nullptr;
};

void GetDdlFunction(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    const GetDdlState& st = *static_cast<const GetDdlState*>(sqlite3_user_data(ctx));
    auto text = [&](int i) {
        const unsigned char* t = sqlite3_value_text(argv[i]);
        return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_value_bytes(argv[i])))
                 : std::string();
    };
    // The store's own catalog reads pass the connection's authorizer.
    const bool was = *st.internal;
    *st.internal = true;
    try {
        const std::string owner = argc >= 3 && sqlite3_value_type(argv[2]) != SQLITE_NULL ? text(2) : st.user;
        const std::string ddl = OraGetDdl(st.db, text(0), text(1), owner);
        sqlite3_result_text(ctx, ddl.data(), static_cast<int>(ddl.size()), SQLITE_TRANSIENT);
    } catch (const std::exception& e) {
        sqlite3_result_error(ctx, e.what(), -1);
    }
    *st.internal = was;
}

void DestroyGetDdlState(void* p) { std::unique_ptr<GetDdlState> owned(static_cast<GetDdlState*>(p)); }

}  // namespace

bool RegisterOraGetDdl(sqlite3* db, const std::string& user, bool* internalFlag) {
    for (int argc : {2, 3}) {
        auto state = std::make_unique<GetDdlState>(GetDdlState{db, user, internalFlag});
        // SQLite calls the destructor for the state even when registration fails.
        if (sqlite3_create_function_v2(db, "ora_get_ddl", argc, SQLITE_UTF8, state.release(), GetDdlFunction, nullptr,
                                       nullptr, DestroyGetDdlState) != SQLITE_OK)
            return false;
    }
    return true;
}
