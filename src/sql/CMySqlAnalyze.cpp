#include "sql/CMySqlAnalyze.h"

#include <cstdio>
#include <new>

#include "platform/Text.h"

namespace {

constexpr auto KindOf = CMyWord::KindOf;
constexpr auto TextOf = CMyWord::TextOf;
constexpr auto IsTextWord = CMyWord::IsKeyword;
constexpr auto IsSymbol = CMyWord::IsSymbol;

int DaysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month == 2 && ((year % 4 == 0 && year % 100 != 0) || year % 400 == 0)) return 29;
    return kDays[month - 1];
}

}  // namespace

CMySqlAnalyze::CMySqlAnalyze(std::size_t maxChars) : words_(maxChars) {
    out_.reserve(1000);
    Reset();
}

CMySqlAnalyze::~CMySqlAnalyze() = default;

// ---------------------------------------------------------------------------
// Text input

int CMySqlAnalyze::SetText(std::u16string_view text, int mode) {
    Reset();
    words_.SetMode(mode);
    return words_.Split(text);
}

void CMySqlAnalyze::BeginText(int mode) {
    Reset();
    words_.Clear(mode);
}

void CMySqlAnalyze::AddText(std::u16string_view line) { words_.AddLine(line); }
void CMySqlAnalyze::EndText() { words_.Flush(); }
bool CMySqlAnalyze::SaveWords(std::u16string_view path) const { return words_.SaveToFile(path); }

void CMySqlAnalyze::Reset() {
    cursor_ = 0;
    kind_ = kKindNone;
    table_ = -1;
    indent_ = nextIndent_ = pendingEmpty_ = level_ = closeFlag_ = 0;
    startCol_.fill(0);
    savedIndent_.fill(0);
    depth_.fill(0);
    out_.clear();
    outFailed_ = false;
    counters_.fill(0);
    varValues_.fill(-1);
    title_ = -1;
    fieldMax_ = kDefaultFieldMax;
    errCode_ = 0;
    errText_.clear();
}

// ---------------------------------------------------------------------------
// Output buffer

void CMySqlAnalyze::Append(std::u16string_view text) {
    if (outFailed_) return;
    try {
        out_.append(text);
    } catch (const std::bad_alloc&) {
        outFailed_ = true;
    }
}

void CMySqlAnalyze::AppendBlanks(int n) {
    if (outFailed_ || n <= 0) return;
    try {
        out_.append(static_cast<std::size_t>(n), u' ');
    } catch (const std::bad_alloc&) {
        outFailed_ = true;
    }
}

// ---------------------------------------------------------------------------
// Errors

void CMySqlAnalyze::SetError(int code, std::u16string_view message) {
    errCode_ = code;
    errText_.assign(message.substr(0, 81));
}

void CMySqlAnalyze::SetError(int code, std::u16string_view message, std::u16string_view word) {
    SetError(code, message);
    errText_ += u'(';
    if (errText_.size() + word.size() > 94) {
        errText_.append(word.substr(0, 94 - errText_.size()));
        errText_ += u"..";
    } else {
        errText_.append(word);
    }
    errText_ += u')';
}

// ---------------------------------------------------------------------------
// Counters and getters

int CMySqlAnalyze::GetCount(int i) const { return i >= 0 && i < 6 ? counters_[i] : 0; }

int CMySqlAnalyze::GetActionCount() const { return counters_[2] + counters_[3] + counters_[4] + counters_[5]; }

int CMySqlAnalyze::CountSemicolons() const {
    int n = 0;
    const int count = words_.GetCount();
    for (int i = 0; i < count; ++i) {
        if (IsSymbol(words_.GetWord(i), u";")) ++n;
    }
    return n;
}

std::optional<std::u16string_view> CMySqlAnalyze::GetTitle() const {
    if (title_ < 0) return std::nullopt;
    return TextOf(words_.GetWord(title_));
}

