/*
 * Finds the entity that a stored kind and up to two relations select while a script runs.
 * KIND_SOURCES maps the kind to a place and an index there, ResolveKind fetches the entity, and
 * Resolve follows the relations from it. Fetching needs both the event parameters and the frame of
 * gcScriptContext, even for kinds that read neither. Describe, Write and Read handle the same
 * stored choice as text and as a nested block.
 */
#include "gcgamecore/gcentity/gcdesiredentityhelper.h"

#include "ccore/cassert.h"
#include "ccore/cdynamiccast.h"
#include "ccore/creadblock.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcscript/gcdesiredobjecthelper.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "mmath/mmathbase.h"

namespace {

// Parallel to KIND_SOURCES: both are indexed by kind, so a new kind needs an entry at the same
// position in each.
constexpr const char* KIND_NAMES[gcDesiredEntityHelper::NUM_KINDS] = {
    "<none>",          "<Initiator>",   "<Participant1>", "<Participant2>",  "<Participant3>",
    "<Player1>",       "<Player2>",     "<Player3>",      "<Player4>",       "[???]",
    "<Iterator>",      "<TempObject1>", "<TempObject2>",  "<Player[Temp1]>", "<Player[Temp2]>",
    "<Player[Temp3]>", "<TempObject3>", "<TempObject4>",  "<TempObject5>",   "<Player[Temp4]>",
    "<Player[Temp5]>", "<Map>",         "<TempObject6>",
};

constexpr const char* RELATION_NAMES[] = {"Self", "Parent", "Originator"};

// Lets callers probe a selection quietly by passing false.
void ReportInvalid(bool bReport) {
    if (bReport) cREPORT("Action/Evaluation selects invalid entity.");
}

// Where each kind takes its entity from, and which one there.
enum eSource : uint8_t {
    FROM_NONE,
    FROM_PARTICIPANT,
    FROM_ITERATOR,
    FROM_TEMPOBJECT,
    FROM_PLAYER,
    FROM_PLAYERTEMP,
    FROM_FIXED,
    FROM_MAP
};
// The index is a position in the participants, temporary objects, players or temporaries; the
// other sources do not use it.
struct cKindSource {
    eSource source;
    uint8_t index;
};
// The table absorbs the gaps in the kind numbering. Entry 16, "<TempObject3>", holds
// FROM_TEMPOBJECT with index 2, and entry 19, "<Player[Temp4]>", holds FROM_PLAYERTEMP with index
// 3.
constexpr cKindSource KIND_SOURCES[gcDesiredEntityHelper::NUM_KINDS] = {
    {FROM_NONE, 0},        {FROM_PARTICIPANT, 0}, {FROM_PARTICIPANT, 1}, {FROM_PARTICIPANT, 2},
    {FROM_PARTICIPANT, 3}, {FROM_PLAYER, 0},      {FROM_PLAYER, 1},      {FROM_PLAYER, 2},
    {FROM_PLAYER, 3},      {FROM_FIXED, 0},       {FROM_ITERATOR, 0},    {FROM_TEMPOBJECT, 0},
    {FROM_TEMPOBJECT, 1},  {FROM_PLAYERTEMP, 0},  {FROM_PLAYERTEMP, 1},  {FROM_PLAYERTEMP, 2},
    {FROM_TEMPOBJECT, 2},  {FROM_TEMPOBJECT, 3},  {FROM_TEMPOBJECT, 4},  {FROM_PLAYERTEMP, 3},
    {FROM_PLAYERTEMP, 4},  {FROM_MAP, 0},         {FROM_TEMPOBJECT, 5},
};

gcEntity* PlayerEntity(int index) {
    // Players count from 0 here, so "<Player1>" asks for index 0.
    const gcPlayer* player = gcPlayer::Get(index);
    return player ? player->GetEntityHandle().Get() : nullptr;
}

// The entity the current map refers to.
gcEntity* MapEntity() {
    const gcMap* map = gcMap::Get();
    return map ? map->GetEntityHandle().Get() : nullptr;
}

}  // namespace

const char* gcDesiredEntityHelper::GetKindName(int kind) {
    // The range test comes first because the kind may hold a value outside the table; such a kind
    // is shown as "?".
    return kind >= 0 && kind < NUM_KINDS ? KIND_NAMES[kind] : "?";
}

const char* gcDesiredEntityHelper::GetRelationName(int relation) {
    return relation >= RELATION_SELF && relation <= RELATION_ORIGINATOR ? RELATION_NAMES[relation] : "?";
}

