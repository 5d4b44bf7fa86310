#include "platform/Text.h"

#include <iconv.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <utility>

#include "platform/UnicodeTables.inc"

namespace {

constexpr char32_t kReplacement = 0xFFFD;

static_assert(std::endian::native == std::endian::little, "ASCII is widened a word at a time in memory order");

// One iconv descriptor per call: cheap enough and safe from any thread.
class Iconv {
public:
    Iconv(const char* to, const char* from) : cd_(iconv_open(to, from)) {}
    ~Iconv() {
        if (ok()) iconv_close(cd_);
    }
    Iconv(const Iconv&) = delete;
    Iconv& operator=(const Iconv&) = delete;
    bool ok() const { return cd_ != reinterpret_cast<iconv_t>(-1); }
    // Converts the whole input; returns false when a character cannot be converted.
    bool Convert(const char* in, std::size_t inLen, std::string& out) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buf[64];
        char* src = const_cast<char*>(in);
        std::size_t left = inLen;
        while (left > 0) {
            char* dst = buf;
            std::size_t room = sizeof buf;
            std::size_t r = iconv(cd_, &src, &left, &dst, &room);
            out.append(buf, static_cast<std::size_t>(dst - buf));
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG) return false;
        }
        char* dst = buf;
        std::size_t room = sizeof buf;
        iconv(cd_, nullptr, nullptr, &dst, &room);
        out.append(buf, static_cast<std::size_t>(dst - buf));
        return true;
    }

    // Converts until the end or the first character that cannot be converted;
    // true at the end, false with used = the bytes consumed before that character.
    bool ConvertPrefix(const char* in, std::size_t inLen, std::string& out, std::size_t& used) {
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        char buf[4096];
        char* src = const_cast<char*>(in);
        std::size_t left = inLen;
        bool done = true;
        while (left > 0) {
            char* dst = buf;
            std::size_t room = sizeof buf;
            std::size_t r = iconv(cd_, &src, &left, &dst, &room);
            out.append(buf, static_cast<std::size_t>(dst - buf));
            if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
                done = false;
                break;
            }
        }
        used = static_cast<std::size_t>(src - in);
        return done;
    }

private:
    iconv_t cd_;
};

}  // namespace

void AppendCharUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::u16string Utf8ToU16(std::string_view s) {
    std::u16string out;
    AppendUtf8ToU16(out, s);
    return out;
}

