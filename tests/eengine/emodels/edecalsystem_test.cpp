// The decal system: the pool as a ring, the lists per material, the corners and fades, ageing and
// unloads, culling and drawing, and a long random run checked against a plain model.
#include "eengine/emodels/edecalsystem.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <memory>
#include <random>
#include <vector>

#include "ccore/crandom.h"
#include "common/logcapture.h"
#include "eengine/erender/evideo.h"
#include "eengine/eworld/ecamerabins.h"
#include "effecttestkit.h"
#include "support/testasserts.h"

namespace {

// A surface frame: rows tangent X, normal N, tangent Z, position P.
mMatrix4 Floor(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_rows[0].Set(1, 0, 0);
    // The normal points up world z and the second tangent runs along world y, so a decal placed
    // with this frame lies flat in the x-y plane.
    m.m_rows[1].Set(0, 0, 1);
    m.m_rows[2].Set(0, 1, 0);
    m.m_pos.Set(x, y, z);
    return m;
}

// Fixture with one decal system on the inherited pool. A test spawns decals, advances time with
// Update, then culls into m_bins and draws from those entries, so Draw needs a Cull before it.
class DecalTest : public cEffectTest {
protected:
    void SetUp() override {
        cEffectTest::SetUp();
        // An ASSERT that fails in the base SetUp only returns from that function, so the failure
        // has to be looked up here before m_pool is used.
        if (HasFatalFailure()) return;
        m_system = std::make_unique<eDecalSystem>();
        m_system->Initialize(&m_pool, false);
        // The render flags are set through a static call and outlive a test. They are put to the
        // default here and again in TearDown, because one test switches decals off.
        eCameraBins::SetRenderFlags(eCameraBins::DEFAULT_RENDER_FLAGS);
    }
    void TearDown() override {
        // The system was initialised on the base fixture's pool, so it is destroyed before the
        // base class tears down.
        m_system.reset();
        m_bins.reset();
        eCameraBins::SetRenderFlags(eCameraBins::DEFAULT_RENDER_FLAGS);
        cEffectTest::TearDown();
    }
    void Spawn(eMaterial* material, float size = 1.0f, const mMatrix4& at = Floor(0, 0, 0)) {
        // The false turns off the random rotation, which keeps the corners predictable for the
        // tests that compare them.
        m_system->SpawnDecal(at, size, false, 0.0f, cHandleT<eMaterial>(material));
    }
    // The material deleted, so that its handle no longer resolves.
    void Unload(eMaterial* material) {
        // The pointer leaves m_objects before the delete, so the fixture keeps no dangling entry.
        // The material must be in that list, since erasing the end iterator is undefined.
        m_objects.erase(std::find(m_objects.begin(), m_objects.end(), material));
        delete material;
    }
    eCameraBins& Cull(uint32_t clipFlags = mFrustum::CLIP_INSIDE, int redraw = 0, float fade = 1.0f) {
        // Each call replaces the bins, so a reference or entry from an earlier Cull is dead
        // afterwards.
        m_bins = std::make_unique<eCameraBins>(eCameraBins::ALL_BINS, nullptr);
        // The stamp is raised for each cull because the system adds a list only once per stamp;
        // with a repeated stamp the new bins would stay empty.
        m_system->Cull(++m_nStamp, &m_camera, nullptr, m_bins.get(), clipFlags, redraw, nullptr, fade);
        return *m_bins;
    }
    // The vertices of drawing entry i of the last cull.
    std::vector<SpriteVertex> Draw(int i) {
        // The mark is taken before drawing, so that only the vertices this one entry writes are
        // returned.
        const int32_t mark = StreamMark();
        m_system->Draw(m_bins->GetEntry(i));
        return WrittenSince(mark);
    }
    // Pool indices of the list's ring from its first decal.
    std::vector<int> Ring(const eDecalList& list) const {
        std::vector<int> out;
        // A negative count is raised to zero first, since casting it to size_t would ask for an
        // enormous reserve.
        out.reserve(static_cast<size_t>(std::max(list.nParticles, 0)));
        // The links are circular, so the walk is ended by nParticles and not by a null link. The
        // null test only guards a list whose count and first pointer disagree.
        const eDecal* d = list.pFirstParticle;
        for (int i = 0; i < list.nParticles && d; ++i, d = d->m_pNext)
            out.push_back(int(d - &m_system->GetDecal(0)));
        return out;
    }
    // Pointer subtraction gives the index, which relies on the pool being one contiguous array
    // starting at decal 0.
    int IndexOf(const eDecal* d) const { return int(d - &m_system->GetDecal(0)); }