std::u16string CMySqlAnalyze::GetTableName() const {
    if (table_ < 0) return {};
    int i = table_;
    if (KindOf(words_.GetWord(i)) != CMyWord::kText) return {};
    // schema.table: the object is the last part; table@link: the part before the link.
    while (words_.GetWord(i + 1) == u"R." && KindOf(words_.GetWord(i + 2)) == CMyWord::kText) i += 2;
    std::u16string_view name = TextOf(words_.GetWord(i));
    if (name.size() >= 2 && name.front() == u'"' && name.back() == u'"') {
        std::u16string plain;
        name = name.substr(1, name.size() - 2);
        for (std::size_t k = 0; k < name.size(); ++k) {
            plain += name[k];
            if (name[k] == u'"' && k + 1 < name.size() && name[k + 1] == u'"') ++k;
        }
        return plain;
    }
    return std::u16string(name);
}

// ---------------------------------------------------------------------------
// Statement splitter

int CMySqlAnalyze::NextNonComment(int i) const {
    while (KindOf(words_.GetWord(i)) == CMyWord::kComment) ++i;
    return i;
}

// Index of the word after `keyword` when the word at i is that keyword, else i.
int CMySqlAnalyze::TableAfter(int i, std::u16string_view keyword) const {
    i = NextNonComment(i);
    if (IsTextWord(words_.GetWord(i), keyword)) i = NextNonComment(i + 1);
    return i;
}

std::optional<std::u16string_view> CMySqlAnalyze::NextStatement() {
    errCode_ = 0;
    errText_.clear();
    kind_ = kKindNone;
    table_ = -1;
    if (words_.Failed()) {
        // The word list lost words: what it holds is not what the user wrote.
        SetError(kErrNoRoom, kNoRoomText);
        return std::nullopt;
    }
    for (;;) {
        out_.clear();
        outFailed_ = false;
        const int r = NextStep();
        if (r == kStepEnd) return std::u16string_view{};
        ++counters_[0];
        if (r == kStepError) return std::nullopt;
        if (outFailed_) {
            SetError(kErrNoRoom, kNoRoomText);
            return std::nullopt;
        }
        if (r < 100) return std::u16string_view(out_);
    }
}

int CMySqlAnalyze::CountStatements() {
    Reset();
    int n = 0;
    for (;;) {
        auto s = NextStatement();
        if (!s) return -1;
        if (s->empty()) return n;
        ++n;
    }
}

int CMySqlAnalyze::NextStep() {
    kind_ = kKindNone;
    table_ = -1;
    const std::u16string_view w = words_.GetWord(cursor_);
    if (w.empty()) return kStepEnd;
    ++cursor_;
    if (KindOf(w) == CMyWord::kComment) return kStepComment;
    const std::u16string_view text = TextOf(w);
    Append(text);
    if (KindOf(w) != CMyWord::kText) {
        SetError(kErrNotStatement, u"処理できません。", text);
        return kStepError;
    }
    if (EqualsNoCase(text, u"SELECT")) {
        kind_ = kKindSelect;
        ++counters_[1];
    } else if (EqualsNoCase(text, u"INSERT")) {
        // The table follows INTO; INSERT ALL / FIRST find it at their first INTO.
        kind_ = kKindInsert;
        if (IsTextWord(words_.GetWord(NextNonComment(cursor_)), u"INTO")) table_ = TableAfter(cursor_, u"INTO");
        ++counters_[2];
    } else if (EqualsNoCase(text, u"UPDATE")) {
        kind_ = kKindUpdate;
        table_ = NextNonComment(cursor_);
        ++counters_[3];
    } else if (EqualsNoCase(text, u"DELETE")) {
        // DELETE FROM t and DELETE t both name the table.
        kind_ = kKindDelete;
        table_ = TableAfter(cursor_, u"FROM");
        ++counters_[4];
    } else if (EqualsNoCase(text, u"VAR")) {
        return ParseVar() ? kStepVar : kStepError;
    } else if (EqualsNoCase(text, u"SET")) {
        return ParseSet() ? kStepSet : kStepError;
    } else if (EqualsNoCase(text, u"FOR") || EqualsNoCase(text, u"WHILE")) {
        SkipTo(u"LOOP");
        return kStepBlock;
    } else if (EqualsNoCase(text, u"LOOP") || EqualsNoCase(text, u"BEGIN")) {
        return kStepBlock;
    } else if (EqualsNoCase(text, u"PROCEDURE") || EqualsNoCase(text, u"FUNCTION")) {
        SkipTo(u"BEGIN");
        return kStepBlock;
    } else {
        kind_ = kKindOther;
        ++counters_[5];
    }
    return CopyStatement();
}

