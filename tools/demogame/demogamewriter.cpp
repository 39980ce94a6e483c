#include "demogamewriter.h"

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

#include "ccore/cfile.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/cgroup.h"
#include "ccore/clog.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"
#include "ccore/crandom.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "cpackwriter.h"
#include "demomesh.h"
#include "demoplayer.h"
#include "demotextures.h"
#include "demotitle.h"
#include "eengine/emodels/eanimation.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/edynamicmodeltemplate.h"
#include "eengine/emodels/elensflare.h"
#include "eengine/emodels/elensflaresprite.h"
#include "eengine/emodels/emesh.h"
#include "eengine/emodels/eskin.h"
#include "eengine/emodels/esky.h"
#include "eengine/emodels/esprite.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/emodels/estaticmodel.h"
#include "eengine/emodels/estaticmodeltemplate.h"
#include "eengine/emodels/eweathereffecttemplate.h"
#include "eengine/emodels/eweathersystem.h"
#include "eengine/erender/efilteredtexture.h"
#include "eengine/erender/ematerial.h"
#include "eengine/erender/emodelmtl.h"
#include "eengine/erender/eonepassmodelmtl.h"
#include "eengine/erender/ereflectionmodelmtl.h"
#include "eengine/erender/ereflectiontexture.h"
#include "eengine/erender/erendertarget.h"
#include "eengine/erender/estandardspritemtl.h"
#include "eengine/erender/estandardweathereffectmtl.h"
#include "eengine/erender/etexcoordgen.h"
#include "eengine/erender/etexture.h"
#include "eengine/erender/etexturemap.h"
#include "eengine/erender/etwopassmodelmtl.h"
#include "eengine/erender/ewaterfilter.h"
#include "eengine/eworld/ebsptree.h"
#include "eengine/eworld/efluidvolume.h"
#include "eengine/eworld/enavmesh.h"
#include "eengine/eworld/epath.h"
#include "eengine/eworld/eportal.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eroomenvironment.h"
#include "eengine/eworld/eroomset.h"
#include "eengine/eworld/estaticlight.h"
#include "eengine/eworld/estaticpointlight.h"
#include "eengine/eworld/estaticskylight.h"
#include "eengine/eworld/estaticspotlight.h"
#include "eengine/eworld/estaticsunlight.h"
#include "emeshbuilder.h"
#include "emeshchunkbuilder.h"
#include "enavmeshbuilder.h"
#include "etexturewriter.h"
#include "gamefixturewriter.h"
#include "gcgamecore/gcgame/gcmap.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "roombuilder.h"

const mBox kgDemoGame::COURTYARD(mVector3(-10.0f, -4.0f, FLOOR), mVector3(10.0f, 22.0f, 10.0f));
const mBox kgDemoGame::ROOM_OPEN(mVector3(-9.0f, 22.0f, FLOOR), mVector3(-0.5f, 30.0f, 2.3f));
const mBox kgDemoGame::ROOM_CLOSED(mVector3(0.5f, 22.0f, FLOOR), mVector3(9.0f, 30.0f, 2.3f));
const mBox kgDemoGame::POOL(mVector3(-4.5f, 4.5f, FLOOR - 1.0f), mVector3(-0.5f, 8.0f, FLOOR + 0.04f));

#if !defined(KG_FINAL)
namespace {

using kgDemoGame::FLOOR;
using kgDemoGame::POOL;

// The courtyard's walls stand this high; the sky shows above them.
constexpr float WALL_TOP = 2.3f;
// The doors in the courtyard's far wall (x from, x to), both up to DOOR_TOP.
constexpr float DOOR_OPEN[2] = {-6.0f, -3.0f};
constexpr float DOOR_CLOSED[2] = {3.0f, 6.0f};
constexpr float DOOR_TOP = 1.0f;
constexpr uint32_t BAKE_SEED = 0x5EED;
// The courtyard's navigation mesh: cells of NAV_CELL units from the corner.
constexpr float NAV_CORNER[2] = {-9.0f, -3.0f};
constexpr int NAV_CELLS[2] = {9, 12};
constexpr float NAV_CELL = 2.0f;

// Material slots of the demo's one material set.
enum eSlot : int {
    SLOT_GROUND,
    SLOT_WALL,
    SLOT_PILLAR,
    SLOT_CRATE,
    SLOT_DOOR,
    SLOT_PLASTER,
    SLOT_WATER,
    SLOT_SKY,
    NUM_SLOTS
};

// Map 1's content, made in the map's own groups with GUIDs of its own.
class cMapContent {
public:
    cMapContent(gcMap& map, const std::string& folder) : m_map(map), m_folder(folder) {}

