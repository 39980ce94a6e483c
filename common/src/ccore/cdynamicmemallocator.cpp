/*
 * Hands out memory from one contiguous region, laid out as tagged blocks from the start up to an
 * end marker, so that a block's size leads to the tag of the next one. Free blocks hang on lists
 * grouped into bins by size, and bit masks show which lists and bins hold something. Malloc rounds
 * the request, takes and unlinks a fitting block, splits off what is left over and writes the tag;
 * Free finds the tag from the pointer, merges the block with free neighbours and links the result
 * again. A thread may also run a block allocation, in which requests are first counted, then cut
 * from one reserved block that is later freed whole. The public calls take the lock, while helpers
 * such as MallocData, FreeData and FindTag rely on the caller holding it.
 */
#include "ccore/cdynamicmemallocator.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdio>
#include <iterator>

#include "ccore/cassert.h"
#include "ccore/cbits.h"
#include "ccore/cblockallocation.h"
#include "ccore/clog.h"
#include "ccore/cscopedlock.h"
#include "win32/winthread.h"

namespace {

constexpr uint32_t HDR_SIZE = sizeof(cDynamicMemHdr);
// Value of m_nBlockThread while no thread is inside a block allocation.
constexpr uint32_t NO_THREAD = 0xFFFFFFFFu;
constexpr uint32_t MIN_FREE = cDynamicMemAllocator::MIN_ALLOC_SIZE;
// Larger requests cannot be a block: reject them before the rounding can wrap.
constexpr size_t MAX_REQUEST = 0x1FFFFF00u;
// Bytes a block allocation reserves beyond its count: room for the block's 16-byte alignment.
constexpr uint32_t BLOCK_EXTRA = 12;

inline bool Quiet(uint32_t flags) { return flags & MAF_QUIET; }

}  // namespace

// The bookkeeping steps of Malloc and Free are inlined into them; sanitizer builds keep them apart
// (their unchecked reads cannot be inlined into checked code).
#if defined(KG_ASAN)
#define cMEM_HOT
#else
#define cMEM_HOT inline __attribute__((always_inline))
#endif

// Declares a local object, so the lock is held until the enclosing function returns. It has to
// come before the first use of shared state there.
#define cMEM_LOCK() cScopedLock lock_(&m_lock, (m_nAllocatorFlags & MAF_THREADSAFE) != 0)

cDynamicMemAllocator::cDynamicMemAllocator(const char* name, uint32_t size, uint32_t flags,
                                           void* externalMemory)
    : cMemAllocator(name, flags, 1.05f) {
    if (size > 0) CreateRegion(size, externalMemory);
}

cDynamicMemAllocator::~cDynamicMemAllocator() { ReportLeaks(); }

// -- Region ------------------------------------------------------------------------------

cMEM_NOSANITIZE void cDynamicMemAllocator::Reset() {
    // Drops all allocations without reporting them: pointers handed out earlier must not be used
    // or freed afterwards.
    cMEM_LOCK();
    // Without a region (never made, or released) the bins must not point anywhere.
    std::fill(std::begin(m_apLists), std::end(m_apLists), nullptr);
    std::fill(std::begin(m_anListMask), std::end(m_anListMask), 0u);
    std::fill(std::begin(m_anBinCount), std::end(m_anBinCount), 0u);
    std::fill(std::begin(m_anBinMask), std::end(m_anBinMask), 0u);
    m_nUsedSize = 0;
    m_pLastAlloc = nullptr;
    if (m_nLimit == 0) return;
    cASSERTMSG(m_pStart != NULL, nullptr);
    // clang-format off
    cASSERT(m_nAllocatedSize > 2 * sizeof( cDynamicMemTag ) + MIN_ALLOC_SIZE);
    // clang-format on
    if (!m_pStart || m_nAllocatedSize <= 2 * TAG_SPAN + MIN_ALLOC_SIZE) return;
    m_pBlock = nullptr;
    m_nBlockThread = NO_THREAD;
    m_nAllocatorFlags &= ~MAF_DISABLED;
    // Mark for the early warning in CheckUsage: a limit of 1000000 bytes gives 950000.
    m_nWarnSize = static_cast<uint32_t>(static_cast<double>(m_nLimit) * 0.95);
    cMEM_POISON(m_pStart, m_nAllocatedSize);

    // The end marker is a bare header of size 0 that is not marked free. The last real block thus
    // has a valid tag after it, and merging in FreeData stops there.
    auto* end = reinterpret_cast<cDynamicMemTag*>(GetEnd() - HDR_SIZE);
    end->hdr.alloc = {cDynamicMemTag::GetFileId("<end>"), 0};
    end->hdr.nMagic = CMEMALLOCATOR_MAGICNUM;
    end->hdr.nLine = 0;
    end->hdr.SetWord(0);
    auto* first = reinterpret_cast<cDynamicMemTag*>(m_pStart);
    // Sizes are stored in units of 4 bytes and leave out the header. The two headers subtracted
    // are this block's own and the end marker's. The previous-is-free bit stays clear, so a free
    // of the first block never looks before the region.
    first->hdr.SetWord((m_nAllocatedSize - 2 * HDR_SIZE) / 4);
    AddFreeBlock(first);
}

