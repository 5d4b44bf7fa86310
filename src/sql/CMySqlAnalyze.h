// The SQL script analyser: turns a script, split into words by its own
// CMyWord, into the statements sent to the database one at a time. It drops
// comments, joins a statement's words with single blanks, replaces host
// variables (&name, :name) by the values of VAR directives, records SET TITLE
// and SET FIELD_MAX, skips PL/SQL block words and counts what it has seen.
// The same object carries the SQL formatter (NextFormatLine).
//
// Calling order: SetText(), or BeginText() + AddText() per line + EndText();
// then passes, each opened by Reset() (or CountStatements(), which resets),
// made of NextStatement() calls until the empty text or no text (an error).
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "sql/CMyWord.h"

class CMySqlAnalyze {
public:
    // Statement kinds (GetKind).
    static constexpr int kKindNone = 0;
    static constexpr int kKindSelect = 1;
    static constexpr int kKindInsert = 2;
    static constexpr int kKindUpdate = 3;
    static constexpr int kKindDelete = 4;
    static constexpr int kKindOther = 9;

    // Error codes (GetErrCode). Directive errors leave the code at 0.
    static constexpr int kErrNotStatement = -1;  // a statement does not start with a text word
    static constexpr int kErrBadVar = -2;        // bad or undefined variable
    static constexpr int kErrNoValue = -3;       // variable without a value
    static constexpr int kErrDateDigits = -4;    // a date part has too many digits
    static constexpr int kErrDate = -5;          // incomplete or impossible date
    static constexpr int kErrNoRoom = -6;        // memory ran out: the text is incomplete

    static constexpr int kMaxVars = 20;
    static constexpr int kMaxVarName = 30;
    static constexpr int kMaxTitle = 60;
    static constexpr int kDefaultFieldMax = 50;
    static constexpr int kMaxLevels = 10;   // formatter: laid-out parenthesis levels
    static constexpr int kMaxIndent = 240;  // formatter: blanks before a line at most

    // maxChars: the splitter's limit (CMyWord::kMaxChars unless a test needs less).
    explicit CMySqlAnalyze(std::size_t maxChars = CMyWord::kMaxChars);
    ~CMySqlAnalyze();
    CMySqlAnalyze(const CMySqlAnalyze&) = delete;
    CMySqlAnalyze& operator=(const CMySqlAnalyze&) = delete;

    // Whole text (lines ended by CR LF or LF); mode 1 keeps comments. Returns the word count.
    int SetText(std::u16string_view text, int mode);
    void BeginText(int mode);
    void AddText(std::u16string_view line);
    void EndText();
    bool SaveWords(std::u16string_view path) const;

    void Reset();

    // The next statement: its text (valid until the next call that builds
    // output: NextStatement, CountStatements, NextFormatLine, Reset, SetText);
    // the empty text when the words are used up; no value on an error (see
    // GetErrMsg). The statement never carries its final ";".
    std::optional<std::u16string_view> NextStatement();
    // Resets and counts the statements to the end; -1 on an error.
    int CountStatements();
    int CountSemicolons() const;

    int GetActionCount() const;
    // Counter i: 0 steps, 1 SELECT, 2 INSERT, 3 UPDATE, 4 DELETE, 5 other.
    int GetCount(int i) const;
    int GetSelectCount() const { return counters_[1]; }
    int GetKind() const { return kind_; }
    // Name of the object that the current INSERT, UPDATE or DELETE writes: the
    // last part of a dotted name (before any @link), a quoted name without its
    // quotes; empty when there is none.
    std::u16string GetTableName() const;
    // The SET TITLE value as written (quotes included); no value when none.
    std::optional<std::u16string_view> GetTitle() const;
    int GetFieldMax() const { return fieldMax_; }
    std::u16string_view GetErrMsg() const { return errText_; }
    int GetErrCode() const { return errCode_; }

    bool FindWord(std::u16string_view text) const { return words_.Find(text); }
    // Word i with its kind letter first; the empty text outside the list.
    std::u16string_view GetWord(int i) const { return words_.GetWord(i); }
    int GetWordCount() const { return words_.GetCount(); }

    // The formatter: SetText(text, 1), Reset(), then NextFormatLine() until it
    // gives no value; each text is one output line (empty for an empty line).
    // When it ends with GetErrCode() != 0 the output is incomplete and must not
    // replace the text.
    std::optional<std::u16string_view> NextFormatLine();

private:
    enum StepResult : int {
        kStepEnd = 0,
        kStepStatement = 1,
        kStepComment = 100,
        kStepVar = 101,
        kStepSet = 102,
        kStepBlock = 103,
        kStepError = -1,
    };

    // Statement splitter.
    int NextStep();
    int CopyStatement();
    void SkipTo(std::u16string_view keyword);
    bool ParseVar();
    bool ParseSet();
    int AddVar(std::u16string_view name);
    int FindVar(std::u16string_view name) const;
    std::optional<std::u16string_view> SubstVar(std::u16string_view word);
    bool MakeDate(std::u16string_view name, std::u16string_view value);
    void SetError(int code, std::u16string_view message);
    void SetError(int code, std::u16string_view message, std::u16string_view word);
    int NextNonComment(int i) const;
    int TableAfter(int i, std::u16string_view keyword) const;

    // Output buffer.
    void Append(std::u16string_view text);
    void AppendBlanks(int n);

    // Formatter.
    int FormatStep(int i);
    void StartFormatStatement(std::u16string_view word, int i);
    void OpenLevel(int indent);
    struct CopyEnd {
        int next;       // the word after the copied list
        bool lineEnds;  // a line comment inside the list ends the line
    };
    CopyEnd CopyList(int i, bool blankFirst);
    static constexpr std::u16string_view kNoRoomText = u"領域の確保に失敗しました。";

    CMyWord words_;
    std::u16string out_;
    bool outFailed_ = false;
    int errCode_ = 0;
    std::u16string errText_;
    std::u16string dateText_;
    int cursor_ = 0;
    int kind_ = kKindNone;
    int table_ = -1;

    // Formatter state.
    int indent_ = 0;
    int nextIndent_ = 0;
    int pendingEmpty_ = 0;
    int level_ = 0;
    int closeFlag_ = 0;
    std::array<int, kMaxLevels> startCol_{};
    std::array<int, kMaxLevels> savedIndent_{};
    std::array<int, kMaxLevels> depth_{};

    std::array<int, 6> counters_{};  // steps, SELECT, INSERT, UPDATE, DELETE, other
    std::array<std::u16string, kMaxVars> varNames_;
    std::array<int, kMaxVars> varValues_{};
    int title_ = -1;
    int fieldMax_ = kDefaultFieldMax;
};
