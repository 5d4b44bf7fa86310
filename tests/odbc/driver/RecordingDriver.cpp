// A recording ODBC driver for the tests: its connect writes what it received
// (UTF-8) to the file that the environment variable VELMO_ODBC_RECORD names,
// and then refuses the connection with a server error text in the form an
// Oracle driver gives it ("[vendor][component]ORA-nnnnn: ..."). SQLDriverConnect records
// the connection string as it arrived; SQLConnect records "DSN=<dsn>",
// "UID=<user>" and "PWD=<password>" as three lines. It holds no data and
// answers nothing else, unless VELMO_ODBC_ACCEPT is set: then the connect
// succeeds and every statement fails, or, with VELMO_ODBC_ROWS set too,
// every statement gives the one row described at RowColumns below.
//
// With VELMO_ODBC_HANG set it stands for a server that accepts the connection
// and never answers: its connect records only the login timeout it was given
// before the connect ("login timeout=N", or "login timeout=none") and fails as
// a driver does when that time is up. Without a timeout (none or 0) a real
// login would wait for ever; this one fails at once with a text that says so.
//
// With VELMO_ODBC_STALL naming a file it stands for a driver that takes the
// login timeout and ignores it, in front of a server that never answers: its
// connect waits until that file exists (a minute at most) and then fails. It
// writes what happens to the connection into the record file, a line each as
// it happens: "connect begins", "connect returns", and "connection freed"
// when its handle is freed ("connection freed while its connect runs" when
// that happens under the connect).
//
// Its diagnostics copy what drivers do: with VELMO_ODBC_LONG=N the server's
// text is N characters long ("ORA-20000: " and letters, or the character
// VELMO_ODBC_CHAR in UTF-8 after it). The text is held in UTF-8 and converted
// to the caller's buffer the way a driver converting bytes does: only the
// first (buffer - 1) bytes, with plain SQL_SUCCESS and the length of what was
// converted; a cut that falls inside a character leaves a placeholder naming
// the SQLSTATE. With VELMO_ODBC_FOLLOWUP set, follow-up records come after it
// (a general-error line, a repeat of the first SQLSTATE, and a communication
// failure of its own SQLSTATE). VELMO_ODBC_TAGS_ONLY gives one record whose
// text is the variable's value (SQLSTATE 42000, native error 1064).
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <iterator>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <thread>
#include <utility>
#include <vector>

