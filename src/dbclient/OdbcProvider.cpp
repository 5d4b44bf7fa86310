#include "dbclient/OdbcProvider.h"

#include "dbclient/OdbcConnect.h"
#include "dbclient/OdbcHandle.h"
#include "dbclient/ProviderRegistry.h"
#include "platform/Quoting.h"
#include "platform/Text.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <climits>
#include <cstdint>
#include <vector>

namespace {

[[noreturn]] void Fail(const std::u16string& text) { throw DbProviderError(U16ToUtf8(text)); }

// The diagnostic text of a failed call, or a text naming the call when the
// driver left no record.
[[noreturn]] void FailOn(const OdbcHandle& handle, std::u16string_view call) {
    std::u16string text = OdbcDiagnostics(handle.Type(), handle.Get());
    if (text.empty()) text = u"ODBC: " + std::u16string(call) + u" failed without a diagnostic record";
    Fail(text);
}

void Check(SQLRETURN rc, const OdbcHandle& handle, std::u16string_view call) {
    if (!SQL_SUCCEEDED(rc)) FailOn(handle, call);
}

SQLWCHAR* Wide(std::u16string& s) { return reinterpret_cast<SQLWCHAR*>(s.data()); }


// ---- type texts ----

struct ColumnInfo {
    std::u16string type;
    DbFieldKind kind = DbFieldKind::Other;
    bool binary = false;  // RAW and BLOB: read as bytes, shown as hex
    bool bit = false;     // a server's BIT: read as bytes, shown as 1 or 0
};

// The types some drivers describe a BIT(1) with.
bool MayBeBit(SQLSMALLINT sqlType) {
    switch (sqlType) {
    case SQL_BINARY:
    case SQL_VARBINARY:
    case SQL_CHAR:
    case SQL_WCHAR:
    case SQL_VARCHAR:
    case SQL_WVARCHAR: return true;
    default: return false;
    }
}

// A bit column reads as a one-digit number.
ColumnInfo BitColumn() { return {u"NUMBER(1)", DbFieldKind::Number, false, true}; }

std::u16string WithLength(std::u16string_view name, unsigned long size) {
    return std::u16string(name) + u"(" + IntToU16(static_cast<long long>(size)) + u")";
}

ColumnInfo DescribeType(int sqlType, unsigned long size, int digits) {
    ColumnInfo c;
    switch (sqlType) {
    case SQL_VARCHAR: c = {WithLength(u"VARCHAR2", size), DbFieldKind::Text}; break;
    case SQL_WVARCHAR: c = {WithLength(u"NVARCHAR2", size), DbFieldKind::Text}; break;
    case SQL_CHAR: c = {WithLength(u"CHAR", size), DbFieldKind::Text}; break;
    case SQL_WCHAR: c = {WithLength(u"NCHAR", size), DbFieldKind::Text}; break;
    case SQL_LONGVARCHAR: c = {u"CLOB", DbFieldKind::Text}; break;
    case SQL_WLONGVARCHAR: c = {u"NCLOB", DbFieldKind::Text}; break;
    case SQL_DECIMAL:
    case SQL_NUMERIC:
        if (size == 0) {
            c = {u"NUMBER", DbFieldKind::Number};
        } else if (digits <= 0) {
            c = {WithLength(u"NUMBER", size), DbFieldKind::Number};
        } else {
            c = {u"NUMBER(" + IntToU16(static_cast<long long>(size)) + u"," + IntToU16(digits) + u")",
                 DbFieldKind::Number};
        }
        break;
    case SQL_TINYINT:
    case SQL_SMALLINT:
    case SQL_INTEGER:
    case SQL_BIGINT:
        c = {size ? WithLength(u"NUMBER", size) : std::u16string(u"NUMBER"), DbFieldKind::Number};
        break;
    case SQL_DOUBLE: c = {u"BINARY_DOUBLE", DbFieldKind::Number}; break;
    case SQL_REAL: c = {u"BINARY_FLOAT", DbFieldKind::Number}; break;
    case SQL_FLOAT: c = {u"FLOAT", DbFieldKind::Number}; break;
    case SQL_TYPE_DATE: c = {u"DATE", DbFieldKind::Date}; break;
    case SQL_TYPE_TIMESTAMP:
        // The server's DATE holds seconds and is reported as a timestamp
        // without fraction digits.
        if (digits <= 0) c = {u"DATE", DbFieldKind::Date};
        else c = {u"TIMESTAMP(" + IntToU16(digits) + u")", DbFieldKind::Timestamp};
        break;
    case SQL_BINARY:
    case SQL_VARBINARY: c = {WithLength(u"RAW", size), DbFieldKind::Other, true}; break;
    case SQL_LONGVARBINARY: c = {u"BLOB", DbFieldKind::Other, true}; break;
    case SQL_BIT: c = BitColumn(); break;
    default: break;
    }
    return c;
}

// ---- value texts ----

bool IsDigit(char16_t c) { return c >= u'0' && c <= u'9'; }

// A bit's value as its bytes came: drivers give the byte itself (1 or 0) or
// its digit; either shows as the digit.
void AppendBit(std::u16string& out, std::string_view bytes) {
    if (bytes.size() == 1 && (bytes[0] == '0' || bytes[0] == '1')) {
        out += static_cast<char16_t>(bytes[0]);
        return;
    }
    const bool set = std::any_of(bytes.begin(), bytes.end(), [](char b) { return b != 0; });
    out += set ? u'1' : u'0';
}

// "2024-01-02 03:04:05[.fff]" as the client shows dates: "2024/01/02 03:04:05"
// for a DATE, six fraction digits at least for a TIMESTAMP. Other texts stay.
void AppendDateTime(std::u16string& out, std::u16string_view s, bool timestamp) {
    const bool looksDate = s.size() >= 10 && IsDigit(s[0]) && s[4] == u'-' && s[7] == u'-';
    if (!looksDate) {
        out += s;
        return;
    }
    const std::size_t at = out.size();
    const std::u16string_view dayTime = s.substr(0, std::min<std::size_t>(s.size(), 19));
    out += dayTime;
    if (dayTime.size() < 19) out += std::u16string_view(u" 00:00:00").substr(dayTime.size() - 10);
    out[at + 4] = u'/';
    out[at + 7] = u'/';
    const std::u16string_view fraction = s.size() > 20 && s[19] == u'.' ? s.substr(20) : std::u16string_view();
    if (!timestamp) {
        // A driver that reports a timestamp as a date still loses no digit.
        if (fraction.find_first_not_of(u'0') != std::u16string_view::npos) {
            out += u'.';
            out += fraction;
        }
        return;
    }
    out += u'.';
    out += fraction;
    for (std::size_t n = fraction.size(); n < 6; ++n) out += u'0';
}

std::int64_t TextToInteger(std::u16string_view s) {
    s = TrimView(s);
    bool negative = false;
    std::size_t i = 0;
    if (i < s.size() && (s[i] == u'-' || s[i] == u'+')) negative = s[i++] == u'-';
    if (i >= s.size() || !IsDigit(s[i])) return 0;
    std::uint64_t value = 0;
    const std::uint64_t limit = negative ? static_cast<std::uint64_t>(INT64_MAX) + 1 : INT64_MAX;
    for (; i < s.size() && IsDigit(s[i]); ++i) {
        const unsigned digit = static_cast<unsigned>(s[i] - u'0');
        if (value > (limit - digit) / 10) return negative ? INT64_MIN : INT64_MAX;
        value = value * 10 + digit;
    }
    if (negative) return value == limit ? INT64_MIN : -static_cast<std::int64_t>(value);
    return static_cast<std::int64_t>(value);
}

// ---- the connection ----

// A statement is run at once with SQLExecDirect: the cursor interface has no
// parameters, and a prepared statement makes common drivers hold the whole
// result in memory before the first row. Rewinding runs the text again.
class OdbcCursor final : public DbCursor {
public:
    OdbcCursor(std::shared_ptr<OdbcCore> core, std::string_view sql) : core_(std::move(core)), text_(Utf8ToU16(sql)) {
        stmt_ = OdbcHandle(SQL_HANDLE_STMT, core_->dbc.Get());
        if (!stmt_) FailOn(core_->dbc, u"SQLAllocHandle");
        // The text goes to the server as written: ODBC's escape clauses
        // ({fn ...}, {d ...}) are no part of the server's SQL. A driver that
        // cannot switch the scan off keeps its own.
        SQLSetStmtAttrW(stmt_.Get(), SQL_ATTR_NOSCAN, reinterpret_cast<SQLPOINTER>(SQL_NOSCAN_ON), 0);
        Execute();
        SQLSMALLINT n = 0;
        Check(SQLNumResultCols(stmt_.Get(), &n), stmt_, u"SQLNumResultCols");
        Describe(n);
        if (names_.empty()) CountChanges();
    }
    ~OdbcCursor() override = default;

