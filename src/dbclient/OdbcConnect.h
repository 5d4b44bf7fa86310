// The driver's connect, bounded whatever the driver does. Some drivers take
// the login timeout and ignore it, and a server that accepts the connection
// and never answers then holds the connect for ever; so the connect runs on a
// thread of its own while the caller waits at most the login's time, the GUI
// thread in an event loop, so that every window keeps painting meanwhile.
//
// A connect that outlives its wait cannot be stopped, and its handles must
// not be freed while the driver still works on them: its thread is left
// detached and shares the handles, the connection string and the password
// with the caller. Whichever lets go last frees them; for a connect given up
// on, that is the thread, once the driver returns (disconnecting first when
// the driver did connect after all). A program that ends meanwhile ends the
// thread with it.
#pragma once

#include "dbclient/OdbcHandle.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

// One connect call: SQLConnect with the data source, user and password as
// arguments of their own, or SQLDriverConnect with the whole string.
struct OdbcConnectCall {
    bool dsnOnly = false;
    std::u16string dsn;       // the data source, for dsnOnly
    std::u16string text;      // the connection string with UID and PWD, otherwise
    std::u16string user;
    std::u16string password;
    SQLULEN tracing = SQL_OPT_TRACE_OFF;  // the driver manager's trace, set back once the connect returns
};

// Runs the call on core's connection handle. Returns the connect's result,
// or nothing when it has not returned within bound (zero: no bound). The
// call's texts are wiped once the driver has them back. On a returned
// success the caller marks the connection as connected.
std::optional<SQLRETURN> ConnectWithin(std::shared_ptr<OdbcCore> core, OdbcConnectCall call,
                                       std::chrono::milliseconds bound);

// Overwrites a text that held a password before it is let go.
void WipeOdbcText(std::u16string& s);