    std::unique_ptr<eDecalSystem> m_system;
    std::unique_ptr<eCameraBins> m_bins;
    eCamera m_camera;
    int m_nStamp = 0;
};

TEST_F(DecalTest, TheFullPoolRefusesAndTheOldestEntryIsReused) {
    TestParticleMtl* material = ParticleMaterial();
    Spawn(material);
    m_system->Update(cTime(100));  // the first decal is 100 ticks older than the rest
    for (int i = 1; i < eDecalSystem::MAX_DECALS; ++i) Spawn(material);
    EXPECT_EQ(m_system->GetLiveCount(), 500);
    // The pool already holds 500 decals, so this spawn is refused: neither the live count nor the
    // list grows, and no living decal is overwritten.
    Spawn(material);
    EXPECT_EQ(m_system->GetLiveCount(), 500);
    EXPECT_EQ(m_system->GetList(0).nParticles, 500);

    // The first decal has now aged 100 + (LIFE_TICKS - 100) and expires, while the other 499 have
    // 100 ticks left. The oldest index moves from 0 to 1.
    m_system->Update(cTime(eDecalSystem::LIFE_TICKS - 100));
    EXPECT_EQ(m_system->GetLiveCount(), 499);
    EXPECT_EQ(m_system->GetOldest(), 1);
    Spawn(material);
    EXPECT_EQ(m_system->GetLiveCount(), 500);
    // The new decal takes index (1 + 499) % 500 = 0. It is appended at the tail, which in a
    // circular list is the entry before the first.
    EXPECT_EQ(IndexOf(m_system->GetList(0).pFirstParticle->m_pPrev), 0);
}

TEST_F(DecalTest, ASeventeenthMaterialWaitsUntilAListEmpties) {
    std::vector<TestParticleMtl*> materials;
    for (int i = 0; i < 17; ++i) materials.push_back(ParticleMaterial());
    Spawn(materials[0]);
    // Ageing only the first material's decal by 10 ticks makes its list the one that empties first
    // later on.
    m_system->Update(cTime(10));
    for (int i = 1; i < 16; ++i) Spawn(materials[size_t(i)]);
    // All 16 lists belong to other materials, so this spawn is dropped although the pool has
    // plenty of room.
    Spawn(materials[16]);
    EXPECT_EQ(m_system->GetLiveCount(), 16);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(m_system->GetList(i).hMaterial.Get(), materials[size_t(i)]);

    // Only list 0 reaches the end of its life here; the other 15 decals have 10 ticks left and
    // keep their lists.
    m_system->Update(cTime(eDecalSystem::LIFE_TICKS - 10));
    EXPECT_TRUE(m_system->GetList(0).IsFree());
    Spawn(materials[16]);
    EXPECT_EQ(m_system->GetList(0).hMaterial.Get(), materials[16]);
    EXPECT_EQ(m_system->GetList(0).nParticles, 1);
}

TEST_F(DecalTest, AFloorDecalSpansItsSizeJustAboveThePointAndDrawsInCornerOrder) {
    TestParticleMtl* material = ParticleMaterial();
    // Size 2 means one unit to each side of the centre, so x runs from 2 to 4 and y from 3 to 5.
    Spawn(material, 2.0f, Floor(3, 4, 5));
    const eDecal& d = *m_system->GetList(0).pFirstParticle;
    // c0 = C + X + Z, c1 = C - X + Z, c2 = C + X - Z, c3 = C - X - Z with C 0.02 up.
    const float expected[4][3] = {{4, 5, 5.02f}, {2, 5, 5.02f}, {4, 3, 5.02f}, {2, 3, 5.02f}};
    for (int c = 0; c < 4; ++c) {
        EXPECT_NEAR(d.m_corners[c].x, expected[c][0], 1e-5f) << c;
        EXPECT_NEAR(d.m_corners[c].y, expected[c][1], 1e-5f) << c;
        EXPECT_NEAR(d.m_corners[c].z, expected[c][2], 1e-5f) << c;
    }
    EXPECT_EQ(d.m_nLife, eDecalSystem::LIFE_TICKS);

    eCameraBins& bins = Cull(mFrustum::CLIP_INSIDE, 0, 0.75f);
    ASSERT_EQ(bins.GetCount(), 1);
    EXPECT_EQ(bins.GetEntry(0).m_nSubIndex, 0);
    EXPECT_TRUE(bins.GetEntry(0).m_nKey & eDecalSystem::DRAW_FLAGS);
    // The fade is stored as a truncated byte: 0.75 * 255 = 191.25 becomes 191.
    EXPECT_EQ(bins.GetEntry(0).m_nFade, uint8_t(0.75f * 255.0f));
    EXPECT_EQ(bins.GetEntry(0).m_nDepth, 0);
    const auto v = Draw(0);
    ASSERT_EQ(v.size(), 4u);
    // Vertices leave in the order c0, c2, c1, c3. With the uv table below, u grows as y falls and
    // v grows as x falls.
    const int order[4] = {0, 2, 1, 3};
    const float uv[4][2] = {{0, 0}, {1, 0}, {0, 1}, {1, 1}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_NEAR(v[size_t(i)].x, expected[order[i]][0], 1e-5f);
        EXPECT_NEAR(v[size_t(i)].y, expected[order[i]][1], 1e-5f);
        EXPECT_EQ(v[size_t(i)].u, uv[i][0]);
        EXPECT_EQ(v[size_t(i)].v, uv[i][1]);
        // A new decal is opaque white. The cull's fade of 0.75 travels in the bin entry and does
        // not darken the vertex colour.
        EXPECT_EQ(v[size_t(i)].color, 0xFFFFFFFFu);
    }
    ASSERT_EQ(material->m_calls.size(), 1u);
    EXPECT_EQ(material->m_calls[0].camera, &m_camera);
    EXPECT_EQ(material->m_calls[0].scale, 1.0f);
    EXPECT_EQ(material->m_calls[0].alpha, 1.0f);
    // The corners are already in world space, so the material must get an identity matrix; any
    // other would move the decal a second time.
    const mMatrix4 identity = mMatrix4::Identity();
    EXPECT_EQ(std::memcmp(&material->m_calls[0].localToWorld, &identity, sizeof(mMatrix4)), 0);
}

TEST_F(DecalTest, TheLastSecondFadesLinearly) {
    // Alpha is life * 255 / 600 rounded down and clamped to 0..255. So 599 gives 254.6, hence 254,
    // 300 gives 127.5, hence 127, and 1 gives 0 while the decal is still alive.
    const struct {
        int32_t life;
        uint32_t alpha;
    } cases[] = {{6000, 255}, {601, 255}, {600, 255}, {599, 254}, {300, 127}, {1, 0}, {0, 0}, {-5, 0}};
    for (const auto& c : cases) EXPECT_EQ(eDecalSystem::GetAlpha(c.life), c.alpha) << c.life;

    TestParticleMtl* material = ParticleMaterial();
    Spawn(material);
    m_system->Update(cTime(eDecalSystem::LIFE_TICKS - 300));
    Cull();
    const auto v = Draw(0);
    ASSERT_EQ(v.size(), 4u);
    // The alpha sits in the top byte: 300 ticks left give 127, which is 0x7F, over an unchanged
    // white.
    EXPECT_EQ(v[0].color, 0x7FFFFFFFu);
}

TEST_F(DecalTest, ALifetimeRetiresEveryOlderDecalAndFreesTheListsItEmpties) {
    TestParticleMtl* a = ParticleMaterial();
    TestParticleMtl* b = ParticleMaterial();
    Spawn(a);
    Spawn(b);
    m_system->Update(cTime(1000));
    Spawn(a);
    // One step takes the two older decals 1000 ticks past their end and the third to exactly zero.
    // A life of zero already counts as expired, so all three go.
    m_system->Update(cTime(eDecalSystem::LIFE_TICKS));
    EXPECT_EQ(m_system->GetLiveCount(), 0);
    EXPECT_TRUE(m_system->GetList(0).IsFree());
    EXPECT_TRUE(m_system->GetList(1).IsFree());
    // The oldest index advances once per retired decal and is not reset when the pool runs empty,
    // so the next spawn uses entry 3.
    EXPECT_EQ(m_system->GetOldest(), 3);

    Spawn(a);
    m_system->Update(cTime(100));
    Spawn(b);
    m_system->Update(cTime(eDecalSystem::LIFE_TICKS - 100));
    EXPECT_EQ(m_system->GetLiveCount(), 1);
    EXPECT_TRUE(m_system->GetList(0).IsFree());
    // Freeing list 0 does not shift the others: b stays in list 1. Bin entries name a list by its
    // index, so indices must hold still.
    EXPECT_EQ(m_system->GetList(1).hMaterial.Get(), b);
}

TEST_F(DecalTest, WithTheSwitchOffNothingIsCulledButDecalsAge) {
    TestParticleMtl* material = ParticleMaterial();
    Spawn(material);
    eCameraBins::SetRenderFlags(eCameraBins::DEFAULT_RENDER_FLAGS & ~eDecalSystem::RENDER_DECALS);
    EXPECT_EQ(Cull().GetCount(), 0);
    // The switch only affects culling. If it also stopped ageing, hidden decals would hold their
    // pool entries.
    m_system->Update(cTime(eDecalSystem::LIFE_TICKS));
    EXPECT_EQ(m_system->GetLiveCount(), 0);
}

TEST_F(DecalTest, RandomTurnsRepeatFromOneGameSeedAndKeepTheSquare) {
    TestParticleMtl* material = ParticleMaterial();
    auto run = [&] {
        // Starting from an empty system puts the 20 decals at indices 0 to 19 in both runs, so the
        // corner lists can be compared element by element.
        m_system->Initialize(&m_pool, false);
        cGameRandSetState(68, 0);
        for (int i = 0; i < 20; ++i) m_system->SpawnDecal(Floor(0, 0, 0), 2.0f, true, 0.0f, material);
        std::vector<float> out;
        for (int i = 0; i < 20; ++i)
            for (const mVector3& c : m_system->GetDecal(i).m_corners) out.insert(out.end(), {c.x, c.y, c.z});
        return out;
    };
    const std::vector<float> first = run();
    // The floats are compared exactly, as the same seed must give the same turns bit for bit.
    EXPECT_EQ(run(), first);
    // Turned, yet still a 2 x 2 square about the lifted centre.
    const eDecal& d = m_system->GetDecal(3);
    // Without a turn, corner 0 of a size 2 decal would have x = 1, so a clear difference shows
    // that a rotation took place.
    EXPECT_GT(std::fabs(d.m_corners[0].x - 1.0f), 1e-3f);
    for (const mVector3& c : d.m_corners) {
        // Each corner is one unit along both tangents, so its squared distance from the centre is
        // 1 + 1 = 2 at any angle.
        EXPECT_NEAR(c.x * c.x + c.y * c.y, 2.0f, 1e-4f);
        EXPECT_NEAR(c.z, 0.02f, 1e-6f);
    }
}

TEST_F(DecalTest, AnUnloadedMaterialsDecalsAgeOutAndGiveThePoolBack) {
    TestParticleMtl* gone = ParticleMaterial();
    TestParticleMtl* kept = ParticleMaterial();
    for (int i = 0; i < 300; ++i) Spawn(gone);
    Spawn(kept);
    Unload(gone);
    cLogCapture log;
    // The stale handle is noticed in Update, not at the moment of the delete. The list's decals
    // then move to the dropped ring.
    m_system->Update(cTime(20));
    // The message comes once for the list, not once for each of its 300 decals.
    EXPECT_EQ(log.Count("Decals being deleted because material was unloaded!"), 1);
    EXPECT_TRUE(m_system->GetList(0).IsFree());
    EXPECT_EQ(m_system->GetDroppedList().nParticles, 300);
    EXPECT_EQ(m_system->GetDecal(0).m_nList, eDecal::LIST_DROPPED);
    // Dropped decals free their list at once but still occupy the pool until they expire, so 300 +
    // 1 are live.
    EXPECT_EQ(m_system->GetLiveCount(), 301);
    // Dropped decals are never drawn.
    EXPECT_EQ(Cull().GetCount(), 1);
    EXPECT_EQ(m_bins->GetEntry(0).m_nSubIndex, 1);

    m_system->Update(cTime(eDecalSystem::LIFE_TICKS));
    EXPECT_EQ(m_system->GetLiveCount(), 0);
    EXPECT_EQ(m_system->GetOldest(), 301);
    // Spawning starts at index 301 and wraps past 499 to 300, so filling all 500 shows that the
    // dropped entries really came back.
    for (int i = 0; i < 500; ++i) Spawn(kept);
    EXPECT_EQ(m_system->GetLiveCount(), 500);
}

TEST_F(DecalTest, ChecksReportAndRefuse) {
    TestSpriteMtl* notParticle = MakeMaterial(nullptr);
    const char* materialCheck = "hMaterial != NULL && hMaterial->IsA( eParticleSystemMtl::Type( ) )";
    EXPECT_ASSERTS(Spawn(nullptr), materialCheck);
    EXPECT_ASSERTS(Spawn(notParticle), materialCheck);
    EXPECT_EQ(m_system->GetLiveCount(), 0);
    for (int i = 0; i < eDecalSystem::MAX_LISTS; ++i) EXPECT_TRUE(m_system->GetList(i).IsFree());

    TestParticleMtl* material = ParticleMaterial();
    Spawn(material);
    m_bins = std::make_unique<eCameraBins>(eCameraBins::ALL_BINS, nullptr);
    EXPECT_ASSERTS(m_system->Cull(++m_nStamp, &m_camera, nullptr, m_bins.get(), 0, 0, nullptr, 1.0f),
                   "nClipFlags != mFrustum::CLIP_OUTSIDE");
    // A nonzero redraw argument adds no entries, even though the stamp is new and the list is
    // visible.
    EXPECT_EQ(Cull(mFrustum::CLIP_INSIDE, 1).GetCount(), 0);  // a redraw pass

    // One entry per stamp.
    eCameraBins& bins = Cull();
    // The stamp is passed without raising it, so this second cull into the same bins must leave
    // the count at 1.
    m_system->Cull(m_nStamp, &m_camera, nullptr, &bins, mFrustum::CLIP_INSIDE, 0, nullptr, 1.0f);
    EXPECT_EQ(bins.GetCount(), 1);

    Unload(material);  // stale between cull and draw
    EXPECT_ASSERTS(Draw(0), "pMaterial != NULL");

    TestParticleMtl* other = ParticleMaterial();
    Spawn(other);
    Cull();
    // Initialising empties the lists while the bins still hold an entry for one of them, so the
    // draw meets a list with no decals.
    m_system->Initialize(&m_pool, false);
    EXPECT_ASSERTS(Draw(0),
                   "pList->nParticles > 0 && pList->hMaterial != NULL && pList->pFirstParticle != NULL");
}

TEST_F(DecalTest, TheRecordHoldsNoDecalsAndReadsVersionOneOnly) {
    TestParticleMtl* material = ParticleMaterial();
    Spawn(material);
    // One decal is live while the record is written, so the zero count after reading shows that
    // decals are left out of it.
    WriteRecord("decals", [&](cFile& f) { m_system->Write(f); });
    eDecalSystem read;
    read.Initialize(&m_pool, false);
    EXPECT_TRUE(ReadRecord("decals", read));
    EXPECT_EQ(read.GetLiveCount(), 0);

    // A hand-made block with version 2 and no content: the reader has to reject it by the version
    // number alone.
    WriteRecord("decals2", [](cFile& f) {
        cWriteBlock block(f, 2);
        block.End();
    });
    cLogCapture log;
    EXPECT_FALSE(ReadRecord("decals2", read));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eDecalSystem]. FileVersion: [2/1]"));
}

