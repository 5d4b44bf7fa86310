// The provider interface behind DbConnection: one implementation per kind of
// database (the embedded store, ODBC). A provider reports failures
// by throwing DbProviderError with the text the client shows.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

enum class DbFieldKind { Number, Date, Timestamp, Text, Other };

class DbProviderError : public std::runtime_error {
public:
    explicit DbProviderError(const std::string& description) : std::runtime_error(description) {}
};

// The client's own form of a row, made from the row's texts on the thread
// that reads it: a cursor that reads ahead of its client on threads of its
// own (the store's read of a big table) has its rows ready in the form the
// client stores, so that the client's thread only stores them. Each thread
// works with a copy of its own.
class DbRowShaper {
public:
    virtual ~DbRowShaper() = default;
    virtual std::unique_ptr<DbRowShaper> Copy() const = 0;
    // The columns it shapes: the statement's first so many.
    virtual int Columns() const = 0;
    // Appends the row's form to out. texts: the columns' texts in UTF-8, the
    // same text AppendText gives in UTF-16, valid during the call only (most
    // lie in the statement's own row).
    virtual void Shape(std::span<const std::string_view> texts, std::vector<unsigned char>& out) = 0;
};

// One prepared statement and, for a query, its current row.
class DbCursor {
public:
    virtual ~DbCursor() = default;
    virtual int ColumnCount() const = 0;
    virtual const std::u16string& ColumnName(int i) const = 0;
    virtual DbFieldKind ColumnKind(int i) const = 0;
    // The column's declared database type ("NUMBER(10)", "VARCHAR2(20)",
    // "BINARY_DOUBLE", ...); empty for an expression.
    virtual const std::u16string& ColumnType(int i) const = 0;
    // Moves to the next row; false at the end. The first call reads the first row.
    virtual bool Step() = 0;
    // Starts over (the statement runs again).
    virtual void Rewind() = 0;
    // Values of the current row.
    virtual bool IsNull(int i) const = 0;
    virtual void AppendText(int i, std::u16string& out) const = 0;
    // The texts of the first out.size() columns, each in place of what out
    // held (AppendText of each, in one call).
    virtual void RowTexts(std::span<std::u16string> out) const;
    virtual std::int64_t Integer(int i) const = 0;
    // Rows changed by a statement that ran to its end.
    virtual std::int64_t RowsAffected() const = 0;
    // Gives the bind variable :number (1, 2, ...) of the statement its value
    // for the next Step, as text; nothing (or an empty text) is NULL. The
    // statement runs again with new values without being prepared again. A
    // statement without that variable, or a provider without bind variables,
    // refuses (ORA-01036).
    virtual void BindText(int number, std::optional<std::string_view> value);
    // BindText of a text the caller keeps as it is, where it is, until the
    // statement's run with it has ended (Step returned false) or the variable
    // is bound again: the provider may read it there instead of taking a copy.
    virtual void BindKeptText(int number, const std::optional<std::string>& value) {
        BindText(number, value ? std::optional<std::string_view>(*value) : std::nullopt);
    }
    void BindKeptText(int number, std::optional<std::string>&& value) = delete;  // gone before the run
    // Asked before the first Step, with a shaper of at most ColumnCount()
    // columns: the cursor may give rows in its form. A row that has one
    // (ShapedRow not empty) is read by it alone, its fields are not read;
    // the others by their fields. By default no row has one.
    virtual void ShapeRows(const DbRowShaper& /*shaper*/) {}
    virtual std::span<const unsigned char> ShapedRow() const { return {}; }
};

// One open connection to a database.
class DbSession {
public:
    virtual ~DbSession() = default;
    // Prepares one statement (the text as the client built it).
    virtual std::unique_ptr<DbCursor> Prepare(std::string_view sql) = 0;
    virtual void Begin() = 0;
    virtual void Commit() = 0;
    virtual void Rollback() = 0;
    virtual bool InTransaction() const = 0;
};

// What the connection string and the services file resolve to.
struct DbLogin {
    std::string service;   // the net service name (for messages)
    std::string provider;  // "embedded" or "odbc"
    std::string store;     // the store folder (embedded provider)
    std::string odbc;      // the ODBC connection string without user and password (ODBC provider)
    std::string user;      // as given in the connection string
    std::string password;
    std::u16string servicesFile{};  // resolves the services of database links (embedded provider)
    std::string loginTimeout{};     // seconds, as the services file gives them; empty for the default (ODBC provider)
};

std::unique_ptr<DbSession> OpenDbSession(const DbLogin& login);
