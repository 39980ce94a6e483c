#pragma once
// The pack file "data.pak": a 16-byte header, a directory of nodes, file entries and a string
// table, and the files' data in whole blocks. The directory is read once, validated while it is
// linked (a damaged pack is treated as absent) and indexed, so that lookups allocate nothing.
//
// Header (32-bit little-endian): directory size D, string table offset (from the directory's
// start), directory block (the directory starts at block x block size), block size B.
// Node, 24 bytes: name offset, first block, file count, reserved, subdirectory count, reserved.
// File entry, 8 bytes: name offset (bit 31: a GUID name, two words and an extension), size.
// The root node comes first; each node's file entries and then its subdirectory nodes lie at the
// link cursor when it is linked, and its subdirectories follow depth first. Each directory's files
// lie in consecutive blocks from the node's first block, each taking cDivideRoundUp(size, B).

#include <cstddef>
#include <cstdint>

class cFileSystemFile;

class cPackFile {
public:
    static constexpr uint32_t HEADER_SIZE = 16;
    static constexpr uint32_t NODE_SIZE = 24;
    static constexpr uint32_t ENTRY_SIZE = 8;
    static constexpr uint32_t GUID_NAME_FLAG = 0x80000000u;
    // Deeper directories cannot be named by a path of 255 characters.
    static constexpr int MAX_DEPTH = 128;

    struct cHeader {
        uint32_t m_nDirectorySize;
        uint32_t m_nStringTableOffset;
        uint32_t m_nDirectoryBlock;
        uint32_t m_nBlockSize;
    };
    // A directory node. The two reserved words of the file receive, when the node is linked, the
    // directory offsets of its file entries and of its subdirectory nodes.
    struct cNode {
        uint32_t m_nName;
        uint32_t m_nFirstBlock;
        uint32_t m_nFileCount;
        uint32_t m_nFileArray;
        uint32_t m_nSubdirectoryCount;
        uint32_t m_nSubdirectoryArray;
    };
    // A file entry as stored.
    struct cEntry {
        uint32_t m_nName;
        uint32_t m_nSize;
    };

    cPackFile();
    // Drops the pack (Shutdown of the file system).
    ~cPackFile();
    cPackFile(const cPackFile&) = delete;
    cPackFile& operator=(const cPackFile&) = delete;

    // Reads the header from count bytes of a pack of packSize bytes; false (with the reason) when the
    // header is short or its fields cannot describe a directory inside the pack.
    static bool ParseHeader(const uint8_t* bytes, uint32_t count, uint64_t packSize, cHeader* header,
                            const char** reason);
    // Index bytes that any directory of this header can need (so that a region can be sized first).
    static uint32_t GetIndexBound(const cHeader& header);

    // Validates and links in place the directory (D bytes, kept by the caller until Unlink) of a pack
    // of packSize bytes. False, with the reason and nothing kept, when it is damaged.
    bool Link(uint8_t* directory, const cHeader& header, uint64_t packSize, const char** reason);
    // Index bytes that the linked directory needs.
    uint32_t GetIndexSize() const;
    // Builds the lookup index into memory of GetIndexSize bytes, 4-aligned (kept by the caller).
    void BuildIndex(void* memory);
    // Forgets the directory and the index; returns the directory and the index memory for freeing.
    void Unlink(uint8_t** directory, void** index);

    // True while a directory is linked.
    bool IsLoaded() const { return m_pDirectory != nullptr; }
    // Looks up a path relative to the pack's root ('\' or '/', case-insensitive): its first block
    // and size. Through the index when built, else by scanning from the root.
    bool Find(const char* path, uint32_t* firstBlock, uint32_t* size) const;
    // The plain scan from a node: each component compared with the node's subdirectory names in
    // order, the rest with its file names, counting the blocks of the files before the match.
    bool Find(const cNode* node, const char* path, uint32_t* firstBlock, uint32_t* size) const;
    // The root node, or null when nothing is linked.
    const cNode* GetRoot() const;

    uint32_t GetBlockSize() const { return m_nBlockSize; }
    int GetFileCount() const { return m_nFileCount; }
    int GetDirectoryCount() const { return m_nDirectoryCount; }

    // The file-system entry that holds data.pak open; null without a pack.
    cFileSystemFile* GetPackFile() const { return m_pPackFile; }
    void SetPackFile(cFileSystemFile* file) { m_pPackFile = file; }

private:
    struct cIndexItem;
    struct cWalk;
    struct cLink;

    template <class Visit>
    bool Walk(Visit&& visit, const char** reason);
    template <class Visit>
    bool LinkNode(uint32_t nodeOffset, cLink* link, cWalk* walk, Visit& visit, const char** reason);
    bool CheckName(uint32_t offset, bool guid) const;
    const cNode* NodeAt(uint32_t offset) const;
    const char* NameAt(uint32_t offset) const;
    const cEntry* EntryAt(uint32_t offset) const;
    bool NameEquals(uint32_t name, bool guid, const char* text, size_t length) const;
    uint32_t NameHash(uint32_t name, bool guid) const;
    const cIndexItem* Lookup(uint32_t parent, bool file, const char* text, size_t length) const;
    void Insert(uint32_t parent, bool file, uint32_t target, uint32_t record, uint32_t name, bool guid);
    bool FindIndexed(const char* path, uint32_t* firstBlock, uint32_t* size) const;

    uint8_t* m_pDirectory;
    const uint8_t* m_pLinkCursor;
    const uint8_t* m_pStringTable;
    uint32_t m_nBlockSize;
    int m_nFileCount;
    int m_nDirectoryCount;
    cFileSystemFile* m_pPackFile;

    uint32_t m_nDirectorySize;
    uint32_t m_nRecordsSize;  // nodes and entries lie before the string table
    uint64_t m_nPackSize;
    // The index: per file its entry and first block; hashed items for every directory and file.
    uint32_t* m_pFileBlocks;
    cIndexItem* m_pItems;
    uint32_t* m_pSlots;
    uint32_t m_nSlotMask;
    uint32_t m_nItemCount;
    void* m_pIndex;
};
