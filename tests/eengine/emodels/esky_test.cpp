// Skies: the records of every version, the geoms made at initialisation, and culling in the
// backdrop sort mode, also through the room environment that names the sky.
#include "eengine/emodels/esky.h"

#include <gtest/gtest.h>

#include <memory>

#include "common/logcapture.h"
#include "common/recordfile.h"
#include "eengine/emodels/eskygeomtemplate.h"
#include "eengine/erender/grouptestfactory.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/eroomenvironment.h"
#include "eengine/eworld/geomtestkit.h"

namespace {

// Test fixture that builds skies from three shared templates, culls them into camera bins and
// writes and reads their records. A test fills a sky with AddLayer and Piece, then calls
// Initialize, or lets ReadFile do so, before it looks at the geoms. Cull must come before
// NextLayer, which probes the bins that Cull left behind.
class SkyTest : public cRecordFileTest {
protected:
    // Templates in a group of the pool's factory, so that references to them resolve.
    void SetUp() override {
        m_pFactory = cGroupTestFactory::Install(&m_pool, cGUID(0x534B5900, 1));
        ASSERT_NE(m_pFactory, nullptr);
        cGroup* group = m_pFactory->AddGroup<eGeomTemplateGroup>(&m_pool);
        // The second half of the GUID runs 1, 2, 3, so each template has its own identity and a
        // record can name one of them unambiguously.
        for (uint32_t i = 0; i < 3; ++i) {
            void* memory =
                m_pool.GetAllocator()->Alloc(sizeof(TestDynamicGeomTemplate), 16, "test", __LINE__);
            m_templates[i] = new (memory) TestDynamicGeomTemplate();
            ASSERT_TRUE(group->AddObject(m_templates[i], cGUID(0x534B5901, i + 1), false, true));
        }
    }
    // Order matters: the skies go while the pool still has its factory, and the pool's pointer is
    // cleared before the factory is deleted, so it is not left dangling.
    void TearDown() override {
        for (eSky* sky : m_skies) delete sky;
        m_pool.SetFactory(nullptr);
        delete m_pFactory;
    }
    // Each sky made here is recorded in m_skies and deleted by TearDown, so a test must not delete
    // it itself.
    eSky* NewSky() {
        auto* sky = static_cast<eSky*>(eSky::Type()->New(&m_pool, nullptr));
        m_skies.push_back(sky);
        return sky;
    }
    // Adds a piece that takes its scale and template now. A test that wants it placed sets the
    // position fields on the returned piece before Initialize, since the geom is made there.
    eSkyGeomTemplate* Piece(eSky* sky, TestDynamicGeomTemplate* t, float scale = 1.0f) {
        auto* piece = static_cast<eSkyGeomTemplate*>(eSkyGeomTemplate::Type()->New(&m_pool, sky));
        piece->m_hTemplate = t;
        piece->m_fScale = scale;
        sky->GetPieces().Add(piece);
        return piece;
    }
    // Grows the array by one null handle and then assigns it, so passing null gives a layer slot
    // that exists but names no template.
    void AddLayer(eSky* sky, TestDynamicGeomTemplate* t) {
        cArray<cHandleT<eGeomTemplate>>& layers = sky->GetLayers();
        layers.SetSize(layers.GetSize() + 1, cHandleT<eGeomTemplate>());
        layers[layers.GetSize() - 1] = t;
    }
    // The sky culled into fresh bins.
    eCameraBins& Cull(eSky* sky) {
        // The old bins are destroyed here, so a reference returned by an earlier Cull is dead
        // after the next one. The stamp is raised on each call, so no two culls of a test share
        // one.
        m_bins = std::make_unique<eCameraBins>(eCameraBins::ALL_BINS, nullptr);
        sky->Cull(++m_nStamp, &m_camera, nullptr, m_bins.get());
        return *m_bins;
    }
    // The layer an entry added now gets: the mode the bins were left in.
    int NextLayer() {
        // The probe is culled like any other geom and adds an entry of its own, so check the bins'
        // count before calling this.
        TestDynamicGeom probe;
        probe.Cull(0, &m_camera, nullptr, m_bins.get(), 64, 0, nullptr, 1.0f);
        return m_bins->GetEntry(m_bins->GetCount() - 1).GetLayer();
    }
    // The cast is unchecked: use it only on slots whose template is a TestDynamicGeomTemplate.
    static TestDynamicGeom* Geom(const cBaseArray<eGeom>& geoms, int i) {
        return static_cast<TestDynamicGeom*>(geoms[i]);
    }

