// The seeds of the engine's fuzz targets: shapes, lights, textures, templates, navigation, rooms,
// surfaces, sounds and wave files, each written by its class's Write (or the wave writer).
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <type_traits>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/cguid.h"
#include "ccore/cnewobject.h"
#include "ccore/cobject.h"
#include "ccore/cstaticmempool.h"
#include "eengine/eaudio/esounddatamap.h"
#include "eengine/eaudio/ewavefile.h"
#include "eengine/ebase/eengineconfig.h"
#include "eengine/emodels/edecalsystem.h"
#include "eengine/emodels/edynamiclighttemplate.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/edynamicmodellookattemplate.h"
#include "eengine/emodels/edynamicmodeltemplate.h"
#include "eengine/emodels/efont.h"
#include "eengine/emodels/egeomcurve.h"
#include "eengine/emodels/egeomcurvetemplate.h"
#include "eengine/emodels/egeomhelpermtl_pc.h"
#include "eengine/emodels/egeomtrail.h"
#include "eengine/emodels/egeomtrailtemplate.h"
#include "eengine/emodels/egeomwake.h"
#include "eengine/emodels/egeomwaketemplate.h"
#include "eengine/emodels/elensflare.h"
#include "eengine/emodels/elensflaresprite.h"
#include "eengine/emodels/eparticlesystem.h"
#include "eengine/emodels/eparticlesystemtemplate.h"
#include "eengine/emodels/eprojectortemplate.h"
#include "eengine/emodels/eshadowtemplate.h"
#include "eengine/emodels/eskin.h"
#include "eengine/emodels/esky.h"
#include "eengine/emodels/eskygeomtemplate.h"
#include "eengine/emodels/esprite.h"
#include "eengine/emodels/eweathereffect.h"
#include "eengine/emodels/eweathereffecttemplate.h"
#include "eengine/emodels/eweathersystem.h"
#include "eengine/ephysics/ebipedcontroller.h"
#include "eengine/ephysics/ebipedcontrollerconfig.h"
#include "eengine/ephysics/ebipedcontrollertemplate.h"
#include "eengine/ephysics/ebodyworldconstraintconfig.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ecapsuleshape.h"
#include "eengine/ephysics/ecompoundshape.h"
#include "eengine/ephysics/econvexhullshape.h"
#include "eengine/ephysics/ecylindershape.h"
#include "eengine/ephysics/ekeyframedcontroller.h"
#include "eengine/ephysics/ekeyframedcontrollerconfig.h"
#include "eengine/ephysics/ekeyframedcontrollertemplate.h"
#include "eengine/ephysics/emeshshape.h"
#include "eengine/ephysics/emultisphereshape.h"
#include "eengine/ephysics/erigidbodycontrollerconfig.h"
#include "eengine/ephysics/erigidbodycontrollertemplate.h"
#include "eengine/ephysics/esimplemotorconfig.h"
#include "eengine/ephysics/esphereshape.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/ephysics/esurfacepropertytable.h"
#include "eengine/ephysics/esurfaceset.h"
#include "eengine/ephysics/etriangleshape.h"
#include "eengine/erender/eblurfilter.h"
#include "eengine/erender/ebumpoffsetmap.h"
#include "eengine/erender/ecameraeffect.h"
#include "eengine/erender/efilteredtexture.h"
#include "eengine/erender/eframebuffertexture.h"
#include "eengine/erender/ereflectiontexture.h"
#include "eengine/erender/erendertarget.h"
#include "eengine/erender/eshadowvolumetexture.h"
#include "eengine/erender/espritefilter.h"
#include "eengine/erender/espritemtlset.h"
#include "eengine/erender/estandardgeomtrailmtl.h"
#include "eengine/erender/estandardparticlesystemmtl.h"
#include "eengine/erender/estandardspritemtl.h"
#include "eengine/erender/estandardweathereffectmtl.h"
#include "eengine/erender/etexcoordgen.h"
#include "eengine/erender/etexturemap.h"
#include "eengine/erender/evideo.h"
#include "eengine/erender/ewaterfilter.h"
#include "eengine/eworld/ebsptree.h"
#include "eengine/eworld/ecameraeffectslots.h"
#include "eengine/eworld/efluidvolume.h"
#include "eengine/eworld/egeomtemplate.h"
#include "eengine/eworld/elightgrid.h"
#include "eengine/eworld/enavmesh.h"
#include "eengine/eworld/epath.h"
#include "eengine/eworld/epoint.h"
#include "eengine/eworld/eportal.h"
#include "eengine/eworld/eroom.h"
#include "eengine/eworld/eroomenvironment.h"
#include "eengine/eworld/eroomset.h"
#include "eengine/eworld/estaticpointlight.h"
#include "eengine/eworld/estaticskylight.h"
#include "eengine/eworld/estaticspotlight.h"
#include "eengine/eworld/estaticsunlight.h"
#include "eengine/eworld/estaticsurfacelight.h"
#include "eengine/eworld/evolume.h"
#include "enavmeshbuilder.h"
#include "etexturewriter.h"
#include "fuzz/fuzzengineobjects.h"
#include "fuzzseeds.h"

