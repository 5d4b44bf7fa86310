#include "dbclient/OdbcHandle.h"

#include <algorithm>
#include <climits>
#include <string>
#include <vector>

#include "platform/Text.h"

namespace {

// "[Vendor][ODBC][Ora]ORA-00942: ..." -> "ORA-00942: ...",
// "[unixODBC][Driver Manager]Data source ..." -> "Data source ...": the
// bracketed tags say which layer passed the text on, which the user needs
// no more than the server's own number. Empty when the tags are all there
// is (a driver that cuts a long text may keep only them, the last one
// perhaps unclosed).
std::u16string_view WithoutTags(std::u16string_view message) {
    std::u16string_view rest = message;
    while (!rest.empty() && rest.front() == u'[') {
        const std::size_t close = rest.find(u']');
        if (close == std::u16string_view::npos) return {};
        rest.remove_prefix(close + 1);
    }
    return rest;
}

struct DiagRecord {
    std::u16string state;
    SQLINTEGER native = 0;
    std::u16string message;
};

// A record whose driver gave its tags and no text: what it did give.
std::u16string NoTextLine(const DiagRecord& rec) {
    return u"SQLSTATE " + (rec.state.empty() ? std::u16string(u"?????") : rec.state) + u", native error " +
           IntToU16(rec.native) + u": the driver gave no message text";
}

// The buffer a record's text is asked for with: the most an ODBC call can
// take (its lengths are SQLSMALLINT), so that it holds the longest text a
// driver can give. It is not grown from a small start on the driver's word:
// a driver that converts its UTF-8 text to wide characters may convert only
// the first (buffer - 1) bytes and still answer SQL_SUCCESS with the length
// of what it converted, or, when that cut falls inside a character, give a
// placeholder of its own instead of the text; neither looks cut.
constexpr std::size_t kMessageUnits = SHRT_MAX;

// One diagnostic record, or false when there is none.
bool ReadRecord(SQLSMALLINT type, SQLHANDLE handle, SQLSMALLINT record, std::vector<SQLWCHAR>& buffer,
                DiagRecord& out) {
    SQLWCHAR state[6] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    std::fill(buffer.begin(), buffer.end(), SQLWCHAR{0});
    const SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, buffer.data(),
                                        static_cast<SQLSMALLINT>(buffer.size()), &length);
    if (!SQL_SUCCEEDED(rc)) return false;
    // The text ends at its terminator, whatever length the driver reports.
    const auto end = std::find(buffer.begin(), buffer.end() - 1, SQLWCHAR{0});
    out.state.assign(reinterpret_cast<const char16_t*>(state),
                     std::char_traits<char16_t>::length(reinterpret_cast<const char16_t*>(state)));
    out.native = native;
    out.message.assign(reinterpret_cast<const char16_t*>(buffer.data()), static_cast<std::size_t>(end - buffer.begin()));
    return true;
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
    std::vector<SQLWCHAR> buffer(kMessageUnits);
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
        const std::u16string_view bare = WithoutTags(line);
        if (bare.empty()) {
            text += NoTextLine(rec);
        } else {
            text += bare;
        }
    }
    return text;
}
