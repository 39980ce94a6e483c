/*
 * Appends two rows to the caller's table, the look-at action first and the biped shape second.
 * Each row joins a function that fills in an action, its two expected texts and a function that
 * lays out its record field by field for a given version. Hooks set on the row afterwards list the
 * objects a visit should reach and, for the biped shape, check what an older record reads back as.
 */
#pragma once
// The family table's rows of the look-at and biped-shape actions. Included by actionfamily.h,
// whose helpers it uses.

#include "gcgamecore/gcaction/gcdoentitybipedsetshape.h"
#include "gcgamecore/gcaction/gcdoentitysetlookattarget.h"
#include "gcgamecore/gcvalue/gcvalnumber.h"

// The biped shape's record: the offset but in version 2, the shape as a whole number before
// version 4 (with a dropped byte after it in version 1), else in a value block.
inline void tLayBipedShape(cFile& file, const cBase& o, uint32_t version) {
    const auto& x = tAs<gcDoEntityBipedSetShape>(o);
    // Some fields go through the block and others straight to the file, so the order of the
    // statements is the order in the record.
    cWriteBlock block(file, version);
    tLayAction(file);
    x.m_entity.Write(file);
    if (version != 2) {
        block.WriteFloat(x.m_offset.x);
        block.WriteFloat(x.m_offset.y);
        block.WriteFloat(x.m_offset.z);
    }
    if (version >= 4) {
        // The nested block has its own version, 1, and must end before the outer one does.
        cWriteBlock value(file, 1);
        tLayNode(value, x.m_shape.Get());
        value.End();
    } else {
        // The cast drops any fraction: 2.0 is stored as 2 and reads back as 2.0, so the row needs
        // a whole number.
        block.WriteInt(static_cast<int32_t>(x.m_shape.GetFloat()));
        if (version == 1) block.WriteU8(0xA5);
    }
    block.End();
}

inline void tQueryRows(std::vector<tActionRow>& rows) {
    tActionRow row = tRow<gcDoEntitySetLookAtTarget>(
        [](cBase& o) {
            auto& x = tAs<gcDoEntitySetLookAtTarget>(o);
            x.m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_MAP;
            x.m_controller.m_Selection.m_nKind = gcDesiredEnumerationEntry::ENUMSEL_FRAMEENTRY1;
            x.m_nMode = gcDoEntitySetLookAtTarget::MODE_OWN_NODE;
            // The expected text shows only the node, but the target is still written and visited.
            x.m_target.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_PARTICIPANT3;
            x.m_node = cName("Head");
        },
        "<Map>[?\?\?].AlignToEntityNode( Head )", "<Map>[?\?\?].AlignToEntityNode( Head )",
        [](cFile& file, const cBase& o, uint32_t version) {
            const auto& x = tAs<gcDoEntitySetLookAtTarget>(o);
            cWriteBlock block(file, version);
            tLayAction(file);
            // Written by the member's own Write, so the row pins where it stands in the record,
            // not its inner layout.
            x.m_entity.Write(file);
            x.m_controller.Write(file);
            block.WriteInt(x.m_nMode);
            // Fixed whatever the object holds; it fits because the fill function leaves the point
            // unset.
            block.WriteU32(0xFFFFFFFFu);  // the null point
            x.m_target.Write(file);
            x.m_node.Write(block);
            block.End();
        });
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoEntitySetLookAtTarget>(o);
        return std::vector<const cBase*>{&x.m_entity, &x.m_entity.m_Relation, &x.m_controller, &x.m_target,
                                         &x.m_target.m_Relation};
    };
    rows.push_back(row);

    // Assigning a whole new row drops the look-at hook; the first row was already copied into the
    // table.
    row = tRow<gcDoEntityBipedSetShape>(
        [](cBase& o) {
            auto& x = tAs<gcDoEntityBipedSetShape>(o);
            x.m_entity.m_Helper.m_nKind = gcDesiredEntityHelper::KIND_MAP;
            // Three different components, so a swapped pair would show.
            x.m_offset = mVector3(0.0f, 0.5f, 1.0f);
            x.m_shape.Set(tConst(o, 2.0f));
        },
        "<Map>.BipedController.SetShape( 2, offset{ 0.0, 0.5, 1.0 } )",
        "<Map>.BipedController.SetShape( 2, offset{ 0.0, 0.5, 1.0 } )", &tLayBipedShape);
    // Older records hold the shape as a whole number, read into a number value; version 2 has no
    // offset.
    row.m_pCheckOld = [](const cBase& read, const cBase&, uint32_t version) {
        const auto& x = tAs<gcDoEntityBipedSetShape>(read);
        EXPECT_EQ(x.m_entity.m_Helper.m_nKind, gcDesiredEntityHelper::KIND_MAP);
        // An ASSERT, because it returns on null before the lines below dereference the value.
        ASSERT_NE(x.m_shape.Get(), nullptr);
        EXPECT_TRUE(x.m_shape.Get()->IsA(gcValNumber::Type()));
        EXPECT_EQ(x.m_shape.Get()->GetOwner(), &x);
        EXPECT_EQ(x.m_shape.GetFloat(), 2.0f);
        const mVector3 offset = version == 2 ? mVector3::Zero() : mVector3(0.0f, 0.5f, 1.0f);
        EXPECT_EQ(x.m_offset.x, offset.x);
        EXPECT_EQ(x.m_offset.y, offset.y);
        EXPECT_EQ(x.m_offset.z, offset.z);
    };
    // The pointers lead into the action itself, so the list is valid only while that object lives.
    row.m_pVisits = [](const cBase& o) {
        const auto& x = tAs<gcDoEntityBipedSetShape>(o);
        return std::vector<const cBase*>{&x.m_entity, &x.m_entity.m_Relation, x.m_shape.Get()};
    };
    rows.push_back(row);
}