// -- Tags and bins ------------------------------------------------------------------------

// Asserts on a tag that failed IsSoundTag; kept out of the hot paths.
__attribute__((noinline, cold)) cMEM_NOSANITIZE void cDynamicMemAllocator::ReportBadTag(
    const cDynamicMemTag* tag) {
#if !defined(KG_FINAL)
    // The tag's fields are read only when it lies in the region, so reporting a wild pointer does
    // not itself read through it.
    bool inRegion = IsInRegion(tag);
    uint32_t nMagicNum = inRegion ? tag->hdr.nMagic : 0;
    uint32_t nSize = inRegion ? tag->hdr.GetSize() : 0;
    uint32_t nPoolSize =
        inRegion ? static_cast<uint32_t>(GetEnd() - reinterpret_cast<const uint8_t*>(tag) - HDR_SIZE) : 0;
    cASSERTMSG(nMagicNum == CMEMALLOCATOR_MAGICNUM && nSize <= nPoolSize, "Memory overwrite error!");
#else
    (void)tag;
#endif
}

cMEM_HOT cMEM_NOSANITIZE cDynamicMemTag* cDynamicMemAllocator::FindTag(const void* p) {
    // Turns a user pointer into its tag, or null when the pointer or the tag is not plausible. The
    // range and the multiple of 8 are tested before anything in front of the pointer is read.
    const auto* b = static_cast<const uint8_t*>(p);
    bool inRegion =
        m_pStart && b >= m_pStart + HDR_SIZE && b < GetEnd() && !(reinterpret_cast<uintptr_t>(b) & 7);
    if (inRegion) {
        // The 4 bytes before a user pointer give its padding in 4-byte words; with no padding they
        // are part of the header itself. With a padding of 2, the tag starts 8 bytes plus a header
        // before the pointer, and that too must lie inside the region.
        uint32_t pad = reinterpret_cast<const cDynamicMemPadWord*>(b - 4)->nPad;
        inRegion = b - 4 * pad - HDR_SIZE >= m_pStart;
    }
    cASSERTMSG(inRegion, "Free: pointer outside the allocator's region");
    if (!inRegion) return nullptr;
    cDynamicMemTag* pTag = cDynamicMemTag::GetTag(p);
    return pTag && CheckTag(pTag) ? pTag : nullptr;
}

// Links a block whose size is already set, and tells the block after it. The caller must have
// unlinked any neighbour merged into it.
cMEM_HOT cMEM_NOSANITIZE void cDynamicMemAllocator::AddFreeBlock(cDynamicMemTag* tag) {
    uint32_t size = tag->hdr.GetSize();
    int bin = GetBin(size);
    int list = GetList(size);
    m_anBinMask[bin >> 5] |= 1u << (bin & 31);
    ++m_anBinCount[bin];
    m_anListMask[list >> 6] |= uint64_t(1) << (list & 63);
    // Keeps the size and the previous-is-free bit; the padding of a former allocation is dropped.
    tag->hdr.SetWord((tag->hdr.GetWord() & (cDynamicMemHdr::SIZE_BITS | cDynamicMemHdr::PREV_FREE_BIT)) |
                     cDynamicMemHdr::FREE_BIT);
    tag->hdr.nLine = 0;
    tag->hdr.nMagic = CMEMALLOCATOR_MAGICNUM;
    cDynamicMemTag* prev = nullptr;
    cDynamicMemTag* next = m_apLists[list];
    // Only the last list is kept in ascending size, so that the first block found there that fits
    // is also the smallest. The other lists take new blocks at the head without a walk.
    if (list == NUM_LISTS - 1) [[unlikely]] {
        for (; next && next->hdr.GetSize() < size; next = next->GetNextFree()) prev = next;
    }
    tag->hdr.pPrevFree = prev;
    tag->SetNextFree(next);
    if (next) next->hdr.pPrevFree = tag;
    if (prev)
        prev->SetNextFree(tag);
    else
        m_apLists[list] = tag;

    // The next block records this one's size and that it is free. FreeData needs both to step back
    // from that block and merge.
    cDynamicMemTag* following = tag->GetNextBlock();
    if (!CheckTag(following)) return;
    following->SetPrevSize(size);
    following->hdr.SetPrevFree(true);
}