namespace {

constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

// ASCII is widened a word at a time in general registers. Vector code of
// the plain instruction set is hardly faster here, and on a thread where
// earlier code left the upper halves of the wider vector registers in use
// (the GUI thread's, once a table was opened and painted) each of its
// instructions waits on them: three times slower, measured.

// The four bytes in the low half of w, as four units in one word (the
// bytes and the units both in memory order: this machine is little-endian).
std::uint64_t SpreadBytes(std::uint64_t w) {
    w = (w | (w << 16)) & 0x0000FFFF0000FFFFull;
    return (w | (w << 8)) & 0x00FF00FF00FF00FFull;
}

// Widens 8 (4) bytes to units when all are ASCII; false (and nothing
// written) otherwise.
bool WidenAscii8(const unsigned char* in, char16_t* out) {
    std::uint64_t w;
    std::memcpy(&w, in, sizeof w);
    if (w & kHighBits) return false;
    const std::uint64_t low = SpreadBytes(w & 0xFFFFFFFFu), high = SpreadBytes(w >> 32);
    std::memcpy(out, &low, sizeof low);
    std::memcpy(out + 4, &high, sizeof high);
    return true;
}
bool WidenAscii4(const unsigned char* in, char16_t* out) {
    std::uint32_t w;
    std::memcpy(&w, in, sizeof w);
    if (w & 0x80808080u) return false;
    const std::uint64_t units = SpreadBytes(w);
    std::memcpy(out, &units, sizeof units);
    return true;
}

// Widens the ASCII run that starts the n bytes of in to out; its length.
std::size_t WidenAsciiRun(const unsigned char* in, std::size_t n, char16_t* out) {
    std::size_t i = 0;
    while (i + 8 <= n && WidenAscii8(in + i, out + i)) i += 8;
    if (i + 4 <= n && WidenAscii4(in + i, out + i)) i += 4;
    // A tail shorter than a block: the last four bytes again, overlapping
    // bytes already widened (to the same units), when they are all ASCII.
    if (i < n && i + 4 > n && n >= 4 && WidenAscii4(in + n - 4, out + n - 4)) return n;
    while (i < n && in[i] < 0x80) {
        out[i] = in[i];
        ++i;
    }
    return i;
}

// The UTF-16 of the UTF-8 text into out, which has room for as many units
// as the text has bytes (no sequence, valid or not, makes more units than
// it has bytes); the units written. Invalid input becomes U+FFFD a byte.
std::size_t WidenUtf8(std::string_view text, char16_t* out) {
    const auto* in = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0, o = 0;
    while (i < n) {
        const unsigned char c = in[i];
        if (c < 0x80) {
            const std::size_t run = WidenAsciiRun(in + i, n - i, out + o);
            i += run;
            o += run;
            continue;
        }
        // Most characters beyond ASCII in a Japanese text take three bytes.
        if ((c & 0xF0) == 0xE0 && i + 2 < n && (in[i + 1] & 0xC0) == 0x80 && (in[i + 2] & 0xC0) == 0x80) {
            const auto cp3 = static_cast<char32_t>((c & 0x0F) << 12 | (in[i + 1] & 0x3F) << 6 | (in[i + 2] & 0x3F));
            if (cp3 >= 0x800 && (cp3 < 0xD800 || cp3 > 0xDFFF)) {
                out[o++] = static_cast<char16_t>(cp3);
                i += 3;
                continue;
            }
        }
        char32_t cp;
        std::size_t extra;
        if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1F;
            extra = 1;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0F;
            extra = 2;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07;
            extra = 3;
        } else {
            out[o++] = static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }
        bool good = i + extra < n;
        for (std::size_t k = 1; good && k <= extra; ++k) {
            const unsigned char d = in[i + k];
            good = (d & 0xC0) == 0x80;
            cp = (cp << 6) | (d & 0x3F);
        }
        if (!good || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF) || (extra == 1 && cp < 0x80) ||
            (extra == 2 && cp < 0x800) || (extra == 3 && cp < 0x10000)) {
            out[o++] = static_cast<char16_t>(kReplacement);
            ++i;
            continue;
        }
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out[o++] = static_cast<char16_t>(0xD800 + (cp >> 10));
            out[o++] = static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out[o++] = static_cast<char16_t>(cp);
        }
        i += extra + 1;
    }
    return o;
}

}  // namespace

void AppendUtf8ToU16(std::u16string& out, std::string_view s) {
    // Widened in place: a copy through a buffer of its own would read back
    // units just stored a word at a time, which waits for the stores.
    const std::size_t at = out.size();
    out.resize(at + s.size());
    out.resize(at + WidenUtf8(s, out.data() + at));
}

