/*
 * Builds the table rows that let a generic test drive each of these action classes without knowing
 * its fields. A row joins a fill that sets fields on a given action, the text line expected of it,
 * and a writer that lays the action's record field by field for a given version. Some rows add a
 * check of an object read from an older record, or the list of nodes a visit should reach. The
 * fill's values tie these together: the writer stores them, while the lines and checks repeat them
 * as literals, so changing a value means changing its counterparts. tPhysicsRows appends the
 * finished rows to the caller's vector.
 */
#pragma once
// The family table's rows of the physics, animation and attack actions. Included by actionfamily.h,
// whose helpers it uses.

#include <type_traits>

#include "gcgamecore/gcaction/gcdoentityapplyrigidbodyimpulse.h"
#include "gcgamecore/gcaction/gcdoentityattack.h"
#include "gcgamecore/gcaction/gcdoentitypartialbodyattack.h"
#include "gcgamecore/gcaction/gcdoentityplayanimation.h"
#include "gcgamecore/gcaction/gcdoentityplaypartialbodyanimation.h"
#include "gcgamecore/gcaction/gcdoentitysetattractor.h"
#include "gcgamecore/gcaction/gcdoentitysetcollisionmask.h"
#include "gcgamecore/gcaction/gcdophysicsop.h"

// The impulse's values in declaration order; version 4 holds the first three.
inline std::vector<const gcValueRef*> tImpulseValues(const gcDoEntityApplyRigidBodyImpulse& x) {
    // The position in this list matters to the callers: the fill numbers the values by it, and
    // both the writer and the old-version check treat indices 0 to 2 as the part an older record
    // holds.
    return {&x.m_heading,          &x.m_pitch,   &x.m_magnitude, &x.m_angularHeading, &x.m_angularPitch,
            &x.m_angularMagnitude, &x.m_linearX, &x.m_linearY,   &x.m_linearZ};
}

// The whole-body play's record, its start offset in a value block of the block version.
inline void tLayPlay(cFile& file, const gcDoEntityPlayAnimation& x, uint32_t version,
                     uint32_t valueBlock = 1) {
    // The sequence of calls is the record's layout, so reordering them changes the bytes. The
    // inner value block is ended before the outer one, which keeps the two properly nested.
    cWriteBlock block(file, version);
    tLayAction(file);
    x.m_entity.Write(file);
    x.m_animation.Write(file);
    block.WriteInt(x.m_nCustom);
    x.m_customAnimation.Write(file);
    cWriteBlock value(file, valueBlock);
    tLayNode(value, x.m_startOffset.Get());
    value.End();
    block.End();
}

// An attack action's record: the custom attack's fields from version 4; the partial-body action's
// controller entry after the operation.
template <class X>
void tLayAttack(cFile& file, const cBase& o, uint32_t version) {
    // The field order here is the record format for both attack classes, and X must be the real
    // class of the object passed in.
    const auto& x = tAs<X>(o);
    cWriteBlock block(file, version);
    tLayAction(file);
    x.m_attacker.Write(file);
    // The branch value sits in a nested block of its own, whose version stays 1 whatever version
    // the action's record has.
    cWriteBlock branch(file, 1);
    tLayNode(branch, x.m_branch.Get());
    branch.End();
    x.m_attack.Write(file);
    block.WriteInt(x.m_nOperation);
    // The test is made at compile time, so the line is dropped for the plain attack class, which
    // then needs no m_controller member.
    if constexpr (std::is_same_v<X, gcDoEntityPartialBodyAttack>) x.m_controller.Write(file);
    // A version 3 record stops before these two fields; from version 4 the flag comes first and
    // the custom attack follows it.
    if (version >= 4) {
        block.WriteInt(x.m_nCustom);
        x.m_customAttack.Write(file);
    }
    block.End();
}

// One row builder serves both attack classes because they share their field names and OP_CHAIN;
// the controller entry is the one difference, handled with if constexpr here and in tLayAttack.
// The same text goes in for both of tRow's line arguments.
template <class X>
tActionRow tAttackRow(const char* line) {
    tActionRow row = tRow<X>(
        [](cBase& o) {
            auto& x = tAs<X>(o);
            x.m_attacker.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_MAP;
            // The flag makes the expected line name the custom attack instead of the attack entry.
            // Being nonzero, it also differs from the 0 that the old-version check wants.
            x.m_nCustom = 1;
            x.m_attack.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FRAMEENTRY2;
            x.m_customAttack.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
            // The value 1 appears as "in branch [1]" in the expected line and is compared again
            // after an old record is read.
            x.m_branch.Set(tConst(o, 1.0f));
            x.m_nOperation = X::OP_CHAIN;
            if constexpr (std::is_same_v<X, gcDoEntityPartialBodyAttack>)
                x.m_controller.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FRAMEENTRY1;
        },
        line, line, &tLayAttack<X>);
    // Version 3 takes the entry: no custom-attack flag and no custom attack.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t) {
        // The fill set the flag to 1 and the custom attack to KIND_PARTICIPANT1, so finding 0 and
        // KIND_FIXED shows that neither came from the filled action. The remaining fields are in
        // the old record too and must keep their filled values.
        const auto& x = tAs<X>(read);
        EXPECT_EQ(x.m_nCustom, 0);
        EXPECT_EQ(x.m_customAttack.m_Helper.m_nKind, gcDesiredObjectHelper::KIND_FIXED);
        EXPECT_EQ(x.m_nOperation, X::OP_CHAIN);
        EXPECT_EQ(x.m_branch.GetFloat(), 1.0f);
        EXPECT_EQ(x.m_attack.m_Selection.m_nKind, gcDesiredEnumerationEntry::ENUMSEL_FRAMEENTRY2);
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<X>(o);
        // The visit order is not the record order: the attack entry comes before the branch here,
        // while tLayAttack writes the branch first. The controller, where there is one, falls
        // between the branch and the custom attack.
        std::vector<const cBase*> out{&x.m_attacker, &x.m_attacker.m_Relation, &x.m_attack, x.m_branch.Get()};
        if constexpr (std::is_same_v<X, gcDoEntityPartialBodyAttack>) out.push_back(&x.m_controller);
        out.push_back(&x.m_customAttack);
        return out;
    };
    return row;
}