// Unlinks a block but leaves its free bit and the next block's previous-is-free bit as they were.
// The caller has to settle both, by rewriting the tag as MallocData does or by AddFreeBlock after
// a merge.
cMEM_HOT cMEM_NOSANITIZE bool cDynamicMemAllocator::RemoveFreeBlock(cDynamicMemTag* tag) {
    uint32_t size = tag->hdr.GetSize();
    int list = GetList(size);
    cDynamicMemTag* prev = tag->hdr.pPrevFree;
    cDynamicMemTag* next = tag->GetNextFree();
    // The block is linked where its links say: its neighbours point back at it.
    bool linked = tag->hdr.bIsFree &&
                  (prev ? IsInRegion(prev) && prev->GetNextFree() == tag : m_apLists[list] == tag) &&
                  (!next || (IsInRegion(next) && next->hdr.pPrevFree == tag));
    [[maybe_unused]] cDynamicMemTag* pFreeTag = linked ? tag : nullptr;
    cASSERTMSG(pFreeTag != NULL, nullptr);
    if (!linked) [[unlikely]]
        return false;
    if (prev)
        prev->SetNextFree(next);
    else
        m_apLists[list] = next;
    if (next) next->hdr.pPrevFree = prev;
    if (!m_apLists[list]) m_anListMask[list >> 6] &= ~(uint64_t(1) << (list & 63));
    // A bin can span several lists, so an empty list does not mean an empty bin. The count decides
    // when the bin's bit is cleared.
    int bin = GetBin(size);
    if (--m_anBinCount[bin] == 0) m_anBinMask[bin >> 5] &= ~(1u << (bin & 31));
    return true;
}

// Returns the lowest non-empty list from first to last inclusive, or -1.
cMEM_HOT int cDynamicMemAllocator::FindList(int first, int last) const {
    int word = first >> 6;
    // Hides the lists below first in its word: for first 70 this is word 1 with bits 0 to 5
    // cleared.
    uint64_t bits = m_anListMask[word] & (~uint64_t(0) << (first & 63));
    while (!bits && word < (last >> 6)) bits = m_anListMask[++word];
    int list = word * 64 + std::countr_zero(bits);
    // The word scanned last may also cover lists beyond last, so a hit there counts as none.
    return bits && list <= last ? list : -1;
}

cMEM_HOT cMEM_NOSANITIZE cDynamicMemTag* cDynamicMemAllocator::FirstFit(int bin, uint32_t need) {
    // Bins 0 to 31 have one list each, with the same index as the bin.
    if (bin <= 31) return m_apLists[bin];
    if (bin < NUM_BINS - 1) {
        // The head of the lowest non-empty list is returned without comparing its size with need.
        // The caller must therefore pass a bin whose blocks are all large enough, which is why the
        // search begins at GetStartBin.
        int list = FindList(GetFirstList(bin), GetFirstList(bin + 1) - 1);
        return list >= 0 ? m_apLists[list] : nullptr;
    }
    // The last bin has no upper size, so its blocks have to be compared one by one.
    cDynamicMemTag* pTag = m_apLists[NUM_LISTS - 1];
    while (pTag && pTag->hdr.GetSize() < need) pTag = pTag->GetNextFree();
    return pTag;
}

// -- Allocation ---------------------------------------------------------------------------