namespace {

char envHandle, stmtHandle;

// A connection handle of its own for each connection, so that a stalled
// connect can tell its handle from a later login's.
struct Connection {
    std::atomic<bool> connecting{false};
};
const char kMessage[] = "[Velmo][Recorder]ORA-12541: TNS:no listener (recorded)";

// The login timeout set on the connection before its connect; -1 for none.
long loginTimeout = -1;
// The record of the last call that failed on its own terms (a refused
// conversion, an expired login), in place of the statement's usual error.
std::optional<std::pair<const char*, std::string>> ownError;

std::string Utf8(const SQLWCHAR* text, SQLSMALLINT length) {
    std::string out;
    std::size_t n = 0;
    if (length == SQL_NTS) {
        while (text[n]) ++n;
    } else {
        n = static_cast<std::size_t>(length);
    }
    for (std::size_t i = 0; i < n; ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c < 0xDC00 && i + 1 < n) c = 0x10000 + ((c - 0xD800) << 10) + (text[++i] - 0xDC00);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The UTF-16 units of a UTF-8 text, or nothing when it ends inside a character.
std::optional<std::u16string> Utf16(std::string_view text) {
    std::u16string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
        if (i + n > text.size()) return std::nullopt;
        char32_t c = n == 1 ? lead : n == 2 ? lead & 0x1F : n == 3 ? lead & 0x0F : lead & 0x07;
        for (std::size_t k = 1; k < n; ++k) c = (c << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        i += n;
    }
    return out;
}

std::mutex recordMutex;  // a stalled connect writes from a thread of its own

// Adds a line to the record file.
void RecordLine(const std::string& path, const std::string& line) {
    std::lock_guard lock(recordMutex);
    if (FILE* f = std::fopen(path.c_str(), "ab")) {
        std::fwrite(line.data(), 1, line.size(), f);
        std::fputc('\n', f);
        std::fclose(f);
    }
}

void Record(const std::string& text) {
    const char* path = std::getenv("VELMO_ODBC_RECORD");
    if (!path) return;
    if (FILE* f = std::fopen(path, "wb")) {
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
}

struct DiagRecord {
    const char* state;
    std::string text;
    SQLINTEGER native = 0;
};

std::vector<DiagRecord> DiagRecords() {
    if (ownError) return {{ownError->first, ownError->second}};
    std::string first = kMessage;
    // A record of tags and no text, as a driver that cut the server's text
    // away gives it: the tags are the variable's value.
    if (const char* tags = std::getenv("VELMO_ODBC_TAGS_ONLY")) return {{"42000", tags, 1064}};
    if (const char* n = std::getenv("VELMO_ODBC_LONG")) {
        first = "[Velmo][Recorder]ORA-20000: ";
        const auto want = static_cast<std::size_t>(std::atoi(n));
        if (const char* c = std::getenv("VELMO_ODBC_CHAR")) {
            for (std::size_t i = 11; i < want; ++i) first += c;
        } else {
            for (std::size_t i = 0; first.size() - 17 < want; ++i) first += static_cast<char>('a' + i % 26);
        }
    }
    std::vector<DiagRecord> records{{"08001", first}};
    if (std::getenv("VELMO_ODBC_FOLLOWUP")) {
        records.push_back({"HY000", "[Velmo][Recorder]No query has been executed with that handle"});
        records.push_back({"08001", "[Velmo][Recorder]Connection refused again"});
        records.push_back({"08S01", "[unixODBC][Velmo]Communication link failure"});
    }
    return records;
}

// ---- the row of VELMO_ODBC_ROWS ----
//
// One row of three columns, each read as a driver that cannot give every
// value as wide text reads it:
//   PIC   BLOB (SQL_LONGVARBINARY): the bytes 0..255 four times over; as
//         SQL_C_BINARY only, wide text is refused ("Ansi to Unicode conversion error")
//   TAG   RAW(4) (SQL_VARBINARY): NULL
//   NOTE  VARCHAR2(10) (SQL_VARCHAR): its text cannot be converted at all
//
// With VELMO_ODBC_ROWS=bits the statement gives two rows of one-byte
// columns as a server's BIT(1) comes through its driver: each value is the
// byte 1 in the first row and 0 in the second, given as that byte whether it
// is asked for as bytes or as wide text (the character U+0001):
//   B  SQL_BIT,          type name "BIT"
//   C  SQL_CHAR(1),      type name "bit"
//   R  SQL_BINARY(1),    type name "BIT"
//   X  SQL_BINARY(1),    type name "BINARY": no bit, its byte as it is
struct RowColumn {
    const char* name;
    SQLSMALLINT type;
    SQLULEN size;
    const char* typeName = "";
};
constexpr RowColumn kRowColumns[] = {
    {"PIC", SQL_LONGVARBINARY, 2147483647}, {"TAG", SQL_VARBINARY, 4}, {"NOTE", SQL_VARCHAR, 10}};
constexpr RowColumn kBitColumns[] = {{"B", SQL_BIT, 1, "BIT"},
                                     {"C", SQL_CHAR, 1, "bit"},
                                     {"R", SQL_BINARY, 1, "BIT"},
                                     {"X", SQL_BINARY, 1, "BINARY"}};

bool BitsMode() {
    const char* rows = std::getenv("VELMO_ODBC_ROWS");
    return rows && std::string_view(rows) == "bits";
}

std::pair<const RowColumn*, std::size_t> Columns() {
    if (BitsMode()) return {kBitColumns, std::size(kBitColumns)};
    return {kRowColumns, std::size(kRowColumns)};
}
constexpr char kNoConversion[] = "[ma-3.1.20]Ansi to Unicode conversion error";

int fetched = 0;         // rows fetched by the open statement
std::size_t sentBytes;   // of the blob, by the SQLGetData calls so far

std::string BlobBytes() {
    std::string bytes;
    for (int i = 0; i < 1024; ++i) bytes += static_cast<char>(i % 256);
    return bytes;
}

bool RowsMode() { return std::getenv("VELMO_ODBC_ACCEPT") && std::getenv("VELMO_ODBC_ROWS"); }

SQLRETURN Refuse(const char* state, std::string text) {
    ownError = std::make_pair(state, std::move(text));
    return SQL_ERROR;
}

// The connect of VELMO_ODBC_HANG: the server never answers, so the login
// ends when its timeout is up.
SQLRETURN Hang() {
    Record("login timeout=" + (loginTimeout < 0 ? std::string("none") : std::to_string(loginTimeout)));
    if (loginTimeout <= 0) return Refuse("HY000", "[Velmo][Recorder]No login timeout: this login would never end");
    return Refuse("HYT00", "[Velmo][Recorder]Login timeout expired");
}

// The connect of VELMO_ODBC_STALL. The environment is read before the wait
// only: the test may change it meanwhile.
SQLRETURN Stall(Connection& c, const std::string& release) {
    const char* recordPath = std::getenv("VELMO_ODBC_RECORD");
    const std::string record = recordPath ? recordPath : "";
    c.connecting = true;
    if (!record.empty()) RecordLine(record, "connect begins");
    struct stat info {};
    for (int i = 0; i < 6000 && stat(release.c_str(), &info) != 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (!record.empty()) RecordLine(record, "connect returns");
    c.connecting = false;
    return SQL_ERROR;
}

SQLRETURN SetConnectAttr(SQLINTEGER attribute, SQLPOINTER value) {
    if (attribute == SQL_ATTR_LOGIN_TIMEOUT) loginTimeout = static_cast<long>(reinterpret_cast<SQLULEN>(value));
    return SQL_SUCCESS;
}

}  // namespace

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE, SQLHANDLE* out) {
    if (type == SQL_HANDLE_ENV) *out = &envHandle;
    else if (type == SQL_HANDLE_DBC) {
        *out = new Connection;
        loginTimeout = -1;
    } else if (type == SQL_HANDLE_STMT) *out = &stmtHandle;
    else return SQL_ERROR;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT type, SQLHANDLE handle) {
    if (type != SQL_HANDLE_DBC) return SQL_SUCCESS;
    auto* c = static_cast<Connection*>(handle);
    if (const char* record = std::getenv("VELMO_ODBC_RECORD"); record && std::getenv("VELMO_ODBC_STALL")) {
        RecordLine(record, c->connecting ? "connection freed while its connect runs" : "connection freed");
        if (c->connecting) return SQL_SUCCESS;  // kept: the connect still uses it
    }
    delete c;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC dbc, SQLHWND, SQLWCHAR* in, SQLSMALLINT inLength, SQLWCHAR*, SQLSMALLINT,
                                    SQLSMALLINT*, SQLUSMALLINT) {
    if (const char* release = std::getenv("VELMO_ODBC_STALL")) return Stall(*static_cast<Connection*>(dbc), release);
    ownError.reset();
    if (std::getenv("VELMO_ODBC_HANG")) return Hang();
    Record(Utf8(in, inLength));
    return std::getenv("VELMO_ODBC_ACCEPT") ? SQL_SUCCESS : SQL_ERROR;
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC) { return SQL_SUCCESS; }
// The driver manager hands attributes set before the connect to either
// entry. Neither calls the other by its exported name: that name resolves to
// the driver manager's own function, which refuses the driver's handle.
SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER) {
    return SetConnectAttr(attribute, value);
}
SQLRETURN SQL_API SQLSetConnectAttr(SQLHDBC, SQLINTEGER attribute, SQLPOINTER value, SQLINTEGER) {
    return SetConnectAttr(attribute, value);
}
SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC, SQLINTEGER, SQLPOINTER value, SQLINTEGER, SQLINTEGER*) {
    if (value) *static_cast<SQLUINTEGER*>(value) = 0;
    return SQL_SUCCESS;
}
SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }
SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT, SQLUSMALLINT) { return SQL_SUCCESS; }
SQLRETURN SQL_API SQLEndTran(SQLSMALLINT, SQLHANDLE, SQLSMALLINT) { return SQL_SUCCESS; }
// Every statement fails with the diagnostics below, or gives the row of
// VELMO_ODBC_ROWS.
SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT, SQLWCHAR*, SQLINTEGER) {
    ownError.reset();
    fetched = 0;
    return RowsMode() ? SQL_SUCCESS : SQL_ERROR;
}
SQLRETURN SQL_API SQLPrepareW(SQLHSTMT, SQLWCHAR*, SQLINTEGER) { return SQL_ERROR; }

