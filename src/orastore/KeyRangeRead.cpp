#include "orastore/KeyRangeRead.h"

#include "orastore/OraColumnText.h"
#include "orastore/OraDialectArgs.h"
#include "orastore/OraDialectFormat.h"
#include "orastore/OraErrors.h"
#include "orastore/OraLexer.h"
#include "orastore/SqliteUtil.h"
#include "orastore/StoreSignals.h"
#include "platform/Text.h"

#include <algorithm>
#include <cassert>
#include <chrono>
#include <cstring>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <span>
#include <stop_token>
#include <system_error>
#include <thread>
#include <vector>

namespace {

using oradialect::CompileDateMask;
using oradialect::DecimalOf;
using oradialect::FormatDateByMask;
using oradialect::IsNumeric;
using oradialect::OraDateMask;
using oradialect::OraDateTime;
using oradialect::OraDecimal;
using oradialect::OraNumberText;
using oradialect::ParseStoredDateTime;
using oradialect::TextOf;

// A client that shapes its rows only stores them: the readers do the work,
// and on a busy machine each more of them has its share of the processors.
constexpr unsigned kMaxReaders = 8;
constexpr std::int64_t kRangeRowsDefault = 4096;
// A big table's cuts come from a sorted sample of this many rows a range.
constexpr std::int64_t kSamplesPerRange = 4;
// Below this the readers' start costs more than they gain.
constexpr std::int64_t kMinRowsDefault = 200'000;
// A piece is the rows a reader hands over at once. A range keeps at most
// kPiecesPerRange pieces waiting for the client (a range of the default size
// whole), and only the ranges up to twice the readers' count (and two) from
// the client's on are read ahead: a few MiB in all. The client then seldom
// waits for a reader that a busy machine has not run again yet.
constexpr int kPieceRows = 512;
constexpr std::size_t kPieceBytes = 128 * 1024;
constexpr std::size_t kPiecesPerRange = 8;
// How long the set-up's connections wait for a read lock (a writer's commit
// under way in a rollback-journal file, itself waiting for our read to end)
// before the statement is read with one cursor.
constexpr int kLockWaitMs = 100;
// Set-ups tried before one cursor reads, when commits land while the readers start.
constexpr int kSetUpAttempts = 2;
// How often a reader waiting for room looks whether another session waits
// for the file.
constexpr std::chrono::milliseconds kLookForWaits{20};

struct StmtCloser {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using StmtHandle = std::unique_ptr<sqlite3_stmt, StmtCloser>;

// ---- the statement's shape ----

struct OrderTerm {
    int position = 0;   // 1-based column of the select list, or 0
    std::string name;   // else the column's name
    std::string text;   // the term as the statement writes it, with ASC and NULLS LAST
    std::string nativeText;  // the same sorting on the column itself rather than on its number keys
    bool keyed = false;      // sorts on the number keys of the column (ora_nkey)
};

// A column of the select list: one of the table's columns, or to_char of one
// (the text a sheet reads a long NUMBER, a DATE or a TIMESTAMP in).
struct SelectItem {
    std::string column;  // the table's column it reads
    std::string alias;   // its name in the result
    std::string text;    // the item as the statement writes it, its alias included
    bool plain = false;  // the column itself
    // A call: to_char or ora_to_char, the latter's precision, the mask's
    // literal as written (or none) and its text.
    std::string function, precision, mask, maskText;
};

struct Shape {
    std::string table;
    std::vector<SelectItem> items;  // empty for SELECT *
    std::vector<OrderTerm> order;
};

bool IsName(const OraToken& t) { return t.kind == OraTokKind::Word || t.kind == OraTokKind::Quoted; }

// The one name or number a text holds (a term's value or column as the rewriter wrote it).
std::optional<OraToken> LoneToken(std::string_view text) {
    const std::vector<OraToken> t = OraLexSignificant(text);
    if (t.size() != 1 || !t[0].closed) return std::nullopt;
    return t[0];
}

// Ascending with NULLs last: no direction, ASC, NULLS LAST, or both.
bool SortsUpNullsLast(std::string_view direction) {
    const std::vector<OraToken> t = OraLexSignificant(direction);
    std::size_t i = 0;
    if (i < t.size() && OraIsWord(t[i], "ASC")) ++i;
    if (i + 1 < t.size() && OraIsWord(t[i], "NULLS") && OraIsWord(t[i + 1], "LAST")) i += 2;
    return i == t.size();
}

std::string IdentifierOf(const OraToken& t) {
    return t.kind == OraTokKind::Quoted ? OraNameOf(t) : std::string(t.text);
}

// The source text from token `from` to token `to` (both included).
std::string_view TextOfTokens(const std::vector<OraToken>& t, std::size_t from, std::size_t to) {
    return std::string_view(t[from].text.data(), static_cast<std::size_t>(t[to].text.data() + t[to].text.size() - t[from].text.data()));
}

// One item of a select list as the rewriter writes it, from token i on:
// "name AS alias", "to_char(name [, 'mask']) AS alias" or
// "ora_to_char(n, name, 'mask') AS alias"; i then stands after it.
std::optional<SelectItem> SelectItemAt(const std::vector<OraToken>& t, std::size_t& i) {
    const std::size_t start = i;
    auto at = [&](std::size_t k) -> const OraToken* { return k < t.size() ? &t[k] : nullptr; };
    auto symbol = [&](std::size_t k, std::string_view s) { return at(k) && OraIsSymbol(t[k], s); };
    auto kind = [&](std::size_t k, OraTokKind want) { return at(k) && t[k].kind == want; };
    SelectItem item;
    if (at(i) && IsName(t[i]) && symbol(i + 1, "(") && (OraIsWord(t[i], "TO_CHAR") || OraIsWord(t[i], "ORA_TO_CHAR"))) {
        const bool fraction = OraIsWord(t[i], "ORA_TO_CHAR");
        item.function = fraction ? "ora_to_char" : "to_char";
        i += 2;
        if (fraction) {
            if (!kind(i, OraTokKind::Number) || !symbol(i + 1, ",")) return std::nullopt;
            item.precision = std::string(t[i].text);
            i += 2;
        }
        if (!at(i) || !IsName(t[i])) return std::nullopt;
        item.column = IdentifierOf(t[i++]);
        if (symbol(i, ",") && kind(i + 1, OraTokKind::String)) {
            item.mask = std::string(t[i + 1].text);
            item.maskText = OraStringValue(t[i + 1]);
            i += 2;
        } else if (fraction) {
            return std::nullopt;
        }
        if (!symbol(i++, ")")) return std::nullopt;
    } else if (at(i) && IsName(t[i])) {
        item.column = IdentifierOf(t[i++]);
        item.plain = true;
    } else {
        return std::nullopt;
    }
    if (!at(i) || !OraIsWord(t[i], "AS") || !at(i + 1) || !IsName(t[i + 1])) return std::nullopt;
    item.alias = IdentifierOf(t[i + 1]);
    item.text = std::string(TextOfTokens(t, start, i + 1));
    i += 2;
    return item;
}

// "SELECT * FROM name ORDER BY ..." or "SELECT items FROM name ORDER BY ...",
// its terms as the rewriter gives them: every column of one table, or some
// of its columns and to_char of others (see SelectItemAt), in ascending order
// of columns, NULLs last; a term may sort on the number keys of a column (a
// NUMBER that may be kept as a BLOB). Anything else is no shape.
std::optional<Shape> ShapeOf(std::string_view sql, const std::vector<RewrittenOrderTerm>& order) {
    std::vector<OraToken> t = OraLexSignificant(sql);
    if (order.empty() || t.size() < 7 || !OraIsWord(t[0], "SELECT")) return std::nullopt;
    for (const OraToken& k : t)
        if (!k.closed) return std::nullopt;
    Shape shape;
    std::size_t i = 1;
    if (OraIsSymbol(t[1], "*")) {
        i = 2;
    } else {
        for (;;) {
            std::optional<SelectItem> item = SelectItemAt(t, i);
            if (!item) return std::nullopt;
            shape.items.push_back(std::move(*item));
            if (i >= t.size() || !OraIsSymbol(t[i], ",")) break;
            ++i;
        }
    }
    // From here on the statement reads as SELECT * would.
    t.erase(t.begin() + 2, t.begin() + static_cast<std::ptrdiff_t>(i));
    if (t.size() < 7 || !OraIsWord(t[2], "FROM") || !IsName(t[3]) || !OraIsWord(t[4], "ORDER") || !OraIsWord(t[5], "BY"))
        return std::nullopt;
    shape.table = IdentifierOf(t[3]);
    for (const RewrittenOrderTerm& written : order) {
        if (!SortsUpNullsLast(written.direction)) return std::nullopt;
        OrderTerm term;
        const std::string_view column = written.keyColumn.empty() ? std::string_view(written.value) : written.keyColumn;
        const std::optional<OraToken> value = LoneToken(column);
        if (!value) return std::nullopt;
        term.keyed = !written.keyColumn.empty();
        if (!term.keyed && value->kind == OraTokKind::Number) {
            const std::string_view digits = value->text;
            if (digits.empty() || digits.size() > 4 ||
                !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return std::nullopt;
            term.position = std::stoi(std::string(digits));
            if (term.position < 1) return std::nullopt;
        } else if (IsName(*value) && !OraIsWord(*value, "NULLS") && !OraIsWord(*value, "ASC") &&
                   !OraIsWord(*value, "DESC")) {
            term.name = IdentifierOf(*value);
        } else {
            return std::nullopt;
        }
        const std::string direction = written.direction.empty() ? "" : " " + written.direction;
        term.text = written.value + direction;
        term.nativeText = std::string(column) + direction;
        shape.order.push_back(std::move(term));
    }
    // The terms are all the statement has after its ORDER BY.
    std::string terms;
    for (const OrderTerm& term : shape.order) terms += (terms.empty() ? "" : ", ") + term.text;
    const std::vector<OraToken> rest = OraLexSignificant(terms);
    if (!std::equal(t.begin() + 6, t.end(), rest.begin(), rest.end(),
                    [](const OraToken& a, const OraToken& b) { return a.kind == b.kind && a.text == b.text; }))
        return std::nullopt;
    return shape;
}

bool SameName(std::string_view a, std::string_view b) { return OraUpperAscii(a) == OraUpperAscii(b); }

// ---- the key's cuts ----

// A value of the key as SQLite keeps it, copied out of its statement.
struct KeyValue {
    int type = SQLITE_NULL;
    std::int64_t integer = 0;
    double real = 0;
    std::string bytes;
};

KeyValue CopyKey(const ColumnValue& v) { return KeyValue{v.type, v.integer, v.real, std::string(v.bytes)}; }

// The same stored value. (Equal values of other classes, or texts equal
// under the column's collation, may still follow one another as cuts: the
// range between them is empty, and no row is lost.)
bool SameKey(const KeyValue& a, const KeyValue& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
    case SQLITE_INTEGER: return a.integer == b.integer;
    case SQLITE_FLOAT: return a.real == b.real;
    default: return a.bytes == b.bytes;
    }
}

void BindKey(sqlite3_stmt* st, int param, const KeyValue& k) {
    switch (k.type) {
    case SQLITE_INTEGER: sqlite3_bind_int64(st, param, k.integer); break;
    case SQLITE_FLOAT: sqlite3_bind_double(st, param, k.real); break;
    case SQLITE_TEXT:
        sqlite3_bind_text(st, param, k.bytes.data(), static_cast<int>(k.bytes.size()), SQLITE_STATIC);
        break;
    case SQLITE_BLOB:
        sqlite3_bind_blob(st, param, k.bytes.data(), static_cast<int>(k.bytes.size()), SQLITE_STATIC);
        break;
    default: sqlite3_bind_null(st, param); break;
    }
}

StmtHandle PrepareOn(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    return StmtHandle(raw);
}

std::optional<std::int64_t> IntegerOf(sqlite3* db, const std::string& sql) {
    StmtHandle st = PrepareOn(db, sql);
    if (!st || sqlite3_step(st.get()) != SQLITE_ROW || sqlite3_column_type(st.get(), 0) != SQLITE_INTEGER)
        return std::nullopt;
    return sqlite3_column_int64(st.get(), 0);
}

// The first values of the ranges: the key's first value, then every
// `step`-th value of `ordered` (the key's values, or a sample of them, in
// order) that differs from the cut before it. Empty when the statement fails.
std::vector<KeyValue> CutsOf(sqlite3_stmt* ordered, std::int64_t step) {
    std::vector<KeyValue> cuts;
    std::int64_t since = 0;
    int rc = SQLITE_ROW;
    while ((rc = sqlite3_step(ordered)) == SQLITE_ROW) {
        if (!cuts.empty() && ++since < step) continue;
        KeyValue key = CopyKey(ReadColumn(ordered, 0));
        if (!cuts.empty() && SameKey(cuts.back(), key)) continue;  // a run of one value stays in one range
        cuts.push_back(std::move(key));
        since = 0;
    }
    if (rc != SQLITE_DONE) cuts.clear();
    return cuts;
}

// Cuts of about rangeRows rows each (rows: the table's count), from a sorted
// sample of kSamplesPerRange rows a range taken at even steps of the row ids
// (the store's tables all have them; a walk of every key would cost a good
// part of the read), the key's first value opening the first range. Where
// the sample would hold half the rows or more (ranges of a few rows), every
// key is walked instead.
std::vector<KeyValue> KeyCuts(sqlite3* db, const std::string& table, const std::string& key, std::int64_t rows,
                              std::int64_t rangeRows) {
    const std::string t = SqlQuoteName(table), k = SqlQuoteName(key);
    const std::int64_t ranges = (rows + rangeRows - 1) / rangeRows;
    const std::int64_t samples = ranges * kSamplesPerRange;
    if (samples * 2 >= rows) {
        StmtHandle all = PrepareOn(db, "SELECT " + k + " FROM " + t + " ORDER BY " + k);
        return all ? CutsOf(all.get(), rangeRows) : std::vector<KeyValue>();
    }
    const std::optional<std::int64_t> low = IntegerOf(db, "SELECT min(_rowid_) FROM " + t);
    const std::optional<std::int64_t> high = IntegerOf(db, "SELECT max(_rowid_) FROM " + t);
    if (!low || !high || *high < *low) return {};
    const __int128 span = static_cast<__int128>(*high) - *low + 1;
    const std::int64_t stride = static_cast<std::int64_t>((span + samples - 1) / samples);
    // Sample i: the first row at or after row id low + i * stride (no sum passes high).
    StmtHandle sample = PrepareOn(
        db, "WITH s (i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM s WHERE i + 1 < ?1) SELECT " + k + " FROM " + t +
                " WHERE _rowid_ IN (SELECT (SELECT _rowid_ FROM " + t + " WHERE _rowid_ >= ?2 + i * ?3 ORDER BY _rowid_ LIMIT 1)"
                " FROM s) ORDER BY " + k);
    StmtHandle first = PrepareOn(db, "SELECT " + k + " FROM " + t + " ORDER BY " + k + " LIMIT 1");
    if (!sample || !first || sqlite3_step(first.get()) != SQLITE_ROW) return {};
    sqlite3_bind_int64(sample.get(), 1,
                       static_cast<std::int64_t>(std::min<__int128>(samples, (span - 1) / stride + 1)));
    sqlite3_bind_int64(sample.get(), 2, *low);
    sqlite3_bind_int64(sample.get(), 3, stride);
    std::vector<KeyValue> cuts{CopyKey(ReadColumn(first.get(), 0))};
    for (KeyValue& cut : CutsOf(sample.get(), kSamplesPerRange))
        if (!SameKey(cuts.back(), cut)) cuts.push_back(std::move(cut));
    return cuts;
}

// ---- the rows in flight ----

// A value as the client meets it: its shown text in the piece (UTF-8), and
// its storage class. Its integer is that of the shown text (the same leading
// digits), but for a floating value or a BLOB, whose integer follows its text
// (8 bytes).
struct Cell {
    std::uint32_t at = 0;
    std::uint32_t size = 0;
};

// A piece holds its rows either as values (text, cells, types) or, when the
// client gave a shaper, in the client's form (shaped, rowEnds).
struct Piece {
    std::string text;
    std::vector<Cell> cells;  // rows * columns
    std::vector<unsigned char> types;
    std::vector<unsigned char> shaped;
    std::vector<std::uint32_t> rowEnds;  // where each row's form ends in `shaped`
    int rows = 0;
    std::size_t Bytes() const { return text.size() + shaped.size(); }
    void Clear() {
        text.clear();
        cells.clear();
        types.clear();
        shaped.clear();
        rowEnds.clear();
        rows = 0;
    }
};

bool IntegerFollows(int type) { return type == SQLITE_FLOAT || type == SQLITE_BLOB; }

struct Range {
    std::vector<std::unique_ptr<Piece>> pieces;  // waiting for the client from `head` on
    std::size_t head = 0;
    std::int64_t rows = 0;
    bool done = false;
    std::string error;  // the range failed with it
    std::size_t Waiting() const { return pieces.size() - head; }
};

// How a reader reads an item of the select list. to_char of a NUMBER
// without a mask, or of a DATE or TIMESTAMP with one, it makes itself from
// the stored value, with the dialect's own formatting; any value that
// function would not format so it gives to the function itself (`fallback`).
// Every other item SQLite evaluates in the reader's statement.
struct ItemRead {
    enum class How { Selected, NumberText, DateText };
    How how = How::Selected;
    OraDateMask mask;   // DateText
    int fraction = 6;   // DateText: the digits of FF without a count
    std::string fallback;  // the call on ?1 alone
};

// What the readers and the client share; guarded by `mutex` except the constants.
struct Shared {
    // constants once the readers run
    OraSessionSettings settings;  // read by the dialect's functions on the readers' connections
    std::string user, oracleSql;
    std::vector<DbFieldKind> kinds;
    std::vector<ItemRead> items;  // one a column, or none for SELECT *
    std::vector<KeyValue> cuts;  // range r holds the keys from cuts[r] up to cuts[r + 1], the last to the end
    std::size_t lookahead = 0;   // ranges from the client's on that readers may hand over
    std::string signalFile;      // the store's signal file