cMEM_HOT void cDynamicMemAllocator::CheckUsage(uint32_t n) {
    if (Quiet(m_nAllocatorFlags)) return;
    // Reports only the allocation that crosses a mark, and never refuses it. With a limit of 1000
    // and a mark of 950, going from 940 to 960 warns, and going on to 970 is silent. The sum is
    // made in 64 bits so that it cannot wrap; m_nUsedSize is raised only later, in MallocData.
    uint64_t old = m_nUsedSize, now = old + n;
    if ((old < m_nLimit && m_nLimit <= now) || (old < m_nWarnSize && m_nWarnSize <= now)) [[unlikely]]
        ReportUsage(now);
}

// The allocation of now bytes in use crossed the limit or its 95 % mark.
__attribute__((noinline, cold)) void cDynamicMemAllocator::ReportUsage(uint64_t now) {
    uint64_t old = m_nUsedSize, limit = m_nLimit;
    // An allocation that crosses both marks at once reports only the limit.
    if (old < limit && limit <= now) {
#if !defined(KG_FINAL)
        char text[256];
        std::snprintf(text, sizeof(text), "Allowed memory usage reached for: %s. %i/%i (+%i bytes)", m_pName,
                      static_cast<int>(now), static_cast<int>(limit), static_cast<int>(now - limit));
        cREPORT(text);
#endif
        return;
    }
    cLogWarning("95%% of allowed memory usage reached for: %s", m_pName);
}

__attribute__((noinline, cold)) void cDynamicMemAllocator::FailAllocation(uint32_t n, const char* file,
                                                                          int line) {
    // Only reports; returning null is left to the caller.
    if (Quiet(m_nAllocatorFlags)) return;
#if !defined(KG_FINAL)
    char text[512];
    std::snprintf(text, sizeof(text), "Memory allocation failed: %s( %i ) : %i bytes. From: %s.",
                  file ? file : "", line, static_cast<int>(n), m_pName);
    cASSERTFALSE(text);
#else
    (void)n, (void)file, (void)line;
#endif
}

// Finds a block of at least need bytes and returns it unlinked but still marked free, or null. n,
// file and line serve only the failure report.
cMEM_HOT cMEM_NOSANITIZE cDynamicMemTag* cDynamicMemAllocator::TakeFreeBlock(uint32_t need, uint32_t n,
                                                                             const char* file, int line) {
    int bin = GetStartBin(need);
    cDynamicMemTag* pTag = bin <= 31 ? m_apLists[bin] : nullptr;
    if (!pTag) {
        // Sequential allocations go on in the free block after the last one, without a bin walk.
        if (m_pLastAlloc) {
            // m_pLastAlloc can be followed here because FreeData clears it on each successful
            // free, before a merge could swallow its tag.
            cDynamicMemTag* next = m_pLastAlloc->GetNextBlock();
            if (CheckTag(next) && next->hdr.bIsFree && next->hdr.GetSize() >= need)
                return RemoveFreeBlock(next) ? next : nullptr;
        }
        // An empty start bin sends the search to the next larger bin that has its bit set.
        if (!m_anBinCount[bin]) {
            int from = bin + 1;
            bin = -1;
            for (int w = from >> 5; w < 3 && bin < 0; ++w) {
                // Only the first mask word starts in the middle. From bin 40 the search begins at
                // 41, which is word 1 with start 9; if the lowest bit left after the shift is bit
                // 2, the bin found is 32 + 2 + 9 = 43.
                int start = w == (from >> 5) ? (from & 31) : 0;
                if (m_anBinMask[w] >> start) bin = w * 32 + std::countr_zero(m_anBinMask[w] >> start) + start;
            }
            if (bin < 0) [[unlikely]] {
                FailAllocation(n, file, line);
                return nullptr;
            }
        }
        pTag = FirstFit(bin, need);
        // Reached when the last bin holds blocks but none of them is large enough.
        if (!pTag) [[unlikely]] {
            if (!Quiet(m_nAllocatorFlags)) cASSERTMSG(pTag != NULL, nullptr);
            return nullptr;
        }
    }
    return RemoveFreeBlock(pTag) ? pTag : nullptr;
}

