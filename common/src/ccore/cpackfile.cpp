/*
 * Finds files by path in a pack's directory and returns their first block and size. ParseHeader
 * checks the header, after which Link takes the directory in writable memory, validates every
 * record and notes in each node where its arrays lie. BuildIndex may then repeat the same walk to
 * fill a hash table in memory the caller provides. Find uses that table if it exists and otherwise
 * scans the nodes. Nothing here frees the directory or the index; Unlink hands both pointers back.
 */
#include "ccore/cpackfile.h"

#include <bit>
#include <cstring>

#include "ccore/cdivideroundup.h"
#include "ccore/cstrutil.h"

static_assert(std::endian::native == std::endian::little, "the pack's integers are read in place");
static_assert(sizeof(cPackFile::cNode) == cPackFile::NODE_SIZE, "node records are 24 bytes");
static_assert(sizeof(cPackFile::cEntry) == cPackFile::ENTRY_SIZE, "file entries are 8 bytes");

// One hashed name of the index: a directory (target = its node index, record = its node) or a
// file (target = its file index, record = its entry), under its parent node.
struct cPackFile::cIndexItem {
    uint32_t m_nHash;
    uint32_t m_nParent;
    uint32_t m_nTarget;  // FILE_ITEM set for files
    uint32_t m_nRecord;
};

// The link cursor (a directory offset) and the files and nodes linked so far.
struct cPackFile::cLink {
    // Kept in 64 bits so that adding a damaged count times the record size cannot wrap before it
    // is checked.
    uint64_t m_nCursor;
    uint32_t m_nFiles;
    uint32_t m_nNodes;
};

// One node whose subdirectories are being linked.
struct cPackFile::cWalk {
    uint32_t m_nSubdirectories;  // offset of its subdirectory array
    uint32_t m_nCount;
    uint32_t m_nNext;
    // The node's number in walk order, passed to the visitor as the parent of its subdirectories.
    uint32_t m_nIndex;
};

namespace {

// Bit 31 is free for this mark: a directory below 4 GB holds fewer than 2^29 entries of 8 bytes,
// so no file index reaches it.
constexpr uint32_t FILE_ITEM = 0x80000000u;
constexpr uint32_t NAME_MASK = 0x7FFFFFFFu;
constexpr uint32_t INDEX_BYTES_PER_NAME = 36;  // block word, item, and at most four slot words
const char HEX_DIGITS[] = "0123456789abcdef";

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// FNV-1a over ASCII-folded characters, so that names differing in case hash alike.
struct cNameHash {
    uint32_t m_nValue = 2166136261u;
    void Add(char c) { m_nValue = (m_nValue ^ static_cast<uint8_t>(cToLower(c))) * 16777619u; }
    void Add(const char* text, size_t length) {
        for (size_t i = 0; i < length; ++i) Add(text[i]);
    }
    // Adds the word as eight hex digits, highest first, so a binary GUID hashes like its written
    // text. 0x12AB goes in as "000012ab"; Add folds case, so upper-case digits in a path give the
    // same value.
    void AddWord(uint32_t word) {
        for (int shift = 28; shift >= 0; shift -= 4) Add(HEX_DIGITS[(word >> shift) & 0xF]);
    }
};

// Parent and kind are mixed in so that one name used in many directories does not start at one
// slot. The shifts bring high bits down into the low ones that the slot mask keeps.
uint32_t Slot(uint32_t hash, uint32_t parent, bool file) {
    uint32_t h = hash ^ (parent * 0x9E3779B1u) ^ (file ? 0x85EBCA6Bu : 0u);
    h ^= h >> 16;
    h *= 0x7FEB352Du;
    h ^= h >> 15;
    return h;
}

// Copies instead of casting because GUID names in the string table may lie at any alignment.
uint32_t Read32(const uint8_t* p) {
    uint32_t value;
    std::memcpy(&value, p, sizeof(value));
    return value;
}

// True when the text holds the eight digits of the word (either case).
bool WordEquals(const char* text, uint32_t word) {
    for (int i = 0; i < 8; ++i)
        if (cToLower(text[i]) != HEX_DIGITS[(word >> (28 - 4 * i)) & 0xF]) return false;
    return true;
}

// A power of two, so that a mask can wrap the probing, and at least twice the items: 5 items get
// 16 slots. There is thus always an empty slot to end a search.
uint32_t SlotCount(uint32_t items) { return items < 2 ? 2u : std::bit_ceil(items * 2u); }

}  // namespace