#if !defined(KG_FINAL)
namespace {

// The form of the targets that write the outer block themselves: a mode byte, then the content.
void AddRecord(cSeedFolder& seeds, const std::string& name, uint8_t mode, const cBase& object) {
    // The seed holds the block's content but not the version that OuterBlock also returns, so a
    // caller whose target needs the version has to pack it into mode itself. The portal, for
    // example, passes 0x60 | ePortal::VERSION.
    seeds.Add(name, Join({mode}, OuterBlock(object).content));
}

// The axis has unit length, since 0.36 + 0.64 = 1, and it is slanted, so with this angle no entry
// of the rotation part comes out zero. A swapped or dropped entry therefore shows in the record.
mMatrix4 Placed(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.SetAxisAngle(mVector3(0.0f, 0.6f, 0.8f), 0.7f);
    m.m_pos.Set(x, y, z, 1.0f);
    return m;
}

// Two groups of floor triangles under a root node, so that every array of the record is filled.
void FillMesh(eMeshShape& mesh, int cells) {
    // The arrays are filled in order of dependence: triangles hold indices of vertices and planes,
    // and groups hold indices of triangles and boxes. An index is taken from the size of its array
    // at that moment, so moving a push_back changes what the indices refer to.
    std::vector<mVector3> verts;
    std::vector<mPlane> planes;
    std::vector<eMeshShape::Triangle> triangles;
    // Vertex x of row y gets the index y * (cells + 1) + x. Three cells give eight vertices, 0 to
    // 3 at y = 0 and 4 to 7 at y = 1. The height depends on x alone, so the floor is a ramp and
    // not level.
    for (int y = 0; y <= 1; ++y)
        for (int x = 0; x <= cells; ++x) verts.emplace_back(float(x), float(y), 0.1f * float(x));
    const uint16_t row = uint16_t(cells + 1);
    for (int x = 0; x < cells; ++x) {
        // Corners a and b lie in the first row, d and c opposite them in the second. With three
        // cells and x = 1 they are 1, 2, 6 and 5, which gives the triangles 1, 2, 6 and 1, 6, 5.
        // Both share the diagonal from a to c and wind the same way, so their normals agree. The
        // indices are 16 bits wide, which bounds the number of cells.
        const uint16_t a = uint16_t(x), b = uint16_t(x + 1), c = uint16_t(x + 1 + row), d = uint16_t(x + row);
        const uint16_t tris[2][3] = {{a, b, c}, {a, c, d}};
        for (const auto& t : tris) {
            mVector3 e1, e2, n;
            e1.Sub(verts[t[1]], verts[t[0]]);
            e2.Sub(verts[t[2]], verts[t[0]]);
            n.Cross(e1, e2);
            // The cross product of the edges is about (-0.1, 0, 1) for both triangles of a cell,
            // which is not of unit length. It has to be normalized before the dot product below,
            // or the plane's offset would be scaled along with it. The ramp runs through the
            // origin, so that offset comes out at about 0.
            n.Normalize();
            planes.push_back(mPlane(n, n.Dot(verts[t[0]])));
            // The plane index is that of the plane pushed just before, so each triangle has a
            // plane of its own even though the planes coincide. The last member is 7 in the first
            // cell and 5 in the others, so a mesh of more than one cell holds two different
            // values.
            triangles.push_back({{t[0], t[1], t[2]}, uint16_t(planes.size() - 1), uint16_t(x == 0 ? 7 : 5)});
        }
    }
    mBox root;
    // The box has to start out empty, so that the points added next are the only thing that
    // decides its bounds.
    root.SetEmpty();
    for (const mVector3& v : verts) root.AddPoint(v);
    // The box around the whole mesh takes index 0, and the boxes of the groups follow it from
    // index 1.
    std::vector<mBox> boxes = {root};
    std::vector<eMeshShape::Group> groups;
    // Rounding the half up keeps the loop at two groups even for an odd count, and keeps its step
    // above zero whenever there are triangles. One cell gives 2 triangles in groups of 1 and 1;
    // twelve cells give 24 in groups of 12 and 12.
    const int count = int(triangles.size()), half = (count + 1) / 2;
    for (int first = 0; first < count; first += half) {
        const int n = count - first < half ? count - first : half;
        mBox box;
        box.SetEmpty();
        for (int t = first; t < first + n; ++t)
            for (uint16_t v : triangles[t].nVerts) box.AddPoint(verts[v]);
        // The box has to be in the array before its group is made, because the group refers to it
        // as boxes.size() - 1: 1 for the first group and 2 for the second.
        boxes.push_back(box);
        // The mark for the last group shares a byte with the triangle count, so a count must not
        // reach into the bit of GROUP_LAST. The largest group made here has 12 triangles. The
        // group's second member is its own index, since groups.size() is read before the push.
        const bool last = first + n >= count;
        groups.push_back({uint8_t(n | (last ? eMeshShape::GROUP_LAST : 0)), uint8_t(groups.size()),
                          uint16_t(first), uint16_t(boxes.size() - 1)});
    }
    const std::vector<eMeshShape::Node> nodes = {{0, 0}};
    mesh.SetShapeName("SeedMesh");
    // The arrays are passed as pointers with counts, so they must be complete by now: a later
    // push_back could move a vector's storage and would not change the count already passed.
    mesh.SetData({verts.data(), int(verts.size()), planes.data(), int(planes.size()), triangles.data(),
                  int(triangles.size()), boxes.data(), int(boxes.size()), nodes.data(), int(nodes.size()),
                  groups.data(), int(groups.size()), uint16_t(groups.size()), root});
}

}  // namespace

FUZZ_SEEDS(eengine_meshshape) {
    // The sizes give 2, 6 and 24 triangles on 4, 8 and 26 vertices. These seeds have no mode byte
    // in front, as the target reads just this one class.
    for (int cells : {1, 3, 12}) {
        eMeshShape* mesh = SeedMake<eMeshShape>();
        FillMesh(*mesh, cells);
        seeds.Add("floor_" + std::to_string(cells), ObjectBody(*mesh));
        delete mesh;
    }
}

// The target's kinds, in its order: sphere, multisphere, box, capsule, cylinder, triangle, convex
// hull, compound.
FUZZ_SEEDS(eengine_shapes) {
    eSphereShape* sphere = SeedMake<eSphereShape>();
    sphere->SetRadius(0.75f);
    sphere->SetShapeName("Ball");
    seeds.Add("sphere", Join({0}, ObjectBody(*sphere)));
    eMultiSphereShape* multi = SeedMake<eMultiSphereShape>();
    multi->Set(0.5f, 1.0f);
    seeds.Add("multisphere", Join({1}, ObjectBody(*multi)));
    eBoxShape* box = SeedMake<eBoxShape>();
    box->SetHalfExtents(mVector3(1.0f, 0.5f, 0.25f));
    box->SetLocalTransform(Placed(0.5f, 0.0f, 0.0f));
    seeds.Add("box", Join({2}, ObjectBody(*box)));
    eCapsuleShape* capsule = SeedMake<eCapsuleShape>();
    capsule->Set(0.4f, 0.9f);
    seeds.Add("capsule", Join({3}, ObjectBody(*capsule)));
    eCylinderShape* cylinder = SeedMake<eCylinderShape>();
    cylinder->Set(0.6f, 0.8f);
    seeds.Add("cylinder", Join({4}, ObjectBody(*cylinder)));
    eTriangleShape* triangle = SeedMake<eTriangleShape>();
    triangle->SetVertices(mVector3(0, 0, 0), mVector3(1, 0, 0), mVector3(0, 1, 0));
    // The value 5 sets bits 0 and 2 and leaves bit 1 clear, so the three lowest flags are not all
    // alike.
    triangle->SetEdgeFlags(5);
    seeds.Add("triangle", Join({5}, ObjectBody(*triangle)));
    eConvexHullShape* hull = SeedMake<eConvexHullShape>();
    hull->SetCylinder(0.5f, 1.0f);
    seeds.Add("convexhull", Join({6}, ObjectBody(*hull)));
    eCompoundShape* compound = SeedMake<eCompoundShape>();
    // Both children are made with the compound as their owner. One is turned and moved, the other
    // keeps the transform it was made with, so the record holds a child of each sort.
    eSphereShape* child = SeedMake<eSphereShape>(compound);
    child->SetRadius(0.25f);
    child->SetLocalTransform(Placed(0.0f, 0.0f, 1.0f));
    compound->AddChild(child);
    eBoxShape* childBox = SeedMake<eBoxShape>(compound);
    childBox->SetHalfExtents(mVector3(0.5f, 0.5f, 0.5f));
    compound->AddChild(childBox);
    seeds.Add("compound", Join({7}, ObjectBody(*compound)));
    // The compound's two children are not in this list. They belong to the compound, and deleting
    // them here as well would free them twice.
    for (eShape* shape :
         std::initializer_list<eShape*>{sphere, multi, box, capsule, cylinder, triangle, hull, compound})
        delete shape;
}