// Takes a block from the bins and marks it allocated. n must already contain the slack for nAlign,
// as Malloc adds it.
cMEM_HOT cMEM_NOSANITIZE void* cDynamicMemAllocator::MallocData(uint32_t n, uint32_t nAlign, const char* file,
                                                                int line) {
    // The block is sized by need, but n is what gets recorded and counted as used. An n of 124
    // takes a block of 128. The minimum leaves room for the free-list data once the block is
    // freed.
    uint32_t need = std::max(cAlignUp(n, 8), MIN_ALLOC_SIZE);
    CheckUsage(n);
    cDynamicMemTag* tag = TakeFreeBlock(need, n, file, line);
    // A corrupt block stays out of the bins: it is never linked in again.
    if (!tag || !CheckTag(tag)) return nullptr;

    uint8_t* data = tag->GetData();
    uint8_t* pUserData =
        reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(data) + nAlign - 1) & ~uintptr_t(nAlign - 1));
    // Distance from the block's data to the aligned pointer, in 4-byte words: data 8 bytes past a
    // multiple of 16 and an alignment of 16 give a padding of 2.
    uint32_t pad = static_cast<uint32_t>(pUserData - data) / 4;
    // Read before the tag is rewritten below, because the previous-is-free bit in it must survive.
    uint32_t word = tag->hdr.GetWord();
    uint32_t size = (word & cDynamicMemHdr::SIZE_BITS) * 4;
    if (size >= need + HDR_SIZE + MIN_FREE) {
        // Split only when the rest can hold a free block's link and the next previous-size word.
        auto* rest = reinterpret_cast<cDynamicMemTag*>(data + need);
        // The block before the rest is the one being allocated, so the previous-is-free bit starts
        // out clear.
        rest->hdr.SetWord((size - need - HDR_SIZE) / 4);
        size = need;
        AddFreeBlock(rest);
    } else {
        // The whole block is used, so the one after it must no longer see a free predecessor.
        // Otherwise freeing that one would try to merge into this allocation.
        tag->GetNextBlock()->hdr.SetPrevFree(false);
    }
    // Allocated: the new size, the previous-is-free bit kept, the padding.
    tag->hdr.SetWord(size / 4 | (word & cDynamicMemHdr::PREV_FREE_BIT) | (pad << cDynamicMemHdr::PAD_SHIFT));
    // Compares the pointer, not the text.
    if (file != m_pLastFile) {  // allocation sites repeat: one table lookup per new site
        m_pLastFile = file;
        m_nLastFileId = cDynamicMemTag::GetFileId(file);
    }
    tag->hdr.alloc = {m_nLastFileId, n};
    tag->hdr.nLine = static_cast<uint16_t>(line);
    tag->hdr.nMagic = CMEMALLOCATOR_MAGICNUM;
    // Lets FindTag get back from the moved pointer to the tag. Without padding the header already
    // stands there.
    if (pad) reinterpret_cast<cDynamicMemPadWord*>(pUserData - 4)->nPad = pad;
    m_pLastAlloc = tag;
    m_nUsedSize += n;
    cASSERT((reinterpret_cast<uintptr_t>(pUserData) & (nAlign - 1)) == 0);
    return pUserData;
}

// The alignment to use: below 5 becomes 4; others must be a power of two up to 32 (a multiple
// of 4 that is not is rounded up to one). 0 when it cannot be served.
static uint32_t NormalizeAlign(uint32_t nAlign) {
    if (nAlign < 5) return 4;
    // clang-format off
    cASSERTMSG(( nAlign >= 4 ) && ( nAlign <= 32 ) && !( nAlign & 0x3 ), "Malloc: Alignment must be multiple of 4 up to 32");
    // clang-format on
    if (nAlign > 32) return 0;
    // When the assertion lets execution go on, 24 becomes 32. The result cannot pass 32, since
    // larger values have already returned 0.
    if (nAlign & (nAlign - 1)) {
        // clang-format off
        cASSERTMSG(!( nAlign & ( nAlign - 1 ) ), "Malloc: Alignment must be a power of two");
        // clang-format on
        nAlign = std::bit_ceil(nAlign);
    }
    return nAlign;
}

