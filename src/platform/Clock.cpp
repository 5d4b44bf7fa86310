/*
 * Supplies the local time either from a function installed by SetClock or from the system clock,
 * and formats it as zero-padded ASCII stamps. The installed function lives in one mutex-guarded
 * global. Now copies it under the lock and calls it after the lock is released, so a clock
 * function may itself call SetClock without deadlock. FixedClock installs a constant clock for its
 * lifetime and restores the system clock by installing an empty function.
 */
#include "platform/Clock.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include "platform/Text.h"

namespace {
std::mutex g_clockMutex;
std::function<LocalTime()> g_clock;

LocalTime SystemNow() {
    using namespace std::chrono;
    auto now = system_clock::now();
    std::time_t tt = system_clock::to_time_t(now);
    std::tm tm{};
    localtime_r(&tt, &tm);
    LocalTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    // The epoch count in milliseconds modulo 1000: a count of 1234567 gives 567.
    t.millisecond = static_cast<int>(duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000);
    return t;
}

std::u16string Fmt(const char* fmt, int a, int b, int c, int d = 0, int e = 0, int f = 0) {
    char buf[64];
    // Every call passes six ints; a format with three conversions reads only the first three.
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d, e, f);
    return AsciiToU16(buf);
}
}  // namespace

LocalTime Now() {
    std::function<LocalTime()> c;
    {
        std::lock_guard lock(g_clockMutex);
        c = g_clock;
    }
    return c ? c() : SystemNow();
}

void SetClock(std::function<LocalTime()> clock) {
    std::lock_guard lock(g_clockMutex);
    g_clock = std::move(clock);
}

std::u16string StampDateTime(const LocalTime& t) {
    return Fmt("%04d/%02d/%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
}
std::u16string StampDate(const LocalTime& t) { return Fmt("%04d%02d%02d", t.year, t.month, t.day); }
std::u16string StampTime(const LocalTime& t) { return Fmt("%02d%02d%02d", t.hour, t.minute, t.second); }

FixedClock::FixedClock(LocalTime t) {
    SetClock([t] { return t; });
}
FixedClock::~FixedClock() { SetClock({}); }