// Copies the statement's words to the output, joined by single blanks (none
// around a joiner), up to ";" (or BEGIN for a statement of the kind other).
int CMySqlAnalyze::CopyStatement() {
    bool prevJoiner = false;
    for (;;) {
        const std::u16string_view w = words_.GetWord(cursor_);
        if (w.empty()) return kStepStatement;
        ++cursor_;
        const char16_t k = KindOf(w);
        if (k == CMyWord::kComment) continue;
        if (k == CMyWord::kSymbol && TextOf(w) == u";") return kStepStatement;
        if (k == CMyWord::kText) {
            if (kind_ == kKindOther && EqualsNoCase(TextOf(w), u"BEGIN")) return kStepStatement;
            if (kind_ == kKindInsert && table_ < 0 && EqualsNoCase(TextOf(w), u"INTO")) table_ = NextNonComment(cursor_);
        }
        if (k == CMyWord::kHost) {
            const std::u16string_view name = words_.GetWord(cursor_);
            ++cursor_;
            const auto value = SubstVar(name);
            if (!value) return kStepError;
            if (!prevJoiner) Append(u" ");
            Append(*value);
            prevJoiner = false;
            continue;
        }
        const bool joiner = k == CMyWord::kJoiner;
        if (!joiner && !prevJoiner) Append(u" ");
        Append(TextOf(w));
        prevJoiner = joiner;
    }
}

void CMySqlAnalyze::SkipTo(std::u16string_view keyword) {
    for (;;) {
        const std::u16string_view w = words_.GetWord(cursor_);
        if (w.empty()) return;
        ++cursor_;
        if (IsSymbol(w, u";")) return;
        if (KindOf(w) != CMyWord::kComment && EqualsNoCase(TextOf(w), keyword)) return;
    }
}

// ---------------------------------------------------------------------------
// Variables

int CMySqlAnalyze::FindVar(std::u16string_view name) const {
    for (int i = 0; i < kMaxVars && !varNames_[i].empty(); ++i) {
        if (EqualsNoCase(varNames_[i], name)) return i;
    }
    return -1;
}

int CMySqlAnalyze::AddVar(std::u16string_view name) {
    for (int i = 0; i < kMaxVars; ++i) {
        if (varNames_[i].empty()) {
            varNames_[i].assign(name);
            return i;
        }
        if (EqualsNoCase(varNames_[i], name)) return i;
    }
    return -1;
}

// VAR name := value;  or  VAR name = value;
bool CMySqlAnalyze::ParseVar() {
    const std::u16string_view name = words_.GetWord(cursor_++);
    if (KindOf(name) != CMyWord::kText) {
        SetError(0, u"不正な変数が記述されました。", TextOf(name));
        return false;
    }
    if (TextOf(name).size() > static_cast<std::size_t>(kMaxVarName)) {
        SetError(0, u"変数の文字数が長すぎます。", TextOf(name));
        return false;
    }
    const int var = AddVar(TextOf(name));
    if (var < 0) {
        SetError(0, u"変数の指定最大数を超えました。");
        return false;
    }
    const std::u16string_view op = words_.GetWord(cursor_++);
    if (!IsSymbol(op, u":=") && !IsSymbol(op, u"=")) {
        SetError(0, u"変数の代入式がありません。");
        return false;
    }
    const std::u16string_view value = words_.GetWord(cursor_);
    if (KindOf(value) != CMyWord::kText && KindOf(value) != CMyWord::kNumber) {
        SetError(0, u"変数の値は文字、数値で指定してください。");
        return false;
    }
    varValues_[var] = cursor_++;
    if (!IsSymbol(words_.GetWord(cursor_++), u";")) {
        SetError(0, u"変数の終端文字がありません。");
        return false;
    }
    return true;
}