    int ColumnCount() const override { return static_cast<int>(names_.size()); }
    const std::u16string& ColumnName(int i) const override { return names_[Index(i)]; }
    DbFieldKind ColumnKind(int i) const override { return columns_[Index(i)].kind; }
    const std::u16string& ColumnType(int i) const override { return columns_[Index(i)].type; }

    bool Step() override {
        if (!executed_) {
            Execute();
            if (names_.empty()) CountChanges();
        }
        if (names_.empty() || !ResultOpen()) return false;
        fetched_ = 0;
        hasRow_ = false;
        const SQLRETURN rc = SQLFetch(stmt_.Get());
        if (rc == SQL_NO_DATA) {
            SQLFreeStmt(stmt_.Get(), SQL_CLOSE);
            atEnd_ = true;
            return false;
        }
        if (!SQL_SUCCEEDED(rc)) {
            std::u16string text = OdbcDiagnostics(SQL_HANDLE_STMT, stmt_.Get());
            SQLFreeStmt(stmt_.Get(), SQL_CLOSE);
            atEnd_ = true;
            if (text.empty()) text = u"ODBC: SQLFetch failed without a diagnostic record";
            Fail(text);
        }
        hasRow_ = true;
        return true;
    }

    void Rewind() override {
        if (executed_ && !atEnd_ && !names_.empty()) SQLFreeStmt(stmt_.Get(), SQL_CLOSE);
        executed_ = false;
        atEnd_ = false;
        hasRow_ = false;
        fetched_ = 0;
    }

