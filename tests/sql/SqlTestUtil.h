// Helpers shared by the SQL splitter, analyser and formatter tests.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/Text.h"
#include "sql/CMySqlAnalyze.h"
#include "sql/CMyWord.h"
#include "platform/GccWarnings.h"

// Every word of a splitter as UTF-8, kind letter first.
inline std::vector<std::string> WordsOf(const CMyWord& w) {
    std::vector<std::string> out;
    for (int i = 0; i < w.GetCount(); ++i) out.push_back(U16ToUtf8(w.GetWord(i)));
    return out;
}

// Every statement of one pass; the last entry is "!" + the error text when the pass failed.
inline std::vector<std::string> StatementsOf(CMySqlAnalyze& a) {
    std::vector<std::string> out;
    a.Reset();
    for (;;) {
        auto s = a.NextStatement();
        if (!s) {
            VELMO_STRING_COPY_WARNINGS_OFF  // GCC 12 false positive (platform/GccWarnings.h)
            out.push_back("!" + U16ToUtf8(a.GetErrMsg()));
            VELMO_STRING_COPY_WARNINGS_ON
            return out;
        }
        if (s->empty()) return out;
        out.push_back(U16ToUtf8(*s));
    }
}

// Every formatted line of a text (comments kept).
inline std::vector<std::string> FormatLines(std::u16string_view text) {
    CMySqlAnalyze a;
    a.SetText(text, CMyWord::kKeepComments);
    a.Reset();
    std::vector<std::string> out;
    while (auto line = a.NextFormatLine()) out.push_back(U16ToUtf8(*line));
    return out;
}