    std::mutex mutex;
    // The client waits for rows of its range; readers wait for room in theirs.
    std::condition_variable forClient;
    std::condition_variable_any forReaders;
    std::vector<Range> ranges;
    std::size_t next = 0;        // the next range to read
    std::size_t current = 0;     // the range the client reads
    std::size_t failedAt = SIZE_MAX;
    std::int64_t rowsWaiting = 0, mostRowsWaiting = 0;
    // Another session waits for the file: the readers read every row left
    // without waiting for the client, and so let go of the file.
    bool readAll = false;
    std::vector<std::unique_ptr<Piece>> spare;

    std::unique_ptr<Piece> TakePiece() {
        std::lock_guard lock(mutex);
        if (spare.empty()) return std::make_unique<Piece>();
        std::unique_ptr<Piece> p = std::move(spare.back());
        spare.pop_back();
        return p;
    }
};

// One reader's connection and its range statements (finalized before the
// connection closes): a range with an end, and the last range.
struct Reader {
    // Marks the read under way from the thread's start until the connection
    // has closed (it goes after it).
    std::unique_ptr<StoreSignals> marks;
    SqliteHandle db;
    StmtHandle bounded, open;
    std::unique_ptr<DbRowShaper> shaper;  // the client's, when it gave one
    std::vector<std::string> texts;       // a row's texts the reader made for the shaper (UTF-8)
    std::vector<std::string_view> views;  // the row's texts the shaper reads
    std::vector<StmtHandle> fallbacks;    // ItemRead::fallback of each item that has one
    std::string made;                     // a value the reader made
    std::string error;                    // the error a row's value failed with
};

// The item is the column itself, as SQLite gives it.
bool IsSelected(const Shared& s, std::size_t i) { return s.items.empty() || s.items[i].how == ItemRead::How::Selected; }

// The value of column i of the reader's current row, as the statement the
// client sent gives it; NULL and the reader's error when its function fails.
ColumnValue ItemValue(Reader& reader, sqlite3_stmt* st, int i, const Shared& s) {
    if (IsSelected(s, static_cast<std::size_t>(i))) return ReadColumn(st, i);
    const ItemRead& item = s.items[static_cast<std::size_t>(i)];
    sqlite3_value* v = sqlite3_column_value(st, i);
    if (sqlite3_value_type(v) == SQLITE_NULL) return {};
    std::string& out = reader.made;
    out.clear();
    bool made = false;
    if (item.how == ItemRead::How::NumberText && IsNumeric(v)) {
        OraDecimal d;
        DecimalOf(v, d);
        out = OraNumberText(d);
        made = true;
    } else if (OraDateTime dt; item.how == ItemRead::How::DateText && !IsNumeric(v) &&
                               ParseStoredDateTime(TextOf(v), dt)) {
        dt.fraction = item.fraction;
        FormatDateByMask(dt, item.mask, out);
        made = true;
    }
    if (made) {
        // The function gives no empty text: NULL.
        return out.empty() ? ColumnValue{} : ColumnValue{SQLITE_TEXT, 0, 0, out};
    }
    sqlite3_stmt* call = reader.fallbacks[static_cast<std::size_t>(i)].get();
    sqlite3_reset(call);
    sqlite3_bind_value(call, 1, v);
    const int rc = sqlite3_step(call);
    if (rc != SQLITE_ROW) {
        const char* message = sqlite3_errmsg(reader.db.get());
        reader.error = OraErrorText(rc, message ? message : "", OraErrorContext{reader.db.get(), s.user, s.oracleSql});
        if (reader.error.empty()) reader.error = "ORA-00600: internal error code, arguments: [key range read]";
        sqlite3_reset(call);
        return {};
    }
    return ReadColumn(call, 0);  // valid until the call runs again
}

// Adds the reader's current row to the piece; false (and the piece as it
// was) when a value failed (Reader::error).
bool AddRow(Piece& piece, sqlite3_stmt* st, const Shared& s, Reader& reader) {
    const std::vector<DbFieldKind>& kinds = s.kinds;
    const int n = static_cast<int>(kinds.size());
    assert(piece.cells.size() == static_cast<std::size_t>(piece.rows) * kinds.size());  // a row's cells are columns apart
    const std::size_t textAt = piece.text.size(), cellsAt = piece.cells.size();
    for (int i = 0; i < n; ++i) {
        const ColumnValue v = ItemValue(reader, st, i, s);
        if (!reader.error.empty()) {
            piece.text.resize(textAt);
            piece.cells.resize(cellsAt);
            piece.types.resize(cellsAt);
            return false;
        }
        const std::size_t at = piece.text.size();
        AppendValueText(v, [&] { return kinds[static_cast<std::size_t>(i)]; }, piece.text);
        piece.cells.push_back(Cell{static_cast<std::uint32_t>(at), static_cast<std::uint32_t>(piece.text.size() - at)});
        piece.types.push_back(static_cast<unsigned char>(v.type));
        if (IntegerFollows(v.type)) {
            const std::int64_t integer = ValueInteger(v);
            piece.text.append(reinterpret_cast<const char*>(&integer), sizeof integer);
        }
    }
    ++piece.rows;
    return true;
}

// The row's texts, as one statement's cursor gives them, in the client's form.
// The same as AddRow, in the client's form.
bool AddShapedRow(Piece& piece, sqlite3_stmt* st, const Shared& s, Reader& reader) {
    const std::vector<DbFieldKind>& kinds = s.kinds;
    assert(reader.texts.size() <= kinds.size() && reader.views.size() == reader.texts.size());  // the shaper takes the first columns
    for (std::size_t i = 0; i < reader.texts.size(); ++i) {
        const int column = static_cast<int>(i);
        // A column's own text is shown as SQLite holds it, and stays in the
        // statement's row until it steps: the shaper reads it there. (Its
        // pointer and size are taken apart: loaded back from memory as one,
        // they would wait for the stores.)
        if (IsSelected(s, i) && kinds[i] != DbFieldKind::Date && kinds[i] != DbFieldKind::Timestamp &&
            sqlite3_column_type(st, column) == SQLITE_TEXT) {
            const char* bytes = reinterpret_cast<const char*>(sqlite3_column_text(st, column));
            reader.views[i] = std::string_view(bytes, static_cast<std::size_t>(sqlite3_column_bytes(st, column)));
            continue;
        }
        const ColumnValue v = ItemValue(reader, st, column, s);
        if (!reader.error.empty()) return false;
        std::string& text = reader.texts[i];
        text.clear();
        AppendValueText(v, [&] { return kinds[i]; }, text);
        reader.views[i] = text;
    }
    reader.shaper->Shape(reader.views, piece.shaped);
    assert(piece.shaped.size() <= UINT32_MAX);  // a piece is cut at kPieceBytes
    piece.rowEnds.push_back(static_cast<std::uint32_t>(piece.shaped.size()));
    ++piece.rows;
    return true;
}

void EndRange(Shared& s, Range& range, std::size_t r, std::string error) {
    range.done = true;
    if (!error.empty()) {
        range.error = std::move(error);
        s.failedAt = std::min(s.failedAt, r);
    }
}

// Hands a piece of range r to the client, waiting while the range has its
// pieces waiting or lies too far ahead of the client's; the last piece of
// the range ends it at once (with the error it failed with). False when the
// readers are being stopped.
bool Publish(Shared& s, const Reader& reader, std::size_t r, std::unique_ptr<Piece> piece, std::stop_token& stop,
             bool last = false, std::string error = {}) {
    std::unique_lock lock(s.mutex);
    Range& range = s.ranges[r];
    if (piece->rows > 0) {
        const auto room = [&] {
            return s.readAll || (r < s.current + s.lookahead && range.Waiting() < kPiecesPerRange);
        };
        while (!room()) {
            if (reader.marks && reader.marks->SomeoneWaits()) {
                s.readAll = true;
                s.forReaders.notify_all();
                break;
            }
            s.forReaders.wait_for(lock, stop, kLookForWaits, room);
            if (stop.stop_requested()) return false;
        }
        range.rows += piece->rows;
        s.rowsWaiting += piece->rows;
        s.mostRowsWaiting = std::max(s.mostRowsWaiting, s.rowsWaiting);
        range.pieces.push_back(std::move(piece));
    } else {
        s.spare.push_back(std::move(piece));
    }
    if (last) EndRange(s, range, r, std::move(error));
    if (r == s.current) s.forClient.notify_one();
    return true;
}

// A reader thread: the next free range, row after row, until none is left
// (or a range before it failed, or the cursor goes).
void ReadRanges(std::stop_token stop, Reader reader, Shared& s) {
    reader.marks = std::make_unique<StoreSignals>(s.signalFile);
    reader.marks->MarkReading();
    sqlite3* db = reader.db.get();
    std::stop_callback interrupt(stop, [db] { sqlite3_interrupt(db); });
    for (;;) {
        std::size_t r = 0;
        {
            std::lock_guard lock(s.mutex);
            if (stop.stop_requested() || s.next >= s.ranges.size() || s.next > s.failedAt) return;
            r = s.next++;
        }
        assert(s.cuts.size() == s.ranges.size() && r < s.cuts.size());  // range r runs from cut r to cut r + 1
        const bool last = r + 1 == s.cuts.size();
        sqlite3_stmt* st = last ? reader.open.get() : reader.bounded.get();
        std::string error;
        try {
            std::unique_ptr<Piece> piece = s.TakePiece();
            BindKey(st, 1, s.cuts[r]);
            if (!last) BindKey(st, 2, s.cuts[r + 1]);
            int rc = SQLITE_ROW;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                if (!(reader.shaper ? AddShapedRow(*piece, st, s, reader) : AddRow(*piece, st, s, reader))) break;
                if (piece->rows >= kPieceRows || piece->Bytes() >= kPieceBytes) {
                    if (!Publish(s, reader, r, std::move(piece), stop)) return;
                    piece = s.TakePiece();
                }
            }
            if (stop.stop_requested()) return;
            if (!reader.error.empty()) {
                error = std::move(reader.error);  // a value's function failed: the range ends before its row
                reader.error.clear();
            } else if (rc != SQLITE_DONE) {
                const char* message = sqlite3_errmsg(db);
                error = OraErrorText(rc, message ? message : "", OraErrorContext{db, s.user, s.oracleSql});
                if (error.empty()) error = "ORA-00600: internal error code, arguments: [key range read]";
            }
            sqlite3_reset(st);
            if (!Publish(s, reader, r, std::move(piece), stop, true, std::move(error))) return;
            continue;
        } catch (const std::exception& e) {
            sqlite3_reset(st);
            error = OraErrorOf(e, "key range read");
        }
        std::lock_guard lock(s.mutex);
        EndRange(s, s.ranges[r], r, std::move(error));
        if (r == s.current) s.forClient.notify_one();
    }
}

unsigned ReaderCount(const KeyRangeOptions& options) {
    if (options.readers) return options.readers;
    return std::min(std::max(std::thread::hardware_concurrency(), 1u), kMaxReaders);
}

SqliteHandle OpenFile(const std::string& file, int flags, int busyMs) {
    sqlite3* raw = nullptr;
    const int rc = sqlite3_open_v2(file.c_str(), &raw, flags | SQLITE_OPEN_NOMUTEX, nullptr);
    SqliteHandle db(raw);
    if (rc != SQLITE_OK) return nullptr;
    sqlite3_extended_result_codes(raw, 1);
    sqlite3_busy_timeout(raw, busyMs);
    return db;
}

bool Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; }

