#pragma once
// A versioned block being written: u32 0xBBBBBBBB, u32 E (the offset of the end magic), u32 the
// version, the content, zero padding up to E (4-aligned) and u32 0xBEBEBEBE at E. Blocks nest: a
// class's Write opens its block, writes its base class's block inside it, then its own fields.
// Values carry no tags: readers must know what follows. Everything is little-endian.

#include <cstdint>

class cFile;
class cBase;
class cGUID;
class cName;

class cWriteBlock {
public:
    static constexpr uint32_t MAGICNUMBER_BEGIN = 0xBBBBBBBB;
    static constexpr uint32_t MAGICNUMBER_END = 0xBEBEBEBE;

    // Begins a block of the version at the next 4-aligned offset of a created file.
    cWriteBlock(cFile& file, uint32_t version);
    // Ends the block when End has not been called.
    ~cWriteBlock() { End(); }
    cWriteBlock(const cWriteBlock&) = delete;
    cWriteBlock& operator=(const cWriteBlock&) = delete;

    // Pads to 4 bytes, writes E into the header and the end magic; the position is then E + 4.
    void End();
    cFile& GetFile() const { return m_file; }

    void WriteBool(bool value);
    void WriteU8(uint8_t value) { Put(&value, 1); }
    void WriteS8(int8_t value) { Put(&value, 1); }
    void WriteU16(uint16_t value) { Put(&value, 2); }
    void WriteS16(int16_t value) { Put(&value, 2); }
    void WriteWChar(char16_t value) { Put(&value, 2); }
    void WriteU32(uint32_t value) { Put(&value, 4); }
    void WriteInt(int32_t value) { Put(&value, 4); }
    void WriteFloat(float value) { Put(&value, 4); }
    // The first half, then the second.
    void WriteGUID(const cGUID& guid);
    // One byte per bool. Counts are never stored by the array writes; n <= 0 writes nothing.
    void WriteBools(int n, const bool* values);
    void WriteIntArray(int n, const int32_t* values) { PutArray(n, values, 4); }
    void WriteIntArray(int n, const uint32_t* values) { PutArray(n, values, 4); }
    void WriteU16Array(int n, const uint16_t* values) { PutArray(n, values, 2); }
    void WriteU16Array(int n, const int16_t* values) { PutArray(n, values, 2); }
    void WriteU16Array(int n, const char16_t* values) { PutArray(n, values, 2); }
    void WriteFloatArray(int n, const float* values) { PutArray(n, values, 4); }
    void WriteChars(int n, const char* chars) { PutArray(n, chars, 1); }
    void WriteRaw(int n, const void* bytes) { PutArray(n, bytes, 1); }
    // n zero bytes: the layout of data that cannot be read back.
    void WriteZeros(uint32_t n);
    // The 28-byte name record.
    void WriteName(const cName& name);
#if !defined(KG_FINAL)
    // The owned-object record: i32 the class's type id, or -1 for none; then the object's Write.
    void WriteObjectRef(const cBase* object);
#endif

private:
    void Put(const void* data, uint32_t n);
    void PutArray(int n, const void* data, uint32_t itemSize);

    cFile& m_file;
    uint32_t m_nEndPos;
    bool m_bOpen = false;
};
