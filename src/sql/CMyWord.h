// The SQL word splitter: cuts SQL text into words, each stored with a one-letter
// kind in front ("T" text, "N" number, "S" symbol, "R" joiner, "H" host prefix,
// "C" comment). The script analyser decides everything from these letters.
//
// Two modes: Split() takes a whole text at once; Clear() + AddLine() per line
// + Flush() takes it line by line and carries an open block comment or quoted
// text from one line to the next (the pieces are joined with CR LF).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/LargeMemory.h"

class CMyWord {
public:
    // Word kind letters (the first character of every stored word).
    static constexpr char16_t kText = u'T';
    static constexpr char16_t kNumber = u'N';
    static constexpr char16_t kSymbol = u'S';
    static constexpr char16_t kJoiner = u'R';
    static constexpr char16_t kHost = u'H';
    static constexpr char16_t kComment = u'C';

    // Keep-comments mode: 1 keeps comments as "C" words, any other value drops them.
    static constexpr int kDropComments = 0;
    static constexpr int kKeepComments = 1;

    // A stored word's kind letter (0 for the empty text) and its text.
    static char16_t KindOf(std::u16string_view word) { return word.empty() ? 0 : word[0]; }
    static std::u16string_view TextOf(std::u16string_view word) { return word.empty() ? word : word.substr(1); }
    // The word is of that kind and its text equals `text` (letter case ignored for text words).
    static bool IsKeyword(std::u16string_view word, std::u16string_view keyword);
    static bool IsSymbol(std::u16string_view word, std::u16string_view symbol) {
        return KindOf(word) == kSymbol && TextOf(word) == symbol;
    }

    // The most characters the words and a pending piece may take together;
    // beyond it the splitter fails as when memory runs out.
    static constexpr std::size_t kMaxChars = UINT32_MAX;

    explicit CMyWord(std::size_t maxChars = kMaxChars);
    ~CMyWord();
    CMyWord(const CMyWord&) = delete;
    CMyWord& operator=(const CMyWord&) = delete;

    void SetMode(int mode);

    // Whole-text mode: empties the word list, splits the text; returns the word count.
    int Split(std::u16string_view text);

    // Line-by-line mode: Clear(mode), then AddLine() for each line (its line
    // break may be left on; trailing CR and LF are not part of the line), then Flush().
    void Clear(int mode);
    void AddLine(std::u16string_view line);
    void Flush();

    // Every word, kind letter included, one per record, CR LF line ends, in the
    // ANSI code page. False when the file cannot be written.
    bool SaveToFile(std::u16string_view path) const;

    // True when a word, without its kind letter, equals the text ignoring case.
    bool Find(std::u16string_view text) const;

    // Word i with its kind letter first; the empty text outside the list. The
    // view stays valid until the word list changes (Split, Clear, AddLine, Flush).
    std::u16string_view GetWord(int index) const;
    int GetCount() const;

    // True once a word or a pending piece could not be stored since the last
    // Split() or Clear(): the word list is then incomplete and must not be used
    // to build statements.
    bool Failed() const { return failed_; }

private:
    enum class Cls { End, Blank, Digit, Letter, OtherWord, Quote, LineComment, BlockComment, Symbol };
    struct CharType {
        Cls cls;
        int len;
    };

    // Scans tokens of s from pos to its end. lineMode: an unfinished quoted
    // text or block comment stays open for the next line. afterWord: a text
    // word ends right at pos (a quoted text continued from an earlier line).
    void ScanTokens(std::u16string_view s, std::size_t pos, bool lineMode, bool afterWord);
    // One token's scan, its word stored: where the next token may start (the
    // text's end when the rest stays open for the next line) and whether the
    // token was a word that a joiner may follow.
    struct TokenEnd {
        std::size_t next;
        bool afterWord;
    };
    TokenEnd ScanNumber(std::u16string_view s, std::size_t pos);
    TokenEnd ScanName(std::u16string_view s, std::size_t pos, bool lineMode);
    TokenEnd ScanQuoted(std::u16string_view s, std::size_t pos, bool lineMode);
    TokenEnd KeepQuoteOpen(std::u16string_view s, std::size_t pos, char16_t q, char16_t close);
    TokenEnd ScanLineComment(std::u16string_view s, std::size_t pos);
    TokenEnd ScanBlockComment(std::u16string_view s, std::size_t pos, bool lineMode);
    TokenEnd ScanSymbol(std::u16string_view s, std::size_t pos, int len, bool afterWord);
    CharType GetCharType(std::u16string_view s, std::size_t pos) const;
    static bool IsBlank(char16_t c) { return c <= 32; }
    static std::size_t SkipBlanks(std::u16string_view s, std::size_t pos);
    static bool IsJoiner(char16_t c) { return c == u'.' || c == u'@' || c == u'\\' || c == u'$'; }
    static bool IsHostPrefix(std::u16string_view s, std::size_t pos);
    bool HashOpensQuote() const;

    // Quoted text from pos (an opening quote, or a continuation with quote_
    // already set): the end position and whether it closed.
    struct QuoteEnd {
        std::size_t end;
        bool closed;
    };
    QuoteEnd ScanQuote(std::u16string_view s, std::size_t pos, char16_t q, char16_t close) const;
    // The character that closes an alternative quote q'X...X' opened by X.
    static char16_t AltClose(char16_t open);

    void AddWord(char16_t kind, std::u16string_view text);
    void AddWord2(char16_t kind, std::u16string_view first, std::u16string_view second);
    void StorePending(std::u16string_view piece);   // replaces the pending text
    void AppendPending(std::u16string_view piece);  // CR LF, then the piece
    void ReportNoRoom();

    // The words back to back, each its kind letter and its characters, and
    // where each one starts (plus the end of the last): one contiguous buffer
    // keeps a large script's words at about twice its size.
    std::basic_string<char16_t, std::char_traits<char16_t>, LargeAllocator<char16_t>> text_;
    std::vector<std::uint32_t, LargeAllocator<std::uint32_t>> starts_{0};
    std::u16string pending_;
    std::size_t maxChars_;
    int inComment_ = 0;
    char16_t quote_ = 0;       // the character that opened a quoted text still open
    char16_t quoteClose_ = 0;  // what closes it (differs for q'[...]' texts)
    int mode_ = kKeepComments;
    bool failed_ = false;
};
