#include "dbclient/OdbcHandle.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// "[Vendor][ODBC][Ora]ORA-00942: ..." -> "ORA-00942: ...",
// "[unixODBC][Driver Manager]Data source ..." -> "Data source ...": the
// bracketed tags say which layer passed the text on, which the user needs
// no more than the server's own number.
std::u16string_view WithoutTags(std::u16string_view message) {
    std::u16string_view rest = message;
    while (!rest.empty() && rest.front() == u'[') {
        const std::size_t close = rest.find(u']');
        if (close == std::u16string_view::npos) return message;
        rest.remove_prefix(close + 1);
    }
    return rest.empty() ? message : rest;
}

struct DiagRecord {
    std::u16string state;
    std::u16string message;
};

// One diagnostic record whole, or false when there is none. The buffer grows
// until the text fits whatever the return code: some drivers cut the text
// and still answer SQL_SUCCESS, with a length counted in bytes, so a text
// that fills the buffer counts as cut too.
bool ReadRecord(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, std::vector<SQLWCHAR>& buffer,
                DiagRecord& out) {
    constexpr std::size_t kMost = SHRT_MAX;
    for (;;) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        std::fill(buffer.begin(), buffer.end(), SQLWCHAR{0});
        const SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, buffer.data(),
                                            static_cast<SQLSMALLINT>(buffer.size()), &length);
        if (!SQL_SUCCEEDED(rc)) return false;
        const std::size_t room = buffer.size() - 1;
        const auto end = std::find(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(room), SQLWCHAR{0});
        const auto got = static_cast<std::size_t>(end - buffer.begin());
        const std::size_t reported = length > 0 ? static_cast<std::size_t>(length) : 0;
        const bool cut = rc == SQL_SUCCESS_WITH_INFO || reported > room || got >= room;
        if (cut && buffer.size() < kMost) {
            buffer.resize(std::min(kMost, std::max(buffer.size() * 2, reported + 1)));
            continue;
        }
        out.state.assign(reinterpret_cast<const char16_t*>(state), std::char_traits<char16_t>::length(
                                                                        reinterpret_cast<const char16_t*>(state)));
        out.message.assign(reinterpret_cast<const char16_t*>(buffer.data()), got);
        return true;
    }
}

// A record after the first is shown when it names an error of its own: a
// SQLSTATE that is neither empty, a success or warning class, the general
// error HY000 that drivers give their follow-up lines, nor one shown already.
bool OwnState(std::u16string_view state, const std::vector<std::u16string>& shown) {
    if (state.size() != 5) return false;
    if (state.substr(0, 2) == u"00" || state.substr(0, 2) == u"01" || state == u"HY000") return false;
    return std::find(shown.begin(), shown.end(), state) == shown.end();
}

}  // namespace

std::u16string OdbcDiagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::u16string text;
    if (handle == SQL_NULL_HANDLE) return text;
    std::vector<SQLWCHAR> buffer(512);
    std::vector<std::u16string> shown;  // the SQLSTATEs of the records in the text
    DiagRecord rec;
    for (SQLSMALLINT record = 1; ReadRecord(type, handle, record, buffer, rec); ++record) {
        std::u16string_view line = rec.message;
        while (!line.empty() && (line.back() == u'\n' || line.back() == u'\r' || line.back() == u' '))
            line.remove_suffix(1);
        if (line.empty()) continue;
        if (!text.empty() && !OwnState(rec.state, shown)) continue;
        shown.push_back(rec.state);
        if (!text.empty()) text += u'\n';
        text += WithoutTags(line);
    }
    return text;
}