    bool IsNull(int i) const override {
        if (!hasRow_) return true;
        FetchTo(i);
        return nulls_[Index(i)] != 0;
    }

    void AppendText(int i, std::u16string& out) const override {
        if (!hasRow_) return;
        FetchTo(i);
        const std::size_t k = Index(i);
        if (nulls_[k]) return;
        const std::u16string& value = values_[k];
        const ColumnInfo& c = columns_[k];
        if (c.kind == DbFieldKind::Date || c.kind == DbFieldKind::Timestamp) {
            AppendDateTime(out, value, c.kind == DbFieldKind::Timestamp);
        } else {
            out += value;
        }
    }

    std::int64_t Integer(int i) const override {
        if (!hasRow_) return 0;
        FetchTo(i);
        const std::size_t k = Index(i);
        return nulls_[k] ? 0 : TextToInteger(values_[k]);
    }

    std::int64_t RowsAffected() const override { return changes_; }

private:
    static std::size_t Index(int i) { return static_cast<std::size_t>(i); }

    void Execute() {
        const SQLRETURN rc = SQLExecDirectW(stmt_.Get(), Wide(text_), static_cast<SQLINTEGER>(text_.size()));
        // An UPDATE or DELETE that matched no row ends with SQL_NO_DATA.
        if (rc != SQL_NO_DATA) Check(rc, stmt_, u"SQLExecDirect");
        matched_ = rc != SQL_NO_DATA;
        executed_ = true;
        atEnd_ = false;
    }

