// A recording ODBC driver for the tests: its connect writes what it received
// (UTF-8) to the file that the environment variable VELMO_ODBC_RECORD names,
// and then refuses the connection with a server error text in the form an
// Oracle driver gives it ("[vendor][component]ORA-nnnnn: ..."). SQLDriverConnect records
// the connection string as it arrived; SQLConnect records "DSN=<dsn>",
// "UID=<user>" and "PWD=<password>" as three lines. It holds no data and
// answers nothing else, unless VELMO_ODBC_ACCEPT is set: then the connect
// succeeds and every statement fails.
//
// Its diagnostics copy what drivers do: with VELMO_ODBC_LONG=N the server's
// text is N characters long and a buffer too small gets it cut with plain
// SQL_SUCCESS and a length one below the buffer; with VELMO_ODBC_FOLLOWUP set,
// follow-up records come after it (a general-error line, a repeat of the
// first SQLSTATE, and a communication failure of its own SQLSTATE).
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

char envHandle, dbcHandle, stmtHandle;
const char kMessage[] = "[Velmo][Recorder]ORA-12541: TNS:no listener (recorded)";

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
};

std::vector<DiagRecord> DiagRecords() {
    std::string first = kMessage;
    if (const char* n = std::getenv("VELMO_ODBC_LONG")) {
        first = "[Velmo][Recorder]ORA-20000: ";
        const std::size_t want = static_cast<std::size_t>(std::atoi(n));
        for (std::size_t i = 0; first.size() - 17 < want; ++i) first += static_cast<char>('a' + i % 26);
    }
    std::vector<DiagRecord> records{{"08001", first}};
    if (std::getenv("VELMO_ODBC_FOLLOWUP")) {
        records.push_back({"HY000", "[Velmo][Recorder]No query has been executed with that handle"});
        records.push_back({"08001", "[Velmo][Recorder]Connection refused again"});
        records.push_back({"08S01", "[unixODBC][Velmo]Communication link failure"});
    }
    return records;
}

}  // namespace

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE, SQLHANDLE* out) {
    if (type == SQL_HANDLE_ENV) *out = &envHandle;
    else if (type == SQL_HANDLE_DBC) *out = &dbcHandle;
    else if (type == SQL_HANDLE_STMT) *out = &stmtHandle;
    else return SQL_ERROR;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT, SQLHANDLE) { return SQL_SUCCESS; }

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC, SQLHWND, SQLWCHAR* in, SQLSMALLINT inLength, SQLWCHAR*, SQLSMALLINT,
                                    SQLSMALLINT*, SQLUSMALLINT) {
    Record(Utf8(in, inLength));
    return std::getenv("VELMO_ODBC_ACCEPT") ? SQL_SUCCESS : SQL_ERROR;
}

SQLRETURN SQL_API SQLDisconnect(SQLHDBC) { return SQL_SUCCESS; }
SQLRETURN SQL_API SQLSetConnectAttrW(SQLHDBC, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }
SQLRETURN SQL_API SQLGetConnectAttrW(SQLHDBC, SQLINTEGER, SQLPOINTER value, SQLINTEGER, SQLINTEGER*) {
    if (value) *static_cast<SQLUINTEGER*>(value) = 0;
    return SQL_SUCCESS;
}
SQLRETURN SQL_API SQLSetStmtAttrW(SQLHSTMT, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }
SQLRETURN SQL_API SQLFreeStmt(SQLHSTMT, SQLUSMALLINT) { return SQL_SUCCESS; }
SQLRETURN SQL_API SQLEndTran(SQLSMALLINT, SQLHANDLE, SQLSMALLINT) { return SQL_SUCCESS; }
// Every statement fails, with the diagnostics below.
SQLRETURN SQL_API SQLExecDirectW(SQLHSTMT, SQLWCHAR*, SQLINTEGER) { return SQL_ERROR; }
SQLRETURN SQL_API SQLPrepareW(SQLHSTMT, SQLWCHAR*, SQLINTEGER) { return SQL_ERROR; }

SQLRETURN SQL_API SQLConnectW(SQLHDBC, SQLWCHAR* dsn, SQLSMALLINT dsnLength, SQLWCHAR* user, SQLSMALLINT userLength,
                              SQLWCHAR* password, SQLSMALLINT passwordLength) {
    Record("DSN=" + Utf8(dsn, dsnLength) + "\nUID=" + Utf8(user, userLength) + "\nPWD=" +
           Utf8(password, passwordLength));
    return SQL_ERROR;
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT, SQLHANDLE, SQLSMALLINT record, SQLWCHAR* state, SQLINTEGER* native,
                                 SQLWCHAR* message, SQLSMALLINT size, SQLSMALLINT* length) {
    const std::vector<DiagRecord> records = DiagRecords();
    if (record < 1 || static_cast<std::size_t>(record) > records.size()) return SQL_NO_DATA;
    const DiagRecord& r = records[static_cast<std::size_t>(record - 1)];
    if (state) {
        for (int i = 0; i < 6; ++i) state[i] = static_cast<SQLWCHAR>(r.state[i]);
    }
    if (native) *native = 0;
    const auto n = static_cast<SQLSMALLINT>(r.text.size());
    SQLSMALLINT i = 0;
    if (message && size > 0) {
        for (; i < n && i < size - 1; ++i) message[i] = static_cast<SQLWCHAR>(r.text[static_cast<std::size_t>(i)]);
        message[i] = 0;
    }
    // Cut without a word: success, and the length of what fitted.
    if (length) *length = message && i < n ? i : n;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLGetDiagFieldW(SQLSMALLINT, SQLHANDLE, SQLSMALLINT record, SQLSMALLINT field, SQLPOINTER value,
                                   SQLSMALLINT, SQLSMALLINT*) {
    if (record != 0 || field != SQL_DIAG_NUMBER || !value) return SQL_NO_DATA;
    *static_cast<SQLINTEGER*>(value) = static_cast<SQLINTEGER>(DiagRecords().size());
    return SQL_SUCCESS;
}

}  // extern "C"
