/*
 * Builds the test rows of four entity actions and appends them to the caller's vector. Each row
 * joins a function that fills an action with recognisable values, the texts expected of that
 * filled action, and a function that writes its record out field by field. Hooks for the objects a
 * visit should reach, and for the spawn's older versions, are set on the row before it is pushed.
 * The spawn's numbering ties its parts together: the order in tSpawnValues decides the numbers in
 * the expected text, in the old-version checks and in the visit list.
 */
#pragma once
// The family table's rows of the entity actions: spawning, activation, partial controllers and
// attachment. Included by actionfamily.h, whose helpers it uses.

#include "gcgamecore/gcaction/gcdoentityactivate.h"
#include "gcgamecore/gcaction/gcdoentityactivatepartialcontroller.h"
#include "gcgamecore/gcaction/gcdoentityattach.h"
#include "gcgamecore/gcaction/gcdoentityspawn.h"

// The spawn's values in declaration order, each filled with its place in that order.
inline std::vector<gcValueRef*> tSpawnValues(gcDoEntitySpawn& x) {
    // Position here is the number a value receives, counted from 1: the launch speed gets 1, the
    // source node index 5, the controller slot 12, the fade-in 18 and the up offset 21. Moving or
    // inserting an entry shifts the numbers after it, so the expected text and the old-version
    // checks must change with it.
    return {&x.m_launchSpeed,     &x.m_targetNodeIndex, &x.m_headingLimit, &x.m_pitchLimit,
            &x.m_sourceNodeIndex, &x.m_headingSpread,   &x.m_pitchSpread,  &x.m_gravityScale,
            &x.m_headingOffset,   &x.m_pitchOffset,     &x.m_rollOffset,   &x.m_controllerSlot,
            &x.m_entityHeading,   &x.m_entityPitch,     &x.m_entityRoll,   &x.m_launchHeading,
            &x.m_launchPitch,     &x.m_fadeIn,          &x.m_sideOffset,   &x.m_forwardOffset,
            &x.m_upOffset};
}
inline std::vector<const gcValueRef*> tSpawnValues(const gcDoEntitySpawn& x) {
    std::vector<const gcValueRef*> out;
    // The cast selects the non-const overload, so the order is kept in one list only. Nothing is
    // written through the pointers, and the caller gets them back as const.
    for (gcValueRef* value : tSpawnValues(const_cast<gcDoEntitySpawn&>(x))) out.push_back(value);
    return out;
}

// The spawn's record in the version: fields a version lacks are left out.
inline void tLaySpawn(cFile& file, const cBase& o, uint32_t version) {
    const auto& x = tAs<gcDoEntitySpawn>(o);
    // The block is opened before the first field and ended after the last, so the whole record
    // lies between the two. Some fields go through the file and others through the block, but the
    // calls must stay in record order.
    cWriteBlock block(file, version);
    tLayAction(file);
    x.m_template.Write(file);
    block.WriteInt(x.m_nPlacement);
    x.m_sourcePoint.Write(file);
    x.m_sourceEntity.Write(file);
    x.m_sourceNode.Write(block);
    // Record order differs from the order of tSpawnValues: the source node index, fifth there, is
    // the first value written, and the launch speed follows it.
    tLayNode(block, x.m_sourceNodeIndex.Get());
    tLayNode(block, x.m_launchSpeed.Get());
    x.m_targetEntity.Write(file);
    x.m_targetNode.Write(block);
    tLayNode(block, x.m_targetNodeIndex.Get());
    tLayNode(block, x.m_headingLimit.Get());
    tLayNode(block, x.m_pitchLimit.Get());
    block.WriteBool(x.m_bRefuseOutsideLimits);
    block.WriteBool(x.m_bActivate);
    block.WriteBool(x.m_bStoreResult);
    block.WriteInt(x.m_nResultSlot);
    tLayNode(block, x.m_headingSpread.Get());
    tLayNode(block, x.m_pitchSpread.Get());
    block.WriteInt(x.m_nLeadTarget);
    tLayNode(block, x.m_gravityScale.Get());
    tLayNode(block, x.m_headingOffset.Get());
    tLayNode(block, x.m_pitchOffset.Get());
    tLayNode(block, x.m_rollOffset.Get());
    block.WriteInt(x.m_nTargetMode);
    x.m_targetPoint.Write(file);
    block.WriteBool(x.m_bHighArc);
    block.WriteBool(x.m_bBallisticCorrection);
    tLayNode(block, x.m_controllerSlot.Get());
    tLayNode(block, x.m_entityHeading.Get());
    tLayNode(block, x.m_entityPitch.Get());
    // The later fields sit in the middle of the record, not at its end, so each needs its own test
    // in place. A version 16 record goes from the entity pitch straight to the fade-in, then the
    // forward offset, then the lift byte.
    if (version >= 17) {
        tLayNode(block, x.m_entityRoll.Get());
        tLayNode(block, x.m_launchHeading.Get());
        tLayNode(block, x.m_launchPitch.Get());
    }
    tLayNode(block, x.m_fadeIn.Get());
    if (version >= 18) tLayNode(block, x.m_sideOffset.Get());
    tLayNode(block, x.m_forwardOffset.Get());
    if (version >= 18) tLayNode(block, x.m_upOffset.Get());
    if (version >= 16) block.WriteBool(x.m_bLift);
    block.End();
}