    cGroupTestFactory* m_pFactory = nullptr;
    TestDynamicGeomTemplate* m_templates[3] = {};
    std::vector<eSky*> m_skies;
    std::unique_ptr<eCameraBins> m_bins;
    eCamera m_camera;
    int m_nStamp = 0;
};

TEST_F(SkyTest, LayersAreCameraCentredAtUnitScaleAndCullInTheBackdropMode) {
    eSky* sky = NewSky();
    AddLayer(sky, m_templates[0]);
    AddLayer(sky, m_templates[1]);
    Piece(sky, m_templates[2], 3.0f);
    sky->Initialize(&m_pool, false);
    ASSERT_EQ(sky->GetLayerGeoms().GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        const eGeom* g = sky->GetLayerGeoms()[i];
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->GetTemplate(), m_templates[i]);
        EXPECT_EQ(g->GetScale(), 1.0f);
        // All four bits of 0xE8 (0x80, 0x40, 0x20 and 0x8) must be set; the mask lets the other
        // flags have any value.
        EXPECT_EQ(g->GetGeomFlags() & 0xE8u, 0xE8u);
    }
    const eGeom* piece = sky->GetPieceGeoms()[0];
    EXPECT_EQ(piece->GetScale(), 3.0f);
    EXPECT_TRUE(piece->GetGeomFlags() & eGeom::GF_CAMERACENTERED);

    // Two layers and one piece give three entries, layers first. The layers land in layer 0 and
    // the piece in 2, so the backdrop mode must end before the pieces are culled.
    eCameraBins& bins = Cull(sky);
    ASSERT_EQ(bins.GetCount(), 3);
    EXPECT_EQ(bins.GetEntry(0).GetLayer(), 0);
    EXPECT_EQ(bins.GetEntry(1).GetLayer(), 0);
    EXPECT_EQ(bins.GetEntry(2).GetLayer(), 2);
    EXPECT_EQ(bins.GetEntry(2).m_pGeom, piece);
    EXPECT_EQ(bins.GetEntry(0).m_nFade, 255);
    // Once the sky is done, a foreign geom also gets 2: the backdrop mode does not leak into what
    // is culled next.
    EXPECT_EQ(NextLayer(), 2);

    // Initialising again keeps the geoms.
    const eGeom* layer = sky->GetLayerGeoms()[0];
    sky->Initialize(&m_pool, false);
    EXPECT_EQ(sky->GetLayerGeoms()[0], layer);
}

TEST_F(SkyTest, ASkyWithoutLayersLeavesTheDefaultMode) {
    eSky* sky = NewSky();
    sky->Initialize(&m_pool, false);
    Cull(sky);
    EXPECT_EQ(m_bins->GetCount(), 0);
    // The same 2 as after a sky with layers, so both paths leave the bins in one mode.
    EXPECT_EQ(NextLayer(), 2);
}

TEST_F(SkyTest, APlacedPieceStandsAtItsPositionTurnedByItsHeading) {
    eSky* sky = NewSky();
    eSkyGeomTemplate* p = Piece(sky, m_templates[0]);
    // Placement is read when Initialize makes the geom, so the fields are set first. A placed
    // piece loses the camera-centred flag and takes its position from the record.
    p->m_bPlaced = true;
    p->m_fHeading = 90.0f;
    p->m_vPosition.Set(5, 6, 7);
    sky->Initialize(&m_pool, false);
    eGeom* g = sky->GetPieceGeoms()[0];
    ASSERT_NE(g, nullptr);
    EXPECT_FALSE(g->GetGeomFlags() & eGeom::GF_CAMERACENTERED);
    const mMatrix4& m = g->GetLocalToWorld();
    EXPECT_NEAR(m.m_pos.x, 5, 1e-5f);
    EXPECT_NEAR(m.m_pos.y, 6, 1e-5f);
    EXPECT_NEAR(m.m_pos.z, 7, 1e-5f);
    // A quarter turn about z: x goes to ±y, z stays.
    EXPECT_NEAR(m.m_rows[0].x, 0, 1e-5f);
    // The absolute value accepts a turn in either direction; only the quarter turn itself is fixed
    // here.
    EXPECT_NEAR(std::fabs(m.m_rows[0].y), 1, 1e-5f);
    EXPECT_NEAR(m.m_rows[2].z, 1, 1e-5f);
}

TEST_F(SkyTest, SlotsWhoseTemplateDoesNotResolveGetNoGeom) {
    eSky* sky = NewSky();
    AddLayer(sky, nullptr);
    AddLayer(sky, m_templates[0]);
    Piece(sky, nullptr);
    sky->Initialize(&m_pool, false);
    // An unresolved slot stays in the array as null, so geom i still belongs to layer i. Cull
    // skips the nulls: of three slots, one entry comes out.
    EXPECT_EQ(sky->GetLayerGeoms()[0], nullptr);
    EXPECT_NE(sky->GetLayerGeoms()[1], nullptr);
    EXPECT_EQ(sky->GetPieceGeoms()[0], nullptr);
    EXPECT_EQ(Cull(sky).GetCount(), 1);
}

