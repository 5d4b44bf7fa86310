#include "platform/Quoting.h"

namespace {

template <typename Char>
void AppendDoubling(std::basic_string<Char>& out, std::basic_string_view<Char> text, Char quote) {
    for (Char c : text) {
        out += c;
        if (c == quote) out += quote;
    }
}

template <typename Char>
std::basic_string<Char> EnclosedText(std::basic_string_view<Char> text, Char open, Char close) {
    std::basic_string<Char> out;
    out.reserve(text.size() + 2);
    out += open;
    AppendDoubling(out, text, close);
    out += close;
    return out;
}

}  // namespace

std::u16string DoubledQuotes(std::u16string_view text, char16_t quote) {
    std::u16string out;
    out.reserve(text.size() + 2);
    AppendDoubling(out, text, quote);
    return out;
}

std::u16string Enclosed(std::u16string_view text, char16_t open, char16_t close) {
    return EnclosedText(text, open, close);
}

std::string Enclosed(std::string_view text, char open, char close) { return EnclosedText(text, open, close); }
