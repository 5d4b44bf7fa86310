// The record set of one sheet: the object it came from, its column
// definitions, every fetched row packed into one pooled list, one edit buffer
// for the row being edited, the sheet's layout values, its local sort keys,
// its filter lines and the counters of a limited or interrupted fetch.
//
// Packed row (memory only): one flag byte (0x02 column-name row, 0x04 title
// row of a multi-select section), then per column a tag byte and the value,
// then a 0 tag. Tag 1: one byte per character (codes 0x14..0x7D), then a zero
// byte; used for values of at most 48 such characters. Tag 3: UTF-16LE, then
// a zero character. Short plain values thus take one byte per character and
// no row costs an allocation of its own.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "model/CMyLine.h"
#include "model/ConditionList.h"
#include "model/MyField.h"
#include "model/ObjType.h"

// Completes a typed date (mode 0, DATE columns) or date and time (mode 1,
// TIMESTAMP columns) to "yyyy/mm/dd[ hh:mm[:ss[.f]]]"; a missing or two-digit
// year is completed from the four-digit year text. Checks the form only (no
// range check). nullopt when the text is not a date; an empty text stays empty.
std::optional<std::u16string> NormalizeDateText(int mode, std::u16string_view text, std::u16string_view year);
// The same into out (its room reused); false, out unspecified, when the text is not a date.
bool NormalizeDateInto(int mode, std::u16string_view text, std::u16string_view year, std::u16string& out);

// Exact comparison of two decimal texts (leading blanks, sign, digits,
// fraction, exponent; reading stops at the first other character; an empty or
// non-numeric text is 0): negative, 0 or positive.
int CompareNumberText(std::u16string_view a, std::u16string_view b);

class CMyDB {
public:
    // Result codes.
    static constexpr int kDone = 0;
    static constexpr int kNoColumn = 50;      // no such column, or no columns
    static constexpr int kNoMemory = 51;      // the columns could not be stored
    static constexpr int kTooLong = 100;      // longer than the column's input limit
    static constexpr int kBadDate = 101;      // not a valid date or time
    static constexpr int kNoRow = 201;        // no such row: a new row was started
    static constexpr int kNoColumnGiven = 202;

    // Row flags.
    static constexpr unsigned kShortRow = 0x02;   // column-name row of a multi-select section
    static constexpr unsigned kStatusRow = 0x04;  // title row of a multi-select section

    static constexpr int kMaxSortKeys = 10;
    static constexpr int kOwnerChars = 64;
    static constexpr int kNameChars = 64;
    static constexpr int kAliasChars = 65;
    static constexpr int kShortValueChars = 48;   // longest value kept one byte per character

    CMyDB();
    ~CMyDB();
    CMyDB(const CMyDB&) = delete;
    CMyDB& operator=(const CMyDB&) = delete;

    // Identity and counters. Texts are copied, cut at their capacity.
    std::u16string_view GetOwner() const { return owner_; }
    void SetOwner(std::u16string_view text);
    std::u16string_view GetName() const { return name_; }
    void SetName(std::u16string_view text);
    std::u16string_view GetAlias() const { return alias_; }
    void SetAlias(std::u16string_view text);
    OBJ_TYPE GetType() const { return type_; }
    void SetType(OBJ_TYPE type) { type_ = type; }
    // The four-digit year that completes typed dates ("2000" until set). A text
    // that is not four digits is ignored.
    std::u16string_view GetYear() const { return year_; }
    void SetYear(std::u16string_view year);
    bool IsSqlSheet() const { return sqlSheet_; }
    void SetSqlSheet(bool on) { sqlSheet_ = on; }
    // Whether column c's values, not its type, tell whether it holds numbers:
    // a multi-select sheet's column (several statements' values) and a column
    // the sheet cannot edit (FLOAT and BINARY_FLOAT are kept as text there).
    bool ValuesDecideNumbers(int c) const;
    int GetObjListKind() const { return objListKind_; }
    void SetObjListKind(int kind) { objListKind_ = kind; }
    int GetLimit() const { return limit_; }
    void SetLimit(int limit) { limit_ = limit; }
    int GetTotalCount() const { return totalCount_; }
    void SetTotalCount(int count) { totalCount_ = count; }
    int GetBreakRow() const { return breakRow_; }
    void SetBreakRow() { breakRow_ = GetRecordCount(); }  // the rows held now
    // The load stopped on a row it could not read: the rows held are only those
    // before it. The rows it read stay counted as they were when it stopped,
    // whatever the sheet inserts or deletes later.
    bool IsReadStopped() const { return readStopped_; }
    int GetReadStoppedRows() const { return readStoppedRows_; }
    void SetReadStopped() {
        readStopped_ = true;
        readStoppedRows_ = GetRecordCount();
    }