TEST_F(SkyTest, VersionFiveRoundTrips) {
    eSky* sky = NewSky();
    AddLayer(sky, m_templates[0]);
    eSkyGeomTemplate* p = Piece(sky, m_templates[1], 2.5f);
    p->m_bPlaced = true;
    p->m_vPosition.Set(1, 2, 3);
    p->m_fHeading = 30.0f;
    p->m_fPitch = 10.0f;
    // The source sky is never initialised: the record comes from its layers and pieces, not from
    // geoms.
    WriteFile("sky5", [&](cFile& f) { sky->Write(f); });
    eSky* read = NewSky();
    ASSERT_TRUE(ReadFile("sky5", *read));
    ASSERT_EQ(read->GetLayers().GetSize(), 1);
    EXPECT_EQ(read->GetLayers()[0].Get(), m_templates[0]);
    ASSERT_EQ(read->GetPieces().GetSize(), 1);
    const eSkyGeomTemplate* q = read->GetPieces()[0];
    EXPECT_EQ(q->m_hTemplate.Get(), m_templates[1]);
    EXPECT_TRUE(q->m_bPlaced);
    EXPECT_EQ(q->m_vPosition.y, 2.0f);
    EXPECT_EQ(q->m_fHeading, 30.0f);
    EXPECT_EQ(q->m_fPitch, 10.0f);
    EXPECT_EQ(q->m_fScale, 2.5f);
    // The read initialised the sky.
    EXPECT_NE(read->GetLayerGeoms()[0], nullptr);
    EXPECT_NE(read->GetPieceGeoms()[0], nullptr);
}

TEST_F(SkyTest, VersionFourTurnsItsTemplatesIntoUnplacedPiecesOfItsScale) {
    WriteFile("sky4", [&](cFile& f) {
        cWriteBlock block(f, 4);
        // The qualified call writes just the base-class part, which precedes the sky's own fields.
        // What follows is laid out by hand: scale, layer count, piece count, then the references.
        eSky().cObject::Write(f);
        block.WriteFloat(2.0f);
        block.WriteU32(0);
        block.WriteU32(2);
        block << cHandleT<eGeomTemplate>(m_templates[0]) << cHandleT<eGeomTemplate>(m_templates[1]);
        block.End();
    });
    eSky* sky = NewSky();
    ASSERT_TRUE(ReadFile("sky4", *sky));
    ASSERT_EQ(sky->GetPieceGeoms().GetSize(), 2);
    for (int i = 0; i < 2; ++i) {
        const eSkyGeomTemplate* p = sky->GetPieces()[i];
        EXPECT_EQ(p->m_hTemplate.Get(), m_templates[i]);
        EXPECT_FALSE(p->m_bPlaced);
        const eGeom* g = sky->GetPieceGeoms()[i];
        ASSERT_NE(g, nullptr);
        // The record's single scale of 2 is copied to each piece made from it.
        EXPECT_EQ(g->GetScale(), 2.0f);
        EXPECT_TRUE(g->GetGeomFlags() & eGeom::GF_CAMERACENTERED);
    }
}

TEST_F(SkyTest, VersionThreeTiesItsGeomsToTheLayersAndDropsTheRest) {
    WriteFile("sky3", [&](cFile& f) {
        cWriteBlock block(f, 3);
        eSky().cObject::Write(f);
        block.WriteU32(77);
        block.WriteU32(2);
        block << cHandleT<eGeomTemplate>(m_templates[0]) << cHandleT<eGeomTemplate>(m_templates[1]);
        TestDynamicGeom geoms[3];
        // Four elements meet two layers. Element 0 goes to layer 0; element 1 is a template, not a
        // geom, so slot 1 is left for initialisation to fill; elements 2 and 3 have no layer and
        // are dropped rather than moved up.
        block.WriteU32(4);
        block.WriteObjectRef(&geoms[0]);
        block.WriteObjectRef(m_templates[2]);  // no geom: dropped
        block.WriteObjectRef(&geoms[1]);
        block.WriteObjectRef(&geoms[2]);
        block.End();
    });
    eSky* sky = NewSky();
    ASSERT_TRUE(ReadFile("sky3", *sky));
    ASSERT_EQ(sky->GetLayerGeoms().GetSize(), 2);
    const TestDynamicGeom* first = Geom(sky->GetLayerGeoms(), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->GetTemplate(), m_templates[0]);
    // The dropped element's slot gets a geom of its layer at initialisation.
    ASSERT_NE(sky->GetLayerGeoms()[1], nullptr);
    EXPECT_EQ(sky->GetLayerGeoms()[1]->GetTemplate(), m_templates[1]);
}