std::string U16ToUtf8(std::u16string_view t) {
    std::string out;
    out.reserve(t.size());
    for (std::size_t i = 0; i < t.size(); ++i) {
        char32_t c = t[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendCharUtf8(out, c);
    }
    return out;
}

std::string U16ToAnsi(std::u16string_view t) {
    std::string out;
    out.reserve(t.size() * 2);
    // Plain ASCII needs no converter.
    std::size_t i = 0;
    while (i < t.size() && t[i] < 0x80) out += static_cast<char>(t[i++]);
    if (i == t.size()) return out;
    // One converter per thread; the rest is converted in runs, and a character
    // the code page lacks becomes one '?'.
    thread_local Iconv cv("CP932", "UTF-16LE");
    if (!cv.ok()) {
        for (; i < t.size(); ++i) out += t[i] < 0x80 ? static_cast<char>(t[i]) : '?';
        return out;
    }
    std::string bytes;
    bytes.resize((t.size() - i) * 2);
    for (std::size_t k = i; k < t.size(); ++k) {
        bytes[2 * (k - i)] = static_cast<char>(t[k] & 0xFF);
        bytes[2 * (k - i) + 1] = static_cast<char>(t[k] >> 8);
    }
    std::size_t pos = 0;
    while (pos < bytes.size()) {
        std::size_t used = 0;
        if (cv.ConvertPrefix(bytes.data() + pos, bytes.size() - pos, out, used)) break;
        pos += used;
        // Skip the character that could not be converted: a whole surrogate pair, else one unit.
        std::size_t unit = pos / 2 + i;
        std::size_t n = 1;
        if (unit < t.size() && t[unit] >= 0xD800 && t[unit] <= 0xDBFF && unit + 1 < t.size() &&
            t[unit + 1] >= 0xDC00 && t[unit + 1] <= 0xDFFF)
            n = 2;
        out += '?';
        pos += 2 * n;
    }
    return out;
}

std::size_t AnsiLength(std::u16string_view text) { return U16ToAnsi(text).size(); }

std::u16string AnsiToU16(std::string_view a) {
    std::u16string out;
    out.reserve(a.size());
    Iconv cv("UTF-16LE", "CP932");
    std::size_t i = 0;
    while (i < a.size()) {
        unsigned char c = static_cast<unsigned char>(a[i]);
        if (c < 0x80) {
            out += static_cast<char16_t>(c);
            ++i;
            continue;
        }
        // Lead bytes of double-byte characters: 81-9F and E0-FC.
        std::size_t n = ((c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC)) && i + 1 < a.size() ? 2 : 1;
        std::string piece;
        if (cv.ok() && cv.Convert(a.data() + i, n, piece) && piece.size() >= 2) {
            for (std::size_t k = 0; k + 1 < piece.size(); k += 2)
                out += static_cast<char16_t>(static_cast<unsigned char>(piece[k]) |
                                             (static_cast<unsigned char>(piece[k + 1]) << 8));
        } else {
            out += u'?';
        }
        i += n;
    }
    return out;
}

int CharColumns(char32_t ch) {
    if (ch < 0x1100) {
        // Fast path: below U+1100 only a few ambiguous Latin/Greek/Cyrillic signs are wide.
        if (ch < 0xA1) return 1;
    }
    auto it = std::upper_bound(std::begin(kWideRanges), std::end(kWideRanges), ch,
                               [](char32_t v, const std::pair<char32_t, char32_t>& r) { return v < r.first; });
    if (it == std::begin(kWideRanges)) return 1;
    --it;
    return ch <= it->second ? 2 : 1;
}

int TextColumns(std::u16string_view t) {
    int n = 0;
    for (std::size_t i = 0; i < t.size(); ++i) {
        char32_t c = t[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < t.size() && t[i + 1] >= 0xDC00 && t[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (t[i + 1] - 0xDC00);
            ++i;
        }
        n += CharColumns(c);
    }
    return n;
}

char16_t UpperChar(char16_t ch) {
    if (ch < 0x80) return (ch >= u'a' && ch <= u'z') ? static_cast<char16_t>(ch - 32) : ch;
    auto it = std::lower_bound(std::begin(kUpperMap), std::end(kUpperMap), ch,
                               [](const std::pair<char16_t, char16_t>& r, char16_t v) { return r.first < v; });
    if (it != std::end(kUpperMap) && it->first == ch) return it->second;
    return ch;
}

std::u16string UpperStr(std::u16string_view t) {
    std::u16string out(t);
    for (auto& c : out) c = UpperChar(c);
    return out;
}

char16_t LowerChar(char16_t ch) { return (ch >= u'A' && ch <= u'Z') ? static_cast<char16_t>(ch + 32) : ch; }

int CompareNoCase(std::u16string_view a, std::u16string_view b) {
    std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        char16_t x = UpperChar(a[i]), y = UpperChar(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool EqualsNoCase(std::u16string_view a, std::u16string_view b) {
    return a.size() == b.size() && CompareNoCase(a, b) == 0;
}

std::u16string IntToU16(long long v) { return AsciiToU16(std::to_string(v)); }

int U16ToInt(std::u16string_view t) {
    std::size_t i = 0;
    while (i < t.size() && (t[i] == u' ' || t[i] == u'\t')) ++i;
    bool neg = false;
    if (i < t.size() && (t[i] == u'-' || t[i] == u'+')) neg = t[i++] == u'-';
    long long v = 0;
    for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
        v = v * 10 + (t[i] - u'0');
        if (v > static_cast<long long>(INT_MAX) + 1) v = static_cast<long long>(INT_MAX) + 1;
    }
    if (neg) v = -v;
    return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

std::u16string AsciiToU16(std::string_view a) {
    std::u16string out;
    out.reserve(a.size());
    for (char c : a) out += static_cast<char16_t>(static_cast<unsigned char>(c));
    return out;
}

static bool IsBlank(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

bool OpensQuotedValue(std::u16string_view text, std::size_t i, char16_t sep) {
    if (i >= text.size() || text[i] != u'"') return false;
    if (i == 0) return true;
    const char16_t before = text[i - 1];
    return before == sep || before == u'\r' || before == u'\n';
}

std::u16string_view TrimView(std::u16string_view t) {
    while (!t.empty() && IsBlank(t.front())) t.remove_prefix(1);
    while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
    return t;
}

std::u16string_view TrimRightView(std::u16string_view t) {
    while (!t.empty() && IsBlank(t.back())) t.remove_suffix(1);
    return t;
}
