/*
 * Collects files in a tree of directories held in memory and serialises it into one pack of
 * fixed-size blocks. The Add methods copy contents into the tree and refuse empty names and
 * duplicates; Build then sizes the directory with CountNode, fills it with LinkNode and copies the
 * file data behind it in the same order. CountNode's sums must match what LinkNode and its helpers
 * write, byte for byte. Methods that can fail leave their reason in m_sError through Fail.
 */
#include "cpackwriter.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

struct cPackWriterFile {
    std::string name;  // the plain name, or the extension of a GUID name
    bool guid = false;
    // The two words count only when guid is set; a plain file has zeros here.
    uint32_t first = 0;
    uint32_t second = 0;
    std::vector<uint8_t> data;
};

struct cPackWriterNode {
    std::string name;
    std::vector<cPackWriterFile> files;
    // Held by pointer, so a node keeps its address when its parent's list of children grows.
    std::vector<std::unique_ptr<cPackWriterNode>> children;
};

namespace {

using cFile = cPackWriterFile;
using cNode = cPackWriterNode;

// The directory being serialised.
struct cLayout {
    // Sized in full before it is filled, so records are written at offsets, while strings grows by
    // appending.
    std::vector<uint8_t> directory;
    std::vector<uint8_t> strings;
    std::vector<const cFile*> dataOrder;  // files in the order of their blocks
    uint32_t blockSize = 1;
    // The first block not yet taken by file data; after LinkNode it is the length of the pack in
    // blocks.
    uint32_t nextBlock = 0;
    // The next free byte in directory, behind the records already placed.
    size_t cursor = 0;
};

// Folds ASCII letters only, whatever the locale; bytes of other characters must match exactly.
char Fold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameNoCase(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (Fold(a[i]) != Fold(b[i])) return false;
    return true;
}

// Keeps empty components, so that callers can refuse them: "a//b" gives "a", "" and "b", and "a/"
// gives "a" and "". An empty path gives no component at all, which means the root.
std::vector<std::string> SplitPath(const std::string& path) {
    std::vector<std::string> parts;
    if (path.empty()) return parts;
    std::string part;
    for (char c : path) {
        if (c == '/' || c == '\\') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    return parts;
}

// Stores the value low byte first on any host: 0x12345678 becomes 78 56 34 12. The four bytes must
// already exist.
void Put32(std::vector<uint8_t>* bytes, size_t offset, uint32_t value) {
    for (int i = 0; i < 4; ++i) (*bytes)[offset + i] = static_cast<uint8_t>(value >> (8 * i));
}

void Append32(std::vector<uint8_t>* bytes, uint32_t value) {
    bytes->resize(bytes->size() + 4);
    Put32(bytes, bytes->size() - 4, value);
}

// Rounds up: with blocks of 2048, 2048 bytes take one block and 2049 take two. An empty file takes
// none.
uint32_t Blocks(size_t size, uint32_t blockSize) {
    return static_cast<uint32_t>((size + blockSize - 1) / blockSize);
}

// Gives a GUID file the name it would have on disk, so the duplicate check can compare it with
// plain names as well.
std::string DisplayName(const cFile& file) {
    if (!file.guid) return file.name;
    char digits[17];
    std::snprintf(digits, sizeof(digits), "%08X%08X", file.first, file.second);
    return std::string(digits) + "." + file.name;
}

// Sixteen hexadecimal digits, a point and a non-empty extension: the two words and the extension.
bool ParseGuidName(const std::string& name, uint32_t* first, uint32_t* second, std::string* extension) {
    // Eighteen is the sixteen digits, the point and at least one character of extension.
    if (name.size() < 18 || name[16] != '.') return false;
    uint64_t value = 0;
    for (int i = 0; i < 16; ++i) {
        char c = Fold(name[i]);
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) return false;
        // Each digit adds four bits, so sixteen fill the value exactly: 0000000100000002 gives the
        // words 1 and 2. The outputs are written only after every digit has passed.
        value = value << 4 | static_cast<uint64_t>(digit);
    }
    *first = static_cast<uint32_t>(value >> 32);
    *second = static_cast<uint32_t>(value);
    *extension = name.substr(17);
    return true;
}

// Adds what lies below the node, not the node's own record and name; for the root Build puts those
// in the starting values.
void CountNode(const cNode& node, size_t* directoryBytes, size_t* stringBytes) {
    *directoryBytes +=
        node.files.size() * cPackWriter::ENTRY_SIZE + node.children.size() * cPackWriter::NODE_SIZE;
    // The GUID's eight bytes, the text and its terminator: a plain "a.txt" takes 6 bytes, a GUID
    // file with extension "msh" takes 12.
    for (const cFile& file : node.files) *stringBytes += (file.guid ? 8 : 0) + file.name.size() + 1;
    for (const auto& child : node.children) {
        *stringBytes += child->name.size() + 1;
        CountNode(*child, directoryBytes, stringBytes);
    }
}

// Returns where the text starts. Equal names are stored again each time, as CountNode counts them.
uint32_t AddString(cLayout* layout, const std::string& text) {
    uint32_t offset = static_cast<uint32_t>(layout->strings.size());
    layout->strings.insert(layout->strings.end(), text.begin(), text.end());
    layout->strings.push_back(0);
    return offset;
}

void AddEntry(cLayout* layout, const cFile& file) {
    uint32_t offset = static_cast<uint32_t>(layout->strings.size());
    if (file.guid) {
        Append32(&layout->strings, file.first);
        Append32(&layout->strings, file.second);
    }
    AddString(layout, file.name);
    // For a GUID file the offset leads to the two words, with the extension right behind them; the
    // flag tells the two forms apart.
    Put32(&layout->directory, layout->cursor, offset | (file.guid ? cPackWriter::GUID_NAME_FLAG : 0u));
    Put32(&layout->directory, layout->cursor + 4, static_cast<uint32_t>(file.data.size()));
    layout->cursor += cPackWriter::ENTRY_SIZE;
    // Entries hold no block number. Files follow one another from the node's first block, so each
    // position comes from the rounded sizes of those before it.
    layout->nextBlock += Blocks(file.data.size(), layout->blockSize);
    layout->dataOrder.push_back(&file);
}

// Writes the node's record at nodeOffset, its file entries and subdirectory nodes at the cursor,
// then links each subdirectory: the order in which a reader links the directory.
void LinkNode(cLayout* layout, const cNode& node, size_t nodeOffset, uint32_t nameOffset) {
    Put32(&layout->directory, nodeOffset + 0, nameOffset);
    // Must be read before the files are added below, while nextBlock is still the block of this
    // node's first file.
    Put32(&layout->directory, nodeOffset + 4, layout->nextBlock);
    Put32(&layout->directory, nodeOffset + 8, static_cast<uint32_t>(node.files.size()));
    // The word at offset 12 is not written and stays zero from Build's assign.
    Put32(&layout->directory, nodeOffset + 16, static_cast<uint32_t>(node.children.size()));
    for (const cFile& file : node.files) AddEntry(layout, file);
    size_t children = layout->cursor;
    // Reserves the records of all subdirectories side by side before going into the first, because
    // the recursion places its own entries at the cursor.
    layout->cursor += node.children.size() * cPackWriter::NODE_SIZE;
    for (size_t i = 0; i < node.children.size(); ++i) {
        uint32_t childName = AddString(layout, node.children[i]->name);
        LinkNode(layout, *node.children[i], children + i * cPackWriter::NODE_SIZE, childName);
    }
}

int CountFiles(const cNode& node) {
    int count = static_cast<int>(node.files.size());
    for (const auto& child : node.children) count += CountFiles(*child);
    return count;
}

// Counts the node itself, so a pack with nothing added has one directory, the root.
int CountDirectories(const cNode& node) {
    int count = 1;
    for (const auto& child : node.children) count += CountDirectories(*child);
    return count;
}

bool ReadHostFile(const std::string& path, size_t size, std::vector<uint8_t>* data) {
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    data->resize(size);
    // An empty file skips the read, since the vector's pointer may then be null. Fewer bytes than
    // asked for count as a failure.
    size_t got = size ? std::fread(data->data(), 1, size, f) : 0;
    std::fclose(f);
    return got == size;
}

}  // namespace

