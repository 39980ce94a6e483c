/*
 * Decides which network messages this machine accepts and converts their fields to and from the
 * bit stream. CheckSender tests a message's direction and Admits the state of the map and the
 * lockstep mode; refusals go through Refuse, which counts them per connection and limits the
 * logging. The field writer brings positions and angles into range before quantizing them, and the
 * reader must use the same bit counts in the same order. The counts and log times are shared by
 * the whole process until ResetRefusals clears them.
 */
#include "gcgamecore/gcnet/gcmsgkit.h"

#include <algorithm>
#include <cmath>

#include "ccore/cassert.h"
#include "ccore/clog.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "nwnetwork/nwconnection.h"
#include "nwnetwork/nwmsg.h"

namespace {

// Connections from this index on are not counted, and their refusals are logged without a limit.
constexpr int MAX_SLOTS = 4;
constexpr int32_t LOG_INTERVAL = 600;

struct RefusalLog {
    int32_t m_nLastTick;
    // Tells a refusal never logged from one logged at tick 0.
    bool m_bLogged;
};
RefusalLog s_logs[MAX_SLOTS][nwMsg::MAX_TYPES][gcMsgKit::NUM_REASONS];
int s_anRefusals[MAX_SLOTS];
bool s_bPositionWarned = false;

// Indexed by reason. LogRefusal prints an entry only for reasons without a format of their own, so
// a null must belong to a reason that it handles earlier.
const char* const REASON_TEXTS[gcMsgKit::NUM_REASONS] = {
    "only the server sends it.", "only a client sends it.", "truncated.", nullptr, nullptr, nullptr,
};

// Whether this refusal may be logged now: a connection logs each type and reason at most once
// per 600 of its ticks; without a connection there is no flood to hold back.
bool MayLog(nwConnectionHandle connection, int typeId, int reason) {
    const nwConnection* c = nwConnection::FromHandle(connection);
    const int slot = connection.GetConnectionIndex();
    if (!c || slot >= MAX_SLOTS || typeId < 0 || typeId >= nwMsg::MAX_TYPES) return true;
    RefusalLog& log = s_logs[slot][typeId][reason];
    const int32_t now = c->GetTime().GetTicks();
    // After a line at tick 1000 the same refusal stays silent up to tick 1599. Silenced ones do
    // not move m_nLastTick, so a steady stream still logs once per interval.
    if (log.m_bLogged && now - log.m_nLastTick < LOG_INTERVAL) return false;
    log = {now, true};
    return true;
}

// What detail and value mean depends on the reason: value is the number of surplus bytes or the
// value out of range, and detail names the field or the entity.
void LogRefusal(const char* name, int number, int reason, const char* detail, int64_t value) {
    if (reason == gcMsgKit::REFUSED_PAST_FIELDS)
        cLogWarning("NetMsg: [%s] from connection %i refused: %i bytes past its fields.", name, number,
                    static_cast<int>(value));
    else if (reason == gcMsgKit::REFUSED_RANGE)
        cLogWarning("NetMsg: [%s] from connection %i refused: %s out of range [%lli].", name, number,
                    detail ? detail : "?", static_cast<long long>(value));
    else if (reason == gcMsgKit::REFUSED_NOT_CONTROLLER)
        cLogWarning("NetMsg: [%s] from connection %i refused: the connection does not control entity [%s].",
                    name, number, detail ? detail : "");
    else
        cLogWarning("NetMsg: [%s] from connection %i refused: %s", name, number, REASON_TEXTS[reason]);
}

// An angle into (-180, 180] so that it fits the field's 9 integer bits.
float WrapAngle(float degrees) {
    if (!std::isfinite(degrees)) return 0.0f;
    if (degrees > -180.0f && degrees <= 180.0f) return degrees;
    // The remainder keeps the sign of the angle, so both ends need a correction: 190 becomes -170,
    // -190 becomes 170, and -180 becomes 180, the end that belongs to the range.
    float wrapped = std::fmod(degrees, 360.0f);
    if (wrapped > 180.0f) wrapped -= 360.0f;
    if (wrapped <= -180.0f) wrapped += 360.0f;
    return wrapped;
}

}  // namespace

