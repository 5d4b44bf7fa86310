#include "orastore/StoreSignals.h"

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <thread>

namespace {

// The bytes of the signal file that are locked.
constexpr off_t kReading = 0;
constexpr off_t kWaiting = 1;

struct flock OneByte(off_t byte, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = byte;
    lock.l_len = 1;
    return lock;
}

bool Lock(int fd, off_t byte, short type) {
    struct flock lock = OneByte(byte, type);
    return fd >= 0 && fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether another open of the file holds a lock on the byte.
bool Held(int fd, off_t byte) {
    struct flock lock = OneByte(byte, F_WRLCK);
    return fd >= 0 && fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

}  // namespace

std::string StoreSignalsPath(const std::string& folder) { return folder + "/store.signals"; }

StoreSignals::StoreSignals(const std::string& path) {
    fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC);  // a folder others may write
}

StoreSignals::~StoreSignals() {
    if (fd_ >= 0) close(fd_);
}

void StoreSignals::MarkReading(bool reading) { Lock(fd_, kReading, reading ? F_RDLCK : F_UNLCK); }
bool StoreSignals::SomeoneReads() const { return Held(fd_, kReading); }
void StoreSignals::MarkWaiting(bool waiting) { Lock(fd_, kWaiting, waiting ? F_RDLCK : F_UNLCK); }
bool StoreSignals::SomeoneWaits() const { return Held(fd_, kWaiting); }

std::unique_ptr<StoreBusyWait> StoreBusyWait::Install(sqlite3* db, const std::string& folder) {
    auto wait = std::make_unique<StoreBusyWait>(StoreSignalsPath(folder));
    sqlite3_busy_handler(db, &StoreBusyWait::Wait, wait.get());
    return wait;
}

StoreSignals& StoreBusyWait::Signals() {
    if (!signals_) signals_ = std::make_unique<StoreSignals>(path_);
    return *signals_;
}

// SQLite asks again after each pause while the lock is held; 0 gives up
// (SQLITE_BUSY). The pauses grow as SQLite's own do, to 25 ms.
int StoreBusyWait::Wait(void* self, int tries) {
    auto& wait = *static_cast<StoreBusyWait*>(self);
    const auto now = std::chrono::steady_clock::now();
    if (tries == 0) wait.since_ = now;
    const auto waited = now - wait.since_;
    StoreSignals& signals = wait.Signals();
    if (waited >= kUsual && (waited >= kForAReader || !signals.SomeoneReads())) return 0;
    static constexpr std::array<int, 7> kPauseMs{1, 2, 5, 10, 15, 20, 25};
    const int pause = kPauseMs[static_cast<std::size_t>(std::min<int>(tries, kPauseMs.size() - 1))];
    signals.MarkWaiting(true);
    std::this_thread::sleep_for(std::chrono::milliseconds(pause));
    signals.MarkWaiting(false);
    return 1;
}