    void CountChanges() {
        SQLLEN rows = 0;
        changes_ = matched_ && SQL_SUCCEEDED(SQLRowCount(stmt_.Get(), &rows)) && rows > 0 ? rows : 0;
    }

    // A query's result set is open from its execution to its last row.
    bool ResultOpen() const { return executed_ && !atEnd_; }

    void Describe(SQLSMALLINT n) {
        names_.resize(static_cast<std::size_t>(n));
        columns_.resize(static_cast<std::size_t>(n));
        values_.resize(static_cast<std::size_t>(n));
        nulls_.assign(static_cast<std::size_t>(n), 1);
        std::vector<SQLWCHAR> name(128);
        for (SQLSMALLINT i = 0; i < n; ++i) {
            SQLSMALLINT nameLength = 0, sqlType = 0, digits = 0, nullable = 0;
            SQLULEN size = 0;
            for (;;) {
                Check(SQLDescribeColW(stmt_.Get(), static_cast<SQLUSMALLINT>(i + 1), name.data(),
                                      static_cast<SQLSMALLINT>(name.size()), &nameLength, &sqlType, &size, &digits,
                                      &nullable),
                      stmt_, u"SQLDescribeCol");
                if (static_cast<std::size_t>(nameLength) < name.size()) break;
                name.resize(static_cast<std::size_t>(nameLength) + 1);
            }
            const auto k = static_cast<std::size_t>(i);
            names_[k].assign(reinterpret_cast<const char16_t*>(name.data()), static_cast<std::size_t>(nameLength));
            columns_[k] = DescribeType(sqlType, static_cast<unsigned long>(size), digits);
            if (size == 1 && MayBeBit(sqlType) && IsBitTypeName(static_cast<SQLUSMALLINT>(i + 1)))
                columns_[k] = BitColumn();
        }
    }