    template <class T>
    T* Add(const char* name) {
        cGroup* group = m_map.FindGroup(T::Type());
        const cGUID guid(kgGameFixture::MAP_CONTENT_GUID_FIRST, ++m_nSerial);
        auto* object = group ? static_cast<T*>(group->CreateObject(T::Type(), guid, cMemPool::GetPool(group),
                                                                   false, false))
                             : nullptr;
        if (object) {
            object->SetName(name);
            m_saved.push_back(object);
        } else {
            Fail(std::string("cannot make ") + name);
        }
        return object;
    }
    // Every object made, each written to its own file; a class that keeps no file of its own is
    // written inline by its group, in the map's file.
    bool SaveAll() {
        for (cObject* object : m_saved) {
            if (!object->GetType()->HasOwnFile()) {
                if (cGroup* group = m_map.FindGroup(object->GetType())) group->SetWritesContents(true);
                continue;
            }
            object->SetDirty();
            if (!object->Save()) Fail(std::string("cannot write ") + object->GetName());
        }
        return m_error.empty();
    }
    void Fail(const std::string& why) {
        if (m_error.empty()) m_error = why;
    }
    const std::string& Error() const { return m_error; }
    cMemPool& Pool() { return *cMemPool::GetPool(&m_map); }
    gcMap& Map() { return m_map; }
    std::string Scratch() const { return m_folder + "/scratch.chunk"; }