// Mode: the kind in the low three bits, the version in bits 4 to 6.
FUZZ_SEEDS(eengine_staticlight) {
    // The caller sets what is special to its kind of light first, then add fills in the fields
    // that the lights share and writes the record. A field set after the call would not reach the
    // seed. The name serves both the light and the seed.
    auto add = [&seeds](const char* name, uint8_t kind, eStaticLight& light) {
        light.SetName(name);
        light.m_fIntensity = 2.5f;
        light.m_color = mColor(0xFF80C0FFu);
        light.m_localToWorld = Placed(1.0f, 2.0f, 3.0f);
        // Kind and version share the mode byte: a sky light, kind 3, in a block of version 2 would
        // give 0x23. The version has to stay below 8 to fit its three bits.
        const cSeedBlock block = OuterBlock(light);
        seeds.Add(name, Join({uint8_t(kind | (block.version << 4))}, block.content));
    };
    eStaticPointLight point;
    add("point", 0, point);
    eStaticSpotLight spot;
    spot.m_fConeAngle = 45.0f;
    add("spot", 1, spot);
    eStaticSurfaceLight surface;
    surface.m_size = mVector2(2.0f, 0.5f);
    add("surface", 2, surface);
    eStaticSkyLight sky;
    sky.m_fSpread = 120.0f;
    add("sky", 3, sky);
    eStaticSunLight sun;
    sun.m_fHeading = 30.0f;
    sun.m_fPitch = -45.0f;
    add("directional", 4, sun);
}

// Mode: the reader in the low three bits (target, filtered, frame buffer, reflection, shadow volume,
// blur), the version in bits 4 to 6.
FUZZ_SEEDS(eengine_rendertarget) {
    auto add = [&seeds](const char* name, uint8_t reader, const cBase& object) {
        const cSeedBlock block = OuterBlock(object);
        seeds.Add(name, Join({uint8_t(reader | (block.version << 4))}, block.content));
    };
    eRenderTarget* target = SeedMake<eRenderTarget>();
    target->SetName("SeedTarget");
    target->m_nWidth = 32;
    target->m_nHeight = 16;
    target->m_nFormat = eTexture::FORMAT_A8R8G8B8;
    target->m_bDepthBuffer = true;
    target->m_bWriteAlpha = true;
    add("target", 0, *target);
    eFilteredTexture* filtered = SeedMake<eFilteredTexture>();
    // The filter has the filtered texture as its owner and sits in its list, so only the texture
    // is deleted at the end. The blur filter further down is a separate object, written as a
    // record of its own for reader 5.
    eBlurFilter* filter = SeedMake<eBlurFilter>(filtered);
    filter->m_fRadius = 0.25f;
    filtered->m_filters.Add(filter);
    add("filtered", 1, *filtered);
    eFrameBufferTexture frame;
    frame.m_bOpaqueAlpha = false;
    add("framebuffer", 2, frame);
    eReflectionTexture reflection;
    reflection.m_planeNormal = mVector3(0, 0, 1);
    reflection.m_fPlaneD = 0.5f;
    add("reflection", 3, reflection);
    eShadowVolumeTexture shadow;
    add("shadowvolume", 4, shadow);
    eBlurFilter blur;
    blur.m_fIntensity = 0.5f;
    blur.m_color = mColor(0x80FF0000u);
    add("blur", 5, blur);
    delete filtered;
    delete target;
}

// Mode: the reader in the low two bits (texture map, bump-offset map, generator, geom material),
// the version in bits 2 to 4. The texture maps carry texels in their platform block.
FUZZ_SEEDS(eengine_texturemap) {
    // This version cuts the block out of a complete file. The word at byte 12 is taken as the
    // block's end, the word at 16 as its version, and the content runs from byte 20 up to that
    // end. An end of 100 gives 80 bytes of content, and what follows the block in the file is left
    // out.
    auto add = [&seeds](const std::string& name, uint8_t reader, const cSeedBytes& file) {
        const uint32_t end = file.size() >= 20 ? *reinterpret_cast<const uint32_t*>(&file[12]) : 0;
        const uint32_t version = file.size() >= 20 ? *reinterpret_cast<const uint32_t*>(&file[16]) : 0;
        // A file too short for the header leaves end at 0 and so is caught here too. The test has
        // to come before the slice below, whose iterators would otherwise run backwards or past
        // the file. In that case the seed is added empty under its name.
        if (end < 20 || end > file.size()) return seeds.Add(name, {});
        // The reader fills bits 0 and 1, so the version starts at bit 2 here and not at bit 4 as
        // with the render targets. Reader 2 with version 3 gives 0x0E.
        seeds.Add(name, Join({uint8_t(reader | (version << 2))},
                             cSeedBytes(file.begin() + 20, file.begin() + end)));
    };
    struct cMap {
        const char* name;
        int8_t format;
        bool mips;
        int size;
    };
    for (const cMap& m : {cMap{"map_dxt1_mips", eTexture::FORMAT_DXT1, true, 8},
                          cMap{"map_dxt5", eTexture::FORMAT_DXT5, false, 4},
                          cMap{"map_argb", eTexture::FORMAT_A8R8G8B8, true, 4}}) {
        // The images are square, with m.size texels on a side.
        eImageRGBA image(m.size, m.size);
        for (int y = 0; y < image.nHeight; ++y)
            for (int x = 0; x < image.nWidth; ++x) {
                uint8_t* t = image.At(x, y);
                // The factors suit images of up to 8 texels a side: at x = 7 the first channel is
                // 224 and the fourth is 143. From x = 8 on the first channel would wrap round to
                // 0, and likewise the second from y = 8 on.
                t[0] = uint8_t(x * 32), t[1] = uint8_t(y * 32), t[2] = 128, t[3] = uint8_t(255 - x * 16);
            }
        eTextureMap map;
        map.SetName(m.name);
        map.m_nFormat = m.format;
        map.m_bMipMapped = m.mips;
        add(m.name, 0, WrittenFile([&](cFile& file) { eWriteTextureMap(file, map, image); }));
    }
    // This map gets no image, so its record goes through ObjectFile like those of the other
    // readers and not through eWriteTextureMap.
    eTextureMap empty;
    add("map_without_image", 0, ObjectFile(empty));
    eBumpOffsetMap bump;
    bump.m_fBumpScale = 0.5f;
    add("bumpoffset", 1, ObjectFile(bump));
    eTexCoordGen frames;
    frames.m_nMode = eTexCoordGen::MODE_FRAME;
    frames.m_nColumns = 4;
    frames.m_nRows = 2;
    // Four columns by two rows make eight frames, so 7 is the index of the last one.
    frames.m_nLastFrame = 7;
    frames.m_nFrameRate = 12;
    add("generator_frames", 2, ObjectFile(frames));
    eTexCoordGen waves;
    waves.m_bGlobalTime = false;
    add("generator_waves", 2, ObjectFile(waves));
}

