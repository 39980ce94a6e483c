#pragma once
// The 64-bit identity of an object: two 32-bit halves. Names object files and pack entries.

#include <cstddef>
#include <cstdint>

class cBitStreamWriter;
class cBitStreamReader;
class cWriteBlock;
class cReadBlock;

// Characters of the text form, terminator included.
constexpr size_t CGUID_TEXT_SIZE = 17;

class cGUID {
public:
    constexpr cGUID() = default;
    constexpr cGUID(uint32_t first, uint32_t second) : m_nFirst(first), m_nSecond(second) {}

    // Sets both halves.
    void Set(uint32_t first, uint32_t second) {
        m_nFirst = first;
        m_nSecond = second;
    }
    constexpr uint32_t GetFirst() const { return m_nFirst; }
    constexpr uint32_t GetSecond() const { return m_nSecond; }
    // True when either half is non-zero; the null GUID is (0, 0).
    constexpr bool IsValid() const { return m_nFirst != 0 || m_nSecond != 0; }
    constexpr bool operator==(const cGUID& other) const = default;

    // "%08X%08X" (first half, then second) into buffer, cut to size and always terminated; returns buffer.
    const char* Format(char* buffer, size_t size) const;
    template <size_t N>
    const char* Format(char (&buffer)[N]) const {
        static_assert(N >= CGUID_TEXT_SIZE, "a GUID needs 17 characters");
        return Format(buffer, N);
    }

    // Writes the two halves as u32 words into a block, the first half first.
    void Write(cWriteBlock& block) const;
    // Reads what Write wrote.
    void Read(cReadBlock& block);

    // Writes the first half as a 32-bit field, then the second; false when the stream overflowed.
    bool Transfer(cBitStreamWriter& stream) const;
    // Reads what Transfer wrote.
    void ReadBits(cBitStreamReader& stream);

private:
    uint32_t m_nFirst = 0;
    uint32_t m_nSecond = 0;
};

// A new GUID from the clock-seeded generator: its next number is the first half, the one after it
// the second. Stored into out, which is returned.
cGUID& cRandomGUID(cGUID& out);
