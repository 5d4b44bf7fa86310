#include "model/CMyLine.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include "platform/FileIo.h"
#include "platform/MsgBox.h"

namespace {
// calloc gives zero-filled memory without clearing pages that are fresh from the system.
struct BlockFree {
    void operator()(unsigned char* p) const { std::free(p); }
};
}  // namespace

// One pooled block. Its memory is zero-filled when allocated and never moves
// while it lives, so item addresses stay valid until the item itself moves.
// A small list allocates each block by itself; a big one carves its blocks
// from large regions (slabs), which go back to the system when their last
// block is freed.
struct CMyLine::Block {
    std::unique_ptr<unsigned char, BlockFree> own;  // a block allocated by itself
    unsigned char* data = nullptr;                  // none once the block was freed
    int used = 0;   // bytes taken from the start (item starts rounded up to 8)
    int size = 0;   // bytes in the block
    int items = 0;  // items whose bytes lie in this block
    int slab = -1;  // the slab its bytes lie in, or -1
};

struct CMyLine::Slab {
    LargeRegion mem;
    std::size_t used = 0;  // bytes carved from the start
    int blocks = 0;        // live blocks in it
};

namespace {

constexpr int kSlack = 10;         // room an item gets beyond its length when placed
constexpr int kAlign = 8;          // item starts, so records and text read in place
constexpr int kMaxItem = INT_MAX - 64;
constexpr int kTextLine = 1024;    // a text line longer than this is cut into items
constexpr std::size_t kChunk = 2048;
constexpr int kBinBuffer = 1024;   // first read buffer of a list file
constexpr int kBinSpare = 3;

const char16_t kCaution[] = u"注意";

// A list whose blocks passed this many bytes takes further blocks from slabs,
// each a quarter of what the list holds, within these bounds.
constexpr std::size_t kSlabFrom = std::size_t{1} << 20;
constexpr std::size_t kSlabMin = LargeRegion::kHugePage;
constexpr std::size_t kSlabMax = std::size_t{64} << 20;

int AlignUp(int n) { return (n + (kAlign - 1)) & ~(kAlign - 1); }

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

FilePtr OpenRead(std::u16string_view path) {
    return FilePtr(std::fopen(NativePath(path).c_str(), "rb"));
}

void PutInt32(std::string& out, std::int32_t v) {
    auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((u >> (8 * i)) & 0xFF));
}

bool ReadInt32(std::FILE* f, std::int32_t& v) {
    unsigned char b[4];
    if (std::fread(b, 1, 4, f) != 4) return false;
    std::uint32_t u = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<std::uint32_t>(b[3]) << 24);
    v = static_cast<std::int32_t>(u);
    return true;
}

// Bytes left between the current position and the end, or -1 when the
// stream cannot tell (a pipe).
long long RemainingBytes(std::FILE* f) {
    long pos = std::ftell(f);
    if (pos < 0) return -1;
    if (std::fseek(f, 0, SEEK_END) != 0) return -1;
    long end = std::ftell(f);
    std::fseek(f, pos, SEEK_SET);
    if (end < pos) return -1;
    return static_cast<long long>(end) - pos;
}

}  // namespace

CMyLine::CMyLine(int minBlockSize) : minBlock_(std::max(minBlockSize, 0)) {
    blocks_.reserve(10);
    if (!NewBlock(minBlock_)) blocks_.emplace_back();  // an empty block 0: every item gets a new block
    current_ = 0;
}

CMyLine::~CMyLine() = default;

