#pragma once
// A 256-character text value, its own buffer; the type of paths and formatted text.
// Object files store it as its 256 raw bytes, the ones after the terminator included,
// so a new string is zero-filled to keep written files deterministic.

#include "ccore/cstrutil.h"

class cBitStreamWriter;
class cBitStreamReader;
class cWriteBlock;
class cReadBlock;

class cFixedString {
public:
    static constexpr int cFIXEDSTRING_SIZE = 256;

    // Empty, every byte zero.
    cFixedString() : m_sText{} {}

    // Makes the text empty (first character 0); the rest of the buffer is kept.
    void Clear() { m_sText[0] = 0; }
    // Formats into the buffer, cut to 255 characters and terminated; a null format gives "".
    void Format(const char* sFormat, ...) cSTR_FORMAT(2, 3);
    // Format with a format of unsigned characters.
    void FormatU(const unsigned char* sFormat, ...);
    // Clear, then Format.
    void InitFormat(const char* sFormat, ...) cSTR_FORMAT(2, 3);
    // Formats after the current text into the rest of the buffer, cut so that the
    // 256th character stays 0; a null format changes nothing.
    void AppendFormat(const char* sFormat, ...) cSTR_FORMAT(2, 3);

    // Characters before the terminator, never counting past the buffer.
    int GetLength() const;
    // The characters, read-only.
    const char* c_str() const { return m_sText; }
    // The characters, writable: cFIXEDSTRING_SIZE of them.
    char* GetBuffer() { return m_sText; }
    // True when the first character is 0.
    bool IsEmpty() const { return m_sText[0] == 0; }

    // Writes the whole 256-byte buffer into a block, the bytes after the terminator included.
    void Write(cWriteBlock& block) const;
    // Reads 256 bytes; the last is made 0, so text from a damaged file stays terminated.
    void Read(cReadBlock& block);

    // Writes the text as a bit-stream string: a 16-bit length, then 8 bits per character.
    // False when the stream overflowed.
    bool WriteBits(cBitStreamWriter& stream) const;
    // Reads a bit-stream string, keeping at most 255 characters (the rest are consumed).
    void ReadBits(cBitStreamReader& stream);

private:
    void FormatV(const char* sFormat, va_list args);

    char m_sText[cFIXEDSTRING_SIZE];
};

static_assert(sizeof(cFixedString) == cFixedString::cFIXEDSTRING_SIZE, "cFixedString is its buffer only");