TEST_F(DecalTest, CopiesKeepTheirOwnRings) {
    TestParticleMtl* material = ParticleMaterial();
    // Sizes 1 to 5 give corner 0 an x of 0.5 to 2.5, so every decal can be recognised in the copy.
    for (int i = 0; i < 5; ++i) Spawn(material, float(i + 1));
    eDecalSystem copy;
    copy.CopyFrom(m_system.get());
    // Clearing the source first exposes any link in the copy that still points into the source's
    // pool.
    m_system->Initialize(&m_pool, false);
    ASSERT_EQ(copy.GetList(0).nParticles, 5);
    const eDecal* d = copy.GetList(0).pFirstParticle;
    for (int i = 0; i < 5; ++i, d = d->m_pNext) {
        EXPECT_EQ(d, &copy.GetDecal(i));
        EXPECT_NEAR(d->m_corners[0].x, (i + 1) * 0.5f, 1e-5f);
    }
}

// ---- a long random run against a plain model ----

struct ModelDecal {
    int index;
    int32_t life;
};
// A null material with an empty ring is a free list. A null material with decals left is an
// unloaded list that waits for the next Update and cannot be claimed yet.
struct ModelList {
    eMaterial* material = nullptr;
    std::deque<ModelDecal> ring;
};

// The reference for the random run: the same rules as the decal system, written with deques in
// place of linked pool entries. It tracks indices and lives, not corners or sizes.
class DecalModel {
public:
    void Spawn(eMaterial* material) {
        if (m_nLive >= eDecalSystem::MAX_DECALS) return;
        ModelList* list = nullptr;
        const auto lists = m_lists.begin() + eDecalSystem::MAX_LISTS;  // not the dropped ring
        // A list that already has the material is looked for before a free one; otherwise one
        // material could end up in two lists.
        for (auto l = m_lists.begin(); l != lists && !list; ++l)
            if (l->material == material) list = &*l;
        for (auto l = m_lists.begin(); l != lists && !list; ++l)
            if (!l->material && l->ring.empty()) list = &*l;
        if (!list) return;
        list->material = material;
        // Live decals fill one unbroken stretch of the ring from the oldest, so the next free
        // index follows from two numbers: oldest 490 with 15 live gives 505 % 500 = 5.
        const int index = (m_nOldest + m_nLive) % eDecalSystem::MAX_DECALS;
        for (const ModelList& l : m_lists)
            for (const ModelDecal& d : l.ring) EXPECT_NE(d.index, index) << "a linked entry handed out";
        list->ring.push_back({index, eDecalSystem::LIFE_TICKS});
        ++m_nLive;
    }
    // Only the material is cleared here. The decals stay in their ring until Update moves them, as
    // in the real system.
    void Unload(eMaterial* material) {
        for (ModelList& l : m_lists)
            if (l.material == material) l.material = nullptr;
        m_unloaded.push_back(material);
    }
    void Update(int32_t ticks) {
        if (m_nLive == 0) return;
        // The last list, the dropped ring, is left out of the loop and aged after it. Decals moved
        // there in this update are thus aged once, not skipped or aged twice.
        for (size_t i = 0; i < m_lists.size() - 1; ++i) {
            ModelList& l = m_lists[i];
            if (!l.material) {
                for (const ModelDecal& d : l.ring) m_lists.back().ring.push_back(d);
                l.ring.clear();
                continue;
            }
            Age(l, ticks);
            if (l.ring.empty()) l.material = nullptr;
        }
        Age(m_lists.back(), ticks);
    }
    void Age(ModelList& l, int32_t ticks) {
        std::deque<ModelDecal> kept;
        for (ModelDecal d : l.ring) {
            d.life -= ticks;
            if (d.life >= 1) {
                kept.push_back(d);
            } else {
                --m_nLive;
                // Counting is enough to find the new oldest entry. All decals start with the same
                // life and age by the same ticks, so those that expire are the ones at the old
                // end, whichever list they are in.
                m_nOldest = (m_nOldest + 1) % eDecalSystem::MAX_DECALS;
            }
        }
        l.ring = kept;
    }