// ---- setting up the readers ----

// Opens one read-only connection a reader and starts its read transaction,
// each while the caller's read transaction is open.
bool OpenReaders(const std::string& file, const KeyRangeOptions& options, OraSessionSettings& settings,
                 std::vector<Reader>& readers) {
    for (Reader& reader : readers) {
        reader.db = OpenFile(file, SQLITE_OPEN_READONLY, kLockWaitMs);
        if (!reader.db) return false;
        sqlite3_db_config(reader.db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(reader.db.get(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
        // The table's generated columns may call the dialect's functions.
        if (!RegisterOracleFunctions(reader.db.get(), &settings)) return false;
        // A reader walks its ranges once: a small page cache serves it, and
        // each page of a larger one would be first touched for nothing.
        Exec(reader.db.get(), "PRAGMA cache_size = -256");
        if (!Exec(reader.db.get(), "BEGIN; SELECT count(*) FROM sqlite_schema")) return false;
        if (&reader == &readers.front() && options.whileReadersStart) options.whileReadersStart();
    }
    return true;
}

// The table's name as the file spells it.
std::optional<std::string> StoredTableName(sqlite3* db, const std::string& name) {
    StmtHandle st = PrepareOn(db, "SELECT name FROM main.sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
    if (!st) return std::nullopt;
    sqlite3_bind_text(st.get(), 1, name.c_str(), -1, SQLITE_TRANSIENT);
    if (sqlite3_step(st.get()) != SQLITE_ROW) return std::nullopt;
    return std::string(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
}

// The order's columns of the table by name: a position by the name the
// statement's column has. With a select list, a position must stand for a
// column itself, and a name that is the alias of an item (SQLite's ORDER BY
// takes an alias before a column) for that item's column, only if it is the
// column itself; the key's columns in a term's number keys alike.
std::optional<std::vector<std::string>> OrderColumns(const Shape& shape, const DbCursor& single, int columns) {
    std::vector<std::string> order;
    for (const OrderTerm& term : shape.order) {
        if (term.position > columns) return std::nullopt;
        if (shape.items.empty()) {
            order.push_back(term.position ? U16ToUtf8(single.ColumnName(term.position - 1)) : term.name);
            continue;
        }
        const SelectItem* item = nullptr;
        if (term.position) {
            item = &shape.items[static_cast<std::size_t>(term.position - 1)];
        } else {
            const auto named = std::find_if(shape.items.begin(), shape.items.end(),
                                            [&](const SelectItem& it) { return SameName(it.alias, term.name); });
            if (named != shape.items.end()) item = &*named;
        }
        if (item && !item->plain) return std::nullopt;
        order.push_back(item ? item->column : term.name);
    }
    return order;
}

// Only a primary key without NULLs orders every row in one way, and only a
// column of it has every row within the ranges of its values: the key's
// columns all in the order, the order's first one of them.
bool KeyOrdersEveryRow(sqlite3* db, const std::string& table, const std::vector<std::string>& order) {
    StmtHandle st = PrepareOn(db, "SELECT name, \"notnull\", type FROM pragma_table_info(?1, 'main') WHERE pk > 0");
    if (!st) return false;
    sqlite3_bind_text(st.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
    std::vector<std::string> keyColumns;
    bool nullable = false;
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        keyColumns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
        const char* type = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 2));
        if (!sqlite3_column_int(st.get(), 1) && !SameName(type ? type : "", "INTEGER")) nullable = true;
    }
    if (keyColumns.empty() || nullable) return false;
    for (const std::string& k : keyColumns)
        if (std::none_of(order.begin(), order.end(), [&](const std::string& o) { return SameName(o, k); })) return false;
    const std::string& key = order.front();
    return std::any_of(keyColumns.begin(), keyColumns.end(), [&](const std::string& k) { return SameName(key, k); });
}

// A first order column sorted on its number keys must hold no BLOB (SQLite
// puts BLOBs last, so its last value would be one): then its own order is
// that of its values, and its index serves the readers.
bool KeySortsByItsValues(sqlite3* db, const std::string& table, const std::string& key, bool keyed) {
    return !keyed || IntegerOf(db, "SELECT typeof(" + SqlQuoteName(key) + ") = 'blob' FROM " + SqlQuoteName(table) +
                                       " ORDER BY " + SqlQuoteName(key) + " DESC LIMIT 1")
                             .value_or(0) == 0;
}

// The ranges: about equal counts of rows, cut at values of the key's first
// column as SQLite orders them (any class of value alike). None for a table
// too small to split.
std::vector<KeyValue> RangeCuts(sqlite3* db, const std::string& table, const std::string& key,
                                const KeyRangeOptions& options) {
    const std::int64_t rows = IntegerOf(db, "SELECT count(*) FROM " + SqlQuoteName(table)).value_or(0);
    const std::int64_t minRows = options.minRows > 0 ? options.minRows : kMinRowsDefault;
    const std::int64_t rangeRows = options.rangeRows > 0 ? options.rangeRows : kRangeRowsDefault;
    if (rows < minRows || rows <= rangeRows) return {};
    return KeyCuts(db, table, key, rows, rangeRows);
}

// How the readers read each item of the select list (none for SELECT *);
// nothing when an item reads no column of the table (a name SQLite would take
// for something else, or a column of no declared type, is no column of it).
std::optional<std::vector<ItemRead>> ItemReads(sqlite3* db, const std::string& table, const Shape& shape) {
    StmtHandle st = PrepareOn(db, "SELECT type FROM pragma_table_info(?1, 'main') WHERE name = ?2 COLLATE NOCASE AND type <> ''");
    if (!st) return std::nullopt;
    std::vector<ItemRead> reads;
    for (const SelectItem& item : shape.items) {
        sqlite3_reset(st.get());
        sqlite3_bind_text(st.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_text(st.get(), 2, item.column.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st.get()) != SQLITE_ROW) return std::nullopt;
        const DbFieldKind kind = KindOfDeclared(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
        ItemRead read;
        std::string error;
        if (item.plain) {
        } else if (item.mask.empty() && item.function == "to_char" && kind == DbFieldKind::Number) {
            read.how = ItemRead::How::NumberText;
            read.fallback = "SELECT to_char(?1)";
        } else if (!item.mask.empty() && (kind == DbFieldKind::Date || kind == DbFieldKind::Timestamp) &&
                   CompileDateMask(item.maskText, read.mask, error)) {
            read.how = ItemRead::How::DateText;
            const int precision = item.precision.empty() ? 6 : std::atoi(item.precision.c_str());
            read.fraction = precision >= 0 && precision <= 9 ? precision : 6;
            read.fallback = "SELECT " + item.function + "(" + (item.precision.empty() ? "" : item.precision + ", ") +
                            "?1, " + item.mask + ")";
        }
        reads.push_back(std::move(read));
    }
    return reads;
}

// Every reader's statements: the same one within a range of the key, in the
// key's own order (see KeySortsByItsValues), each item read as `items` says;
// and the columns' kinds by their declared types (to_char gives a text, as
// the statement's cursor knows before its first row).
bool PrepareRangeReads(std::vector<Reader>& readers, const Shape& shape, const std::vector<ItemRead>& items,
                       const std::string& table, const std::string& key, const DbCursor& single, int columns,
                       std::vector<DbFieldKind>& kinds) {
    std::string orderText;
    for (const OrderTerm& term : shape.order)
        orderText += (orderText.empty() ? " ORDER BY " : ", ") + (orderText.empty() ? term.nativeText : term.text);
    std::string list;
    for (std::size_t i = 0; i < shape.items.size(); ++i) {
        const SelectItem& item = shape.items[i];
        list += (list.empty() ? "" : ", ") + (items[i].how == ItemRead::How::Selected
                                                  ? item.text
                                                  : SqlQuoteName(item.column) + " AS " + SqlQuoteName(item.alias));
    }
    const std::string select = "SELECT " + (list.empty() ? std::string("*") : list) + " FROM " + SqlQuoteName(table) +
                               " WHERE " + SqlQuoteName(key) + " >= ?1";
    for (Reader& reader : readers) {
        reader.bounded = PrepareOn(reader.db.get(), select + " AND " + SqlQuoteName(key) + " < ?2" + orderText);
        reader.open = PrepareOn(reader.db.get(), select + orderText);
        if (!reader.bounded || !reader.open || sqlite3_column_count(reader.bounded.get()) != columns) return false;
        for (const ItemRead& item : items) {
            reader.fallbacks.push_back(item.fallback.empty() ? nullptr : PrepareOn(reader.db.get(), item.fallback));
            if (!item.fallback.empty() && !reader.fallbacks.back()) return false;
        }
    }
    for (int i = 0; i < columns; ++i) {
        // A column of no declared type takes its kind from its values: one statement must read it.
        const char* decl = sqlite3_column_decltype(readers.front().bounded.get(), i);
        if (!shape.items.empty() && !shape.items[static_cast<std::size_t>(i)].plain) {
            if (single.ColumnKind(i) != DbFieldKind::Text) return false;
            kinds.push_back(DbFieldKind::Text);
        } else if (decl) {
            kinds.push_back(KindOfDeclared(decl));
        } else {
            return false;
        }
    }
    return true;
}

// ---- the cursor ----

class KeyRangeCursor final : public DbCursor {
public:
    KeyRangeCursor(std::unique_ptr<DbCursor> single, std::function<std::int64_t()> finished)
        : single_(std::move(single)), finished_(std::move(finished)) {}
    ~KeyRangeCursor() override { StopReaders(); }
    std::unique_ptr<DbCursor> TakeSingle() { return std::move(single_); }

    // Set-up; false leaves the statement to its one cursor.
    bool Start(const KeyRangeStatement& statement, const Shape& shape, const KeyRangeOptions& options);

    int ColumnCount() const override { return columns_; }
    const std::u16string& ColumnName(int i) const override { return single_->ColumnName(i); }
    DbFieldKind ColumnKind(int i) const override { return single_->ColumnKind(i); }
    const std::u16string& ColumnType(int i) const override { return single_->ColumnType(i); }

    bool Step() override {
        if (state_ == State::Single) return single_->Step();
        if (state_ == State::Ended) {
            // Stepped again after its end, a statement starts over.
            state_ = State::Single;
            return single_->Step();
        }
        if (!readers_.empty() && !StartReaders()) {
            state_ = State::Single;  // no thread to be had: one cursor reads
            return single_->Step();
        }
        if (piece_ && ++row_ < piece_->rows) return true;
        return NextPiece();
    }

    // The readers have not started yet (they start at the first Step): each
    // takes its own copy of the shaper.
    void ShapeRows(const DbRowShaper& shaper) override {
        if (state_ != State::Split || readers_.empty() || shaper.Columns() > columns_ || shaper.Columns() < 1) return;
        for (Reader& reader : readers_) {
            reader.shaper = shaper.Copy();
            reader.texts.resize(static_cast<std::size_t>(shaper.Columns()));
            reader.views.resize(reader.texts.size());
        }
        shaped_ = true;
    }
    std::span<const unsigned char> ShapedRow() const override {
        if (state_ != State::Split || !piece_ || piece_->rowEnds.empty()) return {};
        assert(row_ >= 0 && row_ < piece_->rows && piece_->rowEnds.size() == static_cast<std::size_t>(piece_->rows));
        const std::size_t from = row_ ? piece_->rowEnds[static_cast<std::size_t>(row_ - 1)] : 0;
        return std::span<const unsigned char>(piece_->shaped).subspan(from, piece_->rowEnds[static_cast<std::size_t>(row_)] - from);
    }

    void Rewind() override {
        StopReaders();
        state_ = State::Single;
        single_->Rewind();
    }

    bool IsNull(int i) const override {
        if (state_ == State::Single) return single_->IsNull(i);
        return !piece_ || piece_->types[At(i)] == SQLITE_NULL;
    }
    void AppendText(int i, std::u16string& out) const override {
        if (state_ == State::Single) return single_->AppendText(i, out);
        if (piece_) AppendUtf8(out, Shown(piece_->cells[At(i)]));
    }
    // The row's cells lie together in the piece: one lookup for all of them.
    void RowTexts(std::span<std::u16string> out) const override {
        if (state_ == State::Single) return single_->RowTexts(out);
        for (std::u16string& text : out) text.clear();
        if (!piece_ || out.empty()) return;
        const Cell* cells = piece_->cells.data() + At(0);
        assert(out.size() <= shared_->kinds.size());
        for (std::size_t i = 0; i < out.size(); ++i) AppendUtf8(out[i], Shown(cells[i]));
    }
    std::int64_t Integer(int i) const override {
        if (state_ == State::Single) return single_->Integer(i);
        if (!piece_) return 0;
        const Cell& c = piece_->cells[At(i)];
        if (!IntegerFollows(piece_->types[At(i)])) return TextToInt64(Shown(c));
        std::int64_t integer = 0;
        assert(std::size_t{c.at} + c.size + sizeof integer <= piece_->text.size());
        std::memcpy(&integer, piece_->text.data() + c.at + c.size, sizeof integer);
        return integer;
    }
    std::int64_t RowsAffected() const override { return state_ == State::Single ? single_->RowsAffected() : changes_; }

private:
    enum class State { Split, Ended, Single };

    // A shaped row has no fields to read: its client reads its form alone.
    std::size_t At(int i) const {
        assert(piece_ && row_ >= 0 && row_ < piece_->rows && i >= 0 && static_cast<std::size_t>(i) < shared_->kinds.size());
        if (!piece_->rowEnds.empty()) throw DbProviderError("ORA-00600: internal error code, arguments: [shaped row read by its fields]");
        return static_cast<std::size_t>(row_) * shared_->kinds.size() + static_cast<std::size_t>(i);
    }
    std::string_view Shown(const Cell& c) const { return std::string_view(piece_->text).substr(c.at, c.size); }


    bool NextPiece() {
        Shared& s = *shared_;
        std::unique_lock lock(s.mutex);
        if (piece_) {
            piece_->Clear();
            s.spare.push_back(std::move(piece_));
        }
        for (;;) {
            assert(s.current < s.ranges.size());  // the client stops at the last range's end
            Range& range = s.ranges[s.current];
            if (range.Waiting()) {
                const bool full = range.Waiting() == kPiecesPerRange;  // its reader may wait for room
                piece_ = std::move(range.pieces[range.head++]);
                if (range.head == range.pieces.size()) {
                    range.pieces.clear();
                    range.head = 0;
                }
                s.rowsWaiting -= piece_->rows;
                row_ = 0;
                if (full) s.forReaders.notify_all();
                return true;
            }
            if (range.done) {
                if (!range.error.empty()) {
                    const std::string error = range.error;
                    lock.unlock();
                    End();
                    throw DbProviderError(error);
                }
                if (++s.current == s.ranges.size()) {
                    lock.unlock();
                    End();
                    return false;
                }
                s.forReaders.notify_all();  // one range more may be read ahead
                continue;
            }
            s.forClient.wait(lock);
        }
    }

    // The rows have all come (or failed): the readers go, and with them
    // their hold on the file.
    void End() {
        KeyRangeReport report;
        if (whenRead_) {
            std::lock_guard lock(shared_->mutex);
            for (const Range& range : shared_->ranges) report.rangeRows.push_back(range.rows);
            report.mostRowsWaiting = shared_->mostRowsWaiting;
            report.shaped = shaped_;
        }
        StopReaders();
        state_ = State::Ended;
        changes_ = finished_ ? finished_() : 0;
        if (whenRead_) whenRead_(report);
    }

    enum class SetUp { Ready, FileChanged, Refused };
    SetUp TrySetUp(const KeyRangeStatement& statement, const Shape& shape, const KeyRangeOptions& options);

    // Hands every reader its thread; false (and none runs) when threads cannot be had.
    bool StartReaders();

    void StopReaders() {
        for (std::jthread& t : threads_) t.request_stop();  // all at once, then each joined
        threads_.clear();
        readers_.clear();
        piece_.reset();
        shared_.reset();
    }

    std::unique_ptr<DbCursor> single_;
    int columns_ = single_->ColumnCount();  // asked for every field the client reads
    std::function<std::int64_t()> finished_;
    std::function<void(const KeyRangeReport&)> whenRead_;
    State state_ = State::Split;
    bool shaped_ = false;  // the readers shape the rows
    std::int64_t changes_ = 0;
    std::unique_ptr<Shared> shared_;
    std::unique_ptr<Piece> piece_;  // the rows being handed over
    int row_ = 0;
    std::vector<Reader> readers_;        // set up, waiting for the first Step to start
    std::vector<std::jthread> threads_;  // after shared_: they go first
};

bool KeyRangeCursor::Start(const KeyRangeStatement& statement, const Shape& shape, const KeyRangeOptions& options) {
    // A commit that lands while the readers start leaves them on different
    // states of the file: the set-up is made once more, then one cursor reads.
    for (int attempt = 0; attempt < kSetUpAttempts; ++attempt) {
        const SetUp result = TrySetUp(statement, shape, options);
        if (result != SetUp::FileChanged) return result == SetUp::Ready;
    }
    return false;
}

KeyRangeCursor::SetUp KeyRangeCursor::TrySetUp(const KeyRangeStatement& statement, const Shape& shape,
                                               const KeyRangeOptions& options) {
    const unsigned count = ReaderCount(options);
    const int columns = single_->ColumnCount();
    if (count < 2 || columns < 1) return SetUp::Refused;

    // A read transaction of our own fixes the state the ranges are found in,
    // and takes no write lock, so another session's commit never waits on
    // the set-up. The readers start while it reads: in a rollback-journal
    // file no commit completes meanwhile; in a WAL file one may, and the
    // file's data version, the same after the last reader started as before
    // the first, shows that none did. A table too small to split costs no reader.
    SqliteHandle guard = OpenFile(statement.file, SQLITE_OPEN_READONLY, kLockWaitMs);
    if (!guard || !Exec(guard.get(), "BEGIN; SELECT count(*) FROM sqlite_schema")) return SetUp::Refused;
    const std::optional<std::int64_t> version = IntegerOf(guard.get(), "PRAGMA data_version");
    auto shared = std::make_unique<Shared>();
    shared->settings = statement.settings;
    if (!version || !RegisterOracleFunctions(guard.get(), &shared->settings)) return SetUp::Refused;

    // The table, and its primary key within the order.
    const std::optional<std::string> table = StoredTableName(guard.get(), shape.table);
    if (!table) return SetUp::Refused;
    std::optional<std::vector<ItemRead>> items = ItemReads(guard.get(), *table, shape);
    if (!items) return SetUp::Refused;
    const std::optional<std::vector<std::string>> order = OrderColumns(shape, *single_, columns);
    if (!order || !KeyOrdersEveryRow(guard.get(), *table, *order)) return SetUp::Refused;
    const std::string& key = order->front();
    if (!KeySortsByItsValues(guard.get(), *table, key, shape.order.front().keyed)) return SetUp::Refused;
    shared->cuts = RangeCuts(guard.get(), *table, key, options);
    if (shared->cuts.size() < 2) return SetUp::Refused;

    std::vector<Reader> readers(count);
    if (!OpenReaders(statement.file, options, shared->settings, readers)) return SetUp::Refused;
    if (!PrepareRangeReads(readers, shape, *items, *table, key, *single_, columns, shared->kinds)) return SetUp::Refused;
    shared->items = std::move(*items);
    if (!Exec(guard.get(), "ROLLBACK") || IntegerOf(guard.get(), "PRAGMA data_version") != version)
        return SetUp::FileChanged;
    guard.reset();

    shared->user = statement.user;
    shared->oracleSql = statement.oracleSql;
    shared->ranges = std::vector<Range>(shared->cuts.size());
    shared->lookahead = 2 * count + 2;
    shared->signalFile = statement.signalFile;
    shared_ = std::move(shared);
    whenRead_ = options.whenRead;
    readers_ = std::move(readers);
    return SetUp::Ready;
}

bool KeyRangeCursor::StartReaders() {
    std::vector<Reader> readers = std::move(readers_);
    readers_.clear();
    try {
        for (Reader& reader : readers)
            threads_.emplace_back([s = shared_.get(), r = std::move(reader)](std::stop_token stop) mutable {
                ReadRanges(std::move(stop), std::move(r), *s);
            });
    } catch (const std::system_error&) {
        StopReaders();  // no thread to be had: one cursor reads
        return false;
    }
    return true;
}

}  // namespace

std::optional<std::string> KeyRangeReadTable(std::string_view sqliteSql, const std::vector<RewrittenOrderTerm>& order) {
    std::optional<Shape> shape = ShapeOf(sqliteSql, order);
    if (!shape) return std::nullopt;
    return shape->table;
}

std::unique_ptr<DbCursor> SplitKeyRangeRead(KeyRangeStatement statement, std::unique_ptr<DbCursor> single,
                                            const KeyRangeOptions& options, bool& split) {
    split = false;
    const std::optional<Shape> shape = ShapeOf(statement.sqliteSql, statement.order);
    if (!shape || ReaderCount(options) < 2) return single;
    auto cursor = std::make_unique<KeyRangeCursor>(std::move(single), std::move(statement.finished));
    if (!cursor->Start(statement, *shape, options)) return cursor->TakeSingle();
    split = true;
    return cursor;
}