// Takes one step. Null passes through, and a relation other than parent or originator returns the
// entity itself.
gcEntity* gcDesiredEntityHelper::ApplyRelation(gcEntity* entity, int relation) {
    if (!entity) return nullptr;
    if (relation == RELATION_PARENT) return entity->GetParent();
    if (relation == RELATION_ORIGINATOR) return entity->GetOriginator();
    return entity;
}

gcEntity* gcDesiredEntityHelper::ResolveKind(bool bReport) const {
    const gcEventParams* params = gcScriptContext::GetEventParams();
    const gcScriptFrame* frame = gcScriptContext::GetFrame();
    // Guards the table access below. KIND_NONE is a legitimate empty choice and gives null
    // silently, while a kind outside the table is reported, provided a script context exists.
    if (!params || !frame || m_nKind <= KIND_NONE || m_nKind >= NUM_KINDS) {
        if (params && frame && m_nKind != KIND_NONE) ReportInvalid(bReport);
        return nullptr;
    }
    const cKindSource from = KIND_SOURCES[m_nKind];
    gcEntity* entity = nullptr;
    switch (from.source) {
        case FROM_PARTICIPANT:
            // The cast turns a participant that is not an entity into null, which is then reported
            // like a missing one; the iterator and temporary objects are treated alike.
            entity = DynamicCast<gcEntity>(params->pParticipants[from.index]);
            break;
        case FROM_ITERATOR:
            entity = DynamicCast<gcEntity>(frame->pIterator);
            break;
        case FROM_TEMPOBJECT:
            entity = DynamicCast<gcEntity>(frame->pTempObjects[from.index]);
            break;
        case FROM_PLAYER:
            entity = PlayerEntity(from.index);
            break;
        case FROM_PLAYERTEMP:
            // The temporary is a float and is truncated to a player index: 2.9 selects index 2,
            // the same player as "<Player3>".
            entity = PlayerEntity(mTruncToInt(frame->fTemps[from.index]));
            break;
        case FROM_FIXED:
            entity = m_hObject.Get();
            break;
        case FROM_MAP:
            entity = MapEntity();
            break;
        case FROM_NONE:
            break;
    }
    if (!entity) ReportInvalid(bReport);
    return entity;
}

// The second relation counts only after a first one other than Self. With Originator then Parent,
// the result is the parent of the selected entity's originator.
gcEntity* gcDesiredEntityHelper::Resolve(bool bReport) const {
    gcEntity* entity = ResolveKind(bReport);
    if (!entity || m_nRelation1 == RELATION_SELF) return entity;
    entity = ApplyRelation(entity, m_nRelation1);
    if (entity && m_nRelation2 != RELATION_SELF) entity = ApplyRelation(entity, m_nRelation2);
    // Reached only with a valid starting entity, so this reports a failed relation and does not
    // repeat the report of ResolveKind.
    if (!entity) ReportInvalid(bReport);
    return entity;
}

void gcDesiredEntityHelper::Describe(cTextWriter& text) const {
    // A fixed handle that no longer yields an entity is described by its kind's name instead of
    // the object's.
    const gcEntity* fixed = m_nKind == KIND_FIXED ? m_hObject.Get() : nullptr;
    text.Append(fixed ? m_hObject.GetName() : GetKindName(m_nKind));
    // Mirrors Resolve: after a first relation of Self the second is not shown. A full choice reads
    // like "<Initiator>.Parent.Originator".
    if (m_nRelation1 == RELATION_SELF) return;
    text.Append('.').Append(GetRelationName(m_nRelation1));
    if (m_nRelation2 != RELATION_SELF) text.Append('.').Append(GetRelationName(m_nRelation2));
}

#if !defined(KG_FINAL)
void gcDesiredEntityHelper::Write(cWriteBlock& block) const {
    gcDesiredObjectHelper::WriteNested(block, VERSION, [this](cWriteBlock& helper) {
        // Kind, both relations and the handle go out in the order in which Read takes them back;
        // the two must change together.
        helper << m_nKind << m_nRelation1 << m_nRelation2 << m_hObject;
    });
}
#endif

bool gcDesiredEntityHelper::Read(cReadBlock& block) {
    return gcDesiredObjectHelper::ReadNested(block, VERSION, [this](cReadBlock& helper) {
        // The kind is stored as read, without a range check; ResolveKind and GetKindName do that
        // check when they use it.
        helper >> m_nKind >> m_nRelation1 >> m_nRelation2 >> m_hObject;
    });
}