// A block size of 0 becomes 1, because Blocks divides by it.
cPackWriter::cPackWriter(uint32_t blockSize)
    : m_pRoot(std::make_unique<cNode>()), m_nBlockSize(blockSize ? blockSize : 1) {}

cPackWriter::~cPackWriter() = default;

// Returns false, so a caller can record the reason and leave in one statement.
bool cPackWriter::Fail(const std::string& text) const {
    m_sError = text;
    return false;
}

// Walks down from the root, making what is missing; no components give the root itself. Names
// match without regard to case and keep their first spelling, so after "Data" a path "data/x" goes
// into "Data". An empty component gives null, but directories made before it stay.
cNode* cPackWriter::FindOrMakeDirectory(const std::vector<std::string>& components) {
    cNode* node = m_pRoot.get();
    for (const std::string& component : components) {
        if (component.empty()) return nullptr;
        auto it =
            std::find_if(node->children.begin(), node->children.end(),
                         [&](const std::unique_ptr<cNode>& c) { return SameNoCase(c->name, component); });
        if (it == node->children.end()) {
            node->children.push_back(std::make_unique<cNode>());
            node->children.back()->name = component;
            // The push may have moved the list, so the iterator is taken afresh.
            it = node->children.end() - 1;
        }
        node = it->get();
    }
    return node;
}