// Mode: the version in the low three bits.
FUZZ_SEEDS(eengine_geomtemplate) {
    // The local class adds no fields, so the records are those of eDynamicGeomTemplate. It answers
    // GetInstanceType with null, which suffices here because the templates are only written and
    // never asked for an instance.
    struct cTemplate : eDynamicGeomTemplate {
        cType* GetInstanceType() const override { return nullptr; }
    };
    cTemplate plain;
    plain.SetName("Fading");
    AddRecord(seeds, "dynamic", eDynamicGeomTemplate::VERSION, plain);
    cTemplate near;
    near.m_fNearFadeEnd = 4.0f;
    near.m_bCameraYCull = true;
    near.m_nFadeAxes = 3;
    near.m_fFadeRange = 10.0f;
    AddRecord(seeds, "dynamic_near", eDynamicGeomTemplate::VERSION, near);
}

// Mode: the class in the low three bits (0 particle template, 1 particle system, 2 weather template,
// 3 weather effect, 4 weather system), the update step in sevens of ticks above them.
FUZZ_SEEDS(eengine_particles) {
    // The class fills bits 0 to 2, so the 3 in the bits above stands for 21 ticks. With class 4
    // the mode byte becomes 0x1C.
    const uint8_t step = 3 << 3;
    eParticleSystemTemplate* sparks = SeedMake<eParticleSystemTemplate>();
    sparks->SetName("Sparks");
    sparks->m_nMaxParticles = 40;
    sparks->m_nEmissionRate = 0;
    sparks->m_fGravityFactor = 1.0f;
    sparks->m_bAnimatedFrames = true;
    sparks->m_nFrameColumns = 4;
    sparks->m_nFrameRows = 2;
    sparks->m_nLastFrame = 7;
    sparks->m_bJitter = true;
    sparks->m_vJitterAmount.Set(0.2f, 0.2f, 0.2f);
    seeds.Add("particle_template", Join({uint8_t(0 | step)}, ObjectBody(*sparks)));
    // The same template is changed and written a second time. The first seed already has its bytes
    // and keeps the old state, while the second has the frames and the jitter from above as well
    // as the new fields.
    sparks->m_bInstanced = true;
    sparks->m_nOrientation = eParticleSystemTemplate::ORIENT_STRETCHED;
    seeds.Add("particle_template_instanced", Join({uint8_t(0 | step)}, ObjectBody(*sparks)));
    eParticleSystem* system = SeedMake<eParticleSystem>();
    seeds.Add("particle_system", Join({uint8_t(1 | step)}, ObjectBody(*system)));
    eWeatherEffectTemplate* rain = SeedMake<eWeatherEffectTemplate>();
    rain->SetName("Rain");
    rain->m_nParticleCount = 300;
    rain->m_bStretch = true;
    seeds.Add("weather_template", Join({uint8_t(2 | step)}, ObjectBody(*rain)));
    eWeatherEffect* cloud = SeedMake<eWeatherEffect>();
    seeds.Add("weather_effect", Join({uint8_t(3 | step)}, ObjectBody(*cloud)));
    eWeatherSystem* weather = SeedMake<eWeatherSystem>();
    // The interval and the variance are set before the record is made, as a change after
    // ObjectBody would not show in the seed.
    weather->m_changeInterval = cTime(100);
    weather->m_fWindStrengthVariance = 30.0f;
    seeds.Add("weather_system", Join({uint8_t(4 | step)}, ObjectBody(*weather)));
    delete weather;
    delete cloud;
    delete system;
    delete rain;
    delete sparks;
}

// Mode: the class in the low three bits (0 trail template, 1 trail, 2 curve template, 3 curve, 4 wake
// template, 5 wake, 6 lens flare, 7 lens flare sprite), the update step in sevens of ticks above them.
FUZZ_SEEDS(eengine_trails) {
    const uint8_t step = 3 << 3;
    eGeomTrailTemplate* trail = SeedMake<eGeomTrailTemplate>();
    trail->SetName("Streak");
    trail->m_nMode = eGeomTrailTemplate::MODE_EDGES;
    trail->m_fadeInTime = cTime(60);
    seeds.Add("trail_template", Join({uint8_t(0 | step)}, ObjectBody(*trail)));
    eGeomTrail* streak = SeedMake<eGeomTrail>();
    seeds.Add("trail", Join({uint8_t(1 | step)}, ObjectBody(*streak)));
    eGeomCurveTemplate* curve = SeedMake<eGeomCurveTemplate>();
    curve->SetName("Bolt");
    curve->m_fNoise = 0.1f;
    curve->m_fJiggleAmplitude = 0.5f;
    curve->m_jiggleInterval = cTime(40);
    curve->m_bTaper = true;
    seeds.Add("curve_template", Join({uint8_t(2 | step)}, ObjectBody(*curve)));
    eGeomCurve* bolt = SeedMake<eGeomCurve>();
    seeds.Add("curve", Join({uint8_t(3 | step)}, ObjectBody(*bolt)));
    eGeomWakeTemplate* wake = SeedMake<eGeomWakeTemplate>();
    wake->SetName("Wash");
    wake->m_nPointsPerStep = 3;
    seeds.Add("wake_template", Join({uint8_t(4 | step)}, ObjectBody(*wake)));
    eGeomWake* wash = SeedMake<eGeomWake>();
    seeds.Add("wake", Join({uint8_t(5 | step)}, ObjectBody(*wash)));
    eLensFlare* flare = SeedMake<eLensFlare>();
    flare->SetName("Sun");
    // The three sprites are held by the flare's list and are not deleted one by one below. The
    // image made after the loop is another object, in no list, and so has a delete of its own.
    for (float offset : {1.0f, 0.5f, -0.75f}) {
        eLensFlareSprite* image = SeedMake<eLensFlareSprite>();
        image->m_fOffset = offset;
        image->m_nFlags = eLensFlareSprite::FLAG_ROTATE;
        flare->m_sprites.Add(image);
    }
    // The last two kinds leave the step bits at zero, so their mode byte is the bare class number.
    seeds.Add("lens_flare", Join({uint8_t(6)}, ObjectBody(*flare)));
    eLensFlareSprite* image = SeedMake<eLensFlareSprite>();
    image->m_fScale = 2.0f;
    seeds.Add("lens_flare_sprite", Join({uint8_t(7)}, ObjectBody(*image)));
    delete image;
    delete flare;
    delete wash;
    delete wake;
    delete bolt;
    delete curve;
    delete streak;
    delete trail;
}

