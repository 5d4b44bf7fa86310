#include "dbclient/OdbcHandle.h"

#include <algorithm>
#include <vector>

namespace {

// "[Vendor][ODBC][Ora]ORA-00942: ..." -> "ORA-00942: ..."; any other message
// keeps its tags, which say whose message it is.
std::u16string_view WithoutTagsBeforeOra(std::u16string_view message) {
    std::u16string_view rest = message;
    while (!rest.empty() && rest.front() == u'[') {
        const std::size_t close = rest.find(u']');
        if (close == std::u16string_view::npos) return message;
        rest.remove_prefix(close + 1);
    }
    return rest.substr(0, 4) == u"ORA-" ? rest : message;
}

}  // namespace

std::u16string OdbcDiagnostics(SQLSMALLINT type, SQLHANDLE handle) {
    std::u16string text;
    if (handle == SQL_NULL_HANDLE) return text;
    std::vector<SQLWCHAR> message(512);
    for (SQLSMALLINT record = 1;; ++record) {
        SQLWCHAR state[6] = {};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        SQLRETURN rc = SQLGetDiagRecW(type, handle, record, state, &native, message.data(),
                                      static_cast<SQLSMALLINT>(message.size()), &length);
        if (rc == SQL_SUCCESS_WITH_INFO && length >= static_cast<SQLSMALLINT>(message.size())) {
            message.resize(static_cast<std::size_t>(length) + 1);
            rc = SQLGetDiagRecW(type, handle, record, state, &native, message.data(),
                                static_cast<SQLSMALLINT>(message.size()), &length);
        }
        if (!SQL_SUCCEEDED(rc)) break;
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(length), message.size() - 1);
        std::u16string_view line(reinterpret_cast<const char16_t*>(message.data()), n);
        while (!line.empty() && (line.back() == u'\n' || line.back() == u'\r' || line.back() == u' '))
            line.remove_suffix(1);
        if (line.empty()) continue;
        if (!text.empty()) text += u'\n';
        text += WithoutTagsBeforeOra(line);
    }
    return text;
}