    // Some drivers describe a BIT(1) as a one-byte binary or character
    // column; the server's own type name tells it apart.
    bool IsBitTypeName(SQLUSMALLINT column) const {
        SQLWCHAR name[16] = {};
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLColAttributeW(stmt_.Get(), column, SQL_DESC_TYPE_NAME, name, sizeof(name), &length,
                                            nullptr)))
            return false;
        return EqualsNoCase(std::u16string_view(reinterpret_cast<const char16_t*>(name)), u"BIT");
    }

    // Reads the columns up to i of the current row (SQLGetData goes forward
    // only, once per column).
    void FetchTo(int i) const {
        while (fetched_ <= i) {
            ReadColumn(fetched_);
            ++fetched_;
        }
    }

    // A column's value: text as UTF-16, RAW and BLOB as their bytes in hex
    // (drivers need not give a binary value as text; some refuse).
    void ReadColumn(int i) const {
        const std::size_t k = Index(i);
        std::u16string& value = values_[k];
        bool null = false;
        if (columns_[k].binary || columns_[k].bit) {
            ReadPieces(i, SQL_C_BINARY, bytes_, null);
            value.clear();
            if (!null) {
                if (columns_[k].bit) {
                    AppendBit(value, bytes_);
                } else {
                    AppendHexUpper(value, bytes_);
                }
            }
        } else {
            ReadPieces(i, SQL_C_WCHAR, value, null);
        }
        nulls_[k] = null ? 1 : 0;
    }

    // Reads the value of column i into buffer whole with as many SQLGetData
    // calls as it takes, the buffer keeping its size for the next row. A text
    // piece ends with a terminator that takes one unit of the buffer; a
    // binary piece fills it.
    template <class Buffer>
    void ReadPieces(int i, SQLSMALLINT target, Buffer& buffer, bool& null) const {
        using Unit = typename Buffer::value_type;
        const std::size_t terminator = target == SQL_C_BINARY ? 0 : 1;
        if (buffer.size() < 64) buffer.resize(64);
        buffer.resize(buffer.capacity());
        std::size_t have = 0;
        null = false;
        for (;;) {
            if (buffer.size() - have < terminator + 1) buffer.resize(buffer.size() * 2);
            const std::size_t room = buffer.size() - have;
            SQLLEN indicator = 0;
            const SQLRETURN rc = SQLGetData(stmt_.Get(), static_cast<SQLUSMALLINT>(i + 1), target, buffer.data() + have,
                                            static_cast<SQLLEN>(room * sizeof(Unit)), &indicator);
            if (rc == SQL_NO_DATA) break;  // the rest of a long value was empty
            if (!SQL_SUCCEEDED(rc)) {
                buffer.clear();
                FailOn(stmt_, u"SQLGetData");
            }
            if (indicator == SQL_NULL_DATA) {
                null = true;
                break;
            }
            // What was left before this piece, when the driver knows it.
            const bool known = indicator != SQL_NO_TOTAL;
            const std::size_t left = known ? static_cast<std::size_t>(indicator) / sizeof(Unit) : 0;
            if (known && left + terminator <= room) {
                have += left;
                break;
            }
            // Cut: the piece filled the buffer but for its terminator.
            have += room - terminator;
            const std::size_t rest = known ? left - (room - terminator) : buffer.size();
            buffer.resize(have + rest + terminator);
        }
        buffer.resize(have);
    }
    std::shared_ptr<OdbcCore> core_;
    std::u16string text_;  // the statement, run again by a rewind
    OdbcHandle stmt_;
    std::vector<std::u16string> names_;
    std::vector<ColumnInfo> columns_;
    mutable std::vector<std::u16string> values_;  // the current row's texts read so far
    mutable std::string bytes_;                   // the last binary value read
    mutable std::vector<unsigned char> nulls_;
    mutable int fetched_ = 0;  // columns of the current row read
    bool executed_ = false;
    bool matched_ = false;  // the last run did not end with SQL_NO_DATA
    bool atEnd_ = false;
    bool hasRow_ = false;
    std::int64_t changes_ = 0;
};

class OdbcSession final : public DbSession {
public:
    explicit OdbcSession(std::shared_ptr<OdbcCore> core) : core_(std::move(core)) {}
    ~OdbcSession() override {
        // Work left open is not kept, as on any connection closed in a transaction.
        if (inTransaction_) SQLEndTran(SQL_HANDLE_DBC, core_->dbc.Get(), SQL_ROLLBACK);
    }

    std::unique_ptr<DbCursor> Prepare(std::string_view sql) override {
        return std::make_unique<OdbcCursor>(core_, sql);
    }

    void Begin() override {
        if (inTransaction_) Fail(u"Only one transaction can be active on this session.");
        SetAutocommit(false);
        inTransaction_ = true;
    }

    void Commit() override { End(SQL_COMMIT); }
    void Rollback() override { End(SQL_ROLLBACK); }
    bool InTransaction() const override { return inTransaction_; }

private:
    void SetAutocommit(bool on) {
        Check(SQLSetConnectAttrW(core_->dbc.Get(), SQL_ATTR_AUTOCOMMIT,
                                 reinterpret_cast<SQLPOINTER>(static_cast<std::uintptr_t>(
                                     on ? SQL_AUTOCOMMIT_ON : SQL_AUTOCOMMIT_OFF)),
                                 SQL_IS_UINTEGER),
              core_->dbc, u"SQLSetConnectAttr");
    }

    // A failed commit leaves the transaction open, so that it can still be rolled back.
    void End(SQLSMALLINT completion) {
        if (!inTransaction_) return;
        Check(SQLEndTran(SQL_HANDLE_DBC, core_->dbc.Get(), completion), core_->dbc, u"SQLEndTran");
        inTransaction_ = false;
        SetAutocommit(true);
    }

    std::shared_ptr<OdbcCore> core_;
    bool inTransaction_ = false;
};