inline void tEntityRows(std::vector<tActionRow>& rows) {
    // The backslashes in the expected texts keep two question marks and a bracket from being read
    // as a trigraph; the string itself holds plain question marks. The time of 2 appears as "over
    // 2 seconds".
    tActionRow row = tRow<gcDoEntityActivate>(
        [](cBase& o) {
            auto& x = tAs<gcDoEntityActivate>(o);
            x.m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_PARTICIPANT3;
            x.m_mask = eCollisionMask(5);
            x.m_nTargetKind = 0;
            x.m_nOperation = gcDoEntityActivate::OP_DESTROY;
            x.m_time.Set(tConst(o, 2.0f));
        },
        "<Participant3>.?\?\?(, over 2 seconds )", "<Participant3>.?\?\?(, over 2 seconds )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoEntityActivate>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            x.m_entity.Write(file);
            block.WriteU32(x.m_mask.Get());
            block.WriteInt(x.m_nOperation);
            tLayNode(block, x.m_time.Get());
            block.WriteInt(x.m_nTargetKind);
            block.End();
        });
    // The time is listed as the node it holds, while the entity and its relation are members of
    // the action itself. The mask and the plain integers are not listed.
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoEntityActivate>(o);
        return std::vector<const cBase*>{&x.m_entity, &x.m_entity.m_Relation, x.m_time.Get()};
    };
    rows.push_back(row);

    row = tRow<gcDoEntitySpawn>(
        [](cBase& o) {
            auto& x = tAs<gcDoEntitySpawn>(o);
            x.m_template.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT3;
            x.m_nPlacement = gcDoEntitySpawn::PLACE_ON_ENTITY;
            x.m_sourcePoint.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
            x.m_sourceEntity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_PARTICIPANT3;
            x.m_sourceNode = cName("Muzzle");
            x.m_targetEntity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_MAP;
            x.m_targetNode = cName("Head");
            x.m_bRefuseOutsideLimits = true;
            x.m_bActivate = false;
            x.m_bStoreResult = true;
            x.m_bHighArc = true;
            x.m_bBallisticCorrection = true;
            // Must be true here: the old-version check expects false from version 15, which has no
            // such byte, and true from 16 on.
            x.m_bLift = true;
            x.m_nResultSlot = 4;
            x.m_nLeadTarget = 1;
            x.m_nTargetMode = gcDoEntitySpawn::TARGET_ENTITY;
            x.m_targetPoint.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_ITERATOR;
            // Gives each value a different number, so that two swapped fields show up. The text
            // confirms some of them: "Muzzle5" is the source node index, "Head2" the target node
            // index.
            float n = 1.0f;
            for (gcValueRef* value : tSpawnValues(x)) value->Set(tConst(o, n++));
        },
        "?\?\? = SpawnEntity( ?\?\?[Controller slot 12] on <Participant3>.Muzzle5 to <Map>.Head2, over "
        "18 seconds )",
        "?\?\? = SpawnEntity( ?\?\?[Controller slot 12] on <Participant3>.Muzzle5 to <Map>.Head2, over "
        "18 seconds )",
        &tLaySpawn);
    // Version 15 lacks the three angles, the side and up offsets and the lift byte; 16 the angles
    // and offsets; 17 the offsets.
    row.m_pCheckOld = [](const cBase& read, const cBase& filled, uint32_t version) {
        const auto& x = tAs<gcDoEntitySpawn>(read);
        EXPECT_EQ(x.m_entityRoll.Get() != nullptr, version >= 17);
        EXPECT_EQ(x.m_launchHeading.Get() != nullptr, version >= 17);
        EXPECT_EQ(x.m_launchPitch.Get() != nullptr, version >= 17);
        // Expecting null whatever the version holds only below 18, since version 18 writes both
        // offsets.
        EXPECT_EQ(x.m_sideOffset.Get(), nullptr);
        EXPECT_EQ(x.m_upOffset.Get(), nullptr);
        EXPECT_EQ(x.m_bLift, version >= 16);
        // The forward offset and fade-in exist in every version and lie after or between the
        // optional fields. Reading back 20 and 18 shows that the reader skipped exactly the
        // missing ones and stayed in step.
        EXPECT_EQ(x.m_forwardOffset.GetFloat(), 20.0f);
        EXPECT_EQ(x.m_fadeIn.GetFloat(), 18.0f);
        EXPECT_EQ(x.m_nTargetMode, tAs<gcDoEntitySpawn>(filled).m_nTargetMode);
        EXPECT_STREQ(x.m_targetNode.c_str(), "Head");
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoEntitySpawn>(o);
        std::vector<const cBase*> out{&x.m_template,
                                      &x.m_sourcePoint,
                                      &x.m_targetPoint,
                                      &x.m_sourceEntity,
                                      &x.m_sourceEntity.m_Relation,
                                      &x.m_targetEntity,
                                      &x.m_targetEntity.m_Relation};
        // Adds the node held by each of the 21 values, after the seven members above, for 28
        // entries in all.
        for (const gcValueRef* value : tSpawnValues(x)) out.push_back(value->Get());
        return out;
    };
    rows.push_back(row);

    // Assigning a new row replaces the whole of the old one, so the spawn's version check does not
    // carry over. The vector already has its own copy of the spawn row.
    row = tRow<gcDoEntityActivatePartialController>(
        [](cBase& o) {
            auto& x = tAs<gcDoEntityActivatePartialController>(o);
            x.m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_MAP;
            x.m_nOperation = 1;
            x.m_controllerName.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FRAMEENTRY2;
        },
        "<Map>.?\?\?PartialController( ?\?\? )", "<Map>.?\?\?PartialController( ?\?\? )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoEntityActivatePartialController>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            x.m_entity.Write(file);
            block.WriteInt(x.m_nOperation);
            x.m_controllerName.Write(file);
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoEntityActivatePartialController>(o);
        return std::vector<const cBase*>{&x.m_entity, &x.m_entity.m_Relation, &x.m_controllerName};
    };
    rows.push_back(row);

    row = tRow<gcDoEntityAttach>(
        [](cBase& o) {
            auto& x = tAs<gcDoEntityAttach>(o);
            x.m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_PARTICIPANT3;
            x.m_parent.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_MAP;
            x.m_node = cName("Hand");
            x.m_nodeIndex.Set(tConst(o, 1.0f));
            // The detach speed does not show in the expected text, unlike the node index, which
            // gives "Hand1". It is covered by the record and the visit list instead.
            x.m_detachSpeed.Set(tConst(o, 3.0f));
        },
        "<Participant3>.AttachTo( <Map>.Hand1 )", "<Participant3>.AttachTo( <Map>.Hand1 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoEntityAttach>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            // The operation comes before the entity here, whereas the activation records write it
            // after. The fill function leaves it alone, so the record carries the action's initial
            // value.
            block.WriteInt(x.m_nOperation);
            x.m_entity.Write(file);
            x.m_parent.Write(file);
            x.m_node.Write(block);
            tLayNode(block, x.m_nodeIndex.Get());
            tLayNode(block, x.m_detachSpeed.Get());
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoEntityAttach>(o);
        return std::vector<const cBase*>{&x.m_entity,         &x.m_entity.m_Relation,
                                         &x.m_parent,         &x.m_parent.m_Relation,
                                         x.m_nodeIndex.Get(), x.m_detachSpeed.Get()};
    };
    rows.push_back(row);
}
