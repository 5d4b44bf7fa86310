// Oracle SQL dialect for the embedded store: rewrites one Oracle statement into
// SQL that SQLite runs with the same meaning, and installs the SQL functions
// (decode, nvl, to_char, to_date, ...) the rewritten text calls.
//
// What the rewrite does (SELECT, WITH, INSERT, UPDATE, DELETE, TRUNCATE; any
// other statement, PL/SQL and DDL included, is returned unchanged):
//  - comma joins with (+) conditions become LEFT JOINs with those conditions in ON;
//  - "where rownum <= N" (also <, =, >, >=) limits the rows before ORDER BY,
//    GROUP BY and aggregates, as Oracle numbers rows; rownum in a select list
//    numbers the rows;
//  - '' is NULL; a || b follows Oracle's NULL rule (calls ora_concat);
//  - NUMBER arithmetic is exact decimal: * and / call ora_mul and ora_div, +
//    and - ora_date_arith (DATE +/- days, DATE - DATE in days, numbers
//    otherwise), except between whole literals; <, >, <= and >= with a
//    computed side (a call, an aggregate, a subquery) call ora_cmp;
//  - SYSDATE, SYSTIMESTAMP (ora_sysdate(), ora_systimestamp()), USER (the
//    context's user as a literal), DATE '...' and TIMESTAMP '...' literals;
//  - FROM DUAL reads a one-row table with the column DUMMY;
//  - MINUS becomes EXCEPT; SELECT UNIQUE becomes DISTINCT; TRUNCATE TABLE t
//    becomes DELETE FROM t; OFFSET/FETCH FIRST become LIMIT; FOR UPDATE is
//    dropped; (SELECT ...) as a statement or UNION member is wrapped;
//  - TRIM(... FROM s), EXTRACT(f FROM d), GREATEST, LEAST, CHR, ASCII;
//  - ORDER BY items without NULLS FIRST/LAST sort NULL as Oracle does;
//  - DELETE without FROM, "UPDATE t e SET e.col = ...", and rownum in the
//    WHERE of DELETE and UPDATE (rowid IN (SELECT rowid ... LIMIT n));
//  - every select-list item gets Oracle's column name as alias: unquoted
//    aliases upper-cased, quoted ones kept, a column its upper-case name and an
//    expression its text upper-cased without blanks ("count(*)" -> COUNT(*));
//  - the session user written as owner is dropped (or named main when the
//    current schema is another), unqualified tables get a current schema of
//    another user; CAST calls ora_cast; pkg.fn(...) calls the function "PKG.FN";
//  - CONNECT BY, ROLLUP / CUBE / GROUPING SETS and LISTAGG (OraDialectGroups.h);
//  - two operands of different types meet in the type a server converts them
//    to (a NUMBER or text against a BINARY_DOUBLE / BINARY_FLOAT as that type,
//    a DATE against a TIMESTAMP as a TIMESTAMP), the branches of a compound
//    query too; a LOB compared, ordered or grouped is ORA-00932
//    (OraDialectImplicit.h, OraDialectOrder.h);
//  - a text compared with or stored into a DATE / TIMESTAMP column is read by
//    the NLS format, and to_char of a TIMESTAMP whose precision is not 6 calls
//    ora_to_char (OraDialectImplicit.h); what a server refuses fails with its
//    error (OraDialectChecks.h).
//  A statement it cannot read (unclosed quote or comment, unbalanced
//  parentheses) is returned unchanged, so that SQLite reports the error; one
//  with a missing expression (a WHERE, operator or comma with nothing after
//  it) throws DbProviderError with ORA-00936.
//
// Hooks the store registers itself (SQL functions on the connection):
//  - ora_nextval('NAME') / ora_currval('NAME'): seq.NEXTVAL / seq.CURRVAL;
//    NAME is "SEQ" or "OWNER.SEQ", unquoted names upper-cased, quotes removed.
//  - ora_get_ddl(kind, name [, owner]): dbms_metadata.get_ddl(...) with the
//    same arguments; returns the CREATE text, or fails with an ORA- error.
//
// Values the functions read and write: DATE "YYYY-MM-DD HH:MM:SS", TIMESTAMP
// "YYYY-MM-DD HH:MM:SS.ffffff"; NUMBER as INTEGER, as REAL when the decimal is
// exactly a double, else as exact decimal text. Function errors are full
// "ORA-nnnnn: ..." texts. Everything is thread-safe (no shared state).
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;

