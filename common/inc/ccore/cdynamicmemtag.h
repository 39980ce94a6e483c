#pragma once
// The boundary tag of one block of a cDynamicMemAllocator region. In address order:
//   previous size  4 bytes   the previous block's size, valid while that block is free (its last data word)
//   hdr           16 bytes   see cDynamicMemHdr; the tag's address is the hdr's
//   next free      a pointer  link in the block's bin, valid while the block is free (its first data word)
// The next block's hdr follows the data without a gap. The allocator's own code reads tags
// unchecked: in sanitizer builds the tags and free blocks are poisoned.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ccore/cassert.h"
#include "ccore/cmemsanitizer.h"

constexpr uint16_t CMEMALLOCATOR_MAGICNUM = 0x4761;

class cDynamicMemTag;

struct cDynamicMemHdr {
    struct cAllocated {
        uint32_t nFile;          // source-file id (cDynamicMemTag::GetFileName)
        uint32_t nRecordedSize;  // the size the allocation asked for, after rounding
    };
    union {
        cAllocated alloc;           // allocated blocks
        cDynamicMemTag* pPrevFree;  // free blocks: the previous block of the bin
    };
    uint16_t nMagic;  // CMEMALLOCATOR_MAGICNUM
    uint16_t nLine;   // source line; 0 when free
    // Last, so that with no padding it is the word just before the user's pointer.
    uint32_t nSize : 27;     // data size in 4-byte units
    uint32_t bIsFree : 1;    // the block is free
    uint32_t bPrevFree : 1;  // the previous block is free
    uint32_t nPad : 3;       // alignment padding before the user's pointer, in 4-byte words

    static constexpr uint32_t SIZE_BITS = 0x07FFFFFFu;
    static constexpr uint32_t FREE_BIT = 1u << 27;
    static constexpr uint32_t PREV_FREE_BIT = 1u << 28;
    static constexpr uint32_t PAD_SHIFT = 29;

    // The size-and-flags word whole. The allocator changes it only through these, one 32-bit load
    // and store each, so that a load never waits on a narrower store to the same word.
    cMEM_NOSANITIZE uint32_t GetWord() const {
        uint32_t word;
        std::memcpy(&word, reinterpret_cast<const uint8_t*>(this) + WORD_OFFSET, sizeof(word));
        return word;
    }
    cMEM_NOSANITIZE void SetWord(uint32_t word) {
        std::memcpy(reinterpret_cast<uint8_t*>(this) + WORD_OFFSET, &word, sizeof(word));
    }
    // The block's data size in bytes.
    cMEM_NOSANITIZE uint32_t GetSize() const { return (GetWord() & SIZE_BITS) * 4u; }
    cMEM_NOSANITIZE void SetSize(uint32_t bytes) { SetWord((GetWord() & ~SIZE_BITS) | (bytes / 4u)); }
    cMEM_NOSANITIZE void SetFree(bool free) { SetFlag(FREE_BIT, free); }
    cMEM_NOSANITIZE void SetPrevFree(bool free) { SetFlag(PREV_FREE_BIT, free); }

private:
    static constexpr size_t WORD_OFFSET = 12;
    cMEM_NOSANITIZE void SetFlag(uint32_t bit, bool set) {
        SetWord(set ? GetWord() | bit : GetWord() & ~bit);
    }
};
static_assert(sizeof(cDynamicMemHdr) == 16, "the hdr is 16 bytes");

// The size-and-flags word as it is read through the word before a user pointer.
struct cDynamicMemPadWord {
    uint32_t nUnused : 29;
    uint32_t nPad : 3;
};

class cDynamicMemTag {
public:
    cDynamicMemHdr hdr;

    // The tag of a user pointer: steps back over the padding and the hdr; asserts
    // "pHdr->nPad == pTag->hdr.nPad" and gives null when they disagree.
    cMEM_NOSANITIZE static cDynamicMemTag* GetTag(const void* user) {
        const auto* bytes = static_cast<const uint8_t*>(user);
        const auto* pHdr = reinterpret_cast<const cDynamicMemPadWord*>(bytes - 4);
        auto* pTag = reinterpret_cast<cDynamicMemTag*>(const_cast<uint8_t*>(bytes) - 4 * pHdr->nPad -
                                                       sizeof(cDynamicMemHdr));
        cASSERT(pHdr->nPad == pTag->hdr.nPad);
        return pHdr->nPad == pTag->hdr.nPad ? pTag : nullptr;
    }

    // The previous block's size (the word before the hdr).
    cMEM_NOSANITIZE uint32_t GetPrevSize() const { return *reinterpret_cast<const uint32_t*>(Bytes() - 4); }
    cMEM_NOSANITIZE void SetPrevSize(uint32_t size) {
        *reinterpret_cast<uint32_t*>(MutableBytes() - 4) = size;
    }
    // The next block of the bin, valid while free.
    cMEM_NOSANITIZE cDynamicMemTag* GetNextFree() const {
        return *reinterpret_cast<cDynamicMemTag* const*>(Bytes() + sizeof(cDynamicMemHdr));
    }
    cMEM_NOSANITIZE void SetNextFree(cDynamicMemTag* tag) {
        *reinterpret_cast<cDynamicMemTag**>(MutableBytes() + sizeof(cDynamicMemHdr)) = tag;
    }
    // Start of the block's data, right after the hdr.
    uint8_t* GetData() const { return const_cast<uint8_t*>(Bytes()) + sizeof(cDynamicMemHdr); }
    // The block that follows this one.
    cMEM_NOSANITIZE cDynamicMemTag* GetNextBlock() const {
        return reinterpret_cast<cDynamicMemTag*>(GetData() + hdr.GetSize());
    }
    // The previous block, found through the previous-size word; valid only while it is free.
    cMEM_NOSANITIZE cDynamicMemTag* GetPrevBlock() const {
        return reinterpret_cast<cDynamicMemTag*>(const_cast<uint8_t*>(Bytes()) - GetPrevSize() -
                                                 sizeof(cDynamicMemHdr));
    }
    // The source file of an allocated block, or null.
    cMEM_NOSANITIZE const char* GetFile() const {
        return hdr.bIsFree ? nullptr : GetFileName(hdr.alloc.nFile);
    }
    cMEM_NOSANITIZE uint32_t GetRecordedSize() const { return hdr.bIsFree ? 0 : hdr.alloc.nRecordedSize; }

    // A 32-bit id for a source-file text (kept by address; the text must outlive its blocks).
    // 0 stands for null and for texts beyond the table's room.
    static uint32_t GetFileId(const char* file);
    // The text of an id; null for 0.
    static const char* GetFileName(uint32_t id);

private:
    const uint8_t* Bytes() const { return reinterpret_cast<const uint8_t*>(this); }
    uint8_t* MutableBytes() { return reinterpret_cast<uint8_t*>(this); }
};
