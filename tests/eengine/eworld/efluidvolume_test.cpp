// Fluid volumes: the record with its owned tree, the older block nested in room records (each
// stored version), copies that own their trees, and a volume without a tree.
#include "eengine/eworld/efluidvolume.h"

#include <gtest/gtest.h>

#include "ccore/cnewobject.h"
#include "common/logcapture.h"
#include "common/pooledobjects.h"
#include "common/recordfile.h"
#include "eengine/eworld/ebsptree.h"
#include "mmath/mplane.h"

namespace {

class FluidVolumeTest : public cRecordFileTest {
protected:
    eFluidVolume* New() { return m_made.New<eFluidVolume>(); }
    // Water below z = 0.
    eFluidVolume* Water(float density, float drag) {
        eFluidVolume* volume = New();
        eBspTree* tree = static_cast<eBspTree*>(cNewObject<eBspTree>(&m_pool, volume));
        const eBspNode node{0, eBspNode::NODE_OUTSIDE, eBspNode::NODE_INSIDE};
        // The normal points down: at (0, 0, -1) its dot product is 1, and that positive side takes
        // the node's last field, NODE_INSIDE. Points above z = 0 fall to NODE_OUTSIDE.
        const mPlane plane(mVector3(0, 0, -1), 0.0f);
        EXPECT_TRUE(tree->SetData(&node, 1, &plane, 1));
        volume->SetTree(tree);
        volume->SetDensity(density);
        volume->SetDrag(drag);
        return volume;
    }
    // Returns void because ASSERT_NE needs it; a failure there leaves this helper, not the calling
    // test.
    static void ExpectWater(const eFluidVolume& volume) {
        ASSERT_NE(volume.GetTree(), nullptr);
        EXPECT_EQ(volume.GetTree()->GetNodes().GetSize(), 1);
        EXPECT_EQ(volume.GetTree()->GetPlanes()[0].GetNormal().z, -1.0f);
        EXPECT_TRUE(volume.IsPointInside(mVector3(0, 0, -1)));
        EXPECT_FALSE(volume.IsPointInside(mVector3(0, 0, 1)));
    }
    bool ReadFromRoom(const char* name, eFluidVolume& volume) {
        cFile file;
        EXPECT_TRUE(file.Open(PathOf(name).c_str()));
        const bool ok = volume.ReadFromRoom(file);
        // Read whether or not the block was accepted: a refused block must still leave the file at
        // the data that follows it, so that reading can go on from there.
        cReadBlock trailer(file, 1, true);
        EXPECT_EQ(trailer.ReadU32(), TRAILER);
        trailer.End();
        return ok;
    }

    // m_pool belongs to the base class and so exists before this member is built from it.
    cPooledObjects m_made{m_pool};
};

TEST_F(FluidVolumeTest, RecordKeepsItsTreeAndCopiesOwnTheirs) {
    const eFluidVolume* water = Water(1.5f, 0.25f);
    WriteFile("fluid", [&](cFile& file) { water->Write(file); });
    eFluidVolume* back = New();
    ASSERT_TRUE(ReadFile("fluid", *back));
    ExpectWater(*back);
    // The tree read from the file belongs to the volume that read it, not to the one that wrote
    // it.
    EXPECT_EQ(back->GetTree()->GetOwner(), back);
    EXPECT_EQ(back->GetDensity(), 1.5f);
    EXPECT_EQ(back->GetDrag(), 0.25f);

    eFluidVolume* copy = New();
    copy->CopyFrom(back);
    ASSERT_NE(copy->GetTree(), nullptr);
    EXPECT_NE(copy->GetTree(), back->GetTree());
    EXPECT_EQ(copy->GetDensity(), 1.5f);
    // Dropping the source's tree before checking the copy shows that the copy does not lean on it.
    back->SetTree(nullptr);
    ExpectWater(*copy);
    EXPECT_FALSE(back->IsPointInside(mVector3(0, 0, -1))) << "no tree, nothing wet";

    cLogCapture log;
    WriteFile("v2", [](cFile& file) {
        // Version 2 is above the record's version 1, so the block is refused and the 3 and 4 do
        // not arrive: density stays at 1 and drag at 0.
        cWriteBlock block(file, 2);
        block.WriteU32(0xFFFFFFFFu);
        block.WriteFloat(3.0f);
        block.WriteFloat(4.0f);
        block.End();
    });
    eFluidVolume* newer = New();
    EXPECT_FALSE(ReadFile("v2", *newer));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [FluidVolume]. FileVersion: [2/1]"));
    EXPECT_EQ(newer->GetDensity(), 1.0f);
    EXPECT_EQ(newer->GetDrag(), 0.0f);
}

TEST_F(FluidVolumeTest, RoomBlocksOfEveryVersion) {
    const eFluidVolume* water = Water(2.0f, 0.5f);
    for (uint32_t version : {1u, 2u, 3u}) {
        WriteFile("room", [&](cFile& file) {
            // WriteForRoom covers version 3; versions 1 and 2 are written by hand, with the tree's
            // arrays inline, followed by density and drag.
            if (version == 3) {
                water->WriteForRoom(file);
                return;
            }
            cWriteBlock block(file, version);
            water->GetTree()->WriteArrays(block);
            block.WriteFloat(2.0f);
            block.WriteFloat(0.5f);
            if (version == 1) block.WriteFloat(99.0f);  // read and dropped
            block.End();
        });
        eFluidVolume* volume = New();
        ASSERT_TRUE(ReadFromRoom("room", *volume)) << version;
        ExpectWater(*volume);
        EXPECT_EQ(volume->GetTree()->GetOwner(), volume);
        EXPECT_EQ(volume->GetDensity(), 2.0f) << version;
        EXPECT_EQ(volume->GetDrag(), 0.5f) << version;
    }
    // Inline arrays that do not stand fail the block.
    cLogCapture log;
    WriteFile("bad", [](cFile& file) {
        cWriteBlock block(file, 2);
        // One node that names plane 3, then a plane count of 0. The tree rejects this, and that
        // fails the whole block although version 2 itself is readable.
        block.WriteU32(1);
        for (uint8_t b : {uint8_t(3), eBspNode::NODE_OUTSIDE, eBspNode::NODE_INSIDE}) block.WriteU8(b);
        block.WriteU32(0);
        block.WriteFloat(2.0f);
        block.WriteFloat(0.5f);
        block.End();
    });
    eFluidVolume* volume = New();
    EXPECT_FALSE(ReadFromRoom("bad", *volume));
    EXPECT_TRUE(log.Contains("BspTree rejected: node [0] names plane [3] of [0]"));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [FluidVolume]. FileVersion: [2/1]"));
    // After the failed read no point counts as inside, the same answer as for a volume without a
    // tree.
    EXPECT_FALSE(volume->IsPointInside(mVector3(0, 0, -1)));
}

}  // namespace