// A single local row is reused: each assignment from tRow replaces the whole row, so optional
// members set for one action don't carry over to the next. They must therefore be set after the
// assignment and before the push_back, which stores a copy.
inline void tPhysicsRows(std::vector<tActionRow>& rows) {
    tActionRow row = tRow<gcDoPhysicsOp>(
        [](cBase& o) {
            auto& x = tAs<gcDoPhysicsOp>(o);
            x.m_nOperation = gcDoPhysicsOp::OP_GRAVITY;
            x.m_value.Set(tConst(o, -9.0f));
        },
        "Physics.?\?\?( -9 )", "Physics.?\?\?( -9 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoPhysicsOp>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nOperation);
            tLayNode(block, x.m_value.Get());
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        return std::vector<const cBase*>{tAs<gcDoPhysicsOp>(o).m_value.Get()};
    };
    // This is the one row here that sets the member; the others keep what tRow gave them.
    row.m_fOutside = 1.0f;
    rows.push_back(row);

    row = tRow<gcDoEntityApplyRigidBodyImpulse>(
        [](cBase& o) {
            auto& x = tAs<gcDoEntityApplyRigidBodyImpulse>(o);
            x.m_nForce = 1;
            x.m_nLocation = gcDoEntityApplyRigidBodyImpulse::AT_NODE;
            x.m_node = cName("Hand");
            x.m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_MAP;
            // Numbering the values 1 to 9 in list order gives each a different number, so two
            // swapped values would show: heading is 1, pitch 2, magnitude 3 and linearZ 9. The
            // const_cast is legal because x itself is not const here.
            float n = 1.0f;
            for (const gcValueRef* value : tImpulseValues(x))
                const_cast<gcValueRef*>(value)->Set(tConst(o, n++));
        },
        "<Map>.ApplyForceAtHelper( Hand )", "<Map>.ApplyForceAtHelper( Hand )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoEntityApplyRigidBodyImpulse>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteInt(x.m_nForce);
            block.WriteInt(x.m_nLocation);
            x.m_node.Write(block);
            x.m_entity.Write(file);
            const std::vector<const gcValueRef*> values = tImpulseValues(x);
            // Version 4 writes indices 0, 1 and 2 and stops; version 5 and later write all nine.
            // No count is written, so the version alone tells how many values follow.
            for (size_t i = 0; i < values.size() && (version >= 5 || i < 3); ++i)
                tLayNode(block, values[i]->Get());
            block.End();
        });
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t) {
        const auto& x = tAs<gcDoEntityApplyRigidBodyImpulse>(read);
        const std::vector<const gcValueRef*> values = tImpulseValues(x);
        // Each index is checked both ways: the first three values must be present and the other
        // six null. The magnitude is third in the list, hence the 3 expected of it below.
        for (size_t i = 0; i < values.size(); ++i) EXPECT_EQ(values[i]->Get() != nullptr, i < 3) << i;
        EXPECT_EQ(x.m_magnitude.GetFloat(), 3.0f);
        EXPECT_STREQ(x.m_node.c_str(), "Hand");
        EXPECT_EQ(x.m_nForce, 1);
    };
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoEntityApplyRigidBodyImpulse>(o);
        // The expected visit holds the first three values; the six angular and linear ones are
        // filled and written but are not in this list.
        return std::vector<const cBase*>{&x.m_entity, &x.m_entity.m_Relation, x.m_heading.Get(),
                                         x.m_pitch.Get(), x.m_magnitude.Get()};
    };
    rows.push_back(row);

    row = tRow<gcDoEntitySetAttractor>(
        [](cBase& o) {
            auto& x = tAs<gcDoEntitySetAttractor>(o);
            x.m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_MAP;
            x.m_attractor.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_PARTICIPANT3;
            // The name and the index are joined in the expected line: "N" and 3 give "N3".
            x.m_node = cName("N");
            x.m_nodeIndex.Set(tConst(o, 3.0f));
        },
        "<Map>.AttractTo( <Participant3>.N3 )", "<Map>.AttractTo( <Participant3>.N3 )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoEntitySetAttractor>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            // The fill leaves the operation alone, so the value written is the one the action was
            // constructed with.
            block.WriteInt(x.m_nOperation);
            x.m_entity.Write(file);
            x.m_attractor.Write(file);
            x.m_node.Write(block);
            tLayNode(block, x.m_nodeIndex.Get());
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoEntitySetAttractor>(o);
        return std::vector<const cBase*>{&x.m_entity, &x.m_entity.m_Relation, &x.m_attractor,
                                         &x.m_attractor.m_Relation, x.m_nodeIndex.Get()};
    };
    rows.push_back(row);

    row = tRow<gcDoEntitySetCollisionMask>(
        [](cBase& o) {
            auto& x = tAs<gcDoEntitySetCollisionMask>(o);
            // Bits 0, 2 and 31 are set. With the top bit on, the signed value is negative,
            // -2147483643, and the writer's unsigned write carries the same 32 bits.
            x.m_mask = eCollisionMask(static_cast<int32_t>(0x80000005u));
            // With the copy flag set, the expected line shows the source entity and not the mask's
            // bits.
            x.m_nCopy = 1;
            x.m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_MAP;
            x.m_source.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_PARTICIPANT3;
        },
        "<Map>.SetCollisionMask( <Participant3> )", "<Map>.SetCollisionMask( <Participant3> )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoEntitySetCollisionMask>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            block.WriteU32(x.m_mask.Get());
            block.WriteInt(x.m_nCopy);
            x.m_entity.Write(file);
            x.m_source.Write(file);
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoEntitySetCollisionMask>(o);
        return std::vector<const cBase*>{&x.m_entity, &x.m_entity.m_Relation, &x.m_source,
                                         &x.m_source.m_Relation};
    };
    rows.push_back(row);

    row = tRow<gcDoEntityPlayAnimation>(
        [](cBase& o) {
            auto& x = tAs<gcDoEntityPlayAnimation>(o);
            x.m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_MAP;
            x.m_animation.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FRAMEENTRY2;
            // The flag selects the custom animation for the expected line; the entry set above it
            // is still written and visited.
            x.m_nCustom = 1;
            x.m_customAnimation.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
            x.m_startOffset.Set(tConst(o, 2.0f));
        },
        "<Map>.PlayCustomAnimation( Entity Custom Animation( ?\?\? ), offset[2] )",
        "<Map>.PlayCustomAnimation( Entity Custom Animation( ?\?\? ), offset[2] )",
        [](cFile& file, const cBase& o, uint32_t version) {
            // The value block's version is left at its default of 1, whatever the record's
            // version.
            tLayPlay(file, tAs<gcDoEntityPlayAnimation>(o), version);
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoEntityPlayAnimation>(o);
        return std::vector<const cBase*>{&x.m_entity, &x.m_entity.m_Relation, &x.m_animation,
                                         &x.m_customAnimation, x.m_startOffset.Get()};
    };
    rows.push_back(row);

    row = tRow<gcDoEntityPlayPartialBodyAnimation>(
        [](cBase& o) {
            // The custom flag is not set here, unlike in the whole-body row, and the expected line
            // shows the controller and the animation entry. The custom animation is given a kind
            // all the same, so the record carries it.
            auto& x = tAs<gcDoEntityPlayPartialBodyAnimation>(o);
            x.m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_MAP;
            x.m_controller.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FRAMEENTRY1;
            x.m_animation.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FRAMEENTRY2;
            x.m_customAnimation.m_Helper.m_nKind = gcDesiredObjectHelper::KIND_PARTICIPANT1;
        },
        "<Map>.PlayPartialBodyAnimation( ?\?\?, ?\?\? )", "<Map>.PlayPartialBodyAnimation( ?\?\?, ?\?\? )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoEntityPlayPartialBodyAnimation>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            x.m_entity.Write(file);
            x.m_controller.Write(file);
            x.m_animation.Write(file);
            block.WriteInt(x.m_nCustom);
            x.m_customAnimation.Write(file);
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        // The visit follows the record's order: entity, controller, animation, custom animation,
        // with the entity's relation right after the entity.
        const auto& x = tAs<gcDoEntityPlayPartialBodyAnimation>(o);
        return std::vector<const cBase*>{&x.m_entity, &x.m_entity.m_Relation, &x.m_controller, &x.m_animation,
                                         &x.m_customAnimation};
    };
    rows.push_back(row);

    // Both attack rows take their fill, writer and checks from tAttackRow and differ here in class
    // and text. The partial-body line doesn't show the controller, which is covered by the record
    // and the visit list instead.
    rows.push_back(
        tAttackRow<gcDoEntityAttack>("<Map>.ChainAttack( Entity Custom Attack( ?\?\? ) ) in branch [1]"));
    rows.push_back(tAttackRow<gcDoEntityPartialBodyAttack>(
        "<Map>.ChainPartialBodyAttack( Entity Custom Attack( ?\?\? ) ) in branch [1]"));
}
