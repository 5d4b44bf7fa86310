// Reading a whole table in the order of its key on several connections at
// once. A sheet's load is one such read: every column of one table (some of
// them through to_char), ordered by its primary key. The rows are cut into ranges of about equal count by
// the values of the key's first column as SQLite orders them (a walk of the
// key gives a cut every so many rows, and goes on beside the readers); reader
// threads, each on a read-only connection of its own, read the ranges (next
// range to the next free reader) and the cursor hands the rows over range
// after range, so the client meets the rows, their order, their texts and any
// error exactly as one statement would give them. A client that gives the
// cursor a row shaper (DbCursor::ShapeRows) has the readers make each row in
// its own form, so its thread only stores them. The readers start at the
// cursor's first Step.
//
// The rule: all readers read one state of the file, and no lock of theirs
// makes another session's commit fail. Their read transactions start while a
// read transaction of our own is open: in a rollback-journal file no commit
// completes meanwhile, in a WAL file the file's data version shows whether one
// did (the set-up is then made once more). The set-up takes no write lock;
// when a read lock cannot be had at once, the file keeps changing, or anything
// else of the set-up fails, the statement is read by its one cursor instead.
// Readers buffer a bounded number of rows ahead of
// the client, the range the client reads included, until another session
// waits for a lock of the store (StoreSignals): then they read every row
// left at once, without waiting for the client, and let go of the file, so
// that its commit goes through. The cursor owns its
// threads and connections: destroying it (the client closing the query, a
// cancelled load) stops and joins them.
#pragma once

#include "dbclient/DbProvider.h"
#include "orastore/OraDialect.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What one read in key ranges did (tests): the rows of each range in the
// key's order, the most rows that waited for the client at once, and whether
// the readers shaped the rows for the client.
struct KeyRangeReport {
    std::vector<std::int64_t> rangeRows;
    std::int64_t mostRowsWaiting = 0;
    bool shaped = false;  // the rows came in the client's form
};

struct KeyRangeOptions {
    unsigned readers = 0;         // reader threads; 0: from the processor count; 1: never split
    std::int64_t rangeRows = 0;   // rows a range aims at; 0: the default
    std::int64_t minRows = 0;     // a table of fewer rows is read by one cursor; 0: the default
    // Runs once the first reader holds its state of the file, before the
    // others take theirs (tests).
    std::function<void()> whileReadersStart = {};
    // Runs when a read in key ranges has handed over its last row (tests).
    std::function<void(const KeyRangeReport&)> whenRead = {};
};

// A statement as the session prepared it.
struct KeyRangeStatement {
    std::string file;              // the session's schema file ("main")
    std::string signalFile;        // the store's signal file (StoreSignals)
    std::string sqliteSql;         // the statement as SQLite runs it
    std::vector<RewrittenOrderTerm> order;  // the terms of its ORDER BY, as the rewriter wrote them
    std::string oracleSql;         // as the client sent it (error texts)
    std::string user;
    OraSessionSettings settings;   // for the dialect's functions on the readers' connections
    // Run where one cursor's statement reaches its end or fails: the rows the
    // session's last change touched.
    std::function<std::int64_t()> finished;
};

// The table a statement of the one shape that is read in key ranges reads
// ("SELECT * FROM t ORDER BY key columns", or a select list of t's columns
// and to_char of its columns in place of *, as a sheet reads long numbers,
// dates and timestamps; the terms of its ORDER BY as the rewriter gives
// them); none for any other statement.
std::optional<std::string> KeyRangeReadTable(std::string_view sqliteSql, const std::vector<RewrittenOrderTerm>& order);

// The cursor that reads the statement in key ranges, owning `single` (its
// columns, and its rows after a Rewind); `single` itself when the statement
// is no plain read of one table of the file in the order of its key, the
// table is smaller than one range, or the readers cannot share one state.
std::unique_ptr<DbCursor> SplitKeyRangeRead(KeyRangeStatement statement, std::unique_ptr<DbCursor> single,
                                            const KeyRangeOptions& options, bool& split);
