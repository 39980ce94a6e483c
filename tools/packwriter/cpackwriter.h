#pragma once
// Builds pack files ("data.pak") from an in-memory tree or from a folder on disk.
//
// Layout: a 16-byte header (directory size, string table offset, directory block, block size),
// then the directory at a block boundary: the root node, and for each node in depth-first order
// its file entries and its subdirectory nodes; then the string table; then the file data, every
// file starting on a block boundary, each directory's files in consecutive blocks in entry order.
// All integers are 32-bit little-endian. Entries keep the order they were added in.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct cPackWriterNode;

class cPackWriter {
public:
    static constexpr uint32_t DEFAULT_BLOCK_SIZE = 32768;
    static constexpr uint32_t GUID_NAME_FLAG = 0x80000000u;
    static constexpr uint32_t HEADER_SIZE = 16;
    static constexpr uint32_t NODE_SIZE = 24;
    static constexpr uint32_t ENTRY_SIZE = 8;

    // An empty pack with the block size (at least 1).
    explicit cPackWriter(uint32_t blockSize = DEFAULT_BLOCK_SIZE);
    ~cPackWriter();
    cPackWriter(const cPackWriter&) = delete;
    cPackWriter& operator=(const cPackWriter&) = delete;

    // Adds a file under its path ("dir/sub/name.ext", '/' or '\'), making the directories on the way;
    // directories match case-insensitively. False (and Error() set) for an empty component or a name
    // the directory already holds.
    bool AddFile(const std::string& path, const std::vector<uint8_t>& data);
    // Adds a file named by a GUID: the two words and the extension, in the directory ("" for the root).
    bool AddGuidFile(const std::string& directory, uint32_t first, uint32_t second,
                     const std::string& extension, const std::vector<uint8_t>& data);
    // Makes the directory and its parents; true when it exists afterwards.
    bool AddDirectory(const std::string& path);
    // Adds every regular file under the host folder, names sorted, into the pack directory prefix.
    // Names of sixteen hexadecimal digits, a point and an extension become GUID names when asked.
    bool AddFolder(const std::string& hostFolder, const std::string& prefix = "", bool guidNames = true);
    // Data of the first file starts at least at this block (blocks before it stay zero).
    void SetFirstDataBlock(uint32_t block) { m_nFirstDataBlock = block; }

    // The whole pack file.
    std::vector<uint8_t> Build() const;
    // Build written to a host path; false (and Error() set) when it cannot be written.
    bool WriteFile(const std::string& hostPath) const;
    // Why the last failing call failed.
    const std::string& Error() const { return m_sError; }

    // Number of files and of directories (the root included) added so far.
    int GetFileCount() const;
    int GetDirectoryCount() const;

private:
    cPackWriterNode* FindOrMakeDirectory(const std::vector<std::string>& components);
    bool AddEntry(const std::string& directory, const std::string& name, bool guid, uint32_t first,
                  uint32_t second, const std::vector<uint8_t>& data);
    bool AddFolderTree(const std::string& hostFolder, const std::string& prefix, bool guidNames);
    bool Fail(const std::string& text) const;

    std::unique_ptr<cPackWriterNode> m_pRoot;
    uint32_t m_nBlockSize;
    uint32_t m_nFirstDataBlock = 0;
    mutable std::string m_sError;
};