// Returns null for size 0, an alignment above 32, a disabled allocator or when no block fits.
void* cDynamicMemAllocator::Malloc(size_t size, uint32_t align, const char* file, int line) {
    cMEM_LOCK();
    // clang-format off
    cASSERT(!( m_nAllocatorFlags & MAF_DISABLED ));
    // clang-format on
    // A disabled allocator is not found by pointer, so nothing it hands out could be freed.
    if (m_nAllocatorFlags & MAF_DISABLED) return nullptr;
    uint32_t nAlign = align == 4 ? 4 : NormalizeAlign(align);
    if (nAlign == 0 || size == 0) return nullptr;
    if (size > MAX_REQUEST) {
        // Clamped because the report prints the size as an int.
        FailAllocation(static_cast<uint32_t>(std::min<size_t>(size, INT_MAX)), file, line);
        return nullptr;
    }
    // The slack covers the largest shift alignment can need from a multiple of 4. A size of 100
    // aligned to 16 gives 112 + 12 = 124.
    uint32_t n = cAlign16(static_cast<uint32_t>(size)) + (nAlign - 4);
    if (m_pBlock) {
        // Inside a block allocation a request is either cut from the reserved block or, while
        // nothing is reserved, added to nSize so that a later BeginBlockAllocation knows how much
        // to reserve. Stopped and freeing scopes do neither.
        cBlockAllocation* block = GetThreadBlock();
        if (block && block->nStopCount == 0 && !block->bFree) {
            if (block->bActive && block->pData) {
                if (void* p = BlockMalloc(block, n, size, nAlign)) return p;
                // A block too small for its first request would never start with the object it
                // was reserved for, so nothing would free it: give it back and count instead.
                if (block->nSize == 0) {
                    FreeData(block->pData);
                    block->pData = nullptr;
                    block->nSize = n;
                }
            } else {
                // Only counted: the memory itself still comes from MallocData below.
                block->nSize += n;
            }
        }
    }
    void* p = MallocData(n, nAlign, file, line);
    // Opens just the bytes asked for, so the rounding behind them stays poisoned.
    if (p) cMEM_UNPOISON(p, size);
    return p;
}

// -- Freeing ------------------------------------------------------------------------------

cMEM_HOT cMEM_NOSANITIZE void* cDynamicMemAllocator::FreeData(void* pData) {
    // Returns the tag of the resulting free block, which may begin before pData's own after a
    // merge, or null when nothing was freed.
    cASSERTMSG(pData != NULL, nullptr);
    if (!pData) return nullptr;
    cDynamicMemTag* pTag = FindTag(pData);
    if (!pTag) return nullptr;
    cASSERT(!pTag->hdr.bIsFree);
    // A second free, or a pointer that is no allocation, changes nothing.
    if (pTag->hdr.bIsFree) return nullptr;
    // Both neighbours are checked before anything is written, so a refused free leaves the
    // counters and lists as they were.
    cDynamicMemTag* next = pTag->GetNextBlock();
    if (!CheckTag(next)) return nullptr;
    cDynamicMemTag* prev = nullptr;
    if (pTag->hdr.bPrevFree) {
        // The step back relies on the size stored by AddFreeBlock. It is accepted only if that
        // block is free and leads forward to this one again.
        prev = pTag->GetPrevBlock();
        if (!CheckTag(prev) || !prev->hdr.bIsFree || prev->GetNextBlock() != pTag) return nullptr;
    }
    uint32_t recorded = pTag->hdr.alloc.nRecordedSize;
    // Stops at 0 instead of wrapping when the recorded size exceeds the total.
    m_nUsedSize -= recorded < m_nUsedSize ? recorded : m_nUsedSize;
    m_pLastAlloc = nullptr;
    cMEM_POISON(pTag->GetData(), pTag->hdr.GetSize());
    // Marked free first, so that a stale pointer into a merged block is caught as a double free.
    pTag->hdr.SetFree(true);
    // A merge also gains the header of the block it swallows. Sizes of 64, 128 and 256 in a row
    // become 448 plus two headers, all under the first tag.
    if (next->hdr.bIsFree && RemoveFreeBlock(next))
        pTag->hdr.SetSize(pTag->hdr.GetSize() + next->hdr.GetSize() + HDR_SIZE);
    if (prev && RemoveFreeBlock(prev)) {
        prev->hdr.SetSize(prev->hdr.GetSize() + pTag->hdr.GetSize() + HDR_SIZE);
        pTag = prev;
    }
    AddFreeBlock(pTag);
    return pTag;
}

void cDynamicMemAllocator::Free(void* p) {
    cMEM_LOCK();
    if (m_pBlock) {
        cBlockAllocation* block = GetThreadBlock();
        // Pieces of a block allocation have no tag of their own, so one cannot be freed singly.
        // The call is ignored, and EndBlockAllocation gives back the whole block.
        if (block && block->bActive && block->pData && InBlock(block, p)) {
            if (!block->bFree)
                cLogWarning(
                    "cMemAllocator: Free called during block allocation.  Block size may be larger than "
                    "needed.");
            return;
        }
    }
    FreeData(p);
}

