// GCC 12 reports overlapping copies (-Wrestrict) and out-of-bounds copies
// (-Warray-bounds, -Wstringop-overread) inside std::basic_string and
// std::copy_n that cannot happen:
// its range analysis loses track of the lengths after inlining (typically a
// literal put before a string, which inserts at the front). These marks
// silence exactly those warnings around the statements where they arise,
// and nothing anywhere else.
#pragma once

#if defined(__GNUC__) && !defined(__clang__)
#define VELMO_STRING_COPY_WARNINGS_OFF                   \
    _Pragma("GCC diagnostic push")                       \
    _Pragma("GCC diagnostic ignored \"-Wrestrict\"")     \
    _Pragma("GCC diagnostic ignored \"-Warray-bounds\"")     \
    _Pragma("GCC diagnostic ignored \"-Wstringop-overread\"")
#define VELMO_STRING_COPY_WARNINGS_ON _Pragma("GCC diagnostic pop")
#else
#define VELMO_STRING_COPY_WARNINGS_OFF
#define VELMO_STRING_COPY_WARNINGS_ON
#endif