TEST_F(SkyTest, BadVersionsReport) {
    WriteFile("sky2", [](cFile& f) {
        cWriteBlock block(f, 2);
        block.End();
    });
    WriteFile("piece2", [](cFile& f) {
        cWriteBlock block(f, 2);
        block.End();
    });
    cLogCapture log;
    eSky* sky = NewSky();
    EXPECT_FALSE(ReadFile("sky2", *sky));
    // Both files carry version 2, while the number after the slash depends on the class: 3 for the
    // sky, 1 for the piece. For the sky it is not the newest version, as version 5 is read too.
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eSky]. FileVersion: [2/3]"));
    eSkyGeomTemplate piece;
    EXPECT_FALSE(ReadFile("piece2", piece));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eSkyGeomTemplate]. FileVersion: [2/1]"));
}

TEST_F(SkyTest, CountsBeyondTheBlockAreRefused) {
    // Each block ends right after its counts, so any count above zero is too large. The values
    // also strain the arithmetic: 0xFFFFFFFF is -1 as a signed int, 0x40000000 times 4 wraps to 0
    // in 32 bits, and 0x7FFFFFFF is the largest signed int.
    const struct {
        const char* name;
        uint32_t version;
        uint32_t layers, pieces;
    } cases[] = {
        {"layers5", 5, 0xFFFFFFFFu, 0}, {"pieces5", 5, 0, 0x40000000u}, {"pieces4", 4, 0, 0x7FFFFFFFu}};
    for (const auto& c : cases) {
        WriteFile(c.name, [&](cFile& f) {
            cWriteBlock block(f, c.version);
            eSky().cObject::Write(f);
            // The version 4 layout has the scale before the counts; without it the reader would
            // take the layer count for the scale.
            if (c.version == 4) block.WriteFloat(1.0f);
            block.WriteU32(c.layers);
            block.WriteU32(c.pieces);
            block.End();
        });
        eSky* sky = NewSky();
        cLogCapture log;
        EXPECT_FALSE(ReadFile(c.name, *sky)) << c.name;
        EXPECT_TRUE(log.Contains("Read failed for object of type: [eSky]")) << c.name;
        // A refused read must leave the sky empty, with no partly filled arrays.
        EXPECT_EQ(sky->GetPieces().GetSize(), 0) << c.name;
        EXPECT_EQ(sky->GetLayerGeoms().GetSize(), 0) << c.name;
    }
}

TEST_F(SkyTest, TheRoomEnvironmentCullsItsSkyOncePerStamp) {
    eSky* sky = NewSky();
    sky->SetGUID(cGUID(0x5C1E5C1E, 1));
    cManager::Add(sky);
    AddLayer(sky, m_templates[0]);
    sky->Initialize(&m_pool, false);
    eRoomEnvironment environment;
    environment.SetSky(cHandleT<eSky>(sky));
    eCameraBins bins(eCameraBins::ALL_BINS, nullptr);
    // The bins are shared by all three culls, so their count adds up: stamp 9 gives one entry, its
    // repeat adds none, and stamp 10 brings the second.
    environment.Cull(9, &m_camera, nullptr, &bins);
    environment.Cull(9, &m_camera, nullptr, &bins);
    EXPECT_EQ(bins.GetCount(), 1);
    EXPECT_EQ(bins.GetEntry(0).GetLayer(), 0);
    environment.Cull(10, &m_camera, nullptr, &bins);
    EXPECT_EQ(bins.GetCount(), 2);
}

// An environment read from its record names the sky it was written with: the reference resolves
// in the factory of the pool the environment is read into, not in that of the read's scratch handle.
TEST_F(SkyTest, TheRoomEnvironmentsRecordNamesItsSky) {
    // The sky needs a group in the same factory as the templates, because the environment's record
    // holds a reference that is looked up there on reading.
    cGroup* group = m_pFactory->AddGroup<eSkyGroup>(&m_pool);
    eSky* sky = NewSky();
    sky->SetName("Sky");
    ASSERT_TRUE(group->AddObject(sky, cGUID(0x534B5902, 1), false, true));
    eRoomEnvironment written;
    written.SetSky(cHandleT<eSky>(sky));
    written.SetWeatherEnabled(true);
    WriteFile("environment", [&](cFile& f) { written.Write(f); });
    eRoomEnvironment read;
    ASSERT_TRUE(ReadFile("environment", read));
    EXPECT_EQ(read.GetSky().Get(), sky);
    EXPECT_TRUE(read.IsWeatherEnabled());
    // TearDown deletes the sky through m_skies, so the group has to let go of it first.
    group->RemoveObject(sky);
}

}  // namespace