    // Columns.
    // 0; 50 for a list without records (nothing changes); 51 when memory for the
    // columns could not be had (nothing changes). Removes every row.
    int SetFields(const CMyField& fields);
    int GetFieldCount() const { return static_cast<int>(fields_.size()); }
    std::span<FIELD_REC> GetFields() { return fields_; }
    std::span<const FIELD_REC> GetFields() const { return fields_; }
    FIELD_REC* GetField(int i);
    const FIELD_REC* GetField(int i) const;
    // First column whose name equals name in the Japanese locale's order with
    // letter case ignored (CompareLocaleNoCase); -1 when none.
    int FindField(std::u16string_view name) const;

    // Layout values; each setter but SetKeyMode marks the layout changed.
    int GetFdWidth(int i) const;          // 32 for a missing column or a width below 1
    void SetFdWidth(int i, int width);    // at least 10; nothing for a missing column
    int GetHeadHeight() const { return headHeight_; }
    void SetHeadHeight(int height);       // kept within 10..100
    int GetFixCol() const { return fixCol_; }
    void SetFixCol(int count);            // kept within 0..column count
    int GetKeyMode() const { return keyMode_; }
    void SetKeyMode(int mode) { keyMode_ = mode; }
    bool IsLayoutChanged() const { return layoutChanged_; }
    void SetLayoutChanged(bool changed) { layoutChanged_ = changed; }

    // Rows.
    int GetRecordCount() const { return rows_.GetCount(); }
    int GetRowCount() const { return rows_.GetCount(); }
    // Room for n rows in the row table before a load of a known size.
    void ReserveRows(int n) { rows_.Reserve(n); }
    // Text of column c in row r; empty for a missing column, row or value. Sets
    // the value cursor to that value. The text lies in the row or in a
    // conversion buffer: it is valid until the next GetValue, GetNextValue or
    // change of the record set, so callers copy it before the next call.
    std::u16string_view GetValue(int c, int r) const;
    // The value after the value cursor in the same row (the cursor moves on);
    // empty after the last value.
    std::u16string_view GetNextValue() const;
    // GetValue of the column named name; nullopt when there is no such column.
    std::optional<std::u16string_view> GetValueByName(std::u16string_view name, int r) const;
    // 1 when row r was removed (later rows move up); 0 when there is no row r.
    // The edit row follows its row; an edit of the removed row ends.
    int DeleteRow(int r);
    int ClearRows();  // 1
    bool TestRowFlag(int r, unsigned mask) const;
    // set 1 ORs mask into the flag byte; otherwise the flag byte is ANDed with
    // mask (pass the complement). Nothing for a missing row.
    void SetRowFlag(int r, unsigned mask, int set);
    void SetShortRow(int r, bool on);
    bool IsShortRow(int r) const { return TestRowFlag(r, kShortRow); }
    void SetStatusRow(int r, bool on);
    bool IsStatusRow(int r) const { return TestRowFlag(r, kStatusRow); }
    // The packed bytes of row r (empty for a missing row); for diagnostics.
    std::span<const unsigned char> GetRowData(int r) const;
    // Bytes held for rows, columns and buffers (the row list's blocks and tables).
    std::size_t MemoryBytes() const;

    // Edit buffer.
    // Row r into the edit buffer: 0; 201 when there is no row r (a new row
    // was started instead).
    int LoadRow(int r);
    int NewRow();  // every column empty, editing on, edit row -1; 0
    // 0, 50, 100, 101 or 202; a refused value leaves the buffer as it was.
    int SetValue(int c, std::u16string_view text);
    // Whether column c exists and the sheet may change its values.
    bool IsEditable(int c) const;
    // Empties the edit buffer's columns c1..c2 (cut to the columns) that the
    // sheet may change; the others keep their values. The number kept.
    int ClearEditValues(int c1, int c2);
    // A value read from the database: kept whole, since the input limit bounds
    // what is typed, not what a column already holds. A date text is completed
    // as a typed one is; one that does not read as a date is kept as it came.
    // 0, 50 or 202.
    int SetReadValue(int c, std::u16string_view text);
    // A row read from the database in one go: NewRow, the reader appends each
    // of the first n columns' texts straight into ReadBuffers() (cleared),
    // then FinishReadRow(n) treats them as SetReadValue would (saves a copy
    // per value on a table's load).
    std::span<std::u16string> ReadBuffers() { return edit_; }
    void FinishReadRow(int n);
    int SetValueByName(std::u16string_view name, std::u16string_view text);
    std::u16string_view GetEditValue(int c) const;
    // Packs the buffer into the edit row, or appends it for edit row -1; editing
    // off; 0. -1 when the edit row does not exist or memory could not be had
    // (rows unchanged, editing stays on).
    int StoreRow();
    // Appends a row packed by a CMyDBReadPacker of this record set; editing
    // off; 0. -1 when memory could not be had (rows unchanged).
    int StorePackedRow(std::span<const unsigned char> row);
    void CancelEdit() { editing_ = false; }
    bool IsEditing() const { return editing_; }
    int GetEditRow() const { return editRow_; }
    // NormalizeDateText with this record set's year text.
    std::optional<std::u16string> NormalizeDate(int mode, std::u16string_view text) const;