// Sum of the recorded sizes, which include rounding and alignment slack but not headers: a Malloc
// of 100 bytes at alignment 4 adds 112.
uint32_t cDynamicMemAllocator::GetUsedSize() {
    cMEM_LOCK();
    return m_nUsedSize;
}

// -- Reports and inspection ---------------------------------------------------------------

cMEM_NOSANITIZE void cDynamicMemAllocator::ReportLeaks() {
    if (!m_pStart || m_nLimit == 0) return;
    cMEM_LOCK();
    // clang-format off
    cASSERT(m_nAllocatedSize > 2 * sizeof( cDynamicMemTag ));
    // clang-format on
    if (m_nUsedSize == 0) return;
#if !defined(KG_FINAL)
    char text[256];
    std::snprintf(text, sizeof(text), "Memory Leaks Detected: %s", m_pName);
    cREPORT(text);
#endif
    cLogRaw("%s", "--------------------------------------------------------------");
    cLogInfo("Logging current memory allocations for: %s.  ( %i In-Use )", m_pName,
             static_cast<int>(m_nUsedSize));
    int count = 0;
    auto* end = reinterpret_cast<cDynamicMemTag*>(GetEnd() - HDR_SIZE);
    // Walks the region block by block and ends at the first tag that fails its check, as its size
    // could lead anywhere. The list may then be shorter than the total in use suggests.
    for (auto* tag = reinterpret_cast<cDynamicMemTag*>(m_pStart); tag < end && CheckTag(tag);
         tag = tag->GetNextBlock()) {
        if (tag->hdr.bIsFree || tag->hdr.alloc.nRecordedSize == 0) continue;
        const char* file = tag->GetFile();
        cLogRaw("%s( %i ) : %i bytes", file ? file : "<unknown>", tag->hdr.nLine,
                static_cast<int>(tag->hdr.alloc.nRecordedSize));
        ++count;
    }
    cLogInfo("Total allocations: [%i]", count);
}

// Returns how many free blocks the bin holds, even beyond maxSizes; only the first maxSizes sizes
// are written. A bin out of range gives 0.
cMEM_NOSANITIZE int cDynamicMemAllocator::GetFreeBlocks(int bin, uint32_t* sizes, int maxSizes) {
    cMEM_LOCK();
    int count = 0;
    if (bin < 0 || bin >= NUM_BINS) return 0;
    for (int list = GetFirstList(bin); list < GetFirstList(bin + 1); ++list)
        for (cDynamicMemTag* tag = m_apLists[list]; tag; tag = tag->GetNextFree(), ++count)
            if (count < maxSizes) sizes[count] = tag->hdr.GetSize();
    return count;
}

// Each output may be null, and none is written when the result is false. The padding is given in
// 4-byte words.
cMEM_NOSANITIZE bool cDynamicMemAllocator::GetBlockInfo(const void* p, uint32_t* blockSize,
                                                        uint32_t* recordedSize, int* nPad) {
    cMEM_LOCK();
    cDynamicMemTag* tag = FindTag(p);
    if (!tag || tag->hdr.bIsFree) return false;
    if (blockSize) *blockSize = tag->hdr.GetSize();
    if (recordedSize) *recordedSize = tag->hdr.alloc.nRecordedSize;
    if (nPad) *nPad = tag->hdr.nPad;
    return true;
}

// -- Block allocations --------------------------------------------------------------------

cBlockAllocation* cDynamicMemAllocator::GetThreadBlock() {
    // Other threads get null, so their requests and frees go to the bins while one thread runs a
    // block allocation.
    return (m_nBlockThread == NO_THREAD || m_nBlockThread == GetCurrentThreadId()) ? m_pBlock : nullptr;
}

cMEM_NOSANITIZE bool cDynamicMemAllocator::InBlock(const cBlockAllocation* block, const void* p) {
    cDynamicMemTag* tag = FindTag(block->pData);
    const auto* b = static_cast<const uint8_t*>(p);
    return tag && b >= reinterpret_cast<uint8_t*>(tag) && b < reinterpret_cast<uint8_t*>(tag->GetNextBlock());
}