// Mode: 0 a nav mesh, 1 a path, 2 a point (modulo six), each behind the target's header.
FUZZ_SEEDS(eengine_navigation) {
    eNavMesh* floor = SeedMake<eNavMesh>();
    floor->SetName("SeedFloor");
    eNavMeshBuilder::Build(*floor, eNavMeshBuilder::Grid(mVector3(0, 0, 0), 3, 2, 1.0f), mVector3(0, 0, 0));
    seeds.Add("mesh_grid", Join({0}, ObjectBody(*floor)));
    // The grid has 4 by 4 cells of size 1 from (-2, -2), and the function picks out one of the
    // sixteen, the cell with x = 1 and y = 2.
    eNavMesh* holed = SeedMake<eNavMesh>();
    eNavMeshBuilder::Build(
        *holed,
        eNavMeshBuilder::Grid(mVector3(-2, -2, 1), 4, 4, 1.0f, [](int x, int y) { return x == 1 && y == 2; }),
        mVector3(0, 0, 0));
    // This grid starts at x = 2, just where the other ends (-2 + 4 * 1), and covers the same range
    // of y at the same height. The two meshes therefore share a whole border, which gives
    // LinkPortals something to join.
    eNavMesh* beside = SeedMake<eNavMesh>();
    eNavMeshBuilder::Build(*beside, eNavMeshBuilder::Grid(mVector3(2, -2, 1), 2, 4, 1.0f), mVector3(0, 0, 0));
    eNavMeshBuilder::LinkPortals(*holed, *beside);
    // Only the mesh with the hole is written. Its neighbour is there for the links and has to live
    // until this record has been made.
    seeds.Add("mesh_portals", Join({0}, ObjectBody(*holed)));
    delete beside;
    delete holed;
    delete floor;
    ePath* path = SeedMake<ePath>();
    path->SetName("SeedPath");
    path->AddPoint(mVector3(0, 0, 0), 0.0f);
    path->AddPoint(mVector3(4, 0, 0), 15.0f);
    path->AddPoint(mVector3(4, 3, 1), -30.0f);
    // The lengths depend on the points, so this comes after the last AddPoint. The straight
    // distances between the points are 4 and about 3.16, the root of 9 + 1.
    path->RecomputeLengths();
    seeds.Add("path", Join({1}, ObjectBody(*path)));
    delete path;
    ePoint point;
    point.SetName("SeedPoint");
    point.m_transform = Placed(3, 2, 1);
    seeds.Add("point", Join({2}, ObjectBody(point)));
}

// The wave writer's file of n samples, whole.
static cSeedBytes WaveFile(int n) {
    // The file name is fixed, so calls share one file and must follow one another: a call has to
    // finish reading before the next one writes.
    const std::string path = (std::filesystem::temp_directory_path() / "kg_fuzzseeds_wave.wav").string();
    std::vector<int16_t> samples(static_cast<size_t>(n));
    // A sine of amplitude 8000 stays well inside the 16-bit range. The first samples are 0 and
    // 2364.
    for (int i = 0; i < n; ++i) samples[size_t(i)] = int16_t(std::lround(8000.0 * std::sin(0.3 * i)));
    eWaveFile wave;
    // If the file can't be opened, the result is empty, and the music seeds then consist of their
    // two leading bytes alone.
    if (!wave.OpenWrite(path.c_str())) return {};
    // The length is in bytes, not samples: 300 samples are passed as 600. With no samples it is 0.
    wave.Write(samples.data(), int32_t(samples.size() * sizeof(int16_t)));
    // The file is closed before it is read back, so that the reader below sees all that was
    // written. It is read in binary mode, as text mode may alter line ends on Windows.
    wave.Close();
    std::ifstream in(path, std::ios::binary);
    cSeedBytes bytes((std::istreambuf_iterator<char>(in)), {});
    std::filesystem::remove(path);
    return bytes;
}

// The wave writer's files, whole: no samples, a few, and many.
FUZZ_SEEDS(eengine_wavefile) {
    for (int n : {0, 5, 300}) seeds.Add("mono_" + std::to_string(n), WaveFile(n));
}

// The start byte and loop flag (two bytes), then the wave writer's file.
FUZZ_SEEDS(eengine_music) {
    seeds.Add("mono_from_start", Join({0, 0}, WaveFile(400)));
    seeds.Add("mono_looping_from_100", Join({100, 0x80}, WaveFile(64)));
}

// Mode: bits 5 and 6 the reader (tree, fluid volume, -, portal), the version in the low three bits.
FUZZ_SEEDS(eengine_bsp) {
    // The reader number sits in bits 5 and 6, so the tree's mode is its bare version, the fluid
    // volume adds 0x20 for reader 1 and the portal 0x60 for reader 3. A version above 7 would
    // spill out of its three bits.
    eBspTree* tree = SeedMake<eBspTree>();
    AddRecord(seeds, "tree_empty", eBspTree::VERSION, *tree);
    eFluidVolume* fluid = SeedMake<eFluidVolume>();
    fluid->SetDensity(2.0f);
    fluid->SetDrag(0.5f);
    AddRecord(seeds, "fluid", uint8_t(0x20 | eFluidVolume::VERSION), *fluid);
    ePortal* portal = SeedMake<ePortal>();
    portal->SetGeometry(Placed(1, 1, 0), 2.0f, 3.0f);
    AddRecord(seeds, "portal", uint8_t(0x60 | ePortal::VERSION), *portal);
    delete portal;
    delete fluid;
    delete tree;
}