cPackFile::cPackFile()
    : m_pDirectory(nullptr),
      m_pLinkCursor(nullptr),
      m_pStringTable(nullptr),
      m_nBlockSize(0),
      m_nFileCount(0),
      m_nDirectoryCount(0),
      m_pPackFile(nullptr),
      m_nDirectorySize(0),
      m_nRecordsSize(0),
      m_nPackSize(0),
      m_pFileBlocks(nullptr),
      m_pItems(nullptr),
      m_pSlots(nullptr),
      m_nSlotMask(0),
      m_nItemCount(0),
      m_pIndex(nullptr) {}

cPackFile::~cPackFile() = default;

bool cPackFile::ParseHeader(const uint8_t* bytes, uint32_t count, uint64_t packSize, cHeader* header,
                            const char** reason) {
    if (!bytes || count < HEADER_SIZE) return (*reason = "the header is short", false);
    header->m_nDirectorySize = Read32(bytes);
    header->m_nStringTableOffset = Read32(bytes + 4);
    header->m_nDirectoryBlock = Read32(bytes + 8);
    header->m_nBlockSize = Read32(bytes + 12);
    // Computed in 64 bits: block 0x200000 with a block size of 0x800 starts at 4 GB, which would
    // be 0 in 32 bits. Adding the directory size below cannot overflow either.
    uint64_t start = static_cast<uint64_t>(header->m_nDirectoryBlock) * header->m_nBlockSize;
    if (header->m_nBlockSize == 0) return (*reason = "the block size is 0", false);
    if (header->m_nDirectorySize < NODE_SIZE) return (*reason = "the directory has no root", false);
    // Records come before the string table: linking writes into them, never into names.
    if (header->m_nStringTableOffset < NODE_SIZE || header->m_nStringTableOffset > header->m_nDirectorySize)
        return (*reason = "the string table lies outside the directory", false);
    if (header->m_nDirectorySize > 0xFFFFFFFFu - 256u) return (*reason = "the directory is too large", false);
    if (start < HEADER_SIZE || start + header->m_nDirectorySize > packSize)
        return (*reason = "the directory lies outside the file", false);
    return true;
}

// Gives an upper bound from the header alone, so index memory can be set aside before the
// directory is linked. A string table at offset 8000 allows 1000 names, hence 1000 * 36 + 64 =
// 36064 bytes. GetIndexSize gives the exact need after linking.
uint32_t cPackFile::GetIndexBound(const cHeader& header) {
    // Every name of the index takes at least one file entry's bytes among the records.
    uint64_t bound =
        static_cast<uint64_t>(header.m_nStringTableOffset / ENTRY_SIZE) * INDEX_BYTES_PER_NAME + 64;
    return bound > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(bound);
}

const cPackFile::cNode* cPackFile::NodeAt(uint32_t offset) const {
    return reinterpret_cast<const cNode*>(m_pDirectory + offset);
}

const cPackFile::cEntry* cPackFile::EntryAt(uint32_t offset) const {
    return reinterpret_cast<const cEntry*>(m_pDirectory + offset);
}

const char* cPackFile::NameAt(uint32_t offset) const {
    return reinterpret_cast<const char*>(m_pStringTable + offset);
}

const cPackFile::cNode* cPackFile::GetRoot() const { return m_pDirectory ? NodeAt(0) : nullptr; }

bool cPackFile::CheckName(uint32_t offset, bool guid) const {
    // A GUID name has 8 raw bytes before its extension. They are skipped because they may contain
    // zeros, which must not pass for the terminator.
    uint64_t at = static_cast<uint64_t>(m_pStringTable - m_pDirectory) + offset + (guid ? 8u : 0u);
    if (at >= m_nDirectorySize) return false;
    // A terminator inside the directory is what lets NameHash and NameEquals run along a name
    // without a bound.
    return std::memchr(m_pDirectory + at, 0, m_nDirectorySize - static_cast<size_t>(at)) != nullptr;
}

