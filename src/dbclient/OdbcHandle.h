// Owning wrappers of ODBC handles (environment, connection, statement) and
// the reading of a handle's diagnostic records. A handle is freed by its
// owner's destructor; a connection handle is disconnected first when it was
// connected.
#pragma once

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <memory>
#include <string>
#include <utility>

class OdbcHandle {
public:
    OdbcHandle() = default;
    // Allocates a handle of the type under the parent (SQL_NULL_HANDLE for an
    // environment); empty when the driver manager refuses.
    OdbcHandle(SQLSMALLINT type, SQLHANDLE parent) : type_(type) {
        if (!SQL_SUCCEEDED(SQLAllocHandle(type, parent, &handle_))) handle_ = SQL_NULL_HANDLE;
    }
    ~OdbcHandle() { Reset(); }
    OdbcHandle(OdbcHandle&& other) noexcept
        : type_(other.type_), handle_(std::exchange(other.handle_, nullptr)),
          connected_(std::exchange(other.connected_, false)) {}
    OdbcHandle& operator=(OdbcHandle&& other) noexcept {
        if (this != &other) {
            Reset();
            type_ = other.type_;
            handle_ = std::exchange(other.handle_, nullptr);
            connected_ = std::exchange(other.connected_, false);
        }
        return *this;
    }
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;

    SQLHANDLE Get() const { return handle_; }
    SQLSMALLINT Type() const { return type_; }
    explicit operator bool() const { return handle_ != SQL_NULL_HANDLE; }
    // A connection handle that SQLDriverConnect opened: disconnected before it is freed.
    void SetConnected() { connected_ = true; }

    void Reset() {
        if (handle_ == SQL_NULL_HANDLE) return;
        if (connected_) SQLDisconnect(handle_);
        SQLFreeHandle(type_, handle_);
        handle_ = SQL_NULL_HANDLE;
        connected_ = false;
    }

private:
    SQLSMALLINT type_ = SQL_HANDLE_ENV;
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
    bool connected_ = false;
};

// The driver manager's environment and a connection on it; shared by a
// session and its cursors, so that a cursor never outlives its connection,
// and by a connect still running when its login gave up on it.
struct OdbcCore {
    OdbcHandle env;
    OdbcHandle dbc;
};

// The messages of the handle's diagnostic records that describe the error, one
// a line and each whole (up to the 32,766 units one ODBC call can give) in
// every language: the first record, and a later one only when it has a
// SQLSTATE of its own (not HY000, not a warning, not one shown already), so
// that a driver's follow-up lines stay out. Each loses the bracketed vendor
// and component tags in front of it. Empty when there is no record.
std::u16string OdbcDiagnostics(SQLSMALLINT type, SQLHANDLE handle);