// Mode: the version in the low three bits.
FUZZ_SEEDS(eengine_lightgrid) {
    eLightGrid grid;
    // The version is given here as a plain 2 and not read from the block, so it has to be kept in
    // step by hand with what the grid's Write produces.
    AddRecord(seeds, "empty", 2, grid);
}

// Mode: bit 5 a room (else a volume), the version in the low three bits.
FUZZ_SEEDS(eengine_rooms) {
    eRoom* room = SeedMake<eRoom>();
    room->SetFrame(Placed(0, 0, 0));
    room->SetShape(1, mBox(mVector3(-1, -1, -1), mVector3(1, 1, 1)), nullptr);
    // The block is kept in a variable because both its version and its content are needed. The
    // volume below gets there by writing its record twice, once for the version and once inside
    // AddRecord, with no change to the object in between.
    const cSeedBlock block = OuterBlock(*room);
    seeds.Add("room", Join({uint8_t(0x20 | block.version)}, block.content));
    delete room;
    eVolume* volume = SeedMake<eVolume>();
    volume->SetShape(1, 2.0f, mVector3(1, 2, 3));
    volume->SetTransform(Placed(0, 1, 0));
    AddRecord(seeds, "volume", uint8_t(OuterBlock(*volume).version), *volume);
    delete volume;
}

// Mode: bit 5 a room set (else an environment), the version in the low three bits.
FUZZ_SEEDS(eengine_roomsets) {
    eRoomSet* set = SeedMake<eRoomSet>();
    AddRecord(seeds, "roomset", uint8_t(0x20 | OuterBlock(*set).version), *set);
    delete set;
    eRoomEnvironment* environment = SeedMake<eRoomEnvironment>();
    AddRecord(seeds, "environment", uint8_t(OuterBlock(*environment).version), *environment);
    delete environment;
}

// Mode: the class in the low two bits (surface, property table, surface set, skin), the version in
// bits 4 to 7.
FUZZ_SEEDS(eengine_surfaces) {
    auto add = [&seeds](const char* name, uint8_t kind, const cBase& object) {
        const cSeedBlock block = OuterBlock(object);
        seeds.Add(name, Join({uint8_t(kind | (block.version << 4))}, block.content));
    };
    // The override only passes the call on to eSurface and the class has no fields, so the record
    // written is that of eSurface.
    struct cSurface : eSurface {
        void CopyFrom(const cBase* source) override { eSurface::CopyFrom(source); }
    };
    cSurface surface;
    add("surface", 0, surface);
    eSurfacePropertyTable* table = SeedMake<eSurfacePropertyTable>();
    add("propertytable", 1, *table);
    delete table;
    eSurfaceSet set;
    add("surfaceset", 2, set);
    eSkin skin;
    add("skin", 3, skin);
}

// Mode: the version in the low three bits.
FUZZ_SEEDS(eengine_sounddata) {
    eSoundDataMap sound;
    sound.SetName("SeedSound");
    AddRecord(seeds, "sound", uint8_t(OuterBlock(sound).version), sound);
}

// Mode: the class in the low three bits (0 effect, 1 layer, 2 effect geom, 3 sprite filter, 4 water
// filter, 5 a slot table's bit stream), a count of updates above them.
// The effects' standard materials, kind 5 with the class in the mode bits; their platform set-up
// goes to a video pool under the seeds' pool.
static void AddEffectMaterialSeeds(cSeedFolder& seeds) {
    // The pool is static because SeedPool keeps it as a child after this function returns. A local
    // pool would leave a dead child behind.
    static cStaticMemPool s_videoPool("FuzzSeedsVideo", 0x20000, 0);
    // The initializer of a static runs once, so the pool is linked a single time however often the
    // function is called. The comma expression makes the call to AddChild and then yields true,
    // and the cast to void keeps the unused variable from causing a warning.
    static const bool s_bLinked =
        (SeedPool().AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &s_videoPool),
         true);
    (void)s_bLinked;
    auto* sprite = SeedMake<eStandardSpriteMtl>();
    sprite->m_nTexCoordMode = 1;
    // The link to the video pool has to exist by now, since the platform data is taken from it.
    // The coordinate mode is set first so that it is in place when the data is built.
    sprite->BuildPlatformData();
    auto* trail = SeedMake<eStandardGeomTrailMtl>();
    trail->m_nTexCoordMode = 1;
    trail->BuildPlatformData();
    auto* set = SeedMake<eSpriteMtlSet>();
    // The sprite material is written twice, once as itself and once through this set.
    set->m_materials.Add(sprite);
    const struct {
        const char* name;
        cBase* material;
    } materials[] = {{"sprite", sprite},
                     {"weather", SeedMake<eStandardWeatherEffectMtl>()},
                     {"particles", SeedMake<eStandardParticleSystemMtl>()},
                     {"trail", trail},
                     {"helper", SeedMake<eGeomHelperMtl>()},
                     {"set", set}};
    // The class is 5 in each of these seeds, and the index in the table goes into the bits above
    // it. The first material gets 5 and the sixth 5 + 40 = 45, so the order of the table is part
    // of the seed format.
    for (size_t i = 0; i < std::size(materials); ++i)
        seeds.Add(std::string("material_") + materials[i].name,
                  Join({uint8_t(5 | i << 3)}, ObjectBody(*materials[i].material)));
    // Deleting from the back takes the set before the sprite material that it holds. The set
    // therefore has to stand after the sprite in the table.
    for (auto it = std::rbegin(materials); it != std::rend(materials); ++it) delete it->material;
}

