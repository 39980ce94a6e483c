#pragma once
// A short fixed-size name: at most 19 characters, zero-filled behind them, stored with its length
// and a 16-bit hash so that names compare quickly. Files keep it as a 28-byte record
// (u32 20, the 20 characters, i16 length, u16 hash); bit streams as a string.

#include <cstdint>

#include "ccore/cstrutil.h"

class cBitStreamWriter;
class cBitStreamReader;
class cWriteBlock;
class cReadBlock;

class cName {
public:
    static constexpr int MAX_LENGTH = 20;
    // The characters that tools accept in names; nothing in the program checks names against it.
    static constexpr const char* NAME_CHARACTERS =
        "_1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz*";

    // The empty name: every character 0, length 0, hash 0.
    cName() { Clear(); }
    // The text as it stands (no format), cut to 19 characters with the truncation warning.
    explicit cName(const char* text);

    void Clear();
    // Formats into 39 characters at most, then keeps the first 19; longer texts report "'%s' exceeds
    // maximum name length.  Name will be truncated!". A null format gives the empty name.
    void Format(const char* sFormat, ...) cSTR_FORMAT(2, 3);

    // The characters, always terminated.
    const char* c_str() const { return m_sName; }
    const char* GetString() const { return m_sName; }
    int GetLength() const { return m_nLength; }
    uint16_t GetHash() const { return m_nHash; }
    bool IsEmpty() const { return m_nLength == 0; }

    // Equal when both are empty, or length, hash and characters agree.
    bool operator==(const cName& other) const;

    // The hash of the first length characters: each as a signed byte, times 7 at even positions and
    // 3 at odd ones, summed modulo 65,536.
    static uint16_t Hash(const char* text, int length);

    // Writes the 28-byte file record.
    void Write(cWriteBlock& block) const;
    // Reads the file record. A stored maximum length other than 20 asserts "nMaxLength == MAX_LENGTH"
    // (20 characters are read all the same). A stored length outside 0..19 is cut into that range
    // and its hash made again; the characters behind the length are zeroed, so the name is always
    // terminated and compares only what it holds. A valid length keeps the stored hash.
    void Read(cReadBlock& block);

    // Writes the name as a bit-stream string; false when the stream overflowed.
    bool Transfer(cBitStreamWriter& stream) const;
    // Reads a bit-stream string: keeps the first 19 characters and consumes the rest.
    void ReadBits(cBitStreamReader& stream);

private:
    // Keeps the first 19 characters of text (warning when there are more), zero-fills, hashes.
    void Assign(const char* text);

    char m_sName[MAX_LENGTH];
    int16_t m_nLength;
    uint16_t m_nHash;
};