    // A texture written with its texels (its record, then the levels), kept out of SaveAll.
    eTextureMap* AddTexture(const char* name, const eImageRGBA& image);

private:
    gcMap& m_map;
    std::string m_folder;
    std::vector<cObject*> m_saved;
    std::string m_error;
    uint32_t m_nSerial = 0;
};

eTextureMap* cMapContent::AddTexture(const char* name, const eImageRGBA& image) {
    eTextureMap* map = Add<eTextureMap>(name);
    if (!map) return nullptr;
    m_saved.pop_back();
    map->m_nFormat = eTexture::FORMAT_A8R8G8B8;
    map->m_bMipMapped = true;
    cFixedString path;
    map->GetFilePath(path);
    cFile file;
    if (!file.Create(path.c_str())) {
        Fail(std::string("cannot write ") + path.c_str());
        return map;
    }
    {
        cWriteBlock outer(file, 1);
        map->WriteFileHeader(file);
        eWriteTextureMap(file, *map, image);
        outer.End();
    }
    file.Close();
    return map;
}

// A one-pass material of the texture.
eModelMtl* OnePass(cMapContent& content, const char* name, const eImageRGBA& image) {
    eTextureMap* texture = content.AddTexture(name, image);
    auto* material = content.Add<eOnePassModelMtl>(name);
    if (!texture || !material) return nullptr;
    material->m_hTextures[0] = texture;
    material->PrepareForPlatform();
    return material;
}

// The crates' two-layer material: the planks, and over them the iron-bound frame blended by its
// alpha.
eModelMtl* CrateMaterial(cMapContent& content) {
    eTextureMap* planks = content.AddTexture("CratePlanks", kgDemoTextures::Planks());
    eTextureMap* frame = content.AddTexture("CrateFrame", kgDemoTextures::CrateFrame());
    auto* material = content.Add<eTwoPassModelMtl>("Crate");
    if (!planks || !frame || !material) return nullptr;
    material->m_hTextures[0] = planks;
    material->m_hTextures[1] = frame;
    material->m_nCombineMode = eTwoPassModelMtl::COMBINE_BLEND;
    // The planks' layer through its generator, shifted by half a plank so that the grain does not
    // line up with the bands.
    material->m_nTexCoordMode = eTwoPassModelMtl::TEXCOORD_LAYER1;
    material->m_texCoordGen0.m_waves[eTexCoordGen::WAVE_SCROLLU].m_fBase = 0.125f;
    material->PrepareForPlatform();
    return material;
}

// A render target of the size, with a depth buffer.
eRenderTarget* AddTarget(cMapContent& content, const char* name, int size) {
    auto* target = content.Add<eRenderTarget>(name);
    if (!target) return nullptr;
    target->m_nWidth = size;
    target->m_nHeight = size;
    target->m_bDepthBuffer = true;
    return target;
}

// The water's surface as the camera sees it: the mirror drawn through the water filter, whose
// moving ripples wobble it, with the ripple texture blended thinly over it.
eFilteredTexture* WaterSurface(cMapContent& content, eReflectionTexture* mirror, eTextureMap* ripples) {
    eRenderTarget* target = AddTarget(content, "WaterSurfaceTarget", 256);
    auto* surface = content.Add<eFilteredTexture>("WaterSurface");
    auto* base = content.Add<eStandardSpriteMtl>("WaterFilterMirror");
    auto* overlay = content.Add<eStandardSpriteMtl>("WaterFilterRipples");
    if (!target || !surface || !base || !overlay) return nullptr;
    auto* filter = static_cast<eWaterFilter*>(cNewObject<eWaterFilter>(&content.Pool(), surface));
    if (!filter) return nullptr;
    base->m_hTextures[0] = mirror;
    overlay->m_hTextures[0] = ripples;
    overlay->m_nBlendMode = 1;
    overlay->m_color = mColor(64, 200, 220, 255);
    for (eStandardSpriteMtl* material : {base, overlay}) material->BuildPlatformData();
    filter->m_hMaterial = base;
    filter->m_hOverlayMaterial = overlay;
    surface->m_hRenderTarget = target;
    surface->m_filters.Add(filter);
    return surface;
}

// The pool's water: the world mirrored in the water's plane (into a render target of its own), run
// through the water filter, with a ripple layer added over it.
eModelMtl* WaterMaterial(cMapContent& content) {
    eRenderTarget* target = AddTarget(content, "WaterMirror", 256);
    auto* mirror = content.Add<eReflectionTexture>("WaterReflection");
    eTextureMap* ripples = content.AddTexture("Ripples", kgDemoTextures::Ripples());
    if (!target || !mirror || !ripples) return nullptr;
    mirror->m_hRenderTarget = target;
    mirror->m_planeNormal = mVector3(0.0f, 0.0f, 1.0f);
    mirror->m_fPlaneD = POOL.m_max.z;
    mirror->m_clearColor = mColor(255, 70, 110, 150);
    eFilteredTexture* surface = WaterSurface(content, mirror, ripples);
    auto* material = content.Add<eReflectionModelMtl>("Water");
    if (!surface || !material) return nullptr;
    material->m_hTextures[0] = surface;
    material->m_hTextures[1] = ripples;
    material->m_nTexCoordMode = eViewTextureModelMtl::TEXCOORD_VIEW_FIRST;
    material->m_nCombineMode = eViewTextureModelMtl::COMBINE_ADD;
    material->m_layerColor = mColor(255, 40, 60, 80);
    material->PrepareForPlatform();
    return material;
}

// The demo's one material set, by slot: one-pass materials with their textures, the crates' two-pass.
eModelMtlSet* MakeMaterials(cMapContent& content) {
    auto* set = content.Add<eModelMtlSet>("DemoMaterials");
    if (!set) return nullptr;
    eModelMtl* const materials[NUM_SLOTS] = {
        OnePass(content, "Flagstones", kgDemoTextures::Flagstones()),
        OnePass(content, "Brick", kgDemoTextures::Brick()),
        OnePass(content, "Marble", kgDemoTextures::Marble()),
        CrateMaterial(content),
        OnePass(content, "DoorWood", kgDemoTextures::DoorWood()),
        OnePass(content, "Plaster", kgDemoTextures::Plaster()),
        WaterMaterial(content),
        OnePass(content, "SkyDome", kgDemoTextures::Sky()),
    };
    for (eModelMtl* material : materials) {
        if (!material) return nullptr;
        set->m_materials.Add(cHandleT<eMaterial>(material));
    }
    // What stands above the water shows in its mirror; the floor lies below its plane and the water
    // does not mirror itself.
    for (int slot : {SLOT_WALL, SLOT_PILLAR, SLOT_CRATE, SLOT_DOOR, SLOT_PLASTER})
        materials[slot]->m_nBinBits |= eReflectionTexture::BINS;
    return set;
}

// The demo's static lights, placed in the map and baked into the rooms' colours: the sun and the
// sky over the courtyard, a spot on the far wall, a point light in the open room. The sun is the
// map's sun light.
struct cDemoLights {
    eStaticSunLight* sun = nullptr;
    eStaticSkyLight* sky = nullptr;
    eStaticSpotLight* spot = nullptr;
    eStaticPointLight* lamp = nullptr;

