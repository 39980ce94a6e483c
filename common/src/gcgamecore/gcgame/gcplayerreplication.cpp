// The player's share of replication (gcPlayer, gcplayer.h).
#include "ccore/cbitstream.h"
#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cobject.h"
#include "ccore/cobjectid.h"
#include "gcgamecore/gcgame/gcentitylayer.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcscript/gceventblocker.h"
#include "nwnetwork/nwconfig.h"

namespace {

// The networked object of the id that the stream holds when it is of the class (null while the
// class is not registered); null otherwise.
cObject* ReadNetworked(cBitStreamReader& in, const cType* type) {
    // The id is taken from the stream before the checks, so a refused object still leaves the
    // reader at the next field.
    cHandle handle;
    handle.ReadBits(in);
    cObject* object = handle.Get();
    return object && type && object->IsA(type) ? object : nullptr;
}

gcEntity* ReadNetworkedEntity(cBitStreamReader& in) {
    return gcEntityLayer::ToEntity(ReadNetworked(in, gcEntityLayer::EntityType()));
}

}  // namespace

// The fields written here must match ReadState in order and width: run-time flag, template if
// flagged, entity id, name and owner for network operations, then the offset. Change both
// together.
void gcPlayer::Replicate(gcReplication& replication) {
    gcEventBlocker blocker;
    if (replication.IsWriteOp()) {
        // A null writer means the group is not written this time; EndWriteGroup still closes it,
        // as EndReadGroup does on the reading side.
        if (cBitStreamWriter* out = replication.BeginWriteGroup(&m_replicationGroup, UPDATE_DELAY)) {
            const gcEntityLayer* entities = gcEntityLayer::Get();
            gcEntity* entity = gcEntityLayer::Resolve(m_hEntity);
            const bool dynamic = entity && entities->IsDynamic(entity);
            out->TransferBool(dynamic);
            // The template goes along so that a machine without this entity can spawn it.
            if (dynamic) entities->GetTemplate(entity).Transfer(*out);
            m_hEntity.Transfer(*out);
            if (replication.IsNetOp()) {
                out->WriteString(m_szName);
                if (gcNetGame::IsLockStep())
                    out->TransferS(entity ? entities->GetControlOwner(entity) : 0, 8, true);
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

// Fields are gathered in locals and applied after the underrun test, so the name, offset and
// entity change together or not at all.
void gcPlayer::ReadState(cBitStreamReader& in, bool netOp) {
    gcEntity* entity = nullptr;
    if (in.ReadBool()) {
        cObject* entityTemplate = ReadNetworked(in, gcEntityLayer::TemplateType());
        cObjectId id;
        id.ReadBits(in);
        cObject* found = cManager::Find(id.GetValue());
        entity = found && found->IsNetworked() ? gcEntityLayer::ToEntity(found) : nullptr;
        // A run-time entity this machine lacks is spawned from its template under the identity read.
        if (!entity && entityTemplate && id.GetValue() != 0 && !in.IsUnderrun())
            entity = gcEntityLayer::Get()->Spawn(entityTemplate, cGUID(id.GetValue(), 0), -1, -1);
    } else {
        entity = ReadNetworkedEntity(in);
    }
    char name[NAME_SIZE] = {};
    // Stays -1 when no owner was sent, which the range test below turns into no change of control.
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
    // 0 is the server and connection index plus one a client, so NWCFG_MAX_CONNECTIONS itself is
    // still a valid owner.
    if (entity && owner >= 0 && owner <= NWCFG_MAX_CONNECTIONS)
        gcEntityLayer::Get()->AssignControl(entity, static_cast<int8_t>(owner));
    m_vAvatarOffset = mVector3(offset[0], offset[1], offset[2]);
    // An id that resolves to nothing here gives null, which releases the entity the record had.
    SetEntity(entity);
}