// Numbers count from one, so 0 is left for an empty handle and for any connection seen from a
// client.
int gcMsgKit::GetConnectionNumber(nwConnectionHandle connection) {
    if (connection.IsEmpty() || gcNetGame::IsClient()) return 0;
    return connection.GetConnectionIndex() + 1;
}

void gcMsgKit::Refuse(const nwMsgType* type, nwConnectionHandle connection, int reason, const char* detail,
                      int64_t value) {
    if (reason < 0 || reason >= NUM_REASONS) return;
    const int slot = connection.GetConnectionIndex();
    // Counted before the log limit is asked, so the count includes refusals that leave no line.
    if (slot < MAX_SLOTS) ++s_anRefusals[slot];
    // A message without a type shares the log entry of type 0 and is printed as "?".
    const int typeId = type ? type->GetTypeId() : 0;
    if (!MayLog(connection, typeId, reason)) return;
    LogRefusal(type ? type->GetName() : "?", GetConnectionNumber(connection), reason, detail, value);
}

void gcMsgKit::ResetRefusals() {
    for (auto& slot : s_logs)
        for (auto& type : slot)
            for (RefusalLog& log : type) log = {0, false};
    for (int& n : s_anRefusals) n = 0;
    s_bPositionWarned = false;
}

int gcMsgKit::GetRefusals(int slot) { return slot >= 0 && slot < MAX_SLOTS ? s_anRefusals[slot] : 0; }

// Outside a network game every sender passes. In one, a message meant to come from the server
// needs both a client here and its server connection, while one from a client is refused only on a
// client. Refusals are already recorded when this returns false.
bool gcMsgKit::CheckSender(const nwMsgType* type, int sender, nwConnectionHandle connection) {
    if (!gcNetGame::IsNetGame()) return true;
    if (sender == FROM_SERVER) {
        // The roles are this machine's: a server has no server to hear from, and a client's server
        // is the connection it opened.
        if (gcNetGame::IsClient() && connection == gcNetGame::GetServerConnection()) return true;
        Refuse(type, connection, REFUSED_SERVER_ONLY);
        return false;
    }
    if (sender == FROM_CLIENT && gcNetGame::IsClient()) {
        Refuse(type, connection, REFUSED_CLIENT_ONLY);
        return false;
    }
    return true;
}

// The lockstep mode is tested first, then the map. The needs build on each other:
// MAP_LOADED_NO_MOVIE adds that no fullscreen cinematic runs, and MAP_READY that the map has
// started as well. Any other need passes.
bool gcMsgKit::Admits(int mapNeed, int lockStep) {
    if (lockStep == LS_NOT_LOCKSTEP && gcNetGame::IsLockStep()) return false;
    if (lockStep == LS_LOCKSTEP && !gcNetGame::IsLockStep()) return false;
    const uint32_t state = gcNetGame::GetMapState();
    const bool loaded = (state & gcNetGame::MS_LOADED) != 0;
    const bool movie = (state & gcNetGame::MS_FULLSCREEN_CINEMATIC) != 0;
    switch (mapNeed) {
        case MAP_LOADED:
            return loaded;
        case MAP_LOADED_NO_MOVIE:
            return loaded && !movie;
        case MAP_READY:
            return loaded && !movie && (state & gcNetGame::MS_STARTED) != 0;
        default:
            return true;
    }
}

void gcMsgKit::CheckWriter([[maybe_unused]] int writer, [[maybe_unused]] int lockStep) {
    // Outside a network game nothing is sent: a body is written only to be looked at.
    if (!gcNetGame::IsNetGame()) return;
    // Each check applies to one value of writer or lockStep; other values place no demand on the
    // caller.
    cASSERTEXPR(writer != WRITER_SERVER || gcNetGame::IsServer(), "gcNetGame::IsServer( )", nullptr);
    cASSERTEXPR(writer != WRITER_CLIENT || gcNetGame::IsClient(), "gcNetGame::IsClient( )", nullptr);
    cASSERTEXPR(lockStep != LS_NOT_LOCKSTEP || !gcNetGame::IsLockStep(), "!gcNetGame::IsLockStep( )",
                nullptr);
    cASSERTEXPR(lockStep != LS_LOCKSTEP || gcNetGame::IsLockStep(), "gcNetGame::IsLockStep( )", nullptr);
}