SQLRETURN SQL_API SQLNumResultCols(SQLHSTMT, SQLSMALLINT* count) {
    if (count) *count = RowsMode() ? static_cast<SQLSMALLINT>(Columns().second) : 0;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLRowCount(SQLHSTMT, SQLLEN* rows) {
    if (rows) *rows = -1;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLDescribeColW(SQLHSTMT, SQLUSMALLINT column, SQLWCHAR* name, SQLSMALLINT size,
                                  SQLSMALLINT* nameLength, SQLSMALLINT* type, SQLULEN* columnSize,
                                  SQLSMALLINT* digits, SQLSMALLINT* nullable) {
    const auto [columns, count] = Columns();
    if (column < 1 || column > count) return SQL_ERROR;
    const RowColumn& c = columns[column - 1];
    const auto n = static_cast<SQLSMALLINT>(std::strlen(c.name));
    if (name && size > n)
        for (SQLSMALLINT i = 0; i <= n; ++i) name[i] = static_cast<SQLWCHAR>(c.name[i]);
    if (nameLength) *nameLength = n;
    if (type) *type = c.type;
    if (columnSize) *columnSize = c.size;
    if (digits) *digits = 0;
    if (nullable) *nullable = SQL_NULLABLE;
    return SQL_SUCCESS;
}

// The server's name of a column's type; no other attribute is known.
SQLRETURN SQL_API SQLColAttributeW(SQLHSTMT, SQLUSMALLINT column, SQLUSMALLINT field, SQLPOINTER text,
                                   SQLSMALLINT size, SQLSMALLINT* length, SQLLEN*) {
    const auto [columns, count] = Columns();
    if (column < 1 || column > count || field != SQL_DESC_TYPE_NAME) return SQL_ERROR;
    const std::string_view name = columns[column - 1].typeName;
    auto* out = static_cast<SQLWCHAR*>(text);
    const std::size_t room = size > 0 ? static_cast<std::size_t>(size) / sizeof(SQLWCHAR) : 0;
    if (out && room > name.size()) {
        std::copy(name.begin(), name.end(), out);
        out[name.size()] = 0;
    }
    if (length) *length = static_cast<SQLSMALLINT>(name.size() * sizeof(SQLWCHAR));
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFetch(SQLHSTMT) {
    if (++fetched > (BitsMode() ? 2 : 1)) return SQL_NO_DATA;
    sentBytes = 0;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetData(SQLHSTMT, SQLUSMALLINT column, SQLSMALLINT target, SQLPOINTER value, SQLLEN size,
                             SQLLEN* indicator) {
    ownError.reset();
    if (BitsMode()) {
        // The byte itself, whatever was asked for.
        const unsigned char bit = fetched == 1 ? 1 : 0;
        if (target == SQL_C_WCHAR && size >= 2 * static_cast<SQLLEN>(sizeof(SQLWCHAR))) {
            static_cast<SQLWCHAR*>(value)[0] = bit;
            static_cast<SQLWCHAR*>(value)[1] = 0;
            if (indicator) *indicator = sizeof(SQLWCHAR);
            return SQL_SUCCESS;
        }
        if (target == SQL_C_BINARY && size >= 1) {
            *static_cast<unsigned char*>(value) = bit;
            if (indicator) *indicator = 1;
            return SQL_SUCCESS;
        }
        return Refuse("HY000", kNoConversion);
    }
    if (column == 2) {
        if (indicator) *indicator = SQL_NULL_DATA;
        return SQL_SUCCESS;
    }
    if (column != 1 || target != SQL_C_BINARY) return Refuse("HY000", kNoConversion);
    // In pieces, as long values come: what is left, the buffer filled.
    const std::string bytes = BlobBytes();
    if (sentBytes >= bytes.size()) return SQL_NO_DATA;
    const std::size_t left = bytes.size() - sentBytes;
    const std::size_t n = std::min(left, static_cast<std::size_t>(size));
    std::memcpy(value, bytes.data() + sentBytes, n);
    sentBytes += n;
    if (indicator) *indicator = static_cast<SQLLEN>(left);
    if (n < left) {
        ownError = std::make_pair("01004", std::string("[Velmo][Recorder]String data, right truncated"));
        return SQL_SUCCESS_WITH_INFO;
    }
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLConnectW(SQLHDBC, SQLWCHAR* dsn, SQLSMALLINT dsnLength, SQLWCHAR* user, SQLSMALLINT userLength,
                              SQLWCHAR* password, SQLSMALLINT passwordLength) {
    ownError.reset();
    if (std::getenv("VELMO_ODBC_HANG")) return Hang();
    Record("DSN=" + Utf8(dsn, dsnLength) + "\nUID=" + Utf8(user, userLength) + "\nPWD=" +
           Utf8(password, passwordLength));
    return SQL_ERROR;
}

// The text of a record as a driver converting bytes gives it: the first
// (size - 1) bytes, or the placeholder when they end inside a character.
SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT, SQLHANDLE, SQLSMALLINT record, SQLWCHAR* state, SQLINTEGER* native,
                                 SQLWCHAR* message, SQLSMALLINT size, SQLSMALLINT* length) {
    const std::vector<DiagRecord> records = DiagRecords();
    if (record < 1 || static_cast<std::size_t>(record) > records.size()) return SQL_NO_DATA;
    const DiagRecord& r = records[static_cast<std::size_t>(record - 1)];
    if (state) {
        for (int i = 0; i < 6; ++i) state[i] = static_cast<SQLWCHAR>(r.state[i]);
    }
    if (native) *native = r.native;
    std::u16string text;
    if (message && size > 0) {
        const std::string_view bytes = std::string_view(r.text).substr(0, static_cast<std::size_t>(size - 1));
        const std::optional<std::u16string> converted = Utf16(bytes);
        text = converted ? *converted : *Utf16(std::string("Error: SqlState=") + r.state);
        text.resize(std::min(text.size(), static_cast<std::size_t>(size - 1)));
        std::copy(text.begin(), text.end(), message);
        message[text.size()] = 0;
    } else {
        text = Utf16(r.text).value_or(u"");
    }
    // Cut without a word: success, and the length of what was converted.
    if (length) *length = static_cast<SQLSMALLINT>(text.size());
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT, SQLHANDLE, SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value,
                                   SQLSMALLINT, SQLSMALLINT*) {
    if (record != 0 || field != SQL_DIAG_NUMBER || !value) return SQL_NO_DATA;
    *static_cast<SQLINTEGER*>(value) = static_cast<SQLINTEGER>(DiagRecords().size());
    return SQL_SUCCESS;
}

}  // extern "C"
