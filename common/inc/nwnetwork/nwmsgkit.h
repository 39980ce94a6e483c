#pragma once
// The field forms of network messages. A message declares its fields once, as a template over a
// field visitor, and the same list both writes and reads:
//
//     template <class V> void Fields(V& v) { v.Bool("full", m_bFull); v.U("player", m_nPlayer, 4, true, {0,
//     7}); }
//
// The writer puts each field on the stream; the reader takes each field from it into the message.
// A field may declare its range: a value outside it refuses the message (the first refused field
// and its value are kept for the report). A field that is present only when an earlier one says so
// is an if in the list over the member already transferred.

#include <cstdint>

#include "ccore/cbitstream.h"
#include "ccore/ctime.h"

// The values a field accepts, both ends included; the default takes every value.
struct nwMsgRange {
    int64_t m_nLow = INT64_MIN;
    int64_t m_nHigh = INT64_MAX;
    bool Holds(int64_t value) const { return value >= m_nLow && value <= m_nHigh; }
};

// What the two visitors share: the first refused field.
class nwMsgFieldVisit {
public:
    // The first field whose value lay outside its range, or null.
    const char* GetRefusedField() const { return m_sRefusedField; }
    int64_t GetRefusedValue() const { return m_nRefusedValue; }
    bool IsRefused() const { return m_sRefusedField != nullptr; }

protected:
    // Records the field when it is the first refused; the value's answer.
    bool Check(const char* name, int64_t value, const nwMsgRange& range) {
        if (range.Holds(value)) return true;
        if (!m_sRefusedField) {
            m_sRefusedField = name ? name : "?";
            m_nRefusedValue = value;
        }
        return false;
    }

private:
    const char* m_sRefusedField = nullptr;
    int64_t m_nRefusedValue = 0;
};

class nwMsgFieldWriter : public nwMsgFieldVisit {
public:
    static constexpr bool IS_READER = false;

    explicit nwMsgFieldWriter(cBitStreamWriter& stream) : m_stream(stream) {}
    nwMsgFieldWriter(const nwMsgFieldWriter&) = delete;
    nwMsgFieldWriter& operator=(const nwMsgFieldWriter&) = delete;

    cBitStreamWriter& GetStream() { return m_stream; }

    // One bit.
    void Bool(const char*, const bool& value) { m_stream.TransferBool(value); }
    // bits bits, with compact the short form (0 and 1 in two bits).
    void U(const char* name, const uint32_t& value, int bits, bool compact, nwMsgRange range = {}) {
        Check(name, value, range);
        m_stream.TransferU(value, bits, compact);
    }
    // An unsigned field held in a signed member.
    void U(const char* name, const int32_t& value, int bits, bool compact, nwMsgRange range = {}) {
        Check(name, value, range);
        m_stream.TransferU(static_cast<uint32_t>(value), bits, compact);
    }
    void S(const char* name, const int32_t& value, int bits, bool compact, nwMsgRange range = {}) {
        Check(name, value, range);
        m_stream.TransferS(value, bits, compact);
    }
    // A flag bit, then 0.0 and 1.0 in one more bit or the 32 bits of the single.
    void Float(const char*, const float& value) { m_stream.TransferFloat(value, true); }
    // U(16)c character count, then 8 bits per character.
    void Text(const char*, const char* text, int) { m_stream.WriteString(text); }
    // U(16)c character count, then 16 bits per character.
    void WideText(const char*, const char16_t* text, int) { m_stream.TransferWideString(text); }
    // S(32)c ticks.
    void Time(const char* name, const cTime& value, nwMsgRange range = {}) {
        Check(name, value.GetTicks(), range);
        m_stream.TransferS(value.GetTicks(), 32, true);
    }

private:
    cBitStreamWriter& m_stream;
};

class nwMsgFieldReader : public nwMsgFieldVisit {
public:
    static constexpr bool IS_READER = true;

    explicit nwMsgFieldReader(cBitStreamReader& stream) : m_stream(stream) {}
    nwMsgFieldReader(const nwMsgFieldReader&) = delete;
    nwMsgFieldReader& operator=(const nwMsgFieldReader&) = delete;

    cBitStreamReader& GetStream() { return m_stream; }

    void Bool(const char*, bool& value) { value = m_stream.ReadBool(); }
    void U(const char* name, uint32_t& value, int bits, bool compact, nwMsgRange range = {}) {
        value = m_stream.ReadU(bits, compact);
        Check(name, value, range);
    }
    void U(const char* name, int32_t& value, int bits, bool compact, nwMsgRange range = {}) {
        const uint32_t read = m_stream.ReadU(bits, compact);
        value = static_cast<int32_t>(read);
        Check(name, read, range);
    }
    void S(const char* name, int32_t& value, int bits, bool compact, nwMsgRange range = {}) {
        value = m_stream.ReadS(bits, compact);
        Check(name, value, range);
    }
    void Float(const char*, float& value) { value = m_stream.ReadFloat(true); }
    // Keeps at most size - 1 characters and terminates; the rest is read and dropped.
    void Text(const char*, char* text, int size) {
        const int at = m_stream.GetOffset();
        const int count = static_cast<int>(m_stream.ReadU(16, true));
        m_stream.SetOffset(at);
        m_bTextCut = m_stream.ReadString(text, size) < count;
    }
    // The last text had more characters than its buffer kept.
    bool WasTextCut() const { return m_bTextCut; }
    void WideText(const char*, char16_t* text, int capacity) { m_stream.ReadWideString(text, capacity); }
    void Time(const char* name, cTime& value, nwMsgRange range = {}) {
        value = cTime(m_stream.ReadS(32, true));
        Check(name, value.GetTicks(), range);
    }

private:
    cBitStreamReader& m_stream;
    bool m_bTextCut = false;
};