// What the session's functions read: its user and schema (SYS_CONTEXT,
// USERENV) and its NLS settings (conversions without a format; ALTER SESSION
// changes them).
struct OraSessionSettings {
    std::string user;    // the connected user
    std::string schema;  // the current schema; empty: the user's
    bool dba = false;
    std::string dateFormat = "YYYY/MM/DD HH24:MI:SS";
    std::string timestampFormat = "YYYY/MM/DD HH24:MI:SS.FF";
};

struct DialectContext {
    std::string user;    // the connected schema, upper-case (what USER returns)
    std::string schema = {};  // the current schema for unqualified names; empty: the user's
    // The type of a table's column as the statement names it (schema empty when
    // unqualified): 'N' number, 'S' text, 'D' date, 'T' timestamp, 'O' other,
    // 0 when there is no such column. Without it texts are never read as dates.
    std::function<char(const std::string& schema, const std::string& table, const std::string& column)> columnKind = {};
    // The columns of a table in order (empty when unknown).
    std::function<std::vector<std::string>(const std::string& schema, const std::string& table)> columnNames = {};
    // The fractional-second precision of a TIMESTAMP column (TimestampFraction
    // of its declared type); -1 for any other column or none. Without it every
    // TIMESTAMP has the default 6.
    std::function<int(const std::string& schema, const std::string& table, const std::string& column)> columnFraction = {};
    // The statement is a client's, as its user wrote it: a call of a function
    // only SQLite or the store has (TYPEOF, ORA_CMP, ...) is refused as a
    // server refuses an unknown name. The store's own texts may call them.
    bool clientText = false;
    // The declared type of a table's or view's column as the store keeps it,
    // a CHAR with its length unit ("NUMBER(10,2)", "CHAR(3 CHAR)", "DATE");
    // empty when unknown. Without it every NUMBER may be longer than SQLite's
    // INTEGER and REAL hold and CHAR columns are not compared blank-padded.
    std::function<std::string(const std::string& schema, const std::string& table, const std::string& column)> columnType = {};
};

// The fractional-second precision a declared type gives its values: n for
// "TIMESTAMP(n)" (with a time zone too), 6 for "TIMESTAMP"; -1 for any other.
int TimestampFraction(std::string_view declaredType);

// A term of the ORDER BY that ends a rewritten statement, as its text writes
// it: the value sorted on, then its direction words.
struct RewrittenOrderTerm {
    std::string value;      // a position, a name, an expression
    std::string direction;  // "ASC NULLS LAST", "DESC", ...; empty when none
    std::string keyColumn;  // the column (as written) when the value is its number keys
    bool operator==(const RewrittenOrderTerm&) const = default;
};

// The SQLite text for one Oracle statement (no trailing semicolon needed).
// A statement the rewriter does not understand is returned unchanged, so that
// SQLite fails on it and the caller reports an ORA- error.
// columnKinds, when given, receives the type of each column of a query as its
// expression gives it ('N', 'S', 'D', 'T'; 0 unknown; empty when * hides them).
// order, when given, receives the terms of the ORDER BY that ends the
// rewritten statement (empty when none does, or another clause follows it).
std::string RewriteOracleSql(std::string_view oracleSql, const DialectContext& context,
                             std::vector<char>* columnKinds = nullptr, std::vector<RewrittenOrderTerm>* order = nullptr);

// Throws ORA-00904 for a call in the statement of a function only SQLite or
// the store has, as RewriteOracleSql does for a context's clientText.
void RefuseStoreOnlyCalls(std::string_view oracleSql);

// Registers the Oracle SQL functions on a connection (to_char, ora_to_char, to_date,
// to_timestamp, to_number, decode, nvl, nvl2, ora_concat, concat,
// ora_sysdate, ora_systimestamp, ora_date_arith, ora_extract, add_months,
// last_day, initcap, and Oracle's substr, instr, lpad, rpad, upper, trim,
// ltrim, rtrim, replace, mod, trunc, which replace SQLite's own on this
// connection), and makes LIKE compare letter case and double-quoted texts
// always names, as on Oracle.
// Call it before the store registers its own hooks. Returns false on failure.
// nls: the session's settings, read by the conversions without a format (kept
// by the caller for the connection's life); nullptr for the defaults.
bool RegisterOracleFunctions(sqlite3* db, const OraSessionSettings* nls = nullptr);
