#include "dbclient/OdbcConnect.h"

#include "dbclient/DbProvider.h"
#include "platform/GuiThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <sodium.h>

#include <algorithm>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

// What the caller and the connect's thread share. Once the call has
// returned, done is set; a caller that stops waiting before sets abandoned
// instead, and the handles are the thread's from then on.
struct PendingConnect {
    std::shared_ptr<OdbcCore> core;
    OdbcConnectCall call;
    std::mutex mutex;
    std::condition_variable ended;
    bool done = false;       // under mutex
    bool abandoned = false;  // under mutex
    SQLRETURN rc = SQL_ERROR;
};

SQLWCHAR* Wide(std::u16string& s) { return reinterpret_cast<SQLWCHAR*>(s.data()); }

// A length argument of a connect call; a longer text is refused by the driver manager.
SQLSMALLINT Length(const std::u16string& s) {
    return static_cast<SQLSMALLINT>(std::min<std::size_t>(s.size(), SHRT_MAX));
}

SQLRETURN CallDriver(SQLHDBC dbc, OdbcConnectCall& c) {
    if (c.dsnOnly)
        return SQLConnectW(dbc, Wide(c.dsn), Length(c.dsn), Wide(c.user), Length(c.user), Wide(c.password),
                           Length(c.password));
    return SQLDriverConnectW(dbc, nullptr, Wide(c.text), Length(c.text), nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT);
}

void RunConnect(const std::shared_ptr<PendingConnect>& p) {
    OdbcConnectCall& c = p->call;
    const SQLHDBC dbc = p->core->dbc.Get();
    const SQLRETURN rc = CallDriver(dbc, c);
    WipeOdbcText(c.text);
    WipeOdbcText(c.password);
    if (c.tracing != SQL_OPT_TRACE_OFF)
        SQLSetConnectAttrW(dbc, SQL_ATTR_TRACE, reinterpret_cast<SQLPOINTER>(c.tracing), 0);
    bool abandoned = false;
    {
        std::lock_guard lock(p->mutex);
        p->rc = rc;
        p->done = true;
        abandoned = p->abandoned;
    }
    p->ended.notify_all();
    // Nobody takes this connection: it is closed when the handles go.
    if (abandoned && SQL_SUCCEEDED(rc)) p->core->dbc.SetConnected();
}

bool Done(PendingConnect& p) {
    std::lock_guard lock(p.mutex);
    return p.done;
}

// Waits in an event loop, so that the windows keep painting; input goes on to
// them as ever (the window that asked for the login keeps its own controls
// still meanwhile).
void WaitPainting(PendingConnect& p, std::optional<Clock::time_point> deadline) {
    if (Done(p)) return;
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (Done(p) || (deadline && Clock::now() >= *deadline)) loop.quit();
    });
    poll.start();
    loop.exec();
}

void WaitPlain(PendingConnect& p, std::optional<Clock::time_point> deadline) {
    std::unique_lock lock(p.mutex);
    if (deadline) {
        p.ended.wait_until(lock, *deadline, [&] { return p.done; });
    } else {
        p.ended.wait(lock, [&] { return p.done; });
    }
}

}  // namespace

void WipeOdbcText(std::u16string& s) {
    if (!s.empty()) sodium_memzero(s.data(), s.size() * sizeof(char16_t));
    s.clear();
}

std::optional<SQLRETURN> ConnectWithin(std::shared_ptr<OdbcCore> core, OdbcConnectCall call,
                                       std::chrono::milliseconds bound) {
    auto pending = std::make_shared<PendingConnect>();
    pending->core = std::move(core);
    pending->call = std::move(call);
    try {
        std::thread(RunConnect, pending).detach();
    } catch (const std::system_error& e) {
        WipeOdbcText(pending->call.password);
        WipeOdbcText(pending->call.text);
        throw DbProviderError(std::string("ODBC: the login cannot start a thread for its connect: ") + e.what());
    }
    std::optional<Clock::time_point> deadline;
    if (bound.count() > 0) deadline = Clock::now() + bound;
    if (QCoreApplication::instance() && IsGuiThread()) {
        WaitPainting(*pending, deadline);
    } else {
        WaitPlain(*pending, deadline);
    }
    std::lock_guard lock(pending->mutex);
    if (!pending->done) {
        pending->abandoned = true;
        return std::nullopt;
    }
    return pending->rc;
}