// ---- connection strings ----

struct OdbcItem {
    std::u16string key;    // upper case
    std::u16string value;  // without its braces
};

// The items of "key=value;key={va;lue}": a braced value runs to the '}' that
// is not written twice.
std::vector<OdbcItem> OdbcItems(std::u16string_view s) {
    std::vector<OdbcItem> items;
    std::size_t i = 0;
    while (i < s.size()) {
        const std::size_t eq = s.find(u'=', i);
        const std::size_t semi = s.find(u';', i);
        if (eq == std::u16string_view::npos || (semi != std::u16string_view::npos && semi < eq)) {
            if (semi == std::u16string_view::npos) break;
            i = semi + 1;
            continue;
        }
        OdbcItem item{UpperStr(TrimView(s.substr(i, eq - i))), {}};
        i = eq + 1;
        while (i < s.size() && s[i] == u' ') ++i;
        if (i < s.size() && s[i] == u'{') {
            for (++i; i < s.size(); ++i) {
                if (s[i] == u'}') {
                    if (i + 1 < s.size() && s[i + 1] == u'}') {
                        item.value += u'}';
                        ++i;
                        continue;
                    }
                    ++i;
                    break;
                }
                item.value += s[i];
            }
        }
        const std::size_t end = std::min(s.find(u';', i), s.size());
        if (item.value.empty()) item.value = std::u16string(TrimView(s.substr(i, end - i)));
        items.push_back(std::move(item));
        i = end + 1;
    }
    return items;
}

// A value that could end its attribute, start a braced value or lose its
// outer blanks goes in braces, with each '}' written twice; any other value
// goes as it is, since a driver takes the braces off some attributes only
// (a braced UID reaches some servers as the user "{name}").
bool NeedsBraces(std::u16string_view value) {
    if (value.empty()) return false;
    if (value.front() == u' ' || value.back() == u' ') return true;
    return value.find_first_of(u";{}=") != std::u16string_view::npos;
}

std::u16string AttributeValue(std::u16string_view value) {
    if (!NeedsBraces(value)) return std::u16string(value);
    return Enclosed(value, u'{', u'}');
}

// The seconds a login may wait for the server: login_timeout of the service
// (0 for no bound, as ODBC reads it), else the driver manager's usual 15.
// Without a bound, a server that takes the connection and never answers
// holds the login for ever.
SQLULEN LoginTimeout(const DbLogin& login, const std::u16string& service) {
    if (login.loginTimeout.empty()) return SQL_LOGIN_TIMEOUT_DEFAULT;
    const std::string& text = login.loginTimeout;
    std::uint32_t seconds = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seconds);
    if (error != std::errc() || end != text.data() + text.size() || seconds > INT32_MAX)
        Fail(u"ORA-12154: TNS:could not resolve the connect identifier specified (the login_timeout= of " + service +
             u" must be a whole number of seconds, 0 for no bound)");
    return seconds;
}

// How long a login waits for the driver's connect: the login timeout, and a
// second more, so that a driver that keeps the timeout itself ends the login
// with its own text; no bound for a timeout of 0.
std::chrono::milliseconds LoginBound(SQLULEN seconds) {
    if (seconds == 0) return std::chrono::milliseconds(0);
    return std::chrono::seconds(seconds) + std::chrono::seconds(1);
}

}  // namespace

std::u16string OdbcTypeText(int sqlType, unsigned long size, int digits, DbFieldKind& kind) {
    ColumnInfo c = DescribeType(sqlType, size, digits);
    kind = c.kind;
    return std::move(c.type);
}

std::u16string MakeOdbcConnString(std::u16string_view odbc, std::u16string_view user, std::u16string_view password) {
    std::u16string text(TrimView(odbc));
    if (user.empty()) return text;
    if (!text.empty() && text.back() != u';') text += u';';
    text += u"UID=" + AttributeValue(user) + u";PWD=";
    std::u16string value = AttributeValue(password);
    text += value;
    WipeOdbcText(value);
    text += u';';
    return text;
}