    std::vector<ModelList> m_lists = std::vector<ModelList>(eDecalSystem::MAX_LISTS + 1);  // last: dropped
    std::vector<eMaterial*> m_unloaded;
    int m_nLive = 0;
    int m_nOldest = 0;
};

TEST_F(DecalTest, ARandomRunMatchesThePlainModel) {
    // The sequence of mt19937 is fixed by the C++ standard, so a failing step number can be
    // reproduced.
    std::mt19937 random(68);
    std::vector<TestParticleMtl*> materials;
    // With 20 materials for 16 lists, the run can also meet spawns refused for want of a list.
    for (int i = 0; i < 20; ++i) materials.push_back(ParticleMaterial());
    DecalModel model;
    cLogCapture log;  // the unload messages
    auto compare = [&](int step) {
        ASSERT_EQ(m_system->GetLiveCount(), model.m_nLive) << step;
        ASSERT_EQ(m_system->GetOldest(), model.m_nOldest) << step;
        for (int i = 0; i <= eDecalSystem::MAX_LISTS; ++i) {
            const eDecalList& list =
                i < eDecalSystem::MAX_LISTS ? m_system->GetList(i) : m_system->GetDroppedList();
            const ModelList& expected = model.m_lists[size_t(i)];
            ASSERT_EQ(list.nParticles, int(expected.ring.size())) << step << " list " << i;
            const std::vector<int> ring = Ring(list);
            for (size_t k = 0; k < ring.size(); ++k) {
                ASSERT_EQ(ring[k], expected.ring[k].index) << step << " list " << i;
                ASSERT_EQ(m_system->GetDecal(ring[k]).m_nLife, expected.ring[k].life) << step;
            }
        }
    };
    int spawns = 0, full = 0;
    for (int step = 0; spawns < 10000; ++step) {
        const int action = int(random() % 100);
        if (action < 80) {
            TestParticleMtl* m = materials[random() % materials.size()];
            // An unloaded material is a deleted object, so its pointer may be compared but not
            // spawned with. Skipping the step changes neither side.
            if (std::find(model.m_unloaded.begin(), model.m_unloaded.end(), m) != model.m_unloaded.end())
                continue;
            const float size = 0.1f + float(random() % 100) * 0.05f;
            m_system->SpawnDecal(Floor(float(random() % 50), 0, 0), size, false, 0.0f, m);
            model.Spawn(m);
            // Refused spawns count as well, so the loop ends even while the pool stays full.
            ++spawns;
            full += model.m_nLive == eDecalSystem::MAX_DECALS;
        } else if (action < 99) {
            // Steps 0 to 999 advance by up to 699 ticks, steps 1000 to 1999 by up to 59, and so on
            // in turn, so the pool both drains and fills.
            const int32_t ticks =
                int32_t(random() % ((step / 1000) % 2 ? 60 : 700));  // slow phases fill the pool
            m_system->Update(cTime(ticks));
            model.Update(ticks);
        } else if (model.m_unloaded.size() < 8) {
            TestParticleMtl* m = materials[random() % materials.size()];
            if (std::find(model.m_unloaded.begin(), model.m_unloaded.end(), m) != model.m_unloaded.end())
                continue;
            // Both sides must unload in the same step, or their lists would differ at the next
            // Update. At most 8 of the 20 materials go, which leaves 12 to spawn with.
            Unload(m);
            model.Unload(m);
        }
        compare(step);
        // A failed ASSERT inside the lambda leaves only the lambda, so the test has to stop itself
        // here at the first mismatch.
        if (HasFatalFailure()) return;
        if (step % 500 == 0) {
            // The drawn quads: one entry per list in use, each with its ring's decals.
            eCameraBins& bins = Cull();
            int entries = 0;
            for (int i = 0; i < eDecalSystem::MAX_LISTS; ++i)
                entries += !model.m_lists[size_t(i)].ring.empty();
            ASSERT_EQ(bins.GetCount(), entries);
            for (int e = 0; e < bins.GetCount(); ++e) {
                // The entry's sub-index is the list's index, which picks the matching ring in the
                // model.
                const ModelList& expected = model.m_lists[bins.GetEntry(e).m_nSubIndex];
                const auto v = Draw(e);
                // Four vertices are written per decal in ring order, so vertex k * 4 belongs to
                // the k-th decal and its top byte holds that decal's alpha.
                ASSERT_EQ(v.size(), expected.ring.size() * 4);
                for (size_t k = 0; k < expected.ring.size(); ++k)
                    EXPECT_EQ(v[k * 4].color >> 24, eDecalSystem::GetAlpha(expected.ring[k].life));
            }
        }
    }
    // Without this check, a change to the random mix could leave the refusal of a full pool
    // untested while the run still passes.
    EXPECT_GT(full, 0);  // the run reached the full pool
    EXPECT_GT(log.Count("Decals being deleted because material was unloaded!"), 0);
}

}  // namespace
