/*
 * Turns a stored choice of kind plus up to two relations into an entity at the moment a script
 * runs. ResolveKind picks the starting entity from the current event parameters, the script frame,
 * a player or a fixed handle, and Resolve then walks the relations from it. Describe prints the
 * same choice as text, and Write and Read carry it through a nested block. The current script
 * context must be set for anything to resolve.
 */
#include "gcgamecore/gcdesiredentityhelper.h"

#include "ccore/cassert.h"
#include "ccore/cdynamiccast.h"
#include "ccore/creadblock.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "gcgamecore/gcdesiredobjecthelper.h"
#include "gcgamecore/gcentity.h"
#include "gcgamecore/gceventparams.h"
#include "gcgamecore/gcplayer.h"
#include "gcgamecore/gcscriptcontext.h"
#include "gcgamecore/gcscriptframe.h"
#include "mmath/mmathbase.h"

namespace {

// Indexed directly by kind, so the order must follow the KIND values and a new kind needs its name
// at the matching place.
constexpr const char* KIND_NAMES[gcDesiredEntityHelper::NUM_KINDS] = {
    "<none>",          "<Initiator>",   "<Participant1>", "<Participant2>",  "<Participant3>",
    "<Player1>",       "<Player2>",     "<Player3>",      "<Player4>",       "[???]",
    "<Iterator>",      "<TempObject1>", "<TempObject2>",  "<Player[Temp1]>", "<Player[Temp2]>",
    "<Player[Temp3]>", "<TempObject3>", "<TempObject4>",  "<TempObject5>",   "<Player[Temp4]>",
    "<Player[Temp5]>", "<Map>",         "<TempObject6>",
};

constexpr const char* RELATION_NAMES[] = {"Self", "Parent", "Originator"};

void ReportInvalid(bool bReport) {
    if (bReport) cREPORT("Action/Evaluation selects invalid entity.");
}

// Null when the slot has no player or the player's handle yields no entity.
gcEntity* PlayerEntity(int index) {
    const gcPlayer* player = gcPlayer::Get(index);
    return player ? player->GetEntityHandle().Get() : nullptr;
}

// TODO(maps): the entity the current map refers to; no map holds one yet.
gcEntity* MapEntity() { return nullptr; }

// The frame's object slot of a slot kind; null for any other kind.
cBase* SlotObject(int kind, const gcEventParams& params, const gcScriptFrame& frame) {
    using H = gcDesiredEntityHelper;
    // The subtraction relies on consecutive kind values: the initiator takes slot 0 and the
    // participants follow from slot 1.
    if (kind >= H::KIND_INITIATOR && kind <= H::KIND_PARTICIPANT3)
        return params.pParticipants[kind - H::KIND_INITIATOR];
    if (kind == H::KIND_ITERATOR) return frame.pIterator;
    if (kind == H::KIND_TEMPOBJECT1 || kind == H::KIND_TEMPOBJECT2)
        return frame.pTempObjects[kind - H::KIND_TEMPOBJECT1];
    // The temporary objects are not numbered in one run of kinds, hence the offsets:
    // KIND_TEMPOBJECT3 gives 0 + 2, slot 2, after the two slots handled above.
    if (kind >= H::KIND_TEMPOBJECT3 && kind <= H::KIND_TEMPOBJECT5)
        return frame.pTempObjects[kind - H::KIND_TEMPOBJECT3 + 2];
    if (kind == H::KIND_TEMPOBJECT6) return frame.pTempObjects[5];
    return nullptr;
}

// The temporary value of a player-by-value kind; -1 for any other kind.
int PlayerTempValue(int kind) {
    using H = gcDesiredEntityHelper;
    if (kind >= H::KIND_PLAYERTEMP1 && kind <= H::KIND_PLAYERTEMP3) return kind - H::KIND_PLAYERTEMP1;
    // KIND_PLAYERTEMP4 gives 0 + 3, so it reads temporary 3, right after the three of the first
    // range.
    if (kind == H::KIND_PLAYERTEMP4 || kind == H::KIND_PLAYERTEMP5) return kind - H::KIND_PLAYERTEMP4 + 3;
    return -1;
}

}  // namespace

