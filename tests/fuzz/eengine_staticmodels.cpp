// Fuzz target: static model and static model template records (the model's template a builder
// mesh's), heightmap templates, heightmaps and heightmap shapes (beside a builder heightmap), and
// dynamic fluid templates and geoms, from hostile bytes. The first input byte picks the class; the
// rest follows a valid file header and is read in a pool. What reads is culled into draw bins and,
// for heightmaps, queried on every tile and one past them: a ray, a sweep, embedded and swept
// spheres, and a box and a sphere resting on it; then, as a collidable geom in a world, walked by
// a "Cull Box" and a "Cull Sphere" over the grid and by rays and sphere casts across it. A fluid is
// asked about points. Invariants: every collision info names a tile of the grid, and once the
// objects are deleted the pool holds what it held before.
// Runs in CI: 900

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/clog.h"
#include "ccore/cmanager.h"
#include "ccore/cstaticmempool.h"
#include "eengine/emodels/ecollisioniterator.h"
#include "eengine/emodels/edynamicfluid.h"
#include "eengine/emodels/edynamicfluidtemplate.h"
#include "eengine/emodels/eheightmap.h"
#include "eengine/emodels/eheightmaptemplate.h"
#include "eengine/emodels/emodelhooks.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/emodels/estaticmodel.h"
#include "eengine/emodels/estaticmodeltemplate.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ecollisionbins.h"
#include "eengine/ephysics/ecollisioninfo.h"
#include "eengine/ephysics/ecollisionresult.h"
#include "eengine/ephysics/econtactcollector.h"
#include "eengine/ephysics/eheightmapshape.h"
#include "eengine/ephysics/esphereshape.h"
#include "eengine/eworld/ecamera.h"
#include "eengine/eworld/ecamerabins.h"
#include "eengine/eworld/eworld.h"
#include "emeshbuilder.h"
#include "fuzzinput.h"
#include "mmath/mbox.h"
#include "mmath/mfrustum.h"
#include "mmath/msegment.h"
#include "mmath/msphere.h"