// Links one node at the cursor: checks and visits its file entries, notes where its arrays lie in
// its reserved words, and moves the cursor past both arrays.
template <class Visit>
bool cPackFile::LinkNode(uint32_t nodeOffset, cLink* link, cWalk* walk, Visit& visit, const char** reason) {
    cNode* node = reinterpret_cast<cNode*>(m_pDirectory + nodeOffset);
    uint64_t entries = link->m_nCursor, block = node->m_nFirstBlock;
    link->m_nCursor += static_cast<uint64_t>(node->m_nFileCount) * ENTRY_SIZE;
    // Tested before the loop below reads any of these entries.
    if (link->m_nCursor > m_nRecordsSize) return (*reason = "file entries lie outside the directory", false);
    for (uint32_t i = 0; i < node->m_nFileCount; ++i) {
        uint32_t entryOffset = static_cast<uint32_t>(entries + i * ENTRY_SIZE);
        const cEntry* entry = EntryAt(entryOffset);
        if (!CheckName(entry->m_nName & NAME_MASK, (entry->m_nName & GUID_NAME_FLAG) != 0))
            return (*reason = "a file name lies outside the directory", false);
        uint64_t start = block * m_nBlockSize;
        // Passing this test also means that the block number fits 32 bits, since the block size is
        // at least 1 and block is thus no larger than start. The cast below then loses nothing.
        if (start > 0xFFFFFFFFu || start + entry->m_nSize > m_nPackSize)
            return (*reason = "file data lies outside the file", false);
        visit.File(link->m_nFiles++, link->m_nNodes, entryOffset, static_cast<uint32_t>(block));
        // Entries store no position: a node's files follow one another from its first block, each
        // taking whole blocks. With 2048-byte blocks a file of 5000 bytes moves the next one on by
        // 3.
        block += cDivideRoundUp(entry->m_nSize, m_nBlockSize);
    }
    uint64_t children = link->m_nCursor;
    link->m_nCursor += static_cast<uint64_t>(node->m_nSubdirectoryCount) * NODE_SIZE;
    if (link->m_nCursor > m_nRecordsSize)
        return (*reason = "directory nodes lie outside the directory", false);
    // These words are written into the directory itself. The walk does not read them, so running
    // it again for the index writes the same values.
    node->m_nFileArray = static_cast<uint32_t>(entries);
    node->m_nSubdirectoryArray = static_cast<uint32_t>(children);
    *walk = {static_cast<uint32_t>(children), node->m_nSubdirectoryCount, 0, link->m_nNodes++};
    return true;
}

// Links the directory in its stored order, depth first with an explicit stack, checking every
// record against the directory and every file's data against the pack; visit sees each directory
// (but the root) and each file.
template <class Visit>
bool cPackFile::Walk(Visit&& visit, const char** reason) {
    cWalk stack[MAX_DEPTH];
    int depth = 0;
    // The root lies at offset 0, so the cursor starts just behind it. From there each node's file
    // entries come first, then its child nodes, then the contents of the first child with
    // everything below it, then those of the next child.
    cLink link{NODE_SIZE, 0, 0};
    if (!LinkNode(0, &link, &stack[depth++], visit, reason)) return false;
    while (depth > 0) {
        cWalk& top = stack[depth - 1];
        if (top.m_nNext == top.m_nCount) {
            --depth;
            continue;
        }
        // Advancing m_nNext before the descent makes the parent go on with the next sibling once
        // this child is popped.
        uint32_t child = top.m_nSubdirectories + NODE_SIZE * top.m_nNext++;
        if (!CheckName(NodeAt(child)->m_nName, false))
            return (*reason = "a directory name lies outside the directory", false);
        // Must precede the push below, which would otherwise write past the end of the stack.
        if (depth == MAX_DEPTH) return (*reason = "directories are nested too deep", false);
        // The child is announced under the number LinkNode is about to give it, so its files and
        // subdirectories later name the same number as their parent.
        visit.Directory(link.m_nNodes, top.m_nIndex, child);
        if (!LinkNode(child, &link, &stack[depth++], visit, reason)) return false;
    }
    m_nFileCount = static_cast<int>(link.m_nFiles);
    // This count includes the root, which has no name in the index; hence the - 1 where items are
    // counted.
    m_nDirectoryCount = static_cast<int>(link.m_nNodes);
    m_pLinkCursor = m_pDirectory + link.m_nCursor;
    return true;
}

namespace {
// Used by Link, which needs only the checks, the counts and the noted arrays of the walk.
struct cCountOnly {
    void File(uint32_t, uint32_t, uint32_t, uint32_t) {}
    void Directory(uint32_t, uint32_t, uint32_t) {}
};
}  // namespace

// The directory must stay in place and writable while linked, as names and records are read from
// it directly. On failure the object is emptied again, reason says why, and the memory is still
// the caller's to release.
bool cPackFile::Link(uint8_t* directory, const cHeader& header, uint64_t packSize, const char** reason) {
    m_pDirectory = directory;
    m_pStringTable = directory + header.m_nStringTableOffset;
    m_nDirectorySize = header.m_nDirectorySize;
    m_nRecordsSize = header.m_nStringTableOffset;
    m_nBlockSize = header.m_nBlockSize;
    m_nPackSize = packSize;
    if (Walk(cCountOnly{}, reason)) return true;
    uint8_t* dropped;
    void* index;
    Unlink(&dropped, &index);
    return false;
}

