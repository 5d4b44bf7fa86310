// The database client of Velmo: a connection with its error list, queries
// that share it, and fields of the current row, shaped as the data module
// uses them. Every failure adds an item to the connection's error list and
// then throws DbError.
//
// A connection and its queries are used by one thread at a time; they may be
// handed to a worker thread while the thread that opened them waits.
#pragma once

#include "dbclient/DbProvider.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class DbQuery;

class DbError : public std::runtime_error {
public:
    explicit DbError(std::u16string description);
    const std::u16string& Description() const { return description_; }

private:
    std::u16string description_;
};

struct DbErrorItem {
    std::u16string Description;
};

class DbConnection {
public:
    DbConnection();
    ~DbConnection();
    DbConnection(const DbConnection&) = delete;
    DbConnection& operator=(const DbConnection&) = delete;

    // "Provider=OraOLEDB.Oracle.1;Password=...;Persist Security Info=True;User ID=...;Data Source=..."
    // (quoting rules in ConnString.h). Setting it closes an open connection.
    void SetConnectionString(std::u16string_view text);
    const std::u16string& ConnectionString() const { return connectionString_; }

    // The services file that resolves Data Source; empty means the per-user
    // default (NetServices.h).
    void SetServicesFile(std::u16string_view path) { servicesFile_ = std::u16string(path); }

    // Logs in. An ODBC login on the GUI thread waits for its connect in an
    // event loop (OdbcConnect.h): timers, paints and input are served
    // meanwhile, so the window that asks keeps its own controls still.
    void Open();
    void Close();
    bool Connected() const { return session_ != nullptr; }
    // The provider of the open connection as the services file names it
    // ("embedded", "odbc"); empty while closed.
    const std::string& Provider() const { return provider_; }

    void BeginTrans();
    void CommitTrans();
    void RollbackTrans();
    bool InTransaction() const;

    // The errors of failed operations, oldest first (the last 100 are kept).
    const std::vector<DbErrorItem>& Errors() const { return errors_; }
    void ClearErrors() { errors_.clear(); }

    // Adds an item to the error list and throws DbError with it.
    [[noreturn]] void Fail(std::u16string description);

    // The open session (opens the connection first when needed).
    DbSession& Session();

    // Wraps each session this connection opens from now on. Tests use it to
    // answer the statements that the database behind cannot, such as a
    // server's dictionary queries on a database of another kind.
    using SessionFilter = std::function<std::unique_ptr<DbSession>(std::unique_ptr<DbSession>)>;
    void SetSessionFilter(SessionFilter filter) { sessionFilter_ = std::move(filter); }

private:
    friend class DbQuery;
    void Attach(DbQuery* query);
    void Detach(DbQuery* query);

    std::u16string connectionString_;
    std::u16string servicesFile_;
    std::unique_ptr<DbSession> session_;
    std::string provider_;
    SessionFilter sessionFilter_;
    std::vector<DbErrorItem> errors_;
    std::vector<DbQuery*> queries_;  // closed when the connection closes
};

// The lines of a query's SQL; the statement sent is each line followed by CR LF.
class DbSqlLines {
public:
    void Clear() { lines_.clear(); }
    void Add(std::u16string_view line) { lines_.emplace_back(line); }
    int Count() const { return static_cast<int>(lines_.size()); }
    const std::u16string& operator[](int i) const { return lines_[static_cast<std::size_t>(i)]; }
    std::u16string Text() const;

private:
    std::vector<std::u16string> lines_;
};

class DbQuery;

// One field of the current row of a query.
class DbField {
public:
    const std::u16string& Name() const;
    DbFieldKind Kind() const;
    // The declared database type of the column ("NUMBER(10)", "VARCHAR2(20)",
    // "DATE", "BINARY_DOUBLE", ...); empty for an expression.
    const std::u16string& TypeName() const;
    std::u16string AsText() const;              // empty for NULL
    void TextInto(std::u16string& out) const;   // the same, into a reused buffer
    std::int64_t AsInteger() const;             // 0 for NULL or a non-number
    bool IsNull() const;

private:
    friend class DbQuery;
    DbField(const DbQuery* query, int index) : query_(query), index_(index) {}
    const DbCursor& Cursor() const;  // throws for a field that is not there
    const DbQuery* query_;
    int index_;
};

class DbQuery {
public:
    explicit DbQuery(DbConnection& connection);
    ~DbQuery();
    DbQuery(const DbQuery&) = delete;
    DbQuery& operator=(const DbQuery&) = delete;

    DbSqlLines SQL;

    void Open();                // runs the SELECT and stands on its first row
    // The same, with the rows in the shaper's form where the provider reads
    // ahead (ShapedRow); when the SELECT has fewer columns than the shaper,
    // as Open().
    void Open(const DbRowShaper& shaper);
    void Close();
    bool Active() const { return cursor_ != nullptr; }
    bool Eof() const;
    void Next();
    void First();               // runs the query again from its first row
    std::int64_t ExecSQL();     // runs a statement; rows affected

    int FieldCount() const;
    DbField Field(int index) const;                  // throws DbError outside 0..FieldCount-1
    DbField FieldByName(std::u16string_view name) const;  // without letter case; throws when missing
    DbField FindField(std::u16string_view name, bool& found) const;
    // The current row's first out.size() fields, each as Field(i).TextInto
    // gives it, with the checks made once for the row.
    void RowTextsInto(std::span<std::u16string> out) const;
    // The current row in the form of the shaper the query was opened with;
    // empty when the row has none (its fields are read then).
    std::span<const unsigned char> ShapedRow() const;

    // The connection (throws DbError once the connection is gone).
    DbConnection& Connection() const;

private:
    friend class DbField;
    friend class DbConnection;
    const DbCursor& Cursor() const;
    std::unique_ptr<DbCursor> Prepare();
    void Start(std::unique_ptr<DbCursor> cursor);

    DbConnection* connection_;  // cleared when the connection is destroyed first
    std::unique_ptr<DbCursor> cursor_;
    bool eof_ = true;
};

// Closes a query when the scope ends, on every way out (a return, a failure
// handled by the caller, an exception): a query left open holds its cursor
// and would be reused with it by the next statement on the same query.
class QueryCloser {
public:
    explicit QueryCloser(DbQuery& query) : query_(query) {}
    ~QueryCloser() { query_.Close(); }
    QueryCloser(const QueryCloser&) = delete;
    QueryCloser& operator=(const QueryCloser&) = delete;

private:
    DbQuery& query_;
};