unsigned char* CMyLine::SlabRoom(std::size_t bytes, int& slab) {
    if (blockBytes_ < kSlabFrom) return nullptr;
    const std::size_t need = static_cast<std::size_t>(AlignUp(static_cast<int>(bytes)));
    if (!slabs_.empty()) {
        Slab& last = slabs_.back();
        if (last.mem && last.mem.Size() - last.used >= need) {
            slab = static_cast<int>(slabs_.size()) - 1;
            unsigned char* p = last.mem.Data() + last.used;
            last.used += need;
            return p;
        }
    }
    LargeRegion mem(std::max(need, std::clamp(blockBytes_ / 4, kSlabMin, kSlabMax)), true);
    if (!mem) return nullptr;
    try {
        slabs_.push_back(Slab{std::move(mem), need, 0});
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // The slab that stops taking blocks goes when nothing lies in it.
    if (slabs_.size() >= 2 && slabs_[slabs_.size() - 2].blocks == 0) slabs_[slabs_.size() - 2].mem = LargeRegion();
    slab = static_cast<int>(slabs_.size()) - 1;
    return slabs_.back().mem.Data();
}

bool CMyLine::NewBlock(int size) {
    const std::size_t bytes = static_cast<std::size_t>(std::max(size, 1));
    try {
        Block b;
        b.data = SlabRoom(bytes, b.slab);
        if (!b.data) {
            b.own.reset(static_cast<unsigned char*>(std::calloc(bytes, 1)));
            if (!b.own) return false;
            b.data = b.own.get();
        }
        b.size = size;
        blocks_.push_back(std::move(b));
    } catch (const std::bad_alloc&) {
        return false;  // a slab's room taken for it stays unused
    }
    blockBytes_ += bytes;
    if (blocks_.back().slab >= 0) ++slabs_[static_cast<std::size_t>(blocks_.back().slab)].blocks;
    int previous = current_;
    current_ = static_cast<int>(blocks_.size()) - 1;
    // The block that stops being current is freed when nothing lies in it.
    if (previous != current_ && previous != 0 && previous < current_ && blocks_[previous].items == 0)
        FreeBlock(previous);
    return true;
}

void CMyLine::FreeBlock(int index) {
    assert(index > 0 && index < GetBlockCount());  // block 0 lives as long as the list
    Block& b = blocks_[index];
    assert(b.slab < static_cast<int>(slabs_.size()));
    if (b.slab >= 0) {
        Slab& s = slabs_[static_cast<std::size_t>(b.slab)];
        // The last slab still gives room to new blocks; it goes with the list.
        if (--s.blocks == 0 && static_cast<std::size_t>(b.slab) + 1 < slabs_.size()) s.mem = LargeRegion();
    }
    b.own.reset();
    b.data = nullptr;
    b.slab = -1;
    b.used = 0;
    b.size = 0;
    b.items = 0;
}

void CMyLine::ReleaseFrom(int block) {
    if (block < 0 || block >= static_cast<int>(blocks_.size())) return;
    Block& b = blocks_[block];
    assert(b.items > 0 && b.data);  // the released item lay in this live block
    if (b.items > 0) --b.items;
    if (b.items == 0 && block != 0 && block != current_) FreeBlock(block);
}

void CMyLine::FreeAll() {
    items_ = ItemTable();
    blocks_ = std::vector<Block>();
    slabs_ = std::vector<Slab>();
    blockBytes_ = 0;
    current_ = 0;
}

void CMyLine::Clear() {
    FreeAll();
    blocks_.reserve(10);
    if (!NewBlock(minBlock_)) blocks_.emplace_back();
    current_ = 0;
}

int CMyLine::GetCount() const { return static_cast<int>(items_.size()); }

void CMyLine::Reserve(int n) {
    if (n <= GetCount()) return;
    try {
        items_.reserve(static_cast<std::size_t>(n));
    } catch (const std::exception&) {
        // Only a hint: the table grows as items come.
    }
}

// The notice when the item table cannot grow.
static void ItemTableFull() { MsgBox(kCaution, u"メモリが足りません。", MsgStyle::OkExclamation); }

// Appends empty items until the list has n of them; false (with the notice)
// when the item table cannot grow.
template <class Table>
static bool GrowItems(Table& items, std::size_t n) {
    if (items.size() >= n) return true;
    if (n == items.size() + 1 && n <= items.capacity()) {
        items.emplace_back();  // the common case: one item appended
        return true;
    }
    try {
        if (n > items.capacity()) items.reserve(std::max(n, items.capacity() * 2));
        items.resize(n);
    } catch (const std::exception&) {  // out of memory or beyond what a vector can hold
        ItemTableFull();
        return false;
    }
    return true;
}

int CMyLine::Set(int index, const void* data, int len) {
    return Store(index, data, data ? len : 0, len, -1);
}

int CMyLine::Store(int index, const void* data, int dataLen, int len, int textLen) {
    if (index < 0 || len < 0 || len > kMaxItem) return 0;
    if (!GrowItems(items_, static_cast<std::size_t>(index) + 1)) return 0;

    LINE_ENTRY& e = items_[index];
    unsigned char* p = nullptr;
    int newBlock = -1;
    if (e.ptr && len + 3 < e.cap) {
        p = e.ptr;  // fits where it is
    } else {
        const int need = len + kSlack;
        assert(current_ >= 0 && current_ < GetBlockCount());
        int start = AlignUp(blocks_[current_].used);
        if (!blocks_[current_].data || start > blocks_[current_].size || need > blocks_[current_].size - start) {
            if (!NewBlock(std::max(need, minBlock_))) return 0;
            start = 0;
        }
        Block& b = blocks_[current_];
        assert(b.data && start >= 0 && start % kAlign == 0 && need <= b.size - start);  // the item fits its block
        p = b.data + start;
        b.used = start + need;
        ++b.items;
        newBlock = current_;
    }

    // Copied before the old space can be released: the data may be the item's own bytes.
    if (data && dataLen > 0) std::memmove(p, data, static_cast<std::size_t>(dataLen));
    if (data && dataLen < len) std::memset(p + dataLen, 0, static_cast<std::size_t>(len - dataLen));
    p[len] = 0;
    p[len + 1] = 0;

    if (newBlock >= 0) {
        const bool hadData = e.ptr != nullptr;
        const int oldBlock = e.block;
        e.ptr = p;
        e.block = newBlock;
        e.cap = len + kSlack;
        if (hadData) ReleaseFrom(oldBlock);
    }
    e.len = len;
    e.textLen = textLen;
    return 1;
}

int CMyLine::Add(const void* data, int len) { return Set(GetCount(), data, len); }

int CMyLine::SetStr(int index, std::u16string_view text) {
    if (text.size() >= static_cast<std::size_t>(kMaxItem / 2)) return 0;
    const int chars = static_cast<int>(text.size());
    // The text and its terminating zero character.
    static constexpr char16_t kNone[1] = {0};
    const void* data = chars > 0 ? static_cast<const void*>(text.data()) : static_cast<const void*>(kNone);
    // Its length is kept, so reading it back needs no search for the zero.
    const int textLen = static_cast<int>(std::min(text.find(u'\0'), text.size()));
    return Store(index, data, chars * 2, (chars + 1) * 2, textLen);
}

unsigned char* CMyLine::GetPtr(int index) {
    if (index < 0 || index >= GetCount()) return nullptr;
    items_[index].textLen = -1;  // the caller may change the bytes
    return items_[index].ptr;
}

const unsigned char* CMyLine::GetPtr(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return items_[index].ptr;
}

std::u16string_view CMyLine::GetStr(int index) const {
    static constexpr char16_t kEmpty[1] = {0};
    const unsigned char* p = GetPtr(index);
    if (!p) return std::u16string_view(kEmpty, 0);
    const auto* s = reinterpret_cast<const char16_t*>(p);
    if (items_[index].textLen >= 0) return std::u16string_view(s, static_cast<std::size_t>(items_[index].textLen));
    // Up to the first zero character, never past the item's own bytes and
    // the two zero bytes that follow them.
    const std::size_t limit = (static_cast<std::size_t>(items_[index].len) + 1) / 2;
    std::size_t n = 0;
    while (n < limit && s[n] != 0) ++n;
    return std::u16string_view(s, n);
}

const LINE_ENTRY* CMyLine::GetEntry(int index) const {
    if (index < 0 || index >= GetCount()) return nullptr;
    return &items_[index];
}

void CMyLine::MakeRoom(int index) {
    if (index < 0) return;
    if (index < GetCount()) {
        InsertLines(index, 1);
    } else {
        GrowItems(items_, static_cast<std::size_t>(index) + 1);
    }
}

void CMyLine::InsertLines(int index, int n) {
    if (n <= 0 || index < 0) return;
    if (index >= GetCount()) {
        GrowItems(items_, static_cast<std::size_t>(index) + static_cast<std::size_t>(n));
        return;
    }
    try {
        items_.insert(items_.begin() + index, static_cast<std::size_t>(n), LINE_ENTRY{});
    } catch (const std::exception&) {
        ItemTableFull();
    }
}

void CMyLine::Delete(int index) {
    if (index < 0 || index >= GetCount()) return;
    const LINE_ENTRY e = items_[index];
    items_.erase(items_.begin() + index);
    if (e.ptr) ReleaseFrom(e.block);
}

int CMyLine::Swap(int i, int j) {
    const int n = GetCount();
    if (i < 0 || j < 0 || i >= n || j >= n) return 0;
    std::swap(items_[i], items_[j]);
    return 1;
}

int CMyLine::GetBlockSize(int block) const {
    if (block < 0 || block >= GetBlockCount()) return 0;
    return blocks_[block].data ? blocks_[block].size : 0;
}

int CMyLine::GetBlockCount() const { return static_cast<int>(blocks_.size()); }

std::size_t CMyLine::MemoryBytes() const {
    std::size_t n = items_.capacity() * sizeof(LINE_ENTRY) + blocks_.capacity() * sizeof(Block);
    for (const Block& b : blocks_)
        if (b.data) n += static_cast<std::size_t>(b.size);
    return n;
}

// ---- text files ------------------------------------------------------------

int CMyLine::LoadText(std::u16string_view path) {
    Clear();
    FilePtr f = OpenRead(path);
    if (!f) return -1;

    std::u16string line;
    line.reserve(kTextLine);
    int stored = 0;
    auto store = [&]() {
        if (!SetStr(GetCount(), line)) return false;
        ++stored;
        line.clear();
        return true;
    };

    unsigned char chunk[kChunk];
    for (;;) {
        std::size_t got = std::fread(chunk, 1, kChunk, f.get());
        if (got < kChunk && std::ferror(f.get())) {
            MsgBox(kCaution, u"読込失敗", MsgStyle::OkExclamation);
            got -= got % 2;
            // What was read before the failure still counts, then the file ends.
        }
        const std::size_t chars = got / 2;  // an odd last byte is ignored
        for (std::size_t i = 0; i < chars; ++i) {
            const char16_t c = static_cast<char16_t>(chunk[2 * i] | (chunk[2 * i + 1] << 8));
            if (c == u'\r') {
                if (!store()) return -2;
            } else if (c == u'\n') {
                // Dropped wherever it stands (the LF of CR LF included).
            } else {
                line.push_back(c);
                if (line.size() >= static_cast<std::size_t>(kTextLine) && !store()) return -2;
            }
        }
        if (got < kChunk) break;
    }
    if (!line.empty() && !store()) return -2;
    return stored;
}

int CMyLine::SaveText(std::u16string_view path) const {
    SaveFile out;
    if (!out.Open(path)) return -1;
    std::string buf;
    buf.reserve(64 * 1024);
    auto flush = [&]() {
        bool ok = out.Write(buf.data(), buf.size());
        buf.clear();
        return ok;
    };
    auto put = [&](char16_t c) {
        buf.push_back(static_cast<char>(c & 0xFF));
        buf.push_back(static_cast<char>(c >> 8));
    };
    const int n = GetCount();
    for (int i = 0; i < n; ++i) {
        for (char16_t c : GetStr(i)) put(c);
        put(u'\r');
        put(u'\n');
        if (buf.size() >= 60 * 1024 && !flush()) return -2;
    }
    if (!flush()) return -2;
    if (!out.Commit()) return -2;
    return n;
}

// ---- list files ------------------------------------------------------------

int CMyLine::LoadBin(std::FILE* file) {
    Clear();
    if (!file) return -3;
    char head[2];
    if (std::fread(head, 1, 2, file) != 2 || head[0] != 'L' || head[1] != 'I') return -3;
    std::int32_t version = 0;
    ReadInt32(file, version);  // any version is read alike

    std::vector<unsigned char> buffer;
    try {
        buffer.resize(kBinBuffer + kBinSpare);
    } catch (const std::bad_alloc&) {
        MsgBox(kCaution, u"メモリが足りません。(-070106)", MsgStyle::Ok);
        return -4;
    }

    // A corrupt length must never make us allocate more than the file holds:
    // with a known size a length beyond the rest of the file ends the list;
    // without one (a pipe) the buffer grows only as the bytes arrive.
    long long remaining = RemainingBytes(file);
    // 1 read, 0 cut off, -5 out of memory.
    auto readItem = [&](std::size_t len) -> int {
        try {
            if (len >= buffer.size() - kBinSpare && remaining >= 0) buffer.resize(len + kBinBuffer + kBinSpare);
            std::size_t got = 0;
            while (got < len) {
                std::size_t want = remaining >= 0 ? len - got : std::min<std::size_t>(len - got, 1 << 16);
                if (buffer.size() < got + want + kBinSpare) buffer.resize(got + want + kBinSpare);
                std::size_t r = std::fread(buffer.data() + got, 1, want, file);
                got += r;
                if (r < want) return 0;
            }
        } catch (const std::bad_alloc&) {
            MsgBox(kCaution, u"メモリが足りません。(-070106b)", MsgStyle::Ok);
            return -5;
        }
        return 1;
    };

    int count = 0;
    for (;;) {
        std::int32_t len = 0;
        if (!ReadInt32(file, len) || len == -1) break;
        if (remaining >= 0) remaining -= 4;
        if (len < -1) break;                           // not a length: the list ends here
        if (remaining >= 0 && len > remaining) break;  // cut off inside this item
        if (len > kMaxItem) break;
        if (len > 0) {
            int r = readItem(static_cast<std::size_t>(len));
            if (r < 0) return r;
            if (r == 0) break;
            if (remaining >= 0) remaining -= len;
        }
        if (!Add(buffer.data(), len)) return -2;
        ++count;
    }
    return count;
}

int CMyLine::LoadBinFile(std::u16string_view path) {
    FilePtr f = OpenRead(path);
    if (!f) {
        Clear();
        return -1;
    }
    return LoadBin(f.get());
}

// The list file's bytes, in pieces handed to a writer; false when it failed.
template <typename Table, typename Writer>
static bool WriteListBin(const Table& items, Writer&& write) {
    std::string buf;
    buf.reserve(64 * 1024);
    buf.append("LI", 2);
    PutInt32(buf, 1);
    for (const LINE_ENTRY& e : items) {
        const int len = e.ptr ? e.len : 0;
        PutInt32(buf, len);
        if (len > 0) {
            if (buf.size() + static_cast<std::size_t>(len) > 64 * 1024) {
                if (!write(buf.data(), buf.size())) return false;
                buf.clear();
                if (len > 32 * 1024) {
                    if (!write(e.ptr, static_cast<std::size_t>(len))) return false;
                    continue;
                }
            }
            buf.append(reinterpret_cast<const char*>(e.ptr), static_cast<std::size_t>(len));
        }
    }
    PutInt32(buf, -1);
    return write(buf.data(), buf.size());
}

int CMyLine::SaveBin(std::FILE* file) const {
    if (!file) return -1;
    WriteListBin(items_, [file](const void* p, std::size_t n) { return std::fwrite(p, 1, n, file) == n; });
    return GetCount();
}

int CMyLine::SaveBinFile(std::u16string_view path) const {
    SaveFile out;
    if (!out.Open(path)) return -1;
    if (!WriteListBin(items_, [&out](const void* p, std::size_t n) { return out.Write(p, n); })) return -1;
    if (!out.Commit()) return -1;
    return GetCount();
}