bool cPackWriter::AddDirectory(const std::string& path) {
    std::vector<std::string> parts = SplitPath(path);
    // Only one trailing separator is forgiven: "a/" names "a", while "a//" still leaves an empty
    // component and fails.
    if (!parts.empty() && parts.back().empty()) parts.pop_back();  // a trailing separator
    if (!FindOrMakeDirectory(parts)) return Fail("empty directory name in [" + path + "]");
    return true;
}

// The directory is found or made before the name is checked, so a refused file can leave new
// directories behind.
bool cPackWriter::AddEntry(const std::string& directory, const std::string& name, bool guid, uint32_t first,
                           uint32_t second, const std::vector<uint8_t>& data) {
    cNode* node = FindOrMakeDirectory(SplitPath(directory));
    if (!node) return Fail("empty directory name in [" + directory + "]");
    cFile file;
    file.name = name;
    file.guid = guid;
    file.first = first;
    file.second = second;
    std::string shown = DisplayName(file);
    if (name.empty()) return Fail("empty file name in [" + directory + "]");
    for (const cFile& other : node->files)
        if (SameNoCase(DisplayName(other), shown)) return Fail("duplicate file [" + shown + "]");
    file.data = data;
    node->files.push_back(std::move(file));
    return true;
}

bool cPackWriter::AddFile(const std::string& path, const std::vector<uint8_t>& data) {
    size_t cut = path.find_last_of("/\\");
    if (cut == std::string::npos) return AddEntry("", path, false, 0, 0, data);
    // Without this test "/x" would pass an empty directory to AddEntry, which means the root, and
    // the empty name would go unnoticed.
    if (cut == 0) return Fail("empty directory name in [" + path + "]");
    return AddEntry(path.substr(0, cut), path.substr(cut + 1), false, 0, 0, data);
}

bool cPackWriter::AddGuidFile(const std::string& directory, uint32_t first, uint32_t second,
                              const std::string& extension, const std::vector<uint8_t>& data) {
    return AddEntry(directory, extension, true, first, second, data);
}

