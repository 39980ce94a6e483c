#pragma once
// The base of the game's network messages. A message class is its record, its field list and its
// handler; the base writes and reads the fields, so no message writes its own Read or Write:
//
//   TYPE_ID, TYPE_FLAGS, TYPE_NAME   the registry record, registered at first use;
//   SENDER, MAP_NEED, LOCK_STEP      the receive guards (gcMsgKit's enums);
//   WRITER                           the role asserted when it is written;
//   HAS_PAYLOAD                      the body ends in data the handler reads (replication);
//   template <class V> void Fields(V& v)   the fields in wire order;
//   bool BeginWrite(nwConnectionHandle)    false leaves the message unsent (optional);
//   void WritePayload(cBitStreamWriter&, nwConnectionHandle)   after the fields (optional);
//   void Handle(cBitStreamReader&, nwConnectionHandle sender)   the handler (optional).
//
// Reading: the sender's role; the fields (a cut body leaves the creator's form); their ranges; the
// whole body consumed unless a payload follows; then, when the map and the game admit it, the
// handler (a payload that the handler finds cut is reported as truncated). Whatever happens the
// reader ends at the body's end.

#include <cstdint>

#include "gcgamecore/gcnet/gcmsgkit.h"
#include "nwnetwork/nwmsgkit.h"

template <class Derived>
class gcMsgT : public nwMsgRegistration<Derived> {
public:
    static constexpr int SENDER = gcMsgKit::FROM_ANY;
    static constexpr int MAP_NEED = gcMsgKit::MAP_ANY;
    static constexpr int LOCK_STEP = gcMsgKit::LS_ANY;
    static constexpr int WRITER = gcMsgKit::WRITER_ANY;
    static constexpr bool HAS_PAYLOAD = false;

    using nwMsgRegistration<Derived>::MsgType;

    void Write(cBitStreamWriter& stream, nwSocketHandle, const nwAddress&,
               nwConnectionHandle connection) override {
        Derived& self = static_cast<Derived&>(*this);
        gcMsgKit::CheckWriter(Derived::WRITER, Derived::LOCK_STEP);
        if (!self.BeginWrite(connection)) {
            stream.SetUserFlag(false);
            return;
        }
        gcMsgFieldWriter writer(stream);
        self.Fields(writer);
        // A value outside its field's range is not sent.
        if (writer.IsRefused()) {
            stream.SetUserFlag(false);
            return;
        }
        self.WritePayload(stream, connection);
    }

    void Read(cBitStreamReader& stream, nwSocketHandle, const nwAddress&,
              nwConnectionHandle connection) override {
        m_bValid = ReadFields(stream, connection);
        if (m_bValid && gcMsgKit::Admits(Derived::MAP_NEED, Derived::LOCK_STEP)) {
            static_cast<Derived&>(*this).Handle(stream, connection);
            // A payload cut short was read as far as it went; the sender hears of it in the log.
            if (Derived::HAS_PAYLOAD && stream.IsUnderrun())
                gcMsgKit::Refuse(MsgType(), connection, gcMsgKit::REFUSED_TRUNCATED);
        }
        gcMsgKit::Skip(stream);
    }

    // Defaults of the optional parts.
    bool BeginWrite(nwConnectionHandle) { return true; }
    void WritePayload(cBitStreamWriter&, nwConnectionHandle) {}
    void Handle(cBitStreamReader&, nwConnectionHandle) {}

    // The last read was taken: its sender, length and values were right.
    bool m_bValid = false;

private:
    bool ReadFields(cBitStreamReader& stream, nwConnectionHandle connection) {
        Derived& self = static_cast<Derived&>(*this);
        if (!gcMsgKit::CheckSender(MsgType(), Derived::SENDER, connection)) return false;
        gcMsgFieldReader reader(stream);
        self.Fields(reader);
        if (!reader.IsWhole()) {
            // Nothing of a cut body is kept.
            self = Derived();
            gcMsgKit::Refuse(MsgType(), connection, gcMsgKit::REFUSED_TRUNCATED);
            return false;
        }
        if (reader.IsRefused()) {
            gcMsgKit::Refuse(MsgType(), connection, gcMsgKit::REFUSED_RANGE, reader.GetRefusedField(),
                             reader.GetRefusedValue());
            return false;
        }
        const int past = stream.GetBufferSize() - stream.NumBytesRead();
        if (!Derived::HAS_PAYLOAD && past > 0) {
            gcMsgKit::Refuse(MsgType(), connection, gcMsgKit::REFUSED_PAST_FIELDS, nullptr, past);
            return false;
        }
        return true;
    }
};
