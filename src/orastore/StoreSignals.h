// What the sessions of one store tell each other beyond SQLite's own locks,
// through locks on one small file in the store's folder (locks of the open
// file, so two sessions of one process see each other's, and a process that
// ends takes its locks with it).
//
// A schema file keeps a rollback journal: no commit completes while anyone
// reads the file. A read in key ranges (a big table's open) marks that it
// holds the file; a session waiting for a lock marks that it waits. A read
// that sees a session waiting reads the rest of its rows at once, without
// waiting for its client, and lets go of the file; a session that waits for
// longer than its usual time goes on waiting while such a read holds the file.
#pragma once

#include <chrono>
#include <memory>
#include <string>

struct sqlite3;

// The store's signal file.
std::string StoreSignalsPath(const std::string& folder);

// One hold on the signal file (none when it can be neither made nor opened:
// then nothing is marked and nothing is seen).
class StoreSignals {
public:
    explicit StoreSignals(const std::string& path);
    ~StoreSignals();
    StoreSignals(const StoreSignals&) = delete;
    StoreSignals& operator=(const StoreSignals&) = delete;

    // This hold marks a read under way that lets go of the file when it
    // sees a session waiting, until it goes or the mark is taken back.
    void MarkReading(bool reading = true);
    struct Reading {
        explicit Reading(StoreSignals& s) : signals(s) { signals.MarkReading(); }
        ~Reading() { signals.MarkReading(false); }
        Reading(const Reading&) = delete;
        Reading& operator=(const Reading&) = delete;
        StoreSignals& signals;
    };
    // A read in key ranges under way somewhere else.
    bool SomeoneReads() const;
    // This hold marks a session waiting for a lock, or no longer.
    void MarkWaiting(bool waiting);
    // A session waiting for a lock somewhere else.
    bool SomeoneWaits() const;

private:
    int fd_ = -1;
};

// A session's wait for another session's lock: its usual time, and while a
// read in key ranges holds the file (it lets go once it sees the wait), up
// to a longer one. Installed as the connection's busy handler; it must live
// as long as the connection.
class StoreBusyWait {
public:
    static constexpr std::chrono::milliseconds kUsual{5000};
    static constexpr std::chrono::milliseconds kForAReader{120000};

    explicit StoreBusyWait(std::string path) : path_(std::move(path)) {}
    static std::unique_ptr<StoreBusyWait> Install(sqlite3* db, const std::string& folder);

private:
    static int Wait(void* self, int tries);
    StoreSignals& Signals();

    std::string path_;
    std::unique_ptr<StoreSignals> signals_;  // opened at the first wait
    std::chrono::steady_clock::time_point since_;
};