FUZZ_SEEDS(eengine_cameraeffects) {
    eCameraEffect* effect = SeedMake<eCameraEffect>();
    effect->SetName("Tint");
    // The two layers differ in number and in the viewport flag, which is set for layer 5 alone.
    for (int layer : {3, 5}) {
        eCameraEffectLayer* l = SeedMake<eCameraEffectLayer>(effect);
        l->m_nLayer = layer;
        l->m_bViewportMapped = layer == 5;
        effect->m_layers.Add(l);
    }
    effect->m_bMotionScaled = true;
    seeds.Add("effect", Join({uint8_t(0 | 3 << 3)}, ObjectBody(*effect)));
    // The second layer and the effect's geom are also written as records of their own. Both are
    // part of the effect, so this has to happen before it is deleted.
    seeds.Add("layer", Join({1}, ObjectBody(*effect->m_layers[1])));
    seeds.Add("geom", Join({2}, ObjectBody(effect->m_geom)));
    eSpriteFilter* sprite = SeedMake<eSpriteFilter>();
    sprite->m_bClear = true;
    seeds.Add("sprite_filter", Join({3}, ObjectBody(*sprite)));
    eWaterFilter* water = SeedMake<eWaterFilter>();
    water->m_fAlphaPower = 2.0f;
    seeds.Add("water_filter", Join({4}, ObjectBody(*water)));
    eCameraEffectSlots slots;
    // The slots are filled up to MAX_EFFECTS, with the flag set for the even ones and the times 0,
    // 150, 300 and so on. None of them has an effect.
    for (int i = 0; i < eCameraEffectSlots::MAX_EFFECTS; ++i)
        slots.SetSlot(i, i % 2 == 0, cTime(i * 150), nullptr);
    // The buffer must be large enough for the whole slot table. It is cut to the bytes used
    // afterwards, so the seed has no tail of unused zeros.
    cSeedBytes bytes(256);
    cBitStreamWriter writer(bytes.data(), static_cast<int>(bytes.size()));
    slots.Write(writer);
    bytes.resize(static_cast<size_t>(writer.GetNumBytes()));
    // The slot table goes under class 6, since class 5 is used for the effects' materials.
    seeds.Add("slots", Join({6}, bytes));
    delete water;
    delete sprite;
    delete effect;
    AddEffectMaterialSeeds(seeds);
}

// Mode: the version in bits 4 to 6, bit 3 clear for an honest block end.
FUZZ_SEEDS(eengine_sprite) {
    eSprite* sprite = SeedMake<eSprite>();
    const cSeedBlock plain = OuterBlock(*sprite);
    // Shifting the version by four leaves bit 3 clear, which is the setting for an honest block
    // end.
    seeds.Add("sprite", Join({uint8_t(plain.version << 4)}, plain.content));
    // The same sprite is changed and written again, now with a mode of its own and a texel
    // rectangle of 56 by 48, from (4, 8) to (60, 56).
    sprite->m_nMode = 2;
    sprite->SetUVMinFromTexels(4, 8);
    sprite->SetUVMaxFromTexels(60, 56);
    const cSeedBlock mapped = OuterBlock(*sprite);
    seeds.Add("sprite_mapped", Join({uint8_t(mapped.version << 4)}, mapped.content));
    delete sprite;
}

// Mode: the version less 5 in bits 4 and 5, bit 3 clear for an honest block end.
FUZZ_SEEDS(eengine_font) {
    eFont* font = SeedMake<eFont>();
    const cSeedBlock empty = OuterBlock(*font);
    // Two bits hold the version less 5, so versions 5 to 8 can be expressed: version 7 becomes 2
    // and gives the mode 0x20. A version below 5 would make the difference negative and spoil the
    // other bits.
    seeds.Add("font_empty", Join({uint8_t((empty.version - 5) << 4)}, empty.content));
    // The glyphs are added in rising order of their codes. They stand 12 apart, at 0, 12, 24 and
    // 36, and are 10 wide, so they don't overlap. The lowest bit of the code picks the page, so A
    // and C land on page 1, B and D on page 0.
    for (uint16_t code = 'A'; code <= 'D'; ++code) {
        eFontGlyph glyph;
        glyph.m_nCode = code;
        glyph.m_nX = static_cast<uint16_t>((code - 'A') * 12);
        glyph.m_nWidth = 10;
        glyph.m_nHeight = 14;
        glyph.m_nAdvance = 11;
        glyph.m_nPage = static_cast<uint8_t>(code & 1);
        font->m_glyphs.Add(glyph);
    }
    const cSeedBlock glyphs = OuterBlock(*font);
    seeds.Add("font_glyphs", Join({uint8_t((glyphs.version - 5) << 4)}, glyphs.content));
    delete font;
}

// Mode: the version in the low three bits.
FUZZ_SEEDS(eengine_engineconfig) {
    eConfigBase config;
    config.m_bFullScreen = true;
    config.m_nDisplayMode = 2;
    AddRecord(seeds, "config", uint8_t(OuterBlock(config).version), config);
}
// The first byte picks the class (fuzzengineobjects.h); each is written as made, named where it
// has a name.
FUZZ_SEEDS(eengine_objects) {
    // The lambda is a template that is run for the classes of cFuzzEngineKinds with their index as
    // kind. The index goes into one byte, so the list must not grow beyond 256 classes, and
    // reordering it changes what existing seeds mean.
    FuzzForEachKind<cFuzzEngineKinds>([&seeds]<class T>(size_t kind) {
        T* object = SeedMake<T>();
        // The test is made at compile time, because a class that does not derive from cObject may
        // have no SetName, and a plain if would still have to compile the call.
        if constexpr (std::is_base_of_v<cObject, T>) object->SetName("Seed");
        // The index in front keeps the seed names apart even if two classes gave the same type
        // name.
        seeds.Add(std::to_string(kind) + "_" + object->GetType()->GetTypeName(),
                  Join({uint8_t(kind)}, ObjectBody(*object)));
        delete object;
    });
}
#endif

// A rigid-body controller template: one config, and two with a constraint and a motor, each
// behind the target's object header.
FUZZ_SEEDS(eengine_simulatedtemplate) {
    eRigidBodyControllerTemplate* plain = SeedMake<eRigidBodyControllerTemplate>();
    eRigidBodyControllerConfig* base = SeedMake<eRigidBodyControllerConfig>(plain);
    base->SetConfigName("Base");
    base->m_fMass = 2.0f;
    base->m_nFlags = eSimulatedControllerConfig::SCF_NEVERSLEEP;
    plain->config.Add(base);
    seeds.Add("one_config", ObjectBody(*plain));
    eRigidBodyControllerTemplate* full = SeedMake<eRigidBodyControllerTemplate>();
    // The position in this list becomes the position in the config array, so "Base" is 0 and
    // "Hand" is 1. The motor below names sub-object 1.
    for (const char* name : {"Base", "Hand"}) {
        eRigidBodyControllerConfig* config = SeedMake<eRigidBodyControllerConfig>(full);
        config->SetConfigName(name);
        config->m_nFlags = eSimulatedControllerConfig::SCF_LOCKX;
        full->config.Add(config);
    }
    eBodyWorldConstraintConfig* constraint = SeedMake<eBodyWorldConstraintConfig>(full);
    constraint->m_vLimits = mVector3(0.5f, 0.5f, 0.0f);
    constraint->m_bAngleLimit = true;
    full->constraint.Add(constraint);
    eSimpleMotorConfig* motor = SeedMake<eSimpleMotorConfig>(full);
    motor->m_nSubObject = 1;
    full->motor.Add(motor);
    seeds.Add("constraint_motor", ObjectBody(*full));
    // The configs, the constraint and the motor were made with their template as owner, so the two
    // templates are the only objects deleted here.
    delete full;
    delete plain;
}