// Cuts the next piece from the reserved block, with nSize as the offset already used. Returns null
// when the piece does not fit.
cMEM_NOSANITIZE void* cDynamicMemAllocator::BlockMalloc(cBlockAllocation* pBlock, uint32_t n, size_t size,
                                                        uint32_t nAlign) {
    cDynamicMemTag* tag = FindTag(pBlock->pData);
    if (!tag) return nullptr;
    auto* base = static_cast<uint8_t*>(pBlock->pData);
    // Measured from the pointer MallocData returned rather than from the start of the data,
    // because padding may lie between them.
    uint64_t room = static_cast<uint64_t>(tag->GetData() + tag->hdr.GetSize() - base);
    // A block that runs out of room serves nothing more: the request is served normally.
    if (static_cast<uint64_t>(pBlock->nSize) + n > room) return nullptr;
    // Offsets stay multiples of 4, so the shift is at most nAlign - 4 and the piece stays within
    // its n bytes. At offset 156 with alignment 32 and a base on a multiple of 32, the piece
    // starts at 160.
    uintptr_t at = reinterpret_cast<uintptr_t>(base + pBlock->nSize);
    auto* pData = reinterpret_cast<uint8_t*>((at + nAlign - 1) & ~uintptr_t(nAlign - 1));
    pBlock->nSize += n;
    cASSERT((reinterpret_cast<uintptr_t>(pData) & (nAlign - 1)) == 0);
    cMEM_UNPOISON(pData, size);
    return pData;
}

// Makes pBlock current and returns the one it replaces, which must be handed to EndBlockAllocation
// so that nested scopes unwind in order.
cBlockAllocation* cDynamicMemAllocator::BeginBlockAllocation(cBlockAllocation* pBlock) {
    cMEM_LOCK();
    uint32_t me = GetCurrentThreadId();
    if (m_nBlockThread != NO_THREAD && m_nBlockThread != me) {
        cASSERTFALSE("Two threads performing begin block allocation");
        // Refused: the scope stays inactive, its allocations go to the bins and its end is silent.
        pBlock->bActive = false;
        pBlock->nSize = 0;
        return nullptr;
    }
    cASSERTMSG(pBlock->bFree || pBlock->pData == NULL, nullptr);
    cASSERT(pBlock->nStopCount == 0);
    // A size counted in an earlier pass is reserved now. MallocData is called directly, so an
    // enclosing block neither counts nor serves this memory. If the reservation fails, pData is
    // null and the scope counts again.
    if (pBlock->bActive && !pBlock->bFree && pBlock->nSize != 0) {
        pBlock->pData = pBlock->nSize <= MAX_REQUEST
                            ? MallocData(pBlock->nSize + BLOCK_EXTRA, 16, "BlockAllocation", 0)
                            : nullptr;
    }
    // From here nSize is the offset into the reserved block, or a fresh count when there is none.
    pBlock->nSize = 0;
    cBlockAllocation* previous = m_pBlock;
    m_pBlock = pBlock;
    m_nBlockThread = me;
    return previous;
}

void cDynamicMemAllocator::EndBlockAllocation(cBlockAllocation* pBlock, cBlockAllocation* previous) {
    cMEM_LOCK();
    if (m_nBlockThread == GetCurrentThreadId()) {
        cASSERT(pBlock == m_pBlock);
        // The reserved memory is released only by a scope that ends with bFree set; after other
        // passes it stays allocated.
        if (pBlock->bActive && pBlock->bFree && pBlock->pData) FreeData(pBlock->pData);
        m_pBlock = previous;
        // The thread keeps its claim until the outermost scope ends.
        if (!previous) m_nBlockThread = NO_THREAD;
    } else if (pBlock->bActive) {
        cASSERTFALSE("Two threads performing end block allocation");
    }
}

// Calls nest and must be paired: Malloc leaves the block alone until each stop has been matched by
// a resume. It has no effect for a thread without a current block.
void cDynamicMemAllocator::StopBlockAllocation(bool stop) {
    cMEM_LOCK();
    cBlockAllocation* pBlock = GetThreadBlock();
    if (!pBlock) return;
    pBlock->nStopCount += stop ? 1 : -1;
    cASSERT(pBlock->nStopCount >= 0);
    pBlock->nStopCount = std::max(pBlock->nStopCount, 0);
}

#undef cMEM_HOT
#undef cMEM_LOCK