// Valid after a successful Link. Three files and one directory below the root make 4 items: 3 * 4
// bytes of blocks, 4 * 16 of items and 8 * 4 of slots, 108 in all.
uint32_t cPackFile::GetIndexSize() const {
    uint32_t items = static_cast<uint32_t>(m_nFileCount + m_nDirectoryCount - 1);
    return static_cast<uint32_t>(m_nFileCount) * 4u + items * sizeof(cIndexItem) + SlotCount(items) * 4u;
}

void cPackFile::Insert(uint32_t parent, bool file, uint32_t target, uint32_t record, uint32_t name,
                       bool guid) {
    // Linear probing without removal keeps equal names in insertion order along their chain, so
    // a lookup meets the first of them, as the scan does.
    uint32_t hash = NameHash(name, guid);
    uint32_t slot = Slot(hash, parent, file) & m_nSlotMask;
    while (m_pSlots[slot] != 0) slot = (slot + 1) & m_nSlotMask;
    m_pItems[m_nItemCount] = {hash, parent, target | (file ? FILE_ITEM : 0u), record};
    // Slots hold the item's number plus one, because 0 marks an empty slot.
    m_pSlots[slot] = ++m_nItemCount;
}

uint32_t cPackFile::NameHash(uint32_t name, bool guid) const {
    cNameHash hash;
    // A GUID name is hashed as its two words in hex, a dot and the extension, the same characters
    // a caller writes in a path.
    if (guid) {
        hash.AddWord(Read32(m_pStringTable + name));
        hash.AddWord(Read32(m_pStringTable + name + 4));
        hash.Add('.');
        name += 8;
    }
    for (const char* c = NameAt(name); *c; ++c) hash.Add(*c);
    return hash.m_nValue;
}

bool cPackFile::NameEquals(uint32_t name, bool guid, const char* text, size_t length) const {
    if (guid) {
        // "%08X%08X.%s" compared where it stands, so no extension is too long to match.
        if (length < 17 || text[16] != '.' || !WordEquals(text, Read32(m_pStringTable + name)) ||
            !WordEquals(text + 8, Read32(m_pStringTable + name + 4)))
            return false;
        name += 8;
        text += 17;
        length -= 17;
    }
    const char* stored = NameAt(name);
    for (size_t i = 0; i < length; ++i)
        if (stored[i] == 0 || cToLower(stored[i]) != cToLower(text[i])) return false;
    // The stored name must end here too; otherwise "map" would match "maps".
    return stored[length] == 0;
}

const cPackFile::cIndexItem* cPackFile::Lookup(uint32_t parent, bool file, const char* text,
                                               size_t length) const {
    cNameHash hash;
    hash.Add(text, length);
    uint32_t wanted = file ? FILE_ITEM : 0u;
    for (uint32_t slot = Slot(hash.m_nValue, parent, file) & m_nSlotMask; m_pSlots[slot] != 0;
         slot = (slot + 1) & m_nSlotMask) {
        const cIndexItem& item = m_pItems[m_pSlots[slot] - 1];
        // Different names can share a hash or a slot, so hash, parent and kind only sort out
        // candidates; the text comparison below decides.
        if (item.m_nHash != hash.m_nValue || item.m_nParent != parent ||
            (item.m_nTarget & FILE_ITEM) != wanted)
            continue;
        // Reads the name through the record's first word for nodes and entries alike, so m_nName
        // must stay first in both.
        uint32_t name = Read32(m_pDirectory + item.m_nRecord);
        bool guid = file && (name & GUID_NAME_FLAG);
        if (NameEquals(file ? name & NAME_MASK : name, guid, text, length)) return &item;
    }
    return nullptr;
}

