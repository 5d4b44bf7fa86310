#include "sql/PasteFmt.h"

#include "platform/Text.h"

std::u16string MakePasteFmtText(std::u16string_view text, bool quote) {
    const std::size_t limit = quote ? kPasteFmtQuotedChars : kPasteFmtBareChars;
    std::u16string out;
    out.reserve(text.size() + text.size() / 4 + 16);
    const std::size_t n = text.size();
    std::size_t pos = 0;
    bool first = true;
    while (pos < n) {
        out += first ? u"  " : u", ";
        first = false;
        if (quote) out += u'\'';
        std::size_t taken = 0;
        while (pos < n && taken < limit && text[pos] != u'\r' && text[pos] != u'\n') {
            // A surrogate pair goes whole into the next item when only its
            // first half would fit.
            if (taken + 1 == limit && IsHighSurrogate(text[pos]) && pos + 1 < n && IsLowSurrogate(text[pos + 1])) break;
            // The cut counts the line's own characters; a doubled quote stays one.
            if (quote && text[pos] == u'\'') out += u'\'';
            out += text[pos++];
            ++taken;
        }
        // A full item followed by its line end takes the line end along, so
        // that a line of exactly the item's length gives no empty item.
        if (pos < n && text[pos] == u'\r') {
            ++pos;
            if (pos < n && text[pos] == u'\n') ++pos;
        } else if (pos < n && text[pos] == u'\n') {
            ++pos;
        }
        if (quote) out += u'\'';
        out += u"\r\n";
    }
    return out;
}
