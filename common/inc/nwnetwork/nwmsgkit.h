#pragma once
// The message kit: a message whose body is a plain list of fields names them once, in a
// Fields (visitor) template, and gets its Write, its Read and its registration from the kit.
// The reading visitor bounds every count it reads (a text's length, a block's size) by the bytes
// the body holds; a body that ends inside its fields is dropped with a warning and never handled.
//
//   class nwMsgExample : public nwMsgKit<nwMsgExample, 40> {
//   public:
//       static constexpr const char* TYPE_NAME = "nwMsgExample";
//       template <class V> void Fields(V& v) { v.Int(m_nValue, 8); }
//       void Handle(nwSocketHandle socket, const nwAddress& from, nwConnectionHandle connection);
//   };

#include <cstdint>
#include <type_traits>

#include "ccore/cbitstream.h"
#include "ccore/clog.h"
#include "nwnetwork/nwmsg.h"

// Writes the fields in list order; a field that does not fit makes the message refuse.
class nwMsgFieldWriter {
public:
    explicit nwMsgFieldWriter(cBitStreamWriter& stream) : m_stream(stream) {}
    static constexpr bool IS_READING = false;

    template <class T>
    void Int(T& value, int bits, bool shortForm = false) {
        if constexpr (std::is_signed_v<T>)
            Keep(m_stream.TransferS(static_cast<int32_t>(value), bits, shortForm));
        else
            Keep(m_stream.TransferU(static_cast<uint32_t>(value), bits, shortForm));
    }
    void Bool(bool& value) { Keep(m_stream.TransferBool(value)); }
    // A text of at most size - 1 characters.
    void Text(char* text, int size);
    // A size field of the bits (short form), then size byte-aligned bytes; a size above max refuses.
    void Bytes(uint8_t* data, uint16_t& size, int sizeBits, int max);
    bool IsOk() const { return m_bOk && !m_stream.IsOverflow(); }

private:
    void Keep(bool ok) { m_bOk = m_bOk && ok; }
    cBitStreamWriter& m_stream;
    bool m_bOk = true;
};

// Reads the fields in list order, within the body's bytes.
class nwMsgFieldReader {
public:
    explicit nwMsgFieldReader(cBitStreamReader& stream) : m_stream(stream) {}
    static constexpr bool IS_READING = true;

    template <class T>
    void Int(T& value, int bits, bool shortForm = false) {
        if constexpr (std::is_signed_v<T>)
            value = static_cast<T>(m_stream.ReadS(bits, shortForm));
        else
            value = static_cast<T>(m_stream.ReadU(bits, shortForm));
    }
    void Bool(bool& value) { value = m_stream.ReadBool(); }
    // The characters the body holds of the length it claims; the first size - 1 are kept.
    void Text(char* text, int size);
    // At most max of the bytes are kept (size becomes their number); the rest are consumed.
    void Bytes(uint8_t* data, uint16_t& size, int sizeBits, int max);
    // True when every field lay inside the body.
    bool IsWhole() const { return m_bWhole && !m_stream.IsUnderrun(); }

private:
    // Whole bytes between the cursor and the body's end.
    int BytesLeft() const { return m_stream.GetBitsLeft() / 8; }
    cBitStreamReader& m_stream;
    bool m_bWhole = true;
};

// Logs the dropped body and consumes it.
void nwMsgKitDropBody(cBitStreamReader& stream, const char* typeName);

// The base of a field-list message class D of type ID: registration on first use of MsgType,
// Write and Read from D::Fields, then D::Handle with what was read.
template <class D, int ID, uint8_t FLAGS = 0>
class nwMsgKit : public nwMsg {
public:
    static constexpr int TYPE_ID = ID;

    // The registered record (registered on first use).
    static const nwMsgType* MsgType() {
        static const nwMsgType* s_pType = nwMsg::RegisterType(ID, FLAGS, D::TYPE_NAME, &nwMsg::New<D>);
        return s_pType;
    }
    const nwMsgType* GetType() const override { return MsgType(); }
    void Write(cBitStreamWriter& stream, nwSocketHandle, const nwAddress&, nwConnectionHandle) override {
        nwMsgFieldWriter fields(stream);
        static_cast<D*>(this)->Fields(fields);
        if (!fields.IsOk()) stream.SetUserFlag(false);
    }
    void Read(cBitStreamReader& stream, nwSocketHandle socket, const nwAddress& address,
              nwConnectionHandle connection) override {
        nwMsgFieldReader fields(stream);
        static_cast<D*>(this)->Fields(fields);
        if (!fields.IsWhole()) return nwMsgKitDropBody(stream, D::TYPE_NAME);
        static_cast<D*>(this)->Handle(socket, address, connection);
    }
    // What a message does with its fields once read; nothing unless D says.
    void Handle(nwSocketHandle, const nwAddress&, nwConnectionHandle) {}
};
