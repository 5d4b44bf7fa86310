#include "orastore/KeyRangeRead.h"

#include "orastore/OraColumnText.h"
#include "orastore/OraErrors.h"
#include "orastore/OraLexer.h"
#include "orastore/SqliteUtil.h"
#include "platform/Text.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <optional>
#include <stop_token>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// The client takes the rows one by one: a few readers keep ahead of it, more only take processors from it.
constexpr unsigned kMaxReaders = 4;
constexpr std::int64_t kRangeRowsDefault = 2048;
constexpr std::size_t kMaxRanges = 4096;
// Below this the readers' start costs more than they gain.
constexpr std::int64_t kMinRowsDefault = 200'000;
// A piece is the rows a reader hands over at once; readers keep at most
// kPiecesPerReader pieces each ahead of the client (a few MiB in all).
constexpr int kPieceRows = 512;
constexpr std::size_t kPieceChars = 128 * 1024;
constexpr std::size_t kPiecesPerReader = 8;
// How long the set-up waits for the file's write lock before reading with one cursor.
constexpr int kLockWaitMs = 100;
// Key values beyond this are left to one cursor (range bounds stay exact 64-bit integers).
constexpr double kKeyLimit = 9.0e18;

struct StmtCloser {
    void operator()(sqlite3_stmt* stmt) const { sqlite3_finalize(stmt); }
};
using StmtHandle = std::unique_ptr<sqlite3_stmt, StmtCloser>;

// ---- the statement's shape ----

struct OrderTerm {
    int position = 0;   // 1-based column of the select list, or 0
    std::string name;   // else the column's name
};

struct Shape {
    std::string table;
    std::vector<OrderTerm> order;
    std::string orderText;  // "order by ..." as the statement writes it
};

bool IsName(const OraToken& t) { return t.kind == OraTokKind::Word || t.kind == OraTokKind::Quoted; }

