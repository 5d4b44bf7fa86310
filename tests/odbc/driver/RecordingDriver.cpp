// A recording ODBC driver for the tests: its connect writes what it received
// (UTF-8) to the file that the environment variable VELMO_ODBC_RECORD names,
// and then refuses the connection with a server error text in the form an
// Oracle driver gives it ("[vendor][component]ORA-nnnnn: ..."). SQLDriverConnect records
// the connection string as it arrived; SQLConnect records "DSN=<dsn>",
// "UID=<user>" and "PWD=<password>" as three lines. It holds no data and
// answers nothing else.
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

char envHandle, dbcHandle;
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

}  // namespace

extern "C" {

SQLRETURN SQL_API SQLAllocHandle(SQLSMALLINT type, SQLHANDLE, SQLHANDLE* out) {
    if (type == SQL_HANDLE_ENV) *out = &envHandle;
    else if (type == SQL_HANDLE_DBC) *out = &dbcHandle;
    else return SQL_ERROR;
    return SQL_SUCCESS;
}

SQLRETURN SQL_API SQLFreeHandle(SQLSMALLINT, SQLHANDLE) { return SQL_SUCCESS; }

SQLRETURN SQL_API SQLSetEnvAttr(SQLHENV, SQLINTEGER, SQLPOINTER, SQLINTEGER) { return SQL_SUCCESS; }

SQLRETURN SQL_API SQLDriverConnectW(SQLHDBC, SQLHWND, SQLWCHAR* in, SQLSMALLINT inLength, SQLWCHAR*, SQLSMALLINT,
                                    SQLSMALLINT*, SQLUSMALLINT) {
    Record(Utf8(in, inLength));
    return SQL_ERROR;
}

SQLRETURN SQL_API SQLConnectW(SQLHDBC, SQLWCHAR* dsn, SQLSMALLINT dsnLength, SQLWCHAR* user, SQLSMALLINT userLength,
                              SQLWCHAR* password, SQLSMALLINT passwordLength) {
    Record("DSN=" + Utf8(dsn, dsnLength) + "\nUID=" + Utf8(user, userLength) + "\nPWD=" +
           Utf8(password, passwordLength));
    return SQL_ERROR;
}

SQLRETURN SQL_API SQLGetDiagRecW(SQLSMALLINT, SQLHANDLE, SQLSMALLINT record, SQLWCHAR* state, SQLINTEGER* native,
                                 SQLWCHAR* message, SQLSMALLINT size, SQLSMALLINT* length) {
    if (record != 1) return SQL_NO_DATA;
    if (state) {
        const char s[] = "08001";
        for (int i = 0; i < 6; ++i) state[i] = static_cast<SQLWCHAR>(s[i]);
    }
    if (native) *native = 0;
    const SQLSMALLINT n = static_cast<SQLSMALLINT>(std::strlen(kMessage));
    if (length) *length = n;
    if (message && size > 0) {
        SQLSMALLINT i = 0;
        for (; i < n && i < size - 1; ++i) message[i] = static_cast<SQLWCHAR>(kMessage[i]);
        message[i] = 0;
    }
    return SQL_SUCCESS;
}

}  // extern "C"
