// The player's share of replication (gcPlayer, gcplayer.h).
#include "ccore/cbitstream.h"
#include "ccore/cobject.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcscript/gceventblocker.h"
#include "nwnetwork/nwconfig.h"

namespace {

// The networked object of the id that the stream holds when it is of the class; null otherwise.
template <class T>
T* ReadNetworked(cBitStreamReader& in) {
    cHandle handle;
    handle.ReadBits(in);
    cObject* object = handle.Get();
    return object && object->IsA(T::Type()) ? static_cast<T*>(object) : nullptr;
}

}  // namespace

void gcPlayer::Replicate(gcReplication& replication) {
    gcEventBlocker blocker;
    if (replication.IsWriteOp()) {
        if (cBitStreamWriter* out = replication.BeginWriteGroup(&m_replicationGroup, UPDATE_DELAY)) {
            gcEntity* entity = m_hEntity.Get();
            const bool dynamic = entity && entity->IsDynamic();
            out->TransferBool(dynamic);
            if (dynamic) entity->GetTemplate().Transfer(*out);
            m_hEntity.Transfer(*out);
            if (replication.IsNetOp()) {
                out->WriteString(m_szName);
                if (gcNetGame::IsLockStep()) out->TransferS(entity ? entity->GetControlOwner() : 0, 8, true);
            }
            const float offset[3] = {m_vAvatarOffset.x, m_vAvatarOffset.y, m_vAvatarOffset.z};
            out->TransferQuantizedArray(3, offset, OFFSET_INT_BITS, OFFSET_FRAC_BITS);
        }
        replication.EndWriteGroup();
    } else if (replication.IsReadOp()) {
        if (cBitStreamReader* in = replication.BeginReadGroup(&m_replicationGroup))
            ReadState(*in, replication.IsNetOp());
        replication.EndReadGroup();
    }
}

void gcPlayer::ReadState(cBitStreamReader& in, bool netOp) {
    gcEntity* entity = nullptr;
    if (in.ReadBool()) {
        gcEntityTemplate* entityTemplate = ReadNetworked<gcEntityTemplate>(in);
        entity = ReadNetworked<gcEntity>(in);
        // TODO(entities): a run-time entity this machine lacks is spawned from its template.
        (void)entityTemplate;
    } else {
        entity = ReadNetworked<gcEntity>(in);
    }
    char name[NAME_SIZE] = {};
    int owner = -1;
    if (netOp) {
        in.ReadString(name, NAME_SIZE);
        if (gcNetGame::IsLockStep()) owner = in.ReadS(8, true);
    }
    float offset[3] = {};
    in.ReadQuantizedArray(3, offset, OFFSET_INT_BITS, OFFSET_FRAC_BITS);
    // A short stream changes nothing.
    if (in.IsUnderrun()) return;
    if (netOp) SetName(name);
    if (entity && owner >= 0 && owner <= NWCFG_MAX_CONNECTIONS)
        entity->AssignControl(static_cast<uint8_t>(owner));
    m_vAvatarOffset = mVector3(offset[0], offset[1], offset[2]);
    SetEntity(entity);
}
