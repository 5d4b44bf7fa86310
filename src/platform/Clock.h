// The wall clock behind every date and time stamp. Tests replace it so that
// stamped names and log lines are exact.
#pragma once

#include <functional>
#include <string>

struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, millisecond = 0;
};

LocalTime Now();

// Replaces the clock (an empty function restores the system clock).
void SetClock(std::function<LocalTime()> clock);

// Fixed formats, never the user's locale.
std::u16string StampDateTime(const LocalTime& t);  // "yyyy/MM/dd HH:mm:ss"
std::u16string StampDate(const LocalTime& t);      // "yyyyMMdd"
std::u16string StampTime(const LocalTime& t);      // "HHmmss"

// RAII: a fixed clock while it lives.
class FixedClock {
public:
    explicit FixedClock(LocalTime t);
    ~FixedClock();
    FixedClock(const FixedClock&) = delete;
    FixedClock& operator=(const FixedClock&) = delete;
};
