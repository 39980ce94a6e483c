#pragma once
// A versioned block being read (the layout is cWriteBlock's). Every class's Read follows one idiom,
// with its code version V and oldest readable version M:
//
//     cReadBlock block(file, V, true);
//     bool ok = block.IsVersion(M) && Base::Read(file, pool);
//     if (ok) { ...fields, those of later versions only when block.GetVersion() is high enough... }
//     if (ok && block.HasFailed()) ok = false;   // a refused count or field inside it
//     if (!ok) block.ReadFailed(Type());   // "Read failed for object of type: ...", skipped
//     block.End();
//     return ok;
//
// The block's end offset comes from the file, so it is checked on opening: 4-aligned, at least 12
// bytes behind the block's start, and inside the enclosing block (or the file). A block that fails
// the check logs "Damaged block in [%s] at [%u]: end [%u] outside [%u..%u]", damages the file (every
// later block on it fails as well) and reads as version 0xFFFFFFFF, so the class's version test
// fails and the object keeps its defaults. A refused count or a failed field inside a block that
// opened well fails only that block (FailBlock): its reads, and those of blocks opened inside it,
// give zeros, its object's read fails, and End goes on behind its end magic, so the blocks after
// it still load. Values are not checked against the block's end; reads past the file's end give
// zeros. Blocks nest at most MAX_DEPTH deep: a deeper one (only a hostile
// file has it, and reading it would recurse without bound) logs "Damaged block in [%s] at [%u]:
// nested deeper than [%u]" and damages the file the same way.

#include <cstdint>

class cFile;
class cBase;
class cGUID;
class cMemPool;
class cName;
class cType;

class cReadBlock {
public:
    // The code version that opens a block only to skip it.
    static constexpr uint32_t VERSION_SKIP = 0xFFFF;
    // The version of a block that could not be opened.
    static constexpr uint32_t VERSION_INVALID = 0xFFFFFFFF;
    // Read blocks open on one file at most, nesting included.
    static constexpr int MAX_DEPTH = 1024;

    // Opens the block at the next 4-aligned offset of a file opened for reading. With validate,
    // a wrong magic asserts, and a stored version above codeVersion asserts "ReadBlock file version
    // is newer than code.\r\nPlease update your binaries." (reading goes on; the version test decides).
    cReadBlock(cFile& file, uint32_t codeVersion, bool validate);
    cReadBlock(const cReadBlock&) = delete;
    cReadBlock& operator=(const cReadBlock&) = delete;

    // The stored version; VERSION_INVALID for a damaged block.
    uint32_t GetVersion() const { return m_nVersion; }
    // True when oldest <= the stored version <= the code version.
    bool IsVersion(uint32_t oldest) const { return m_nVersion >= oldest && m_nVersion <= m_nCodeVersion; }
    // Reports "Read failed for object of type: [%s]. FileVersion: [%i/%i]" (the class, the stored and
    // the code version), then skips the block.
    void ReadFailed(const cType* type);
    // The same report naming the class by text (null: "???") with the given second version (the
    // oldest a class reads, where that is what its readers show), then skips the block.
    void ReadFailed(const char* typeName, uint32_t shownVersion);
    // Goes to the block's end magic.
    void Skip();
    // True when the block cannot be read whole: it did not open, the file is damaged, or its reads
    // (or those of a block around it) were refused by FailBlock.
    bool HasFailed() const;
    // Refuses the rest of the block: a count or field that cannot stand leaves what follows it in
    // the block unreadable. Its reads give zeros from here on; reading goes on behind its end.
    void FailBlock();
    // Reads the end magic at the next 4-aligned offset; when it is not there (with validate: an
    // assertion) the reader read more or less than the block holds, and the position moves behind the
    // stored end (E + 4). A failed block goes behind its stored end likewise. Must be called, in
    // nesting order. False when the block failed (HasFailed).
    bool End();
    cFile& GetFile() const { return m_file; }
    // The bytes between the read position and the block's end magic; 0 for a damaged block or a
    // position at or past the end. Readers check stored counts against it before allocating.
    uint32_t GetBytesLeft() const;

    bool ReadBool();
    uint8_t ReadU8();
    char ReadChar();
    int16_t ReadS16();
    uint16_t ReadU16();
    uint32_t ReadU32();
    int32_t ReadInt();
    // Another 4-byte read, for values that are not numbers.
    uint32_t ReadRaw32() { return ReadU32(); }
    float ReadFloat();
    void ReadGUID(cGUID& guid);
    // n values into the array; n <= 0 reads nothing.
    void ReadBools(int n, bool* values);
    void ReadU32Array(int n, uint32_t* values) { Get(n, values, 4); }
    void ReadU16Array(int n, uint16_t* values) { Get(n, values, 2); }
    void ReadS16Array(int n, int16_t* values) { Get(n, values, 2); }
    void ReadFloatArray(int n, float* values) { Get(n, values, 4); }
    void ReadRaw(int n, void* bytes) { Get(n, bytes, 1); }
    void ReadBytes(int n, void* bytes) { Get(n, bytes, 1); }
    void ReadName(cName& name);

    // Reads the owned-object record's type id into the slot: -1 empties it (deleting its object); an
    // unregistered class, one that cannot be made by id, or one that is not derived from required
    // (when given) has its block skipped and empties the slot; an object of exactly the stored class
    // is kept; otherwise the slot gets a new object of the stored class made in the pool with the
    // owner. True unless the record was skipped.
    bool CreateObject(cMemPool* pool, cBase* owner, cBase*& slot, const cType* required = nullptr);
    // CreateObject, then the object's Read; true when the slot ends empty by the record's -1 or
    // holds an object that read its data.
    bool ReadObject(cMemPool* pool, cBase* owner, cBase*& slot, const cType* required = nullptr);
    // The same for a slot typed as T: only classes derived from T are made.
    template <class T>
    bool ReadObject(cMemPool* pool, cBase* owner, T*& slot) {
        cBase* object = slot;
        bool ok = ReadObject(pool, owner, object, T::Type());
        slot = static_cast<T*>(object);
        return ok;
    }
    // Reads the type id and, unless it is -1, skips one block.
    void SkipObjectRef();

private:
    void Get(int n, void* data, uint32_t itemSize);
    // Checks the stored end against the block's start and its enclosure.
    bool EndIsValid(uint32_t start) const;
    void Damage(uint32_t start);
    // Skips the block of an object that cannot be made and empties the slot.
    void SkipObject(cBase*& slot);

    cFile& m_file;
    uint32_t m_nEndPos = VERSION_INVALID;
    uint32_t m_nVersion = VERSION_INVALID;
    uint32_t m_nCodeVersion;
    uint32_t m_nOuterLimit = 0;
    int m_nDepth = 0;
    bool m_bValidate;
    bool m_bOpen = false;
};
