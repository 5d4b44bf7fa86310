// The one list container of the program: an indexed list of byte items (wide
// strings with their terminating zero, or fixed-size records) whose bytes live
// in a few large pooled blocks instead of one allocation per item.
#pragma once

#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/LargeMemory.h"

// One item: where its bytes are, how many, in which block, and its room.
struct LINE_ENTRY {
    unsigned char* ptr = nullptr;  // none while the item holds no data
    int len = 0;                   // bytes stored
    int block = 0;                 // index of the block that holds the bytes
    int cap = 0;                   // bytes of room (length at placement + 10)
    int textLen = -1;              // characters before the first zero, known only while the
                                   // item holds what SetStr stored (else -1: found by reading)
};

class CMyLine {
public:
    // Minimum block sizes used by the program.
    static constexpr int kRowsBlock = 5000;      // rows of a record set
    static constexpr int kSheetTabsBlock = 1000; // a data window's sheet-tab records
    static constexpr int kDefaultBlock = 2048;   // every other list

    explicit CMyLine(int minBlockSize = kDefaultBlock);
    ~CMyLine();
    CMyLine(const CMyLine&) = delete;
    CMyLine& operator=(const CMyLine&) = delete;

    void Clear();
    int GetCount() const;
    // Room in the item table for n items, so that a list of a known size
    // fills without moving its table; a request that cannot be met is dropped.
    void Reserve(int n);

    // Stores len bytes as item index (data may be null: room reserved, not written).
    // 1 on success, 0 when memory could not be had (the item is unchanged).
    int Set(int index, const void* data, int len);
    int Add(const void* data, int len);
    // Stores the text with its terminating zero character.
    int SetStr(int index, std::u16string_view text);

    // The item's bytes; nullptr outside 0..count-1 or when the item holds no data.
    // Item bytes start on an 8-byte boundary, so fixed-size records can be read in place.
    // Write an item's bytes only through this non-const form, and only until the
    // item is stored again (it forgets the item's known text length).
    unsigned char* GetPtr(int index);
    const unsigned char* GetPtr(int index) const;
    // The item as text up to its first zero character; empty when missing.
    // Valid until the item or the list changes.
    std::u16string_view GetStr(int index) const;
    // The item record; nullptr when index >= count or index < 0.
    const LINE_ENTRY* GetEntry(int index) const;

    void MakeRoom(int index);
    void InsertLines(int index, int n);
    void Delete(int index);
    int Swap(int i, int j);

    // Text file: UTF-16LE lines ended by CR LF, no byte-order mark.
    int LoadText(std::u16string_view path);
    int SaveText(std::u16string_view path) const;

    // Pool accounting: the size in bytes of a block (0 once freed or outside the
    // table), the number of block slots, and every byte the list holds (blocks
    // plus both tables).
    int GetBlockSize(int block) const;
    int GetBlockCount() const;
    std::size_t MemoryBytes() const;

    // ListBinFile: "LI", int32 version, per item int32 length and bytes, int32 -1.
    int LoadBin(std::FILE* file);
    int LoadBinFile(std::u16string_view path);
    int SaveBin(std::FILE* file) const;
    int SaveBinFile(std::u16string_view path) const;

private:
    struct Block;
    struct Slab;
    using ItemTable = std::vector<LINE_ENTRY, LargeAllocator<LINE_ENTRY>>;
    // Stores an item of len bytes; the first dataLen come from data, the rest
    // are zeroed (data null: room reserved, not written).
    int Store(int index, const void* data, int dataLen, int len, int textLen);
    bool NewBlock(int size);
    // Zero-filled room for a block from the list's large regions; nullptr
    // (slab unchanged) when the list is still small or no region could be had.
    unsigned char* SlabRoom(std::size_t bytes, int& slab);
    void FreeBlock(int index);
    void ReleaseFrom(int block);  // the block lost one item; free it when it holds none
    void FreeAll();

    int minBlock_;
    std::vector<Block> blocks_;
    std::vector<Slab> slabs_;      // large regions the blocks of a big list are carved from
    std::size_t blockBytes_ = 0;   // bytes of every block made so far
    int current_ = 0;
    ItemTable items_;
};