    explicit cDemoLights(cMapContent& content)
        : sun(content.Add<eStaticSunLight>("Sun")),
          sky(content.Add<eStaticSkyLight>("Sky")),
          spot(content.Add<eStaticSpotLight>("Spot")),
          lamp(content.Add<eStaticPointLight>("Lamp")) {
        if (!sun || !sky || !spot || !lamp) return;
        sun->m_fHeading = kgDemoGame::SUN_HEADING;
        sun->m_fPitch = kgDemoGame::SUN_PITCH;
        sun->m_fIntensity = 1.0f;
        sun->m_color = mColor(255, 255, 240, 210);
        sky->m_fIntensity = 0.25f;
        sky->m_color = mColor(255, 150, 180, 255);
        spot->m_fIntensity = 0.6f;
        spot->m_fConeAngle = 50.0f;
        spot->m_color = mColor(255, 255, 200, 140);
        // Above the near right corner, aimed along its y axis at the far wall.
        spot->m_localToWorld = mMatrix4::Identity();
        spot->m_localToWorld.m_pos = mVector3(6.0f, 8.0f, 2.0f);
        lamp->m_fIntensity = 0.35f;
        lamp->m_color = mColor(255, 255, 190, 120);
        lamp->m_localToWorld = mMatrix4::Identity();
        lamp->m_localToWorld.m_pos = mVector3(-4.75f, 26.0f, 1.8f);
    }
    bool Made() const { return sun && sky && spot && lamp; }
    std::vector<const eStaticLight*> Outdoor() const { return {sun, sky, spot}; }
    std::vector<const eStaticLight*> Indoor() const { return {lamp}; }
};

// The sun's lens flare: each image a sprite of the glow or the ring texture, tinted and added over
// the frame (its alpha is the flare's intensity).
eLensFlare* MakeLensFlare(cMapContent& content) {
    eTextureMap* glow = content.AddTexture("FlareGlow", kgDemoTextures::Glow());
    eTextureMap* ring = content.AddTexture("FlareRing", kgDemoTextures::Ring());
    auto* flare = content.Add<eLensFlare>("SunFlare");
    if (!glow || !ring || !flare) return nullptr;
    int n = 0;
    for (const kgDemoGame::FlareImage& image : kgDemoGame::FLARE_IMAGES) {
        const std::string name = "SunFlare" + std::to_string(++n);
        auto* material = content.Add<eStandardSpriteMtl>(name.c_str());
        auto* sprite = content.Add<eSprite>(name.c_str());
        auto* element = static_cast<eLensFlareSprite*>(cNewObject<eLensFlareSprite>(&content.Pool(), flare));
        if (!material || !sprite || !element) return nullptr;
        material->m_nBlendMode = 2;
        material->m_hTextures[0] = image.ring ? ring : glow;
        material->m_color = mColor(image.colour);
        material->BuildPlatformData();
        sprite->m_hMaterial = material;
        sprite->m_vSize = mVector2(image.size, image.size);
        element->m_hSprite = sprite;
        element->m_fOffset = image.offset;
        flare->m_sprites.Add(element);
    }
    return flare;
}

// The courtyard: flagstones, three walls (the far one with both doors cut in it, the closed door's
// leaf in its frame), two pillars and a stack of crates.
cDemoMesh CourtyardMesh() {
    const mBox& c = kgDemoGame::COURTYARD;
    cDemoMesh mesh(NUM_SLOTS);
    const float height = WALL_TOP - FLOOR;
    mesh.AddQuad(SLOT_GROUND, mVector3(c.m_min.x, c.m_min.y, FLOOR), mVector3(c.m_max.x - c.m_min.x, 0, 0),
                 mVector3(0, c.m_max.y - c.m_min.y, 0), 2.0f);
    const float depth = c.m_max.y - c.m_min.y;
    mesh.AddQuad(SLOT_WALL, mVector3(c.m_min.x, c.m_min.y, FLOOR), mVector3(0, depth, 0),
                 mVector3(0, 0, height), 2.0f);
    mesh.AddQuad(SLOT_WALL, mVector3(c.m_max.x, c.m_max.y, FLOOR), mVector3(0, -depth, 0),
                 mVector3(0, 0, height), 2.0f);
    mesh.AddQuad(SLOT_WALL, mVector3(c.m_max.x, c.m_min.y, FLOOR), mVector3(c.m_min.x - c.m_max.x, 0, 0),
                 mVector3(0, 0, height), 2.0f);
    // The far wall in panels around the two doors, its front toward the camera (-y).
    const float y = c.m_max.y;
    const float xs[6] = {c.m_min.x, DOOR_OPEN[0], DOOR_OPEN[1], DOOR_CLOSED[0], DOOR_CLOSED[1], c.m_max.x};
    for (int i = 0; i < 5; i += 2)
        mesh.AddQuad(SLOT_WALL, mVector3(xs[i], y, FLOOR), mVector3(xs[i + 1] - xs[i], 0, 0),
                     mVector3(0, 0, height), 2.0f);
    for (int i = 1; i < 5; i += 2)
        mesh.AddQuad(SLOT_WALL, mVector3(xs[i], y, DOOR_TOP), mVector3(xs[i + 1] - xs[i], 0, 0),
                     mVector3(0, 0, WALL_TOP - DOOR_TOP), 2.0f);
    mesh.AddQuad(SLOT_DOOR, mVector3(DOOR_CLOSED[0], y - 0.05f, FLOOR),
                 mVector3(DOOR_CLOSED[1] - DOOR_CLOSED[0], 0, 0), mVector3(0, 0, DOOR_TOP - FLOOR), 2.7f);
    mesh.AddQuad(SLOT_WATER, mVector3(POOL.m_min.x, POOL.m_min.y, POOL.m_max.z),
                 mVector3(POOL.m_max.x - POOL.m_min.x, 0, 0), mVector3(0, POOL.m_max.y - POOL.m_min.y, 0),
                 4.0f);
    for (float x : {-3.5f, 3.5f})
        mesh.AddBox(SLOT_PILLAR, mBox(mVector3(x - 0.5f, 9.5f, FLOOR), mVector3(x + 0.5f, 10.5f, 3.5f)),
                    false, 1.0f, 16, 0.5f);
    mesh.AddBox(SLOT_CRATE, mBox(mVector3(5.0f, 14.0f, FLOOR), mVector3(6.2f, 15.2f, FLOOR + 1.2f)), false,
                1.2f, 16);
    mesh.AddBox(SLOT_CRATE, mBox(mVector3(6.4f, 14.2f, FLOOR), mVector3(7.6f, 15.4f, FLOOR + 1.2f)), false,
                1.2f, 16);
    mesh.AddBox(SLOT_CRATE, mBox(mVector3(5.7f, 14.1f, FLOOR + 1.2f), mVector3(6.9f, 15.3f, FLOOR + 2.4f)),
                false, 1.2f, 16);
    return mesh;
}

// A room behind the far wall: floor, walls and ceiling seen from inside, without the wall it shares
// with the courtyard (whose panels close it), and a crate.
cDemoMesh RoomMesh(const mBox& room, int floorSlot) {
    cDemoMesh mesh(NUM_SLOTS);
    mesh.AddBox(SLOT_PLASTER, mBox(mVector3(room.m_min.x, room.m_min.y, FLOOR), room.m_max), true, 2.0f,
                4 | 16);
    mesh.AddQuad(floorSlot, mVector3(room.m_min.x, room.m_min.y, FLOOR),
                 mVector3(room.m_max.x - room.m_min.x, 0, 0), mVector3(0, room.m_max.y - room.m_min.y, 0),
                 2.0f);
    const float x = (room.m_min.x + room.m_max.x) * 0.5f;
    mesh.AddBox(SLOT_CRATE, mBox(mVector3(x - 0.6f, 26.0f, FLOOR), mVector3(x + 0.6f, 27.2f, FLOOR + 1.2f)),
                false, 1.2f, 16);
    return mesh;
}

// The sky's dome: a box about the camera seen from inside, its floor left out (the courtyard's
// covers the view below the horizon). It is drawn centred on the camera, behind everything.
cDemoMesh SkyMesh() {
    constexpr float HALF = kgDemoGame::SKY_HALF_SIZE;
    cDemoMesh mesh(NUM_SLOTS);
    mesh.AddBox(SLOT_SKY, mBox(mVector3(-HALF, -HALF, -HALF), mVector3(HALF, HALF, HALF)), true, 2.0f * HALF,
                16, 2.0f * HALF);
    return mesh;
}

// A mesh and its template from the builder's lists, the chunk read in as loading does.
eStaticModelTemplate* MakeModel(cMapContent& content, const char* name, const cDemoMesh& built,
                                eModelMtlSet* materials) {
    auto* mesh = content.Add<eStaticMesh>(name);
    auto* model = content.Add<eStaticModelTemplate>(name);
    if (!mesh || !model) return nullptr;
    std::unique_ptr<eStaticMesh> levels(eMeshBuilder::BuildStatic(&content.Pool(), {built.Boxes()}));
    if (!levels) return nullptr;
    mesh->CopyFrom(levels.get());
    mesh->SetName(name);
    mesh->m_nMaterials = NUM_SLOTS;
    mesh->m_fRadius = built.Radius();
    mesh->m_bLit = true;
    mesh->m_nLightId = 0;
    if (!eMeshChunkBuilder::Attach(*mesh, built.Chunk(), content.Scratch().c_str()))
        content.Fail(std::string("cannot attach the drawing data of ") + name);
    model->m_hMesh = mesh;
    model->m_hMaterialSet = materials;
    model->Initialize(&content.Pool(), false);
    return model;
}

// A box room with its tree and its own model, its colours baked from the lights.
eRoom* MakeRoom(cMapContent& content, const char* name, const mBox& box, const cDemoMesh& built,
                eModelMtlSet* materials, const std::vector<const eStaticLight*>& lights,
                const mVector3& ambient) {
    eStaticModelTemplate* model = MakeModel(content, name, built, materials);
    auto* room = content.Add<eRoom>(name);
    if (!model || !room) return nullptr;
    room->SetFrame(mMatrix4::Identity());
    room->SetShape(0, box, cRoomBuilder::BuildBoxTree(content.Pool(), box, room));
    room->SetMeshTemplate(model->GetHandle());
    room->Initialize(&content.Pool(), false);
    auto* geom = static_cast<eStaticModel*>(room->GetModel());
    if (!geom ||
        !eMeshChunkBuilder::AttachColors(*geom, built.Bake(lights, ambient), content.Scratch().c_str()))
        content.Fail(std::string("cannot bake the colours of ") + name);
    return room;
}

// A door of the far wall, its front toward the room behind it.
ePortal* MakeDoor(cMapContent& content, const char* name, const float span[2], bool open) {
    auto* portal = content.Add<ePortal>(name);
    if (!portal) return nullptr;
    mMatrix4 frame = mMatrix4::Identity();
    frame.m_rows[0] = mVector3(1, 0, 0);
    frame.m_rows[2] = mVector3(0, 0, 1);
    frame.m_rows[1].Cross(frame.m_rows[2], frame.m_rows[0]);
    frame.m_pos = mVector3(span[0], kgDemoGame::COURTYARD.m_max.y, FLOOR);
    portal->SetGeometry(frame, span[1] - span[0], DOOR_TOP - FLOOR);
    portal->SetActive(open);
    return portal;
}

// Each room's doors with their visibility entries: through a door, every other door of the room.
void Join(eRoom* room, const std::vector<ePortal*>& doors, bool back) {
    std::vector<cHandle> handles;
    std::vector<int16_t> vis;
    for (size_t i = 0; i < doors.size(); ++i) {
        handles.emplace_back();
        handles.back().Set(doors[i]);
        const uint32_t others = 0x7FFFu & ~(1u << i);
        vis.push_back(static_cast<int16_t>(others | (back ? 0x8000u : 0u)));
    }
    room->SetPortals(handles.data(), vis.data(), static_cast<int>(handles.size()));
}

// What stands on the courtyard's floor: the walkers' mesh leaves these out.
bool Blocked(const mBox& cell) {
    const mBox obstacles[] = {
        POOL,
        mBox(mVector3(-4.0f, 9.5f, FLOOR), mVector3(-3.0f, 10.5f, 3.5f)),
        mBox(mVector3(3.0f, 9.5f, FLOOR), mVector3(4.0f, 10.5f, 3.5f)),
        mBox(mVector3(5.0f, 14.0f, FLOOR), mVector3(7.6f, 15.4f, FLOOR + 2.4f)),
    };
    for (const mBox& box : obstacles)
        if (cell.m_min.x < box.m_max.x && box.m_min.x < cell.m_max.x && cell.m_min.y < box.m_max.y &&
            box.m_min.y < cell.m_max.y)
            return true;
    return false;
}

// The courtyard's floor as a navigation mesh of two-unit cells, less the cells under the pool, the
// pillars and the crates.
void MakeNavMesh(cMapContent& content) {
    auto* mesh = content.Add<eNavMesh>("CourtyardFloor");
    if (!mesh) return;
    const mVector3 corner(NAV_CORNER[0], NAV_CORNER[1], FLOOR);
    const eNavMeshBuilder::Input input =
        eNavMeshBuilder::Grid(corner, NAV_CELLS[0], NAV_CELLS[1], NAV_CELL, [&](int x, int y) {
            const mVector3 low(corner.x + x * NAV_CELL, corner.y + y * NAV_CELL, FLOOR);
            return Blocked(mBox(low, mVector3(low.x + NAV_CELL, low.y + NAV_CELL, FLOOR)));
        });
    if (!eNavMeshBuilder::Build(*mesh, input, corner)) content.Fail("cannot build the navigation mesh");
}

// A walk from the camera's feet past the pool and between the pillars to the open door.
void MakePath(cMapContent& content) {
    auto* path = content.Add<ePath>("Walk");
    if (!path) return;
    for (const mVector3& point :
         {mVector3(0.0f, 1.0f, FLOOR), mVector3(2.0f, 4.0f, FLOOR), mVector3(2.0f, 12.0f, FLOOR),
          mVector3(0.0f, 17.0f, FLOOR), mVector3(-4.5f, 21.0f, FLOOR)})
        path->AddPoint(point, 0.0f);
    path->RecomputeLengths();
}

// The map's rain: one cloud of pale streaks falling almost straight down around the camera, drawn
// only from RAIN_NEAR on, so that the floor just in front of the camera stays clear of it.
bool MakeRain(cMapContent& content) {
    eTextureMap* streak = content.AddTexture("RainStreak", kgDemoTextures::RainStreak());
    auto* material = content.Add<eStandardWeatherEffectMtl>("Rain");
    auto* rain = content.Add<eWeatherEffectTemplate>("Rain");
    eWeatherSystem* weather = content.Map().GetWeatherSystem();
    if (!streak || !material || !rain || !weather) return false;
    material->m_hTextures[0] = streak;
    material->m_nBlendMode = 1;
    material->m_color = mColor(230, 255, 255, 255);
    rain->m_hMaterial = material;
    rain->m_nParticleCount = 2000;
    rain->m_fVolumeSize = 30.0f;
    rain->m_fFallSpeed = 14.0f;
    rain->m_fParticleSize = 0.5f;
    rain->m_fNearFadeStart = kgDemoGame::RAIN_NEAR;
    rain->m_fNearFadeLength = 2.0f;
    rain->m_fFarFadeLength = 8.0f;
    rain->m_fWindFactor = 0.1f;
    weather->m_fWindStrength = 1.0f;
    weather->m_templates.Add(cHandleT<eWeatherEffectTemplate>(rain));
    return true;
}

// The courtyard's air: its sky (one dome layer) and its rain, for every room of the map's set,
// named by the map's room set link.
void MakeEnvironment(cMapContent& content, eModelMtlSet* materials) {
    eStaticModelTemplate* dome = MakeModel(content, "SkyDome", SkyMesh(), materials);
    auto* sky = content.Add<eSky>("CourtyardSky");
    auto* environment = content.Add<eRoomEnvironment>("CourtyardAir");
    if (!dome || !sky || !environment) return content.Fail("cannot make the sky");
    if (!MakeRain(content)) return content.Fail("cannot make the rain");
    sky->GetLayers().Add(cHandleT<eGeomTemplate>(dome));
    environment->SetSky(sky->GetHandle());
    environment->SetWeatherEnabled(true);
    content.Map().m_hRoomSetLink = environment->GetHandle();
}

// The player's figure: its skinned mesh in plaster, a skin of the demo's materials, its model
// template and its idle, walk and run cycles.
void MakePlayer(cMapContent& content, eModelMtlSet* materials) {
    auto* mesh = content.Add<eDynamicMesh>("Player");
    auto* skin = content.Add<eSkin>("Player");
    auto* model = content.Add<eDynamicModelTemplate>("Player");
    if (!mesh || !skin || !model) return;
    eMeshBuilder builder;
    kgDemoGame::AddPlayerSkeleton(builder);
    builder.SetMaterials(NUM_SLOTS, kgDemoGame::PLAYER_HEIGHT);
    std::unique_ptr<eDynamicMesh> built(builder.BuildDynamic(&content.Pool()));
    if (!built) return content.Fail("cannot build the player's mesh");
    mesh->CopyFrom(built.get());
    mesh->SetName("Player");
    if (!eMeshChunkBuilder::Attach(*mesh, kgDemoGame::PlayerChunk(SLOT_PLASTER), content.Scratch().c_str()))
        content.Fail("cannot attach the drawing data of the player");
    skin->m_materialSets.SetSize(1, cHandleT<eMaterialSet>(materials));
    model->m_hMesh = mesh;
    model->m_skins.SetSize(1, cHandleT<eSkin>(skin));
    model->m_nPartialChannels = 1;
    model->Initialize(&content.Pool(), false);
    for (int gait = 0; gait < kgDemoGame::NUM_GAITS; ++gait) {
        auto* animation = content.Add<eAnimation>(kgDemoGame::PLAYER_GAITS[gait].name);
        std::unique_ptr<eAnimation> cycle(
            kgDemoGame::PlayerAnimation(kgDemoGame::ePlayerGait(gait)).Build(&content.Pool()));
        if (!animation || !cycle) return content.Fail("cannot build the player's animations");
        animation->CopyFrom(cycle.get());
        animation->SetName(kgDemoGame::PLAYER_GAITS[gait].name);
    }
}

void FillFirstMap(cMapContent& content) {
    eModelMtlSet* materials = MakeMaterials(content);
    if (!materials) return content.Fail("cannot make the materials");
    const cDemoLights lights(content);
    if (!lights.Made()) return content.Fail("cannot make the lights");
    content.Map().m_hSunLight = lights.sun;
    eLensFlare* flare = MakeLensFlare(content);
    if (!flare) return content.Fail("cannot make the lens flare");
    lights.sun->m_hLensFlare = flare;
    const mVector3 outdoor(0.18f, 0.2f, 0.24f), indoor(0.12f, 0.1f, 0.09f);
    // The sky light's samples come from the game generator: a fixed state makes the bake repeat.
    uint32_t seed = 0, counter = 0;
    cGameRandGetState(seed, counter);
    cGameRandSetState(BAKE_SEED, 0);
    eRoom* courtyard = MakeRoom(content, "Courtyard", kgDemoGame::COURTYARD, CourtyardMesh(), materials,
                                lights.Outdoor(), outdoor);
    eRoom* open = MakeRoom(content, "Hall", kgDemoGame::ROOM_OPEN,
                           RoomMesh(kgDemoGame::ROOM_OPEN, SLOT_GROUND), materials, lights.Indoor(), indoor);
    eRoom* closed =
        MakeRoom(content, "Store", kgDemoGame::ROOM_CLOSED, RoomMesh(kgDemoGame::ROOM_CLOSED, SLOT_CRATE),
                 materials, lights.Indoor(), indoor);
    if (courtyard) {
        // The pool's fluid, owned by the courtyard.
        auto* pool = static_cast<eFluidVolume*>(cNewObject<eFluidVolume>(&content.Pool(), courtyard));
        pool->SetTree(cRoomBuilder::BuildBoxTree(content.Pool(), POOL, pool));
        pool->SetDrag(0.5f);
        courtyard->AddFluidVolume(pool);
    }
    cGameRandSetState(seed, counter);
    ePortal* openDoor = MakeDoor(content, "HallDoor", DOOR_OPEN, true);
    ePortal* closedDoor = MakeDoor(content, "StoreDoor", DOOR_CLOSED, false);
    auto* set = content.Add<eRoomSet>("Rooms");
    if (!courtyard || !open || !closed || !openDoor || !closedDoor || !set) return;
    Join(courtyard, {openDoor, closedDoor}, true);
    Join(open, {openDoor}, false);
    Join(closed, {closedDoor}, false);
    eRoomTreeNode node;
    node.m_nFirst = 0;
    node.m_nCountOrChild = 3;
    node.m_bounds = kgDemoGame::COURTYARD;
    node.m_bounds.Merge(kgDemoGame::ROOM_OPEN);
    node.m_bounds.Merge(kgDemoGame::ROOM_CLOSED);
    cHandle rooms[3];
    rooms[0].Set(courtyard);
    rooms[1].Set(open);
    rooms[2].Set(closed);
    set->SetRooms(&node, 1, rooms, 3);
    content.Map().m_hRoomSet = set;
    MakeEnvironment(content, materials);
    MakeNavMesh(content);
    MakePath(content);
    MakePlayer(content, materials);
}

}  // namespace
#endif