    // Local sort keys.
    // Appends a key: 0; -1 when 10 keys exist; -2 for a column outside the sheet.
    int AddSortKey(int column, int desc);
    // Makes the column the first key (an existing key on it is removed first;
    // at most 10 keys are kept): 0; -2 for a column outside the sheet.
    int PushSortKey(int column, int desc);
    void ClearSortKeys() { sortCount_ = 0; }
    int GetSortKeyCount() const { return sortCount_; }
    int GetSortKeyCol(int i) const;     // -1 outside 0..count-1
    bool IsSortKeyDesc(int i) const;
    // Sorts the rows by the keys (stable; numbers by exact value (see
    // SortsByValue), other columns in the Japanese locale's order ignoring
    // letter case, through precomputed sort keys; the edit row follows its row). false after
    // a notice when there is no key, a key names no column, or memory ran out.
    bool Sort();
    // Compares row r with key values given in key order (as many as given, at
    // most the key count): negative, 0 or positive.
    int CompareRow(int r, std::span<const std::u16string> keys) const;

    // Filter lines; with create 1 an empty list is made when there is none.
    ConditionList* GetWhere(int create);
    const ConditionList* GetWhere() const { return where_.get(); }

    // Writes the rows as a tab-separated text file (header: the column names);
    // code 10 the ANSI code page, else UTF-16LE; no byte-order mark. 0 done, -1
    // after a notice when the file could not be created or written.
    int SaveToFile(std::u16string_view path, int header, int code) const;

private:
    struct Cursor {
        int row = -1;
        int col = -1;
        std::size_t pos = 0;  // offset of the tag of the value after the cursor
        std::uint64_t version = 0;
    };

    // One stored value as it lies in the row: its bytes without terminator,
    // one byte per character or UTF-16LE.
    struct RawValue {
        const unsigned char* bytes = nullptr;
        std::size_t size = 0;
        bool wide = false;
    };

    const unsigned char* RowBytes(int r, std::size_t& len) const;
    // The value whose tag is at pos; moves pos past it. false at the end of the row.
    static bool NextRawValue(const unsigned char* p, std::size_t len, std::size_t& pos, RawValue& out);
    // The same, decoded to text (widened into the conversion buffer when needed).
    bool ReadValue(const unsigned char* p, std::size_t len, std::size_t& pos, std::u16string_view& out) const;
    // Stores the text as column c's value; a date that does not read is
    // refused (101) when strict, else kept as it is.
    int PutValue(int c, std::u16string_view text, bool strict);
    std::size_t PackEditBuffer();
    void SortRows();  // the keys are valid; may throw std::bad_alloc before any row moves
    // Whether column c sorts by value: a column of numbers, or one whose
    // values decide (ValuesDecideNumbers) and are all (empty ones aside) numbers.
    bool SortsByValue(int c) const;
    void Changed() { ++version_; }
    void MarkLayout() { layoutChanged_ = true; }

    std::u16string owner_;
    std::u16string name_;
    std::u16string alias_;
    OBJ_TYPE type_ = 0;
    std::u16string year_ = u"2000";
    std::vector<FIELD_REC> fields_;
    bool layoutChanged_ = false;
    int keyMode_ = 0;
    int fixCol_ = 0;
    int headHeight_ = 20;
    bool sqlSheet_ = false;
    int objListKind_ = 0;
    int sortCount_ = 0;
    std::array<int, kMaxSortKeys> sortCol_{};
    std::array<unsigned char, kMaxSortKeys> sortDesc_{};
    bool editing_ = false;
    int editRow_ = -1;
    CMyLine rows_;
    std::vector<std::u16string> edit_;
    std::vector<unsigned char> pack_;
    std::unique_ptr<ConditionList> where_;
    int limit_ = 0;
    int totalCount_ = 0;
    int breakRow_ = 0;
    bool readStopped_ = false;  // a row read failed during the load
    int readStoppedRows_ = 0;   // the rows the load had read then

    std::uint64_t version_ = 0;          // raised by every change that moves row bytes
    mutable Cursor cursor_;
    mutable std::u16string convert_;     // a value widened from its one-byte form
    std::u16string dateText_;            // a date being completed, swapped into the edit buffer
};

// Packs rows read from the database exactly as FinishReadRow and StoreRow
// would, on any thread: it keeps its own copy of what it needs of the record
// set (the column types, the year). One packer per thread.
class CMyDBReadPacker {
public:
    explicit CMyDBReadPacker(const CMyDB& db);
    int Columns() const { return static_cast<int>(types_.size()); }
    // Appends to out the packed row of the columns' texts in UTF-8 (Columns()
    // of them), the same bytes as the texts in UTF-16 read into the edit buffer.
    void Pack(std::span<const std::string_view> texts, std::vector<unsigned char>& out);

private:
    struct ColumnType {
        int type = 0;
    };
    std::vector<ColumnType> types_;
    std::u16string year_;
    std::u16string dateText_;
    std::u16string wide_;  // a value read as UTF-16
    std::vector<unsigned char> pack_;
};