// "SELECT * FROM name ORDER BY term [ASC] [NULLS LAST], ...": every column of
// one table in ascending order of columns. Anything else is no shape.
std::optional<Shape> ShapeOf(std::string_view sql) {
    const std::vector<OraToken> t = OraLexSignificant(sql);
    if (t.size() < 7 || !OraIsWord(t[0], "SELECT") || !OraIsSymbol(t[1], "*") || !OraIsWord(t[2], "FROM") ||
        !IsName(t[3]) || !OraIsWord(t[4], "ORDER") || !OraIsWord(t[5], "BY"))
        return std::nullopt;
    for (const OraToken& k : t)
        if (!k.closed) return std::nullopt;
    Shape shape;
    shape.table = t[3].kind == OraTokKind::Quoted ? OraNameOf(t[3]) : std::string(t[3].text);
    shape.orderText = std::string(sql.substr(static_cast<std::size_t>(t[4].text.data() - sql.data())));
    std::size_t i = 6;
    for (;;) {
        if (i >= t.size()) return std::nullopt;
        OrderTerm term;
        if (t[i].kind == OraTokKind::Number) {
            const std::string_view digits = t[i].text;
            if (digits.empty() || digits.size() > 4 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
                return std::nullopt;
            term.position = std::stoi(std::string(digits));
            if (term.position < 1) return std::nullopt;
        } else if (IsName(t[i]) && !OraIsWord(t[i], "NULLS") && !OraIsWord(t[i], "ASC") && !OraIsWord(t[i], "DESC")) {
            term.name = t[i].kind == OraTokKind::Quoted ? OraNameOf(t[i]) : std::string(t[i].text);
        } else {
            return std::nullopt;
        }
        shape.order.push_back(std::move(term));
        ++i;
        if (i < t.size() && OraIsWord(t[i], "ASC")) ++i;
        if (i + 1 < t.size() && OraIsWord(t[i], "NULLS") && OraIsWord(t[i + 1], "LAST")) i += 2;
        if (i == t.size()) return shape;
        if (!OraIsSymbol(t[i], ",")) return std::nullopt;
        ++i;
    }
}

bool SameName(std::string_view a, std::string_view b) { return OraUpperAscii(a) == OraUpperAscii(b); }

// ---- the rows in flight ----

struct Cell {
    std::uint32_t at = 0;    // in the piece's text
    std::uint32_t size = 0;
    std::int64_t integer = 0;
    bool null = true;
};

struct Piece {
    std::u16string text;
    std::vector<Cell> cells;  // rows * columns
    int rows = 0;
    void Clear() {
        text.clear();
        cells.clear();
        rows = 0;
    }
};

struct Range {
    std::deque<std::unique_ptr<Piece>> pieces;
    bool done = false;
    std::string error;  // the range failed with it
};

// What the readers and the client share; guarded by `mutex` except the constants.
struct Shared {
    // constants once the readers run
    OraSessionSettings settings;  // read by the dialect's functions on the readers' connections
    std::string user, oracleSql;
    std::vector<DbFieldKind> kinds;
    std::vector<std::int64_t> bounds;  // range r is bounds[r] <= key < bounds[r + 1]
    std::size_t maxBuffered = 0;

    std::mutex mutex;
    std::condition_variable_any changed;
    std::vector<Range> ranges;
    std::size_t next = 0;        // the next range to read
    std::size_t current = 0;     // the range the client reads
    std::size_t failedAt = SIZE_MAX;
    std::size_t buffered = 0;    // pieces waiting for the client
    std::vector<std::unique_ptr<Piece>> spare;

    std::unique_ptr<Piece> TakePiece() {
        std::lock_guard lock(mutex);
        if (spare.empty()) return std::make_unique<Piece>();
        std::unique_ptr<Piece> p = std::move(spare.back());
        spare.pop_back();
        return p;
    }
};

// One reader's connection and its range statement (finalized before the connection closes).
struct Reader {
    SqliteHandle db;
    StmtHandle stmt;
};

void AddRow(Piece& piece, sqlite3_stmt* st, const std::vector<DbFieldKind>& kinds) {
    const int n = static_cast<int>(kinds.size());
    for (int i = 0; i < n; ++i) {
        Cell cell;
        cell.null = sqlite3_column_type(st, i) == SQLITE_NULL;
        const std::size_t at = piece.text.size();
        AppendColumnText(st, i, [&] { return kinds[static_cast<std::size_t>(i)]; }, piece.text);
        cell.at = static_cast<std::uint32_t>(at);
        cell.size = static_cast<std::uint32_t>(piece.text.size() - at);
        cell.integer = ColumnInteger(st, i);
        piece.cells.push_back(cell);
    }
    ++piece.rows;
}

// Hands a piece of range r to the client, waiting for room unless the client
// reads that very range. False when the readers are being stopped.
bool Publish(Shared& s, std::size_t r, std::unique_ptr<Piece> piece, std::stop_token& stop) {
    std::unique_lock lock(s.mutex);
    if (!s.changed.wait(lock, stop, [&] { return r == s.current || s.buffered < s.maxBuffered; })) return false;
    s.ranges[r].pieces.push_back(std::move(piece));
    ++s.buffered;
    s.changed.notify_all();
    return true;
}

void FinishRange(Shared& s, std::size_t r, std::string error) {
    std::lock_guard lock(s.mutex);
    Range& range = s.ranges[r];
    range.done = true;
    if (!error.empty()) {
        range.error = std::move(error);
        s.failedAt = std::min(s.failedAt, r);
    }
    s.changed.notify_all();
}

// A reader thread: the next free range, row after row, until none is left
// (or a range before it failed, or the cursor goes).
void ReadRanges(std::stop_token stop, Reader reader, Shared& s) {
    sqlite3* db = reader.db.get();
    sqlite3_stmt* st = reader.stmt.get();
    std::stop_callback interrupt(stop, [db] { sqlite3_interrupt(db); });
    for (;;) {
        std::size_t r = 0;
        {
            std::lock_guard lock(s.mutex);
            if (stop.stop_requested() || s.next >= s.ranges.size() || s.next > s.failedAt) return;
            r = s.next++;
        }
        std::string error;
        try {
            std::unique_ptr<Piece> piece = s.TakePiece();
            sqlite3_bind_int64(st, 1, s.bounds[r]);
            sqlite3_bind_int64(st, 2, s.bounds[r + 1]);
            int rc = SQLITE_ROW;
            while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
                AddRow(*piece, st, s.kinds);
                if (piece->rows >= kPieceRows || piece->text.size() >= kPieceChars) {
                    if (!Publish(s, r, std::move(piece), stop)) return;
                    piece = s.TakePiece();
                }
            }
            if (stop.stop_requested()) return;
            if (rc != SQLITE_DONE) {
                const char* message = sqlite3_errmsg(db);
                error = OraErrorText(rc, message ? message : "", OraErrorContext{db, s.user, s.oracleSql});
                if (error.empty()) error = "ORA-00600: internal error code, arguments: [key range read]";
            }
            sqlite3_reset(st);
            if (piece->rows > 0 && !Publish(s, r, std::move(piece), stop)) return;
        } catch (const std::exception& e) {
            sqlite3_reset(st);
            error = OraErrorOf(e, "key range read");
        }
        FinishRange(s, r, std::move(error));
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

StmtHandle PrepareOn(sqlite3* db, const std::string& sql) {
    sqlite3_stmt* raw = nullptr;
    sqlite3_prepare_v3(db, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    return StmtHandle(raw);
}

// The key's first or last value as a whole number bound (floor of the first,
// ceiling of the last); none unless it is a number SQLite keeps as such.
std::optional<std::int64_t> KeyEnd(sqlite3* db, const std::string& table, const std::string& key, bool last) {
    StmtHandle st = PrepareOn(db, "SELECT " + SqlQuoteName(key) + " FROM " + SqlQuoteName(table) + " ORDER BY " +
                                      SqlQuoteName(key) + (last ? " DESC" : " ASC") + " LIMIT 1");
    if (!st || sqlite3_step(st.get()) != SQLITE_ROW) return std::nullopt;
    const int type = sqlite3_column_type(st.get(), 0);
    if (type == SQLITE_INTEGER) return sqlite3_column_int64(st.get(), 0);
    if (type != SQLITE_FLOAT) return std::nullopt;
    const double d = sqlite3_column_double(st.get(), 0);
    if (!(d > -kKeyLimit && d < kKeyLimit)) return std::nullopt;
    return static_cast<std::int64_t>(last ? std::ceil(d) : std::floor(d));
}

// About how many rows the table holds, without reading them all: the span of
// its row ids (a count where it has none).
std::int64_t RowEstimate(sqlite3* db, const std::string& table) {
    auto one = [&](const std::string& sql) -> std::optional<std::int64_t> {
        StmtHandle st = PrepareOn(db, sql);
        if (!st || sqlite3_step(st.get()) != SQLITE_ROW || sqlite3_column_type(st.get(), 0) != SQLITE_INTEGER)
            return std::nullopt;
        return sqlite3_column_int64(st.get(), 0);
    };
    const std::string from = " FROM " + SqlQuoteName(table);
    const std::optional<std::int64_t> low = one("SELECT min(_rowid_)" + from), high = one("SELECT max(_rowid_)" + from);
    if (low && high && *high >= *low && *high - *low < INT64_MAX) return *high - *low + 1;
    return one("SELECT count(*)" + from).value_or(0);
}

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
        if (piece_ && ++row_ < piece_->rows) return true;
        return NextPiece();
    }

    void Rewind() override {
        StopReaders();
        state_ = State::Single;
        single_->Rewind();
    }

    bool IsNull(int i) const override {
        if (state_ == State::Single) return single_->IsNull(i);
        return !piece_ || CellAt(i).null;
    }
    void AppendText(int i, std::u16string& out) const override {
        if (state_ == State::Single) return single_->AppendText(i, out);
        if (!piece_) return;
        const Cell& c = CellAt(i);
        out.append(piece_->text, c.at, c.size);
    }
    std::int64_t Integer(int i) const override {
        if (state_ == State::Single) return single_->Integer(i);
        return piece_ ? CellAt(i).integer : 0;
    }
    std::int64_t RowsAffected() const override { return state_ == State::Single ? single_->RowsAffected() : changes_; }

private:
    enum class State { Split, Ended, Single };

    const Cell& CellAt(int i) const {
        return piece_->cells[static_cast<std::size_t>(row_) * shared_->kinds.size() + static_cast<std::size_t>(i)];
    }

    bool NextPiece() {
        Shared& s = *shared_;
        std::unique_lock lock(s.mutex);
        if (piece_) {
            piece_->Clear();
            s.spare.push_back(std::move(piece_));
        }
        for (;;) {
            Range& range = s.ranges[s.current];
            if (!range.pieces.empty()) {
                piece_ = std::move(range.pieces.front());
                range.pieces.pop_front();
                --s.buffered;
                row_ = 0;
                s.changed.notify_all();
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
                s.changed.notify_all();
                continue;
            }
            s.changed.wait(lock);
        }
    }

    // The rows have all come (or failed): the readers go, and with them
    // their hold on the file.
    void End() {
        StopReaders();
        state_ = State::Ended;
        changes_ = finished_ ? finished_() : 0;
    }

    void StopReaders() {
        for (std::jthread& t : threads_) t.request_stop();  // all at once, then each joined
        threads_.clear();
        piece_.reset();
        shared_.reset();
    }

    std::unique_ptr<DbCursor> single_;
    int columns_ = single_->ColumnCount();  // asked for every field the client reads
    std::function<std::int64_t()> finished_;
    State state_ = State::Split;
    std::int64_t changes_ = 0;
    std::unique_ptr<Shared> shared_;
    std::unique_ptr<Piece> piece_;  // the rows being handed over
    int row_ = 0;
    std::vector<std::jthread> threads_;  // after shared_: they go first
};

bool KeyRangeCursor::Start(const KeyRangeStatement& statement, const Shape& shape, const KeyRangeOptions& options) {
    const unsigned count = ReaderCount(options);
    const int columns = single_->ColumnCount();
    if (count < 2 || columns < 1) return false;

    // While this connection holds the write lock no one commits, so every
    // reader that starts meanwhile reads the same state of the file.
    SqliteHandle guard = OpenFile(statement.file, SQLITE_OPEN_READWRITE, kLockWaitMs);
    if (!guard || !Exec(guard.get(), "BEGIN IMMEDIATE")) return false;
    auto shared = std::make_unique<Shared>();
    shared->settings = statement.settings;
    std::vector<Reader> readers(count);
    for (Reader& reader : readers) {
        reader.db = OpenFile(statement.file, SQLITE_OPEN_READONLY, 5000);
        if (!reader.db) return false;
        sqlite3_db_config(reader.db.get(), SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
        sqlite3_db_config(reader.db.get(), SQLITE_DBCONFIG_ENABLE_LOAD_EXTENSION, 0, nullptr);
        // The table's generated columns may call the dialect's functions.
        if (!RegisterOracleFunctions(reader.db.get(), &shared->settings)) return false;
        if (!Exec(reader.db.get(), "BEGIN; SELECT count(*) FROM sqlite_schema")) return false;
        if (&reader == &readers.front() && options.whileReadersStart) options.whileReadersStart();
    }
    sqlite3* first = readers.front().db.get();

    // The table, and its primary key within the order.
    std::string table;
    {
        StmtHandle st = PrepareOn(first, "SELECT name FROM main.sqlite_schema WHERE type = 'table' AND name = ?1 COLLATE NOCASE");
        if (!st) return false;
        sqlite3_bind_text(st.get(), 1, shape.table.c_str(), -1, SQLITE_TRANSIENT);
        if (sqlite3_step(st.get()) != SQLITE_ROW) return false;
        table = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0));
    }
    std::vector<std::string> order;
    for (const OrderTerm& term : shape.order) {
        if (term.position > columns) return false;
        order.push_back(term.position ? U16ToUtf8(single_->ColumnName(term.position - 1)) : term.name);
    }
    {
        StmtHandle st = PrepareOn(first, "SELECT name, \"notnull\", type FROM pragma_table_info(?1, 'main') WHERE pk > 0");
        if (!st) return false;
        sqlite3_bind_text(st.get(), 1, table.c_str(), -1, SQLITE_TRANSIENT);
        std::vector<std::string> key;
        bool nullable = false;
        while (sqlite3_step(st.get()) == SQLITE_ROW) {
            key.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
            const char* type = reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 2));
            if (!sqlite3_column_int(st.get(), 1) && !SameName(type ? type : "", "INTEGER")) nullable = true;
        }
        // Only a key without NULLs orders every row in one way.
        if (key.empty() || nullable) return false;
        for (const std::string& k : key)
            if (std::none_of(order.begin(), order.end(), [&](const std::string& o) { return SameName(o, k); })) return false;
    }
    const std::string& key = order.front();

    // The ranges: equal spans of the first order column's values.
    const std::optional<std::int64_t> low = KeyEnd(first, table, key, false);
    const std::optional<std::int64_t> high = KeyEnd(first, table, key, true);
    if (!low || !high || *high < *low) return false;
    const std::int64_t rows = RowEstimate(first, table);
    const std::int64_t minRows = options.minRows > 0 ? options.minRows : kMinRowsDefault;
    const std::int64_t rangeRows = options.rangeRows > 0 ? options.rangeRows : kRangeRowsDefault;
    if (rows < minRows) return false;
    const __int128 span = static_cast<__int128>(*high) - *low + 1;
    __int128 wanted = (rows + rangeRows - 1) / rangeRows;
    wanted = std::min<__int128>({wanted, static_cast<__int128>(kMaxRanges), span});
    if (rows <= rangeRows || wanted < 2) return false;
    const __int128 width = (span + wanted - 1) / wanted;
    std::vector<std::int64_t> bounds;
    for (__int128 b = *low; b <= *high; b += width) bounds.push_back(static_cast<std::int64_t>(b));
    bounds.push_back(static_cast<std::int64_t>(static_cast<__int128>(*high) + 1));

    // Every reader's statement: the same one within a range of the key.
    const std::string rangeSql = "SELECT * FROM " + SqlQuoteName(table) + " WHERE " + SqlQuoteName(key) + " >= ?1 AND " +
                                 SqlQuoteName(key) + " < ?2 " + shape.orderText;
    for (Reader& reader : readers) {
        reader.stmt = PrepareOn(reader.db.get(), rangeSql);
        if (!reader.stmt || sqlite3_column_count(reader.stmt.get()) != columns) return false;
    }
    for (int i = 0; i < columns; ++i) {
        // A column of no declared type takes its kind from its values: one statement must read it.
        const char* decl = sqlite3_column_decltype(readers.front().stmt.get(), i);
        if (!decl) return false;
        shared->kinds.push_back(KindOfDeclared(decl));
    }
    Exec(guard.get(), "ROLLBACK");
    guard.reset();

    shared->user = statement.user;
    shared->oracleSql = statement.oracleSql;
    shared->bounds = std::move(bounds);
    shared->ranges = std::vector<Range>(shared->bounds.size() - 1);
    shared->maxBuffered = kPiecesPerReader * count;
    shared_ = std::move(shared);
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

std::optional<std::string> KeyRangeReadTable(std::string_view sqliteSql) {
    std::optional<Shape> shape = ShapeOf(sqliteSql);
    if (!shape) return std::nullopt;
    return shape->table;
}

std::unique_ptr<DbCursor> SplitKeyRangeRead(KeyRangeStatement statement, std::unique_ptr<DbCursor> single,
                                            const KeyRangeOptions& options, bool& split) {
    split = false;
    const std::optional<Shape> shape = ShapeOf(statement.sqliteSql);
    if (!shape || ReaderCount(options) < 2) return single;
    auto cursor = std::make_unique<KeyRangeCursor>(std::move(single), std::move(statement.finished));
    if (!cursor->Start(statement, *shape, options)) return cursor->TakeSingle();
    split = true;
    return cursor;
}