namespace {

// Log callback that drops every message, so a stream of rejected records doesn't flood the
// fuzzer's output.
void Quiet(uint32_t, int, const char*) {}

// The path is worked out once per process. Each input overwrites the same file, which is then
// reopened by the readers below.
const std::string& ScratchPath() {
    static const std::string s_path = FuzzScratchPath("staticmodels");
    return s_path;
}

// The counter is never reset between inputs, so a new object doesn't reuse the id of one deleted
// earlier. Templates are registered before their handle is passed to SetTemplate.
void Register(cObject* object) {
    static uint32_t s_nNext = 0;
    object->SetGUID(cGUID(0x5F0221, ++s_nNext));
    cManager::Add(object);
}

// Returns the object even when Read fails, so the caller always owns it and must delete it.
// Half-read objects are used on purpose: they must survive the later calls and give their memory
// back.
template <class T>
T* ReadNew(cStaticMemPool& pool, bool* ok = nullptr) {
    T* object = static_cast<T*>(T::Type()->New(&pool, nullptr));
    cFile file;
    // The file was written moments before by this process, so a failure to open it is the
    // harness's trouble and not a property of the input.
    if (!file.Open(ScratchPath().c_str())) std::abort();
    const bool read = object->Read(file, &pool);
    file.Close(false);
    if (ok) *ok = read;
    return object;
}

mMatrix4 At(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos.Set(x, y, z, 1.0f);
    return m;
}

// The camera, bins and stamp last across inputs, and the stamp rises first, so each call passes a
// number different from the last. The frustum is built in local space and moved by the same matrix
// as the camera, so both look from (3, -40, 10).
void Cull(eGeom& geom) {
    static eCamera s_camera;
    static eCameraBins s_bins(0x7F, nullptr);
    static int s_nStamp = 0;
    mFrustum frustum;
    frustum.SetPerspective(90.0f, 70.0f, 0.5f, 5000.0f);
    s_camera.SetPerspective(75.0f, 0.5f, 5000.0f);
    s_camera.SetCameraToWorld(At(3, -40, 10), true);
    mFrustum world;
    world.Transform(frustum, At(3, -40, 10));
    geom.Cull(++s_nStamp, &s_camera, &world, &s_bins, mFrustum::CLIP_START, 0, nullptr, 1.0f);
}

// Every tile and one past them: the shape's queries at the tile's middle, and resting shapes.
void QueryTiles(const eHeightmapShape& shape, int tiles, float spacing) {
    // Testing the size before multiplying caps the work at 4096 tiles and keeps a huge count from
    // a record out of the product. Two tiles across give 4, and the loop's <= then adds tile 4,
    // the one past the grid. A grid of 0 still gets tile 0.
    const int count = tiles > 64 ? 64 * 64 : tiles * tiles;
    // The spacing may come straight from the record. Zero, negative, huge and NaN values all fail
    // this test and become 1, which keeps the query positions finite.
    const float s = spacing > 0.0f && spacing < 1e4f ? spacing : 1.0f;
    eBoxShape box;
    box.SetHalfExtents(mVector3(0.5f, 0.5f, 0.5f));
    eSphereShape sphere;
    sphere.SetRadius(0.5f);
    for (int tile = 0; tile <= count; ++tile) {
        // Keeps the division and remainder below from dividing by zero when the grid is empty.
        const int t = tiles > 0 ? tiles : 1;
        // A tile is four spacings wide and the grid is centred on the origin. With t = 2 and s =
        // 1, tile 0 has its middle at (-2, -2), tile 3 at (2, 2), and tile 4, past the grid, at
        // (-2, 6).
        const float x = (float(tile % t) - float(t / 2) + 0.5f) * 4.0f * s,
                    y = (float(tile / t) - float(t / 2) + 0.5f) * 4.0f * s;
        eCollisionInfo info{nullptr, const_cast<eHeightmapShape*>(&shape), uint16_t(tile), 0, uint16_t(tile)};
        mVector3 point, normal;
        float distance;
        // Leans by one unit in x and y, so the ray isn't parallel to the z axis. It passes height
        // 0 at (x + 0.5, y - 0.5).
        const mSegment down(mVector3(x, y, 100), mVector3(x + 1, y - 1, -100));
        (void)shape.RayTest(down, info, point, normal, distance);
        const mSphere ball(mVector3(x, y, 100), 0.5f);
        (void)shape.SweepTest(ball, down, info, point, normal, distance);
        // A new collector for each tile, so contacts don't pile up over the loop. The sweep is set
        // before spheres are handed in.
        eContactCollector collector;
        collector.SetSweep(down.m_direction, down.m_fLength);
        // The bottom of this sphere is at 0.2 - 0.5 = -0.3, so it dips into flat ground at height
        // 0.
        const mSphere resting(mVector3(x, y, 0.2f), 0.5f);
        (void)shape.EmbedSpheres(1, &resting, info, collector);
        (void)shape.SweepSpheres(1, &ball, &down, info, collector);
        // Both bodies reach 0.5 below their centre, so at height 0.45 they sink 0.05 into flat
        // ground, a shallow resting contact.
        eCollisionResult onBox, onSphere;
        (void)box.Collide(shape, 0, uint32_t(tile), At(x, y, 0.45f), mMatrix4::Identity(), onBox);
        (void)sphere.Collide(shape, 0, uint32_t(tile), At(x, y, 0.45f), mMatrix4::Identity(), onSphere);
    }
}

// Every info of the bins names a tile of the grid.
void CheckBins(const eCollisionBins& bins, uint32_t tiles) {
    if (bins.GetNumDynamic() != 0) std::abort();
    // With an empty grid the limit is 0, so a single info is already a failure.
    for (int i = 0; i < bins.GetNumStatic(); ++i)
        if (bins.GetStatic(i).nTriangle >= tiles) std::abort();
}

// The heightmap as a collidable geom of a world: culled by a box and a sphere over its grid, and
// crossed by rays and sphere casts from above and from the side.
void WorldQueries(eHeightmap& geom, const eHeightmapTemplate& heightmapTemplate) {
    static eCollisionBins s_bins;
    const int tiles = heightmapTemplate.GetTilesAcross();
    const float spacing = heightmapTemplate.m_fSpacing;
    // Half the grid's width: tiles * 4 * spacing / 2, so 2 tiles at spacing 1 give 4. Unusable
    // sizes fall back to 4, which keeps the boxes and rays below finite.
    const float half = tiles > 0 && spacing > 0.0f && spacing < 1e4f ? 2.0f * float(tiles) * spacing : 4.0f;
    const uint32_t count = uint32_t(tiles > 0 ? tiles * tiles : 0);
    eWorld world;
    geom.SetWorld(&world);
    geom.SetGeomFlags(eGeom::GF_VISIBLE | eGeom::GF_COLLIDABLE, 0);
    eGeom::UpdateAll();
    s_bins.Clear();
    eCullBoxIterator box(&world, nullptr, 0xFFFFFFFFu, 0, &s_bins);
    eCullBoxQuery boxQuery;
    boxQuery.SetBox(mBox(mVector3(-half, -half, -500.0f), mVector3(half, half, 500.0f)));
    box.SetQuery(boxQuery);
    box.Iterate();
    CheckBins(s_bins, count);
    // The bins are shared by both iterators, so they are emptied here to let the next check see
    // the sphere's infos alone.
    s_bins.Clear();
    eCullSphereIterator sphere(&world, nullptr, 0xFFFFFFFFu, 0, &s_bins);
    // The radius reaches the middle of the grid's edges but not its corners: with half = 4 a
    // corner is about 5.66 away. The box above covers the whole grid.
    sphere.SetQuery(eCullSphereQuery{mSphere(mVector3(0, 0, 0), half)});
    sphere.Iterate();
    CheckBins(s_bins, count);
    // One falls along the diagonal from corner to corner, one drops straight down slightly off the
    // centre, where tiles may meet, and one runs level at height 1, starting and ending a unit
    // outside the grid.
    const mSegment crossings[] = {mSegment(mVector3(-half, -half, 200.0f), mVector3(half, half, -10.0f)),
                                  mSegment(mVector3(0.3f, -0.2f, 300.0f), mVector3(0.3f, -0.2f, -300.0f)),
                                  mSegment(mVector3(-half - 1.0f, 0.1f, 1.0f), mVector3(half + 1.0f, 0.1f, 1.0f))};
    for (const mSegment& crossing : crossings) {
        eRayCastResult result;
        eCastRayIterator ray(&world, nullptr, 0xFFFFFFFFu, 0, nullptr);
        ray.SetQuery(eCastRayQuery{crossing});
        ray.SetResult(&result);
        ray.Iterate();
        // The number counts only when something was hit. The unsigned cast turns a negative number
        // into a huge one, so that fails too.
        if (result.pGeom && uint32_t(result.nTriangle) >= count) std::abort();
        eRayCastResult swept;
        eCastSphereIterator cast(&world, nullptr, 0xFFFFFFFFu, 0, nullptr);
        cast.SetQuery(eCastSphereQuery{eCastRayQuery{crossing}, 0.5f});
        cast.SetResult(&swept);
        cast.Iterate();
        if (swept.pGeom && uint32_t(swept.nTriangle) >= count) std::abort();
    }
    geom.SetGeomFlags(0, eGeom::GF_VISIBLE);
    // The world is a local while the geom lives on in the caller, so the geom must leave it before
    // this function returns.
    geom.ClearWorld();
}

// The template must already be registered, and may be only partly read, so its shape can be null.
// The geom is deleted here; the template stays with the caller.
void Heightmap(eHeightmapTemplate& heightmapTemplate, cStaticMemPool& pool) {
    if (heightmapTemplate.m_pShape)
        QueryTiles(*heightmapTemplate.m_pShape, heightmapTemplate.GetTilesAcross(),
                   heightmapTemplate.m_fSpacing);
    eHeightmap* geom = static_cast<eHeightmap*>(eHeightmap::Type()->New(&pool, nullptr));
    geom->SetTemplate(heightmapTemplate.GetHandle(), true);
    Cull(*geom);
    WorldQueries(*geom, heightmapTemplate);
    // Asks for four tiles whatever the grid's size, so a smaller grid is also asked past its end.
    for (uint32_t tile = 0; tile < 4; ++tile) (void)geom->GetSurface(tile);
    delete geom;
}

// A template of the builder mesh (two levels, a few batches).
eStaticModelTemplate* BuilderModel(cStaticMemPool& pool, eStaticMesh*& mesh) {
    std::vector<mBox> batches;
    for (int i = 0; i < 7; ++i)
        batches.push_back(mBox(mVector3(float(i), 0, 0), mVector3(float(i) + 1, 1, 1)));
    // The first level holds all seven unit boxes in a row along x, the second only the first and
    // the fourth, which spans x from 3 to 4.
    mesh = eMeshBuilder::BuildStatic(&pool, {batches, {batches[0], batches[3]}});
    Register(mesh);
    eStaticModelTemplate* modelTemplate = eMeshBuilder::BuildStaticModel(&pool, mesh, nullptr, nullptr);
    Register(modelTemplate);
    return modelTemplate;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The comma list runs once, on the first input: it silences the log, then touches each class's
    // type before objects are created through it.
    static bool s_bReady =
        (cLogSetOutput(Quiet), eModelHooks::Install(), eStaticModel::Type(), eStaticModelTemplate::Type(),
         eHeightmap::Type(), eHeightmapTemplate::Type(), eHeightmapShape::Type(), eDynamicFluid::Type(),
         eDynamicFluidTemplate::Type(), true);
    static cStaticMemPool s_pool("FuzzStaticModels", 0x800000, 0);
    (void)s_bReady;
    if (size < 1 || !WriteFuzzObjectFile(ScratchPath(), data + 1, size - 1)) return 0;
    // Taken before the case allocates, as the baseline for the comparison at the end.
    const uint32_t used = s_pool.GetAllocator()->GetUsedSize();
    switch (data[0] % 7) {
        case 0: {
            eStaticModelTemplate* modelTemplate = ReadNew<eStaticModelTemplate>(s_pool);
            delete modelTemplate;
            break;
        }
        case 1: {
            eStaticMesh* mesh = nullptr;
            eStaticModelTemplate* modelTemplate = BuilderModel(s_pool, mesh);
            eStaticModel* model = static_cast<eStaticModel*>(eStaticModel::Type()->New(&s_pool, nullptr));
            model->SetTemplate(modelTemplate->GetHandle(), false);
            {
                cFile file;
                if (!file.Open(ScratchPath().c_str())) std::abort();
                (void)model->Read(file, &s_pool);
                file.Close(false);
            }
            // Set again after the read, so the cull runs with the builder's template whatever the
            // record left in the model.
            model->SetTemplate(modelTemplate->GetHandle(), true);
            Cull(*model);
            // Users go before what they use: model, then template, then mesh.
            delete model;
            delete modelTemplate;
            delete mesh;
            break;
        }
        case 2: {
            eHeightmapTemplate* heightmapTemplate =
                static_cast<eHeightmapTemplate*>(eHeightmapTemplate::Type()->New(&s_pool, nullptr));
            Register(heightmapTemplate);
            {
                cFile file;
                // The result of the read below is ignored, so a template that stopped halfway
                // still goes through all the queries.
                if (!file.Open(ScratchPath().c_str())) std::abort();
                (void)heightmapTemplate->Read(file, &s_pool);
                file.Close(false);
            }
            Heightmap(*heightmapTemplate, s_pool);
            delete heightmapTemplate;
            break;
        }
        case 3: {
            // A tilted plane, 0.15 high at (1, 1), gives the geom from the record a well-formed
            // template.
            eHeightmapTemplate* heightmapTemplate = eMeshBuilder::BuildHeightmap(
                &s_pool, 2, 1.0f, [](float x, float y) { return 0.1f * x + 0.05f * y; });
            Register(heightmapTemplate);
            heightmapTemplate->CreateShape();
            eHeightmap* geom = ReadNew<eHeightmap>(s_pool);
            geom->SetTemplate(heightmapTemplate->GetHandle(), true);
            Cull(*geom);
            delete geom;
            delete heightmapTemplate;
            break;
        }
        case 4: {
            eHeightmapTemplate* heightmapTemplate =
                eMeshBuilder::BuildHeightmap(&s_pool, 2, 1.0f, [](float, float) { return 0.0f; });
            Register(heightmapTemplate);
            eHeightmapShape* shape = ReadNew<eHeightmapShape>(s_pool);
            shape->SetTemplate(heightmapTemplate->GetHandle());
            // Size and spacing repeat the builder's arguments, since the flat template, not the
            // record, supplies the grid.
            QueryTiles(*shape, 2, 1.0f);
            delete shape;
            delete heightmapTemplate;
            break;
        }
        case 5: {
            eDynamicFluidTemplate* fluidTemplate = ReadNew<eDynamicFluidTemplate>(s_pool);
            Register(fluidTemplate);
            eDynamicFluid* fluid = static_cast<eDynamicFluid*>(eDynamicFluid::Type()->New(&s_pool, nullptr));
            fluid->SetTemplate(fluidTemplate->GetHandle(), true);
            (void)fluid->IsPointInFluid(mVector3(0, 0, 0));
            (void)fluid->IsPointInFluid(mVector3(1, 2, 3));
            delete fluid;
            delete fluidTemplate;
            break;
        }
        default: {
            eDynamicFluidTemplate* fluidTemplate =
                static_cast<eDynamicFluidTemplate*>(eDynamicFluidTemplate::Type()->New(&s_pool, nullptr));
            Register(fluidTemplate);
            // The reverse of the case above: here the fluid comes from the input and its template
            // is a fresh one.
            eDynamicFluid* fluid = ReadNew<eDynamicFluid>(s_pool);
            fluid->SetTemplate(fluidTemplate->GetHandle(), true);
            (void)fluid->IsPointInFluid(mVector3(0, 0, 0));
            fluid->Update(0.1f);
            delete fluid;
            delete fluidTemplate;
            break;
        }
    }
    eGeom::UpdateAll();
    // Equality catches memory left behind as well as too much given back. It comes after the
    // deletes and the last UpdateAll, and the pool is shared by all inputs, so a leak is pinned to
    // the input that caused it.
    if (s_pool.GetAllocator()->GetUsedSize() != used) std::abort();
    return 0;
}
