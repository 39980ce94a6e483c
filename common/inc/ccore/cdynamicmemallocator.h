#pragma once
// The general allocator of every pool: boundary-tagged blocks, 96 size bins of free blocks
// with a mask of the non-empty ones, merging of neighbours on free, alignments of 4 to 32,
// a usage limit with a warning at 95 %, overwrite checks, a leak report and block allocations.
//
// Bins by a free block's data size s: s <= 256: s / 8 - 1; up to 4,352: 31 + (s - 256) / 128;
// up to 12,544: 63 + (s - 4,352) / 512; up to 45,312: 79 + (s - 12,544) / 2,048; above: 95.
// Bins 0-31 are unsorted; bins 32-95 are sorted by size, smallest first.
//
// Free lists: bins 0-31 are one list each (new blocks in front). Each 8-byte size of bins 32-94
// has a list of its own, so such a bin is its lists in size order, each newest first: a block
// joins its bin without a walk and the bin's smallest block is the head of its lowest non-empty
// list, found by a bit scan. Bin 95 (45,312 bytes and up, few blocks) is one sorted list.

#include "ccore/cdynamicmemtag.h"
#include "ccore/cmemallocator.h"

class cDynamicMemAllocator : public cMemAllocator {
public:
    static constexpr int NUM_BINS = 96;
    static constexpr int NUM_LISTS = 32 + (45312 - 384) / 8 + 1;
    // Smallest data size of a block: a free block holds its bin link and the previous-size
    // word of the next block (8 bytes on a 32-bit host, 16 on a 64-bit one).
    static constexpr uint32_t MIN_ALLOC_SIZE = ((sizeof(void*) + 4 + 7) / 8) * 8;
    // Bytes of a tag as the block layout counts them: previous size, hdr, link.
    static constexpr uint32_t TAG_SPAN = 4 + sizeof(cDynamicMemHdr) + sizeof(void*);

    // With size > 0 the region is made at once (in externalMemory when given).
    cDynamicMemAllocator(const char* name, uint32_t size, uint32_t flags, void* externalMemory = nullptr);
    // Reports leaks while the region is still there.
    ~cDynamicMemAllocator() override;

    void Reset() override;
    void ReportLeaks() override;
    uint32_t GetUsedSize() override;
    void* Alloc(size_t size, uint32_t align, const char* file, int line) override {
        return Malloc(size, align, file, line);
    }
    void Free(void* p) override;
    cBlockAllocation* BeginBlockAllocation(cBlockAllocation* block) override;
    void EndBlockAllocation(cBlockAllocation* block, cBlockAllocation* previous) override;
    void StopBlockAllocation(bool stop) override;
    float GetSizeFactor() override { return 1.5f; }

    // size bytes rounded up to 16, plus alignment - 4 for the padding; served from the calling
    // thread's block allocation when one is filling. Null for size 0 or when out of memory.
    void* Malloc(size_t size, uint32_t align, const char* file, int line);

    // The bin of a free block of data size s.
    static int GetBin(uint32_t s) {
        if (s <= 256) return s >= 8 ? static_cast<int>(s / 8 - 1) : 0;
        if (s <= 4352) return static_cast<int>((s - 256) / 128 + 31);
        if (s <= 12544) return static_cast<int>((s - 4352) / 512 + 63);
        if (s <= 45312) return static_cast<int>((s - 12544) / 2048 + 79);
        return 95;
    }
    // The free list of a block of data size s.
    static int GetList(uint32_t s) {
        if (s <= 248) return s >= 8 ? static_cast<int>(s / 8 - 1) : 0;
        if (s < 384) return 31;
        if (s < 45312) return static_cast<int>(32 + (s - 384) / 8);
        return NUM_LISTS - 1;
    }
    // The first free list of a bin (0..NUM_BINS; NUM_BINS gives NUM_LISTS).
    static constexpr int GetFirstList(int bin) {
        if (bin <= 32) return bin;
        if (bin <= 63) return 32 + (bin - 32) * 16;
        if (bin <= 79) return 528 + (bin - 63) * 64;
        if (bin <= 95) return 1552 + (bin - 79) * 256;
        return NUM_LISTS;
    }
    // The bin where the search for a request of n bytes (a multiple of 8) starts.
    static int GetStartBin(uint32_t n) {
        if (n == 0) return 0;
        if (n - 1 <= 256) return static_cast<int>((n - 1) / 8);
        if (n - 1 <= 4352) return static_cast<int>((n - 257) / 128 + 32);
        if (n - 1 <= 12544) return static_cast<int>((n - 4353) / 512 + 64);
        if (n - 1 <= 45312) return static_cast<int>((n - 12545) / 2048 + 80);
        return 95;
    }