bool kgDemoGame::WriteFolder(const std::string& folder, std::string* error) {
#if defined(KG_FINAL)
    (void)folder;
    if (error) *error = "the Final build writes no records";
    return false;
#else
    std::error_code code;
    for (const char* sub : {eTexture::TYPE_DIRECTORY, eMaterial::TYPE_DIRECTORY, eMaterialSet::TYPE_DIRECTORY,
                            eMesh::TYPE_DIRECTORY, eGeomTemplate::TYPE_DIRECTORY, eRoom::TYPE_DIRECTORY,
                            ePortal::TYPE_DIRECTORY, eRoomSet::TYPE_DIRECTORY, eStaticLight::TYPE_DIRECTORY,
                            eNavMesh::TYPE_DIRECTORY, ePath::TYPE_DIRECTORY, eSprite::TYPE_DIRECTORY,
                            eLensFlare::TYPE_DIRECTORY, gcUIDialog::TYPE_DIRECTORY, eSkin::TYPE_DIRECTORY,
                            eAnimation::TYPE_DIRECTORY})
        std::filesystem::create_directories(std::filesystem::path(folder) / sub, code);
    cGameFixture fixture;
    fixture.nMaps = 2;
    fixture.bNoFirstMap = false;
    fixture.bWriteMaps = true;
    std::string failure;
    fixture.fillGame = [&](gcGame& game, cMemPool&) { WriteTitle(game, folder, KG_DEMO_TTF, &failure); };
    int maps = 0;
    fixture.makeMap = [&](gcMap& map, cMemPool&) {
        if (maps++ != 0) return;
        cMapContent content(map, folder);
        FillFirstMap(content);
        if (content.SaveAll() && content.Error().empty()) return;
        if (failure.empty()) failure = content.Error();
    };
    const bool ok = kgGameFixture::WriteFolder(folder, fixture, error);
    std::filesystem::remove(folder + "/scratch.chunk", code);
    if (ok && failure.empty()) return true;
    if (error && !failure.empty()) *error = failure;
    return false;
#endif
}

bool kgDemoGame::WritePack(const std::string& pakPath, std::string* error) {
    const std::string content = pakPath + ".content";
    std::error_code code;
    std::filesystem::remove_all(content, code);
    bool ok = WriteFolder(content, error);
    if (ok) {
        cPackWriter writer;
        ok = writer.AddFolder(content) && writer.WriteFile(pakPath);
        if (!ok && error) *error = writer.Error();
    }
    std::filesystem::remove_all(content, code);
    return ok;
}