bool OdbcConnStringHasLogin(std::u16string_view odbc) {
    for (const OdbcItem& item : OdbcItems(odbc))
        if (item.key == u"UID" || item.key == u"PWD") return true;
    return false;
}

std::unique_ptr<DbSession> OpenOdbcSession(const DbLogin& login) {
    const std::u16string odbc = Utf8ToU16(login.odbc);
    const std::u16string service = u"net service \"" + Utf8ToU16(login.service) + u"\"";
    if (TrimView(odbc).empty())
        Fail(u"ORA-12154: TNS:could not resolve the connect identifier specified (" + service +
             u" has provider=odbc but no odbc= connection string)");
    if (OdbcConnStringHasLogin(odbc))
        Fail(u"ORA-12154: TNS:could not resolve the connect identifier specified (the odbc= connection string of " +
             service + u" must not hold UID or PWD; the login gives them)");
    const SQLULEN loginTimeout = LoginTimeout(login, service);

    auto core = std::make_shared<OdbcCore>();
    core->env = OdbcHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE);
    if (!core->env) Fail(u"ODBC: the driver manager cannot allocate an environment");
    Check(SQLSetEnvAttr(core->env.Get(), SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0),
          core->env, u"SQLSetEnvAttr");
    core->dbc = OdbcHandle(SQL_HANDLE_DBC, core->env.Get());
    if (!core->dbc) FailOn(core->env, u"SQLAllocHandle");
    // Set before the connect, the driver gets it with the connection. A driver
    // that cannot bound its login keeps its own way, so a refusal is no failure.
    SQLSetConnectAttrW(core->dbc.Get(), SQL_ATTR_LOGIN_TIMEOUT, reinterpret_cast<SQLPOINTER>(loginTimeout),
                       SQL_IS_UINTEGER);

    // The driver manager's trace writes a connection string with most of a
    // braced password in the clear: it is off while the login is handed over.
    SQLULEN tracing = SQL_OPT_TRACE_OFF;
    if (!SQL_SUCCEEDED(SQLGetConnectAttrW(core->dbc.Get(), SQL_ATTR_TRACE, &tracing, 0, nullptr)))
        tracing = SQL_OPT_TRACE_OFF;
    if (tracing != SQL_OPT_TRACE_OFF)
        SQLSetConnectAttrW(core->dbc.Get(), SQL_ATTR_TRACE, reinterpret_cast<SQLPOINTER>(SQL_OPT_TRACE_OFF), 0);

    // A data source named alone is opened with the user and the password as
    // arguments of their own, which no driver parses; any other string goes
    // whole to the driver, with each in braces where it needs them.
    const std::vector<OdbcItem> items = OdbcItems(odbc);
    OdbcConnectCall call;
    call.dsnOnly = items.size() == 1 && items[0].key == u"DSN" && !login.user.empty();
    call.user = Utf8ToU16(login.user);
    call.password = Utf8ToU16(login.password);
    call.tracing = tracing;
    if (call.dsnOnly) {
        call.dsn = items[0].value;
    } else {
        call.text = MakeOdbcConnString(odbc, call.user, call.password);
    }
    const bool dsnOnly = call.dsnOnly;
    const std::optional<SQLRETURN> rc = ConnectWithin(core, std::move(call), LoginBound(loginTimeout));
    if (!rc)
        Fail(u"ORA-12170: TNS:Connect timeout occurred (the driver did not end the login to " + service +
             u" within its login_timeout of " + IntToU16(static_cast<long long>(loginTimeout)) + u" s)");
    Check(*rc, core->dbc, dsnOnly ? u"SQLConnect" : u"SQLDriverConnect");
    core->dbc.SetConnected();
    return std::make_unique<OdbcSession>(std::move(core));
}

void RegisterOdbcProvider() { RegisterDbProvider("odbc", OpenOdbcSession); }