const char* gcDesiredEntityHelper::GetKindName(int kind) {
    return kind >= 0 && kind < NUM_KINDS ? KIND_NAMES[kind] : "?";
}

const char* gcDesiredEntityHelper::GetRelationName(int relation) {
    return relation >= RELATION_SELF && relation <= RELATION_ORIGINATOR ? RELATION_NAMES[relation] : "?";
}

// A relation that is neither parent nor originator hands back the entity unchanged.
gcEntity* gcDesiredEntityHelper::ApplyRelation(gcEntity* entity, int relation) {
    if (!entity) return nullptr;
    if (relation == RELATION_PARENT) return entity->GetParent();
    if (relation == RELATION_ORIGINATOR) return entity->GetOriginator();
    return entity;
}

gcEntity* gcDesiredEntityHelper::ResolveKind(bool bReport) const {
    const gcEventParams* params = gcScriptContext::GetEventParams();
    const gcScriptFrame* frame = gcScriptContext::GetFrame();
    // Having no script context or no selection gives null without a report, since neither counts
    // as an invalid choice.
    if (!params || !frame || m_nKind == KIND_NONE) return nullptr;
    gcEntity* entity = nullptr;
    // Stays -1 for kinds that are not player-by-value, which is what lets the chain below tell
    // them apart.
    const int temp = PlayerTempValue(m_nKind);
    if (m_nKind >= KIND_PLAYER1 && m_nKind <= KIND_PLAYER4)
        entity = PlayerEntity(m_nKind - KIND_PLAYER1);
    else if (temp >= 0)
        entity = PlayerEntity(mTruncToInt(frame->fTemps[temp]));
    else if (m_nKind == KIND_FIXED)
        entity = m_hObject.Get();
    else if (m_nKind == KIND_MAP)
        entity = MapEntity();
    else
        entity = DynamicCast<gcEntity>(SlotObject(m_nKind, *params, *frame));
    if (!entity) ReportInvalid(bReport);
    return entity;
}

// Relations apply in order: with Parent then Originator the result is the originator of the
// selected entity's parent. A first relation of Self ends the walk, so the second is then ignored.
gcEntity* gcDesiredEntityHelper::Resolve(bool bReport) const {
    gcEntity* entity = ResolveKind(bReport);
    if (!entity || m_nRelation1 == RELATION_SELF) return entity;
    entity = ApplyRelation(entity, m_nRelation1);
    if (entity && m_nRelation2 != RELATION_SELF) entity = ApplyRelation(entity, m_nRelation2);
    // Reports a relation that led nowhere; a failed starting entity was already dealt with in
    // ResolveKind, so nothing is reported twice.
    if (!entity) ReportInvalid(bReport);
    return entity;
}

void gcDesiredEntityHelper::Describe(cTextWriter& text) const {
    // The object's name is used while the fixed handle still yields an entity; otherwise the
    // kind's name stands in.
    const gcEntity* fixed = m_nKind == KIND_FIXED ? m_hObject.Get() : nullptr;
    text.Append(fixed ? m_hObject.GetName() : GetKindName(m_nKind));
    // Stops where Resolve stops, so the text shows no relation that would not be applied.
    if (m_nRelation1 == RELATION_SELF) return;
    text.Append('.').Append(GetRelationName(m_nRelation1));
    if (m_nRelation2 != RELATION_SELF) text.Append('.').Append(GetRelationName(m_nRelation2));
}

#if !defined(KG_FINAL)
void gcDesiredEntityHelper::Write(cWriteBlock& block) const {
    // The field order here is the stored format and has to match Read.
    gcDesiredObjectHelper::WriteNested(block, VERSION, [this](cWriteBlock& helper) {
        helper << m_nKind << m_nRelation1 << m_nRelation2 << m_hObject;
    });
}
#endif

bool gcDesiredEntityHelper::Read(cReadBlock& block) {
    return gcDesiredObjectHelper::ReadNested(block, VERSION, [this](cReadBlock& helper) {
        helper >> m_nKind >> m_nRelation1 >> m_nRelation2 >> m_hObject;
    });
}