// Mode: 0 a dynamic model template, 1 a look-at template, 2 a model, 3 a keyframed controller
// template, 4 its config, 5 a keyframed controller (modulo six), each behind the target's header.
FUZZ_SEEDS(eengine_dynamicmodels) {
    eDynamicModelTemplate* plain = SeedMake<eDynamicModelTemplate>();
    plain->SetName("SeedModel");
    seeds.Add("template_plain", Join({0}, ObjectBody(*plain)));
    eDynamicModelTemplate* full = SeedMake<eDynamicModelTemplate>();
    full->m_nPartialChannels = 2;
    full->m_bFlag = true;
    full->m_bLightNotShared = true;
    // Both entries get the same name, so the record also covers a repeated node name.
    full->m_overrideNodeNames.SetSize(2, cName("Arm"));
    // SetAt fills a slot that must already exist, so the array is sized first. The same holds for
    // the controllers here and the keyframed template's configs below.
    full->m_lookAts.SetSize(1);
    full->m_lookAts.SetAt(0, SeedMake<eDynamicModelLookAtTemplate>(full));
    full->m_controllers.SetSize(1);
    full->m_controllers.SetAt(0, SeedMake<eKeyframedControllerTemplate>(full));
    // Initialize comes after the arrays are filled and before the record is written, so that it
    // finds the look-at and the controller in place. The plain template is written without it.
    full->Initialize(&SeedPool(), false);
    seeds.Add("template_full", Join({0}, ObjectBody(*full)));
    eDynamicModelLookAtTemplate* lookAt = SeedMake<eDynamicModelLookAtTemplate>();
    lookAt->m_fMinHeading = -45.0f;
    lookAt->m_fMaxHeading = 45.0f;
    lookAt->m_fSmoothing = 0.5f;
    seeds.Add("lookat", Join({1}, ObjectBody(*lookAt)));
    eDynamicModel* model = SeedMake<eDynamicModel>();
    model->SetLightId(3);
    seeds.Add("model", Join({2}, ObjectBody(*model)));
    eKeyframedControllerTemplate* keyframed = SeedMake<eKeyframedControllerTemplate>();
    keyframed->config.SetSize(1);
    keyframed->config.SetAt(0, SeedMake<eKeyframedControllerConfig>(keyframed));
    seeds.Add("keyframed_template", Join({3}, ObjectBody(*keyframed)));
    // This config stands alone for mode 4. It is not the one inside the keyframed template, so it
    // is deleted separately.
    eKeyframedControllerConfig* config = SeedMake<eKeyframedControllerConfig>();
    config->SetConfigName("Base");
    seeds.Add("keyframed_config", Join({4}, ObjectBody(*config)));
    eKeyframedController* controller = SeedMake<eKeyframedController>();
    seeds.Add("keyframed_controller", Join({5}, ObjectBody(*controller)));
    delete controller;
    delete config;
    delete keyframed;
    delete model;
    delete lookAt;
    delete full;
    delete plain;
}

// Mode: 0 a biped controller template naming the target's two colliders, 1 a config of one.
FUZZ_SEEDS(eengine_bipedtemplate) {
    eBipedControllerTemplate* biped = SeedMake<eBipedControllerTemplate>();
    biped->m_fMaxSlope = 45.0f;
    biped->m_fGravityScale = 1.5f;
    // The two names are those of the target's colliders and have to match them; renaming one here
    // would leave its config without a partner there.
    for (const char* name : {"Body", "Alt"}) {
        eBipedControllerConfig* config = SeedMake<eBipedControllerConfig>(biped);
        config->SetConfigName(name);
        biped->config.Add(config);
    }
    seeds.Add("template", Join({0}, ObjectBody(*biped)));
    eBipedControllerConfig* config = SeedMake<eBipedControllerConfig>();
    config->SetConfigName("Body");
    config->m_fMass = 70.0f;
    seeds.Add("config", Join({1}, ObjectBody(*config)));
    delete config;
    delete biped;
}

// Mode: the class modulo six (0 sky, 1 sky geom template, 2 light, 3 projector and 4 shadow
// templates, 5 decal system).
FUZZ_SEEDS(eengine_sky) {
    eSky* sky = SeedMake<eSky>();
    sky->SetName("Dusk");
    // The two layers are empty handles, so the record has a layer count of 2 with no geometry
    // behind it.
    sky->GetLayers().SetSize(2, cHandleT<eGeomTemplate>());
    eSkyGeomTemplate* piece = SeedMake<eSkyGeomTemplate>(sky);
    piece->m_bPlaced = true;
    piece->m_vPosition.Set(10.0f, 0.0f, 50.0f);
    piece->m_fHeading = 90.0f;
    piece->m_fScale = 2.0f;
    sky->GetPieces().Add(piece);
    // The second piece keeps its default values, next to the first one with its own position,
    // heading and scale.
    sky->GetPieces().Add(SeedMake<eSkyGeomTemplate>(sky));
    seeds.Add("sky", Join({0}, ObjectBody(*sky)));
    // The piece belongs to the sky and goes with it, so it is written on its own while the sky
    // still exists, and it has no delete below.
    seeds.Add("sky_geom_template", Join({1}, ObjectBody(*piece)));
    eDynamicLightTemplate* light = SeedMake<eDynamicLightTemplate>();
    light->fRadius = 3.0f;
    // One empty handle makes the material list non-empty, so the record contains an element that
    // refers to nothing.
    light->hRedrawMaterials.SetSize(1, cHandleT<eMaterial>());
    seeds.Add("light_template", Join({2}, ObjectBody(*light)));
    eProjectorTemplate* projector = SeedMake<eProjectorTemplate>();
    projector->bOrthographic = true;
    seeds.Add("projector_template", Join({3}, ObjectBody(*projector)));
    eShadowTemplate* shadow = SeedMake<eShadowTemplate>();
    shadow->fSizeScale = 1.5f;
    seeds.Add("shadow_template", Join({4}, ObjectBody(*shadow)));
    eDecalSystem* decals = SeedMake<eDecalSystem>();
    seeds.Add("decal_system", Join({5}, ObjectBody(*decals)));
    delete decals;
    delete shadow;
    delete projector;
    delete light;
    delete sky;
}
