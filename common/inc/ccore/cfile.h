#pragma once
// The object-file container. All persistent data lives in these files: a u32 magic (0xFBBFFBBF;
// 0xFAAFFAAF for the stripped form, read but never written), the u32 target platform 5, the
// content (versioned blocks and values, each block 4-aligned), and the u32 end magic 0xFEEFFEEF.
// Files are found and made through the file system: the pack first, then the disk.
//
// A file is closed, then open for reading (Open) or writing (Create), then closed again. Values are
// read straight through the file system's buffered file. Writes collect in a window of 32 KB that
// seeks inside it (a block patching its end offset) do not leave; the window goes to the file when a
// write or seek falls outside it and on closing. A file whose block structure is found damaged
// while reading stays damaged until it is closed: every later block on it fails to read, so one
// corrupt file gives one clear error and no reads of garbage. Damage to the data inside a block
// whose end was validated (a refused count, a failed field) is confined to that block: its reads
// give zeros until it ends, and reading goes on behind it.

#include <cstdint>

#include "ccore/cfixedstring.h"

class cFileSystemFile;

class cFile {
public:
    static constexpr uint32_t MAGICNUMBER_FILE = 0xFBBFFBBF;
    static constexpr uint32_t MAGICNUMBER_FILE_ALTERNATE = 0xFAAFFAAF;
    static constexpr uint32_t MAGICNUMBER_END_FILE = 0xFEEFFEEF;

    cFile() = default;
    // Closes with the end check.
    ~cFile() { Close(true); }
    cFile(const cFile&) = delete;
    cFile& operator=(const cFile&) = delete;

    // Creates the file (and every directory on its path) for writing and writes the header; false,
    // with "Unable to create file: [%s]", when it cannot be made.
    bool Create(const char* path);
    // Opens an object file for reading; false, quietly, when it is missing, shorter than its
    // header, or has another magic or platform.
    bool Open(const char* path);
    // A written file gets its end magic; a read file, with checkEnd, has its end magic checked.
    // Nothing when no file is open.
    void Close(bool checkEnd = true);

    bool IsOpen() const { return m_pFile != nullptr; }
    // Opened by Create.
    bool WasCreated() const { return m_pFile && !m_bReading; }
    // The stripped form (magic 0xFAAFFAAF).
    bool IsAlternate() const { return m_bStripped; }
    // The offset the next read or write starts at.
    uint32_t GetCurrentPos() const;
    // Moves to an absolute offset; on a file being written the next write lands there.
    void Seek(uint32_t offset);
    // The size of a file opened for reading; 0 for a created file.
    uint32_t GetSize() const;
    // The path given to Create or Open.
    const char* GetPath() const { return m_path.c_str(); }
    // The platform this program writes and reads files of.
    static int GetTargetPlatform() { return 5; }

    // Reads n bytes at the current position; bytes the file does not have read as zeros. Returns
    // the number of bytes the file had.
    uint32_t Read(void* data, uint32_t n);
    // Writes n bytes at the current position; returns the number written.
    uint32_t Write(const void* data, uint32_t n);

    // True while reads are refused: once the file's block structure was found damaged (until it is
    // closed), or inside a failed block (until that block ends).
    bool IsDamaged() const { return m_bDamaged || m_nFailedDepth != 0; }
    // True once the block structure was found damaged; cleared by closing.
    bool IsStructureDamaged() const { return m_bDamaged; }
    // Marks the file damaged and moves to its end.
    void SetDamaged();
    // The innermost open read block cannot be read further: the block and those opened inside it
    // read zeros until it ends, and reading goes on behind it. With no block open, the file is
    // damaged.
    void FailBlock();
    // The depth of the failed block (see GetBlockDepth), 0 when none is failed.
    int GetFailedDepth() const { return m_nFailedDepth; }
    // The failed block ended: reads are taken again.
    void ClearFailedBlock() { m_nFailedDepth = 0; }
    // The offset that the innermost open read block (or the file) ends at: a nested block must end
    // inside it. Blocks set and restore it.
    uint32_t GetBlockLimit() const { return m_nBlockLimit; }
    void SetBlockLimit(uint32_t limit) { m_nBlockLimit = limit; }
    // Read blocks open on the file, innermost included; blocks count themselves in and out.
    int GetBlockDepth() const { return m_nBlockDepth; }
    void SetBlockDepth(int depth) { m_nBlockDepth = depth; }

private:
    static constexpr uint32_t WRITE_WINDOW = 0x8000;

    void Forget();
    // Writes the window to the file and empties it.
    void Flush();

    uint8_t* m_pWindow = nullptr;
    uint32_t m_nWindowStart = 0;
    uint32_t m_nWindowLength = 0;
    uint32_t m_nWritePos = 0;

    cFileSystemFile* m_pFile = nullptr;
    bool m_bReading = false;
    bool m_bStripped = false;
    bool m_bDamaged = false;
    int m_nFailedDepth = 0;
    uint32_t m_nBlockLimit = 0;
    int m_nBlockDepth = 0;
    cFixedString m_path;
};
