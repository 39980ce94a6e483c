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
// is an if in the list over the member already transferred. The reader bounds every count it reads
// (a text's length, a block's size) by the bytes the body holds: a body that ends inside its fields
// is not whole, and nothing is read past it.
//
// nwMsgKit is the base of a message of the network module: registration, Write and Read from the
// list, then the message's Handle (the game's messages have their own base, gcMsgT):
//
//   class nwMsgExample : public nwMsgKit<nwMsgExample, 40> {
//   public:
//       static constexpr const char* TYPE_NAME = "nwMsgExample";
//       template <class V> void Fields(V& v) { v.U("value", m_nValue, 8, false); }
//       void Handle(nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection);
//   };

#include <cstdint>

#include "ccore/cbitstream.h"
#include "ccore/ctime.h"
#include "nwnetwork/nwmsg.h"
#include "nwnetwork/nwmsgbuffer.h"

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
    // Every field fitted the stream and none was refused: the message may be sent.
    bool IsOk() const { return !IsRefused() && !m_stream.IsOverflow(); }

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
    // U(16)c character count, then 8 bits per character: at most size - 1 characters.
    void Text(const char*, const char* text, int size);
    // U(16)c character count, then 16 bits per character: at most capacity - 1 characters.
    void WideText(const char*, const char16_t* text, int capacity);
    // S(32)c ticks.
    void Time(const char* name, const cTime& value, nwMsgRange range = {}) {
        Check(name, value.GetTicks(), range);
        m_stream.TransferS(value.GetTicks(), 32, true);
    }
    // The size in sizeBits bits (short form), then size bytes, byte-aligned; a size above max
    // refuses the message and writes nothing.
    void Bytes(const char* name, const uint8_t* data, const uint16_t& size, int sizeBits, int max);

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
    // Every field so far lay inside the body.
    bool IsWhole() const { return m_bWhole && !m_stream.IsUnderrun(); }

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
    // The characters the body holds of the count it claims; keeps at most size - 1 of them and
    // terminates; the rest are read and dropped.
    void Text(const char*, char* text, int size);
    // The last text had more characters than its buffer kept.
    bool WasTextCut() const { return m_bTextCut; }
    // As Text, 16 bits per character.
    void WideText(const char*, char16_t* text, int capacity);
    void Time(const char* name, cTime& value, nwMsgRange range = {}) {
        value = cTime(m_stream.ReadS(32, true));
        Check(name, value.GetTicks(), range);
    }
    // The bytes the body holds of the size it claims; keeps at most max of them (size becomes
    // their number), the rest are read and dropped.
    void Bytes(const char*, uint8_t* data, uint16_t& size, int sizeBits, int max);

private:
    // Of a count of units of unitBits claimed at the cursor, those the body holds; fewer make the
    // body not whole.
    int Present(int claimed, int unitBits);
    // One text of CHARs into the buffer as Text says; the characters claimed but not kept.
    template <typename CHAR>
    int ReadText(CHAR* text, int capacity);

    cBitStreamReader& m_stream;
    bool m_bTextCut = false;
    bool m_bWhole = true;
};

// Moves the reader to the body's end: the rest of a message is skipped.
inline void nwMsgKitSkipBody(cBitStreamReader& stream) { stream.SetOffset(stream.GetBufferSize() * 8); }
// Logs why the body was dropped (it ends inside its fields, or a field was refused) and skips it.
void nwMsgKitDropBody(cBitStreamReader& stream, const char* typeName, const nwMsgFieldReader& fields);

// The registry record of a message class D (D::TYPE_ID, D::TYPE_FLAGS, D::TYPE_NAME), registered on
// first use of MsgType; the message bases share it.
template <class D>
class nwMsgRegistration : public nwMsg {
public:
    static const nwMsgType* MsgType() {
        static_assert(sizeof(D) <= nwMsgBuffer::MSG_BUFFER_SIZE, "a message fits the message buffer");
        static const nwMsgType* s_pType =
            nwMsg::RegisterType(D::TYPE_ID, D::TYPE_FLAGS, D::TYPE_NAME, &nwMsg::New<D>);
        return s_pType;
    }
    const nwMsgType* GetType() const override { return MsgType(); }
};

// The base of a field-list message class D of type ID: Write and Read from D::Fields, then
// D::Handle with what was read. A refused field leaves the message unsent; a body that ends inside
// its fields or refuses a field is dropped with a warning and never handled.
template <class D, int ID, uint8_t FLAGS = 0>
class nwMsgKit : public nwMsgRegistration<D> {
public:
    static constexpr int TYPE_ID = ID;
    static constexpr uint8_t TYPE_FLAGS = FLAGS;

    void Write(cBitStreamWriter& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) override {
        nwMsgFieldWriter fields(stream);
        static_cast<D*>(this)->Fields(fields);
        if (!fields.IsOk()) stream.SetUserFlag(false);
    }
    void Read(cBitStreamReader& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override {
        nwMsgFieldReader fields(stream);
        static_cast<D*>(this)->Fields(fields);
        if (!fields.IsWhole() || fields.IsRefused()) return nwMsgKitDropBody(stream, D::TYPE_NAME, fields);
        static_cast<D*>(this)->Handle(socket, address, connection);
    }
    // What a message does with its fields once read; nothing unless D says.
    void Handle(nwSocketHandle, const nwAddress&, nwConnectionHandle) {}
};