// The value that replaces a host prefix and the variable name after it.
std::optional<std::u16string_view> CMySqlAnalyze::SubstVar(std::u16string_view word) {
    const std::u16string_view name = TextOf(word);
    if (KindOf(word) != CMyWord::kText) {
        SetError(kErrBadVar, u"不正な変数です。", name);
        return std::nullopt;
    }
    const int var = FindVar(name);
    if (var < 0) {
        SetError(kErrBadVar, u"定義されていない変数が指定されました。", name);
        return std::nullopt;
    }
    if (varValues_[var] < 0) {
        SetError(kErrNoValue, u"指定されていない変数です。", name);
        return std::nullopt;
    }
    const std::u16string_view value = TextOf(words_.GetWord(varValues_[var]));
    if (value.empty() || value[0] != u'#') return value;
    if (!MakeDate(name, value)) return std::nullopt;
    return std::u16string_view(dateText_);
}

// #yyyy/mm/dd#: year up to 4 digits, month and day up to 2, any other
// character ends a part; a part cut off by the end of the text is not taken.
bool CMySqlAnalyze::MakeDate(std::u16string_view name, std::u16string_view value) {
    static constexpr int kMaxDigits[3] = {4, 2, 2};
    int part[3] = {0, 0, 0};
    int k = 0, digits = 0;
    for (std::size_t j = 1; j < value.size() && k < 3; ++j) {
        const char16_t c = value[j];
        if (c >= u'0' && c <= u'9') {
            if (++digits > kMaxDigits[k]) {
                SetError(kErrDateDigits, u"指定された変数が不正な日付です。", name);
                return false;
            }
            part[k] = part[k] * 10 + (c - u'0');
        } else {
            ++k;
            digits = 0;
        }
    }
    // A month or day the calendar does not have is refused here rather than
    // sent for the server to reject.
    if (k < 3 || part[0] == 0 || part[1] == 0 || part[2] == 0 || part[1] > 12 ||
        part[2] > DaysInMonth(part[0], part[1])) {
        SetError(kErrDate, u"指定された変数が不正な日付です。", name);
        return false;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "to_date('%04d/%02d/%02d','yyyy/mm/dd')", part[0], part[1], part[2]);
    dateText_ = AsciiToU16(buf);
    return true;
}

// SET name := value;  or  SET name = value;
bool CMySqlAnalyze::ParseSet() {
    const std::u16string_view name = words_.GetWord(cursor_++);
    if (KindOf(name) != CMyWord::kText) {
        SetError(0, u"不正なシステム変数が記述されました。", TextOf(name));
        return false;
    }
    const std::u16string_view op = words_.GetWord(cursor_++);
    if (!IsSymbol(op, u":=") && !IsSymbol(op, u"=")) {
        SetError(0, u"システム変数の代入式がありません。");
        return false;
    }
    const int valueIndex = cursor_++;
    const std::u16string_view value = words_.GetWord(valueIndex);
    if (EqualsNoCase(TextOf(name), u"TITLE")) {
        if (KindOf(value) != CMyWord::kText) {
            SetError(0, u"システム変数(TITLE)の値は文字列である必要があります。", TextOf(value));
            return false;
        }
        if (TextOf(value).size() > static_cast<std::size_t>(kMaxTitle)) {
            SetError(0, u"システム変数(TITLE)のサイズが大きすぎます。", TextOf(value));
            return false;
        }
        title_ = valueIndex;
    } else if (EqualsNoCase(TextOf(name), u"FIELD_MAX")) {
        if (KindOf(value) != CMyWord::kNumber) {
            SetError(0, u"システム変数(FIELD_MAX)の値は数字である必要があります。", TextOf(value));
            return false;
        }
        const int n = U16ToInt(TextOf(value));
        if (n < 3 || n > 500) {
            SetError(0, u"システム変数(FIELD_MAX)は3から500の間を指定してください。", TextOf(value));
            return false;
        }
        fieldMax_ = n;
    } else {
        SetError(0, u"定義にないシステム変数が指定されました。", TextOf(name));
        return false;
    }
    if (!IsSymbol(words_.GetWord(cursor_++), u";")) {
        SetError(0, u"システム変数の終端文字がありません。");
        return false;
    }
    return true;
}