float gcMsgKit::ClampPosition(float value) {
    if (std::isfinite(value) && value >= -POSITION_LIMIT && value <= POSITION_LIMIT) return value;
    // One warning covers all positions until ResetRefusals, since a stray object could otherwise
    // log with every message.
    if (!s_bPositionWarned) {
        s_bPositionWarned = true;
        cLogWarning("NetMsg: position %f lies outside +-%.0f m and is sent clamped.",
                    static_cast<double>(value), static_cast<double>(POSITION_LIMIT + 0.001f));
    }
    // NaN has no order for std::clamp to work with, so it is caught first; infinities also become
    // 0 and not the limit.
    if (!std::isfinite(value)) return 0.0f;
    return std::clamp(value, -POSITION_LIMIT, POSITION_LIMIT);
}

// -- Forms -----------------------------------------------------------------------------------

void gcMsgFieldWriter::Position(const char*, const mVector3& position) {
    const float v[3] = {gcMsgKit::ClampPosition(position.x), gcMsgKit::ClampPosition(position.y),
                        gcMsgKit::ClampPosition(position.z)};
    for (float f : v)
        GetStream().TransferQuantized(f, gcMsgKit::POSITION_INT_BITS, gcMsgKit::POSITION_FRAC_BITS);
}

void gcMsgFieldWriter::Angles(const char*, const mVector3& hpr) {
    const float v[3] = {WrapAngle(hpr.x), WrapAngle(hpr.y), WrapAngle(hpr.z)};
    for (float f : v)
        GetStream().TransferQuantized(f, gcMsgKit::ANGLE_INT_BITS, gcMsgKit::ANGLE_FRAC_BITS, true);
}

// Only the position and three angles are sent, so a scale in the matrix is lost. The reader takes
// them in this order.
void gcMsgFieldWriter::Transform(const char* name, const mMatrix4& transform) {
    Position(name, transform.m_pos);
    mVector3 hpr;
    transform.GetHeadingPitchRoll(hpr.x, hpr.y, hpr.z);
    Angles(name, hpr);
}

// Id 0 stands for no object. An object that is not found, not networked or not of the wanted type
// becomes a null handle as well, so callers need only test for null; a null type accepts any
// networked object.
void gcMsgFieldReader::Id(const char*, cHandle& handle, const cType* type) {
    const uint32_t id = GetStream().ReadU(32, true);
    cObject* object = id ? cManager::Find(id) : nullptr;
    if (object && (!object->IsNetworked() || (type && !object->IsA(type)))) object = nullptr;
    handle.Set(object);
}

void gcMsgFieldReader::Position(const char*, mVector3& position) {
    // Each axis takes 25 bits, 75 for a position. A change of the total stops the build here, but
    // one that only shifts bits between the two parts does not.
    static_assert(gcMsgKit::POSITION_INT_BITS + gcMsgKit::POSITION_FRAC_BITS == 25);
    float v[3];
    for (float& f : v)
        f = GetStream().ReadQuantized(gcMsgKit::POSITION_INT_BITS, gcMsgKit::POSITION_FRAC_BITS);
    position.Set(v[0], v[1], v[2]);
}

void gcMsgFieldReader::Angles(const char*, mVector3& hpr) {
    float v[3];
    for (float& f : v)
        f = GetStream().ReadQuantized(gcMsgKit::ANGLE_INT_BITS, gcMsgKit::ANGLE_FRAC_BITS, true);
    hpr.Set(v[0], v[1], v[2]);
}

void gcMsgFieldReader::Transform(const char* name, mMatrix4& transform) {
    mVector3 position, hpr;
    Position(name, position);
    Angles(name, hpr);
    transform.SetHeadingPitchRoll(hpr.x, hpr.y, hpr.z);
    // Set after the rotation, so that the received position stands whatever SetHeadingPitchRoll
    // writes.
    transform.m_pos = position;
}