    // Inspection, for tests and tools: the data sizes of the free blocks of a bin, in list
    // order (up to maxSizes of them); returns how many the bin holds.
    int GetFreeBlocks(int bin, uint32_t* sizes, int maxSizes);
    // The bin mask word (0..2).
    uint32_t GetBinMask(int word) const { return m_anBinMask[word]; }
    // For a live pointer: its block's data size, recorded size and padding words; false when
    // p is no allocation of this allocator.
    bool GetBlockInfo(const void* p, uint32_t* blockSize, uint32_t* recordedSize, int* nPad);

private:
    void* MallocData(uint32_t n, uint32_t align, const char* file, int line);
    void* FreeData(void* p);
    void CheckUsage(uint32_t n);
    cDynamicMemTag* TakeFreeBlock(uint32_t need, uint32_t n, const char* file, int line);
    // The block a search that settled on a non-empty bin takes: the bin's smallest, or in bin 95
    // the smallest of at least need bytes (null when there is none).
    cDynamicMemTag* FirstFit(int bin, uint32_t need);
    // The lowest non-empty free list of first..last; the range must hold one.
    int FindList(int first, int last) const;
    void AddFreeBlock(cDynamicMemTag* tag);
    bool RemoveFreeBlock(cDynamicMemTag* tag);
    void ReportUsage(uint64_t now);
    // A tag lies in the region, 8-aligned, with room for its hdr.
    cMEM_NOSANITIZE bool IsInRegion(const void* tag) const {
        const auto* at = static_cast<const uint8_t*>(tag);
        return at >= m_pStart && at + sizeof(cDynamicMemHdr) <= GetEnd() &&
               !(reinterpret_cast<uintptr_t>(at) & 7);
    }
    // The tag is in the region, carries the magic and its block does not pass the region.
    cMEM_NOSANITIZE bool IsSoundTag(const cDynamicMemTag* tag) const {
        return IsInRegion(tag) && tag->hdr.nMagic == CMEMALLOCATOR_MAGICNUM &&
               tag->hdr.GetSize() <= static_cast<uint32_t>(GetEnd() - reinterpret_cast<const uint8_t*>(tag) -
                                                           sizeof(cDynamicMemHdr));
    }
    // IsSoundTag, asserting "Memory overwrite error!" when it is not.
    bool CheckTag(const cDynamicMemTag* tag) {
        if (IsSoundTag(tag)) [[likely]]
            return true;
        ReportBadTag(tag);
        return false;
    }
    void ReportBadTag(const cDynamicMemTag* tag);
    cDynamicMemTag* FindTag(const void* p);
    void FailAllocation(uint32_t n, const char* file, int line);
    // The calling thread's block allocation, or null.
    cBlockAllocation* GetThreadBlock();
    void* BlockMalloc(cBlockAllocation* block, uint32_t n, size_t size, uint32_t align);
    bool InBlock(const cBlockAllocation* block, const void* p);
    uint8_t* GetEnd() const { return m_pStart + m_nAllocatedSize; }

    cDynamicMemTag* m_apLists[NUM_LISTS] = {};
    uint64_t m_anListMask[(NUM_LISTS + 63) / 64] = {};  // bit l: list l is not empty
    uint32_t m_anBinCount[NUM_BINS] = {};               // free blocks of each bin
    uint32_t m_anBinMask[3] = {};
    uint32_t m_nUsedSize = 0;
    uint32_t m_nWarnSize = 0;  // 95 % of the limit
    const char* m_pLastFile = nullptr;
    uint32_t m_nLastFileId = 0;
    cDynamicMemTag* m_pLastAlloc = nullptr;
    cBlockAllocation* m_pBlock = nullptr;
    uint32_t m_nBlockThread = 0xFFFFFFFFu;
};
