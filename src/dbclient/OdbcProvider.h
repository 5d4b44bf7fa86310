// The ODBC provider: a real database server reached through the unixODBC
// driver manager and the driver that the server's maker ships. A net service
// whose section in the services file says provider=odbc names the driver's
// connection string without user and password (odbc=DSN=...); the login's
// user and password are added as UID and PWD, in braces where they need them.
//
// Values are read as UTF-16 text (SQL_C_WCHAR), so that numbers arrive as
// the server's own decimal text and never pass through a double; RAW and BLOB
// values are read as bytes (SQL_C_BINARY), which every driver gives, and
// shown as upper-case hex like the embedded store's. Columns are read lazily
// and in order with SQLGetData, each once per row, into buffers that keep
// their size from row to row.
//
// Column types are given as the data module knows them from the server's
// dictionary:
//   SQL_VARCHAR / SQL_WVARCHAR        VARCHAR2(n) / NVARCHAR2(n)
//   SQL_CHAR / SQL_WCHAR              CHAR(n) / NCHAR(n)
//   SQL_LONGVARCHAR / SQL_WLONGVARCHAR CLOB / NCLOB
//   SQL_DECIMAL / SQL_NUMERIC         NUMBER(p,s), NUMBER(p) for scale 0, NUMBER without a precision
//   SQL_TINYINT ... SQL_BIGINT        NUMBER(p) with the driver's digits
//   SQL_DOUBLE / SQL_REAL / SQL_FLOAT BINARY_DOUBLE / BINARY_FLOAT / FLOAT
//   SQL_TYPE_TIMESTAMP                DATE without fraction digits, else TIMESTAMP(n)
//   SQL_TYPE_DATE                     DATE
//   SQL_BINARY / SQL_VARBINARY        RAW(n)
//   SQL_LONGVARBINARY                 BLOB
//   SQL_BIT                           NUMBER(1), shown as 1 or 0
// A one-byte binary or character column whose server type name is BIT is a
// bit too (some drivers describe BIT(1) so). Any other type keeps an empty
// type text and the kind Other.
#pragma once

#include "dbclient/DbProvider.h"

#include <memory>
#include <string>
#include <string_view>

// The type text and kind of a result column as the driver describes it (the
// table above); empty text and Other for a type not in it.
std::u16string OdbcTypeText(int sqlType, unsigned long size, int digits, DbFieldKind& kind);

// Connects with the login's ODBC connection string (refused when empty or
// when it sets UID or PWD itself): a string that names only a
// data source ("DSN=PROD") through SQLConnect with the user and the password
// as separate arguments; any other through SQLDriverConnect with UID and PWD
// added (MakeOdbcConnString). The login waits for the server at most the
// login's loginTimeout seconds (15 when empty; 0 without a bound; any other
// text is refused): the driver gets them, and a driver that does not keep
// them is given up on a second later (OdbcConnect.h) with ORA-12170.
// Throws DbProviderError with the driver manager's or the driver's
// diagnostic text, a login that the driver timed out with the driver's own.
std::unique_ptr<DbSession> OpenOdbcSession(const DbLogin& login);

// Registers OpenOdbcSession as the provider "odbc".
void RegisterOdbcProvider();

// The connection string sent to the driver: the services file's string, then
// UID and PWD. A value holding ';', '{', '}' or '=', or with blanks at either
// end, is put in braces (a '}' written twice), so that no character of the
// user or the password can end the value or set another attribute; any other
// value goes bare, as drivers expect it. No attributes are added for an empty
// user.
std::u16string MakeOdbcConnString(std::u16string_view odbc, std::u16string_view user, std::u16string_view password);

// True when the services file's string sets the user or the password itself
// (UID or PWD); such a string is refused, so that no password is kept in the
// services file.
bool OdbcConnStringHasLogin(std::u16string_view odbc);
