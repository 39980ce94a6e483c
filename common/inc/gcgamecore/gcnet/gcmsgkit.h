#pragma once
// The game's field forms and the receive guards of its messages. The forms add to the network
// module's (nwmsgkit.h) the ones the game's messages carry: object ids, GUIDs, positions, angles and
// transforms. The guards say who may send a message, what of the map it needs and whether it
// belongs to lock-step games; a message from the wrong peer, cut short, longer than its fields or
// with a value outside a field's range is refused before its handler, with a warning that is
// rate-limited per connection, type and reason.

#include <cstdint>

#include "ccore/cguid.h"
#include "ccore/chandle.h"
#include "ccore/cmanager.h"
#include "ccore/cobject.h"
#include "ccore/cobjectid.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"
#include "nwnetwork/nwconnectionhandle.h"
#include "nwnetwork/nwmsgkit.h"

class gcMsgKit {
public:
    // Who may send a message.
    enum Sender { FROM_ANY = 0, FROM_SERVER = 1, FROM_CLIENT = 2 };
    // What of the running map a message needs; without it the message is read and not handled.
    enum MapNeed {
        MAP_ANY = 0,
        MAP_LOADED = 1,           // a map is loaded
        MAP_LOADED_NO_MOVIE = 2,  // a map is loaded and no full-screen streamed cinematic plays
        MAP_READY = 3,            // loaded, started and no full-screen streamed cinematic
    };
    // Which games a message belongs to; in the others it is read and not handled.
    enum LockStep { LS_ANY = 0, LS_NOT_LOCKSTEP = 1, LS_LOCKSTEP = 2 };
    // Who writes a message (asserted on the writing side).
    enum Writer { WRITER_ANY = 0, WRITER_SERVER = 1, WRITER_CLIENT = 2 };
    // Why a message was refused.
    enum Reason {
        REFUSED_SERVER_ONLY = 0,
        REFUSED_CLIENT_ONLY = 1,
        REFUSED_TRUNCATED = 2,
        REFUSED_PAST_FIELDS = 3,
        REFUSED_RANGE = 4,
        REFUSED_NOT_CONTROLLER = 5,
        NUM_REASONS = 6,
    };
    // A position field holds S(25) of the value x 2048: within +-8,192 m.
    static constexpr float POSITION_LIMIT = 8191.999f;
    static constexpr int POSITION_INT_BITS = 14;
    static constexpr int POSITION_FRAC_BITS = 11;
    static constexpr int ANGLE_INT_BITS = 9;
    static constexpr int ANGLE_FRAC_BITS = 2;

    // The peer may send this message to this machine: a server takes no server-only message, a
    // client takes no client-only one, and a client takes server-only messages only from its server
    // connection. Outside a network game every message is taken. Refuses (logged) when not.
    static bool CheckSender(const nwMsgType* type, int sender, nwConnectionHandle connection);
    // The map and the game are in the state the message needs.
    static bool Admits(int mapNeed, int lockStep);
    // Asserts, in a network game, the role that may write the message.
    static void CheckWriter(int writer, int lockStep);
    // Logs the refusal (at most once per 600 ticks per connection, type and reason) and counts it.
    // detail is the field's name for a range and the entity's name for control; value the value
    // read or the bytes past the fields.
    static void Refuse(const nwMsgType* type, nwConnectionHandle connection, int reason,
                       const char* detail = nullptr, int64_t value = 0);
    // The connection's number in the refusal texts: slot + 1 on the server, 0 for the server
    // connection on a client and for no connection.
    static int GetConnectionNumber(nwConnectionHandle connection);
    // Forgets the refusal counts and when each was last logged.
    static void ResetRefusals();
    // Refusals counted for a connection slot (0..3) since the last reset.
    static int GetRefusals(int slot);
    // Moves the reader to the body's end: the rest of a message is skipped.
    static void Skip(cBitStreamReader& stream) { nwMsgKitSkipBody(stream); }
    // Clamps a position into the field's range, warning when it had to.
    static float ClampPosition(float value);
};

// The writer of the game's forms.
class gcMsgFieldWriter : public nwMsgFieldWriter {
public:
    explicit gcMsgFieldWriter(cBitStreamWriter& stream) : nwMsgFieldWriter(stream) {}

    // The network id of the object the handle names (0 for none), U(32)c.
    void Id(const char*, const cHandle& handle, const cType* = nullptr) {
        GetStream().TransferU(cObjectId(handle.Get()).GetValue(), 32, true);
    }
    // An id already known as a number.
    void IdValue(const char*, const uint32_t& id) { GetStream().TransferU(id, 32, true); }
    // Two U(32)c words, the first first.
    void Guid(const char*, const cGUID& guid) {
        GetStream().TransferU(guid.GetFirst(), 32, true);
        GetStream().TransferU(guid.GetSecond(), 32, true);
    }
    // Three S(25) of the value x 2048, clamped to the field.
    void Position(const char*, const mVector3& position);
    // Heading, pitch and roll, each in 9.2 bits with the short form for 0.0 and 1.0.
    void Angles(const char*, const mVector3& hpr);
    // The position, then the angles of the rotation.
    void Transform(const char*, const mMatrix4& transform);
};

// The reader of the game's forms.
class gcMsgFieldReader : public nwMsgFieldReader {
public:
    explicit gcMsgFieldReader(cBitStreamReader& stream) : nwMsgFieldReader(stream) {}

    // Names the object only when the object table holds a networked object under the id and, with
    // a type, the object is of that class; else the handle is empty.
    void Id(const char*, cHandle& handle, const cType* type = nullptr);
    void IdValue(const char*, uint32_t& id) { id = GetStream().ReadU(32, true); }
    void Guid(const char*, cGUID& guid) {
        const uint32_t first = GetStream().ReadU(32, true);
        guid = cGUID(first, GetStream().ReadU(32, true));
    }
    void Position(const char*, mVector3& position);
    void Angles(const char*, mVector3& hpr);
    // The rotation is rebuilt from the angles.
    void Transform(const char*, mMatrix4& transform);
};