bool cPackWriter::AddFolder(const std::string& hostFolder, const std::string& prefix, bool guidNames) {
    struct stat st;
    if (stat(hostFolder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Fail("not a folder [" + hostFolder + "]");
    // Added even if the folder turns out to hold nothing, so the directory still appears in the
    // pack.
    if (!prefix.empty() && !AddDirectory(prefix)) return false;
    return AddFolderTree(hostFolder, prefix, guidNames);
}

bool cPackWriter::AddFolderTree(const std::string& hostFolder, const std::string& prefix, bool guidNames) {
    DIR* d = opendir(hostFolder.c_str());
    if (!d) return Fail("cannot read folder [" + hostFolder + "]");
    std::vector<std::string> names;
    while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) names.push_back(e->d_name);
    closedir(d);
    // The host lists names in no fixed order; sorting them makes the same folder give the same
    // pack.
    std::sort(names.begin(), names.end());
    for (const std::string& name : names) {
        std::string host = hostFolder + "/" + name;
        std::string inside = prefix.empty() ? name : prefix + "/" + name;
        struct stat st;
        if (stat(host.c_str(), &st) != 0) return Fail("cannot read [" + host + "]");
        if (S_ISDIR(st.st_mode)) {
            // The directory is added before its contents, so empty folders are kept. A failure
            // stops the walk, and what was added until then remains.
            if (!AddDirectory(inside) || !AddFolderTree(host, inside, guidNames)) return false;
            continue;
        }
        // Anything that is neither a folder nor a regular file is passed over without an error.
        if (!S_ISREG(st.st_mode)) continue;
        std::vector<uint8_t> data;
        if (!ReadHostFile(host, static_cast<size_t>(st.st_size), &data))
            return Fail("cannot read [" + host + "]");
        uint32_t first, second;
        std::string extension;
        // With guidNames set, a name that does not parse as a GUID is still added as a plain file.
        bool ok = guidNames && ParseGuidName(name, &first, &second, &extension)
                      ? AddGuidFile(prefix, first, second, extension, data)
                      : AddEntry(prefix, name, false, 0, 0, data);
        if (!ok) return false;
    }
    return true;
}

std::vector<uint8_t> cPackWriter::Build() const {
    // Starts with the root's record and the terminator of its empty name, which CountNode leaves
    // out.
    size_t directoryBytes = NODE_SIZE, stringBytes = 1;
    CountNode(*m_pRoot, &directoryBytes, &stringBytes);
    uint32_t directoryBlock = Blocks(HEADER_SIZE, m_nBlockSize);
    uint32_t directorySize = static_cast<uint32_t>(directoryBytes + stringBytes);
    // m_nFirstDataBlock is a lower limit: a larger value leaves a gap of zeros before the data, a
    // smaller one gives way to the directory's size.
    uint32_t dataBlock = std::max(m_nFirstDataBlock, directoryBlock + Blocks(directorySize, m_nBlockSize));

    cLayout layout;
    layout.blockSize = m_nBlockSize;
    layout.directory.assign(directoryBytes, 0);
    layout.strings.reserve(stringBytes);
    layout.cursor = NODE_SIZE;
    layout.nextBlock = dataBlock;
    // The root's record is at offset 0, and its empty name is the first string.
    LinkNode(&layout, *m_pRoot, 0, AddString(&layout, ""));

    // Whole blocks, zeroed, so the tail of each file's last block is padding. With data from block
    // 4 and blocks of 2048, files of 3000, 0 and 10 bytes take blocks 4 and 5, none, and 6, and
    // the pack is 7 blocks or 14336 bytes.
    std::vector<uint8_t> pack(static_cast<size_t>(layout.nextBlock) * m_nBlockSize, 0);
    Put32(&pack, 0, directorySize);
    Put32(&pack, 4, static_cast<uint32_t>(directoryBytes));
    Put32(&pack, 8, directoryBlock);
    Put32(&pack, 12, m_nBlockSize);
    auto at = pack.begin() + static_cast<std::ptrdiff_t>(directoryBlock) * m_nBlockSize;
    at = std::copy(layout.directory.begin(), layout.directory.end(), at);
    // The strings follow the directory records directly, at the offset given by the second header
    // word.
    std::copy(layout.strings.begin(), layout.strings.end(), at);
    uint32_t block = dataBlock;
    // Repeats the steps LinkNode took through nextBlock, so the data lands where the directory
    // says.
    for (const cFile* file : layout.dataOrder) {
        std::copy(file->data.begin(), file->data.end(),
                  pack.begin() + static_cast<std::ptrdiff_t>(block) * m_nBlockSize);
        block += Blocks(file->data.size(), m_nBlockSize);
    }
    return pack;
}

bool cPackWriter::WriteFile(const std::string& hostPath) const {
    std::vector<uint8_t> pack = Build();
    FILE* f = std::fopen(hostPath.c_str(), "wb");
    if (!f) return Fail("cannot write [" + hostPath + "]");
    bool ok = std::fwrite(pack.data(), 1, pack.size(), f) == pack.size();
    // Closing writes out what is still buffered, so its result counts too. It stands first in the
    // condition so that the file is closed even after a short write.
    ok = std::fclose(f) == 0 && ok;
    if (!ok) std::remove(hostPath.c_str());  // a cut pack would pass for a damaged one
    return ok ? true : Fail("cannot write [" + hostPath + "]");
}

int cPackWriter::GetFileCount() const { return CountFiles(*m_pRoot); }

int cPackWriter::GetDirectoryCount() const { return CountDirectories(*m_pRoot); }