// Needs a linked directory and at least GetIndexSize() bytes, aligned for 32-bit words. The memory
// holds the first block of each file, then the items, then the slots, and must outlive the index.
void cPackFile::BuildIndex(void* memory) {
    uint32_t items = static_cast<uint32_t>(m_nFileCount + m_nDirectoryCount - 1);
    uint32_t slots = SlotCount(items);
    m_pFileBlocks = static_cast<uint32_t*>(memory);
    m_pItems = reinterpret_cast<cIndexItem*>(m_pFileBlocks + m_nFileCount);
    m_pSlots = reinterpret_cast<uint32_t*>(m_pItems + items);
    std::memset(m_pSlots, 0, slots * sizeof(uint32_t));
    m_nSlotMask = slots - 1;
    m_nItemCount = 0;
    struct cIndexer {
        cPackFile* pack;
        void File(uint32_t file, uint32_t node, uint32_t entryOffset, uint32_t block) {
            pack->m_pFileBlocks[file] = block;
            uint32_t name = pack->EntryAt(entryOffset)->m_nName;
            pack->Insert(node, true, file, entryOffset, name & NAME_MASK, (name & GUID_NAME_FLAG) != 0);
        }
        void Directory(uint32_t node, uint32_t parent, uint32_t nodeOffset) {
            pack->Insert(parent, false, node, nodeOffset, pack->NodeAt(nodeOffset)->m_nName, false);
        }
    };
    const char* reason = nullptr;
    Walk(cIndexer{this}, &reason);  // the directory was validated when it was linked
    // Set last, since a non-null m_pIndex is what makes Find turn to the table.
    m_pIndex = memory;
}

void cPackFile::Unlink(uint8_t** directory, void** index) {
    *directory = m_pDirectory;
    *index = m_pIndex;
    m_pDirectory = nullptr;
    m_pLinkCursor = nullptr;
    m_pStringTable = nullptr;
    m_nBlockSize = 0;
    m_nFileCount = 0;
    m_nDirectoryCount = 0;
    m_nDirectorySize = 0;
    m_nRecordsSize = 0;
    m_nPackSize = 0;
    m_pFileBlocks = nullptr;
    m_pItems = nullptr;
    m_pSlots = nullptr;
    m_nSlotMask = 0;
    m_nItemCount = 0;
    m_pIndex = nullptr;
}

// The results are written only when the file is found; on false they keep their old values.
bool cPackFile::Find(const char* path, uint32_t* firstBlock, uint32_t* size) const {
    if (!m_pDirectory || !path) return false;
    return m_pIndex ? FindIndexed(path, firstBlock, size) : Find(GetRoot(), path, firstBlock, size);
}

bool cPackFile::FindIndexed(const char* path, uint32_t* firstBlock, uint32_t* size) const {
    // Number 0 is the root, the first node the walk counts.
    uint32_t parent = 0;
    for (;;) {
        if (IsSeparator(*path)) ++path;
        const char* end = path;
        while (*end && !IsSeparator(*end)) ++end;
        // The part without a separator behind it is the file name: "data/maps/a.bin" looks up
        // "data" and "maps" as directories and leaves "a.bin". An empty part also ends the loop.
        if (end == path || *end == 0) break;
        const cIndexItem* item = Lookup(parent, false, path, static_cast<size_t>(end - path));
        if (!item) return false;
        // Directory items do not carry FILE_ITEM, so the target is the node number as it stands.
        parent = item->m_nTarget;
        path = end;
    }
    const cIndexItem* item = Lookup(parent, true, path, std::strlen(path));
    if (!item) return false;
    *firstBlock = m_pFileBlocks[item->m_nTarget & ~FILE_ITEM];
    *size = EntryAt(item->m_nRecord)->m_nSize;
    return true;
}

// Searches from the given node without the index, so the path is relative to that node. It relies
// on the array offsets that LinkNode noted, and takes the first match in stored order.
bool cPackFile::Find(const cNode* node, const char* path, uint32_t* firstBlock, uint32_t* size) const {
    if (!m_pDirectory || !node || !path) return false;
    for (;;) {
        if (IsSeparator(*path)) ++path;
        const char* end = path;
        while (*end && !IsSeparator(*end)) ++end;
        if (end == path || *end == 0) break;
        const cNode* children = NodeAt(node->m_nSubdirectoryArray);
        const cNode* match = nullptr;
        for (uint32_t i = 0; i < node->m_nSubdirectoryCount && !match; ++i)
            if (NameEquals(children[i].m_nName, false, path, static_cast<size_t>(end - path)))
                match = &children[i];
        if (!match) return false;
        node = match;
        path = end;
    }
    size_t length = std::strlen(path);
    const cEntry* entries = EntryAt(node->m_nFileArray);
    uint32_t block = node->m_nFirstBlock;
    for (uint32_t i = 0; i < node->m_nFileCount; ++i) {
        if (NameEquals(entries[i].m_nName & NAME_MASK, (entries[i].m_nName & GUID_NAME_FLAG) != 0, path,
                       length)) {
            *firstBlock = block;
            *size = entries[i].m_nSize;
            return true;
        }
        // Blocks of the files passed over are summed up here, so this must run for each entry that
        // does not match; the index keeps the sums in m_pFileBlocks instead.
        block += cDivideRoundUp(entries[i].m_nSize, m_nBlockSize);
    }
    return false;
}
