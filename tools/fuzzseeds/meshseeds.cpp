// Writes the seed inputs of the meshes fuzz target: a class byte (0 dynamic mesh, 1 static mesh, 2
// animation, 3 controller template) and the record as the class's Write lays it, behind the object
// file's header.
//   build/debug/tools/kg_meshseeds tests/fuzz/corpus/eengine_meshes
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "eanimationbuilder.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/ephysics/eboxshape.h"
#include "eengine/ephysics/ephysicscontrollertemplate.h"
#include "eengine/ephysics/esphereshape.h"
#include "emeshbuilder.h"

namespace {

// A minimal concrete class, there so that a controller template can be made and written without a
// real controller. CopyFrom passes straight to the base, SetMesh ignores its mesh and there is no
// controller type to give.
class SeedTemplate : public ePhysicsControllerTemplate {
public:
    void CopyFrom(const cBase* source) override { ePhysicsControllerTemplate::CopyFrom(source); }
    void SetMesh(const cHandleT<eDynamicMesh>&) override {}
    cType* GetControllerType() const override { return nullptr; }
};

// Objects are only read in the Final configuration: no seeds there.
bool WriteSeed(const std::string& folder, const char* name, uint8_t kind, const cBase& object) {
#if defined(KG_FINAL)
    (void)folder, (void)name, (void)kind, (void)object;
    // Reporting failure here makes main return 1 in this configuration, rather than claim seeds
    // that were not written.
    return false;
#else
    // Write needs a cFile, so the record goes through a scratch file beside the seed. It is read
    // back, the 8-byte header is dropped and the kind byte takes its place.
    const std::string scratch = folder + "/" + name + ".tmp";
    {
        cFile file;
        if (!file.Create(scratch.c_str())) return false;
        object.Write(file);
        // Closed before the file is opened again below, so that the whole record is there to be
        // read.
        file.Close();
    }
    std::vector<uint8_t> bytes;
    // If the scratch file can't be opened, bytes stays empty and the size check below turns that
    // into a failure.
    if (FILE* f = std::fopen(scratch.c_str(), "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(uint8_t(c));
        std::fclose(f);
    }
    // Removed before the checks that follow, so a record that is too short leaves no scratch file
    // in the seed folder.
    std::remove(scratch.c_str());
    // Anything shorter than the header is a failure, and without this check the unsigned size - 8
    // would wrap round. Exactly 8 bytes passes and gives a seed of the kind byte alone.
    if (bytes.size() < 8) return false;
    FILE* out = std::fopen((folder + "/" + name).c_str(), "wb");
    if (!out) return false;
    std::fputc(kind, out);
    std::fwrite(bytes.data() + 8, 1, bytes.size() - 8, out);
    std::fclose(out);
    return true;
#endif
}

// An identity rotation with the position in m_pos, whose fourth component must be 1 for a point.
mMatrix4 At(float x, float y, float z) {
    mMatrix4 m = mMatrix4::Identity();
    m.m_pos.Set(x, y, z, 1.0f);
    return m;
}

}  // namespace

constexpr char USAGE[] =
    "usage: kg_meshseeds FOLDER\n"
    "Writes the meshes fuzz target's seed inputs into FOLDER.\n";

// Returns 0 when all seeds are written or help is asked for, 1 when a step failed and 2 for wrong
// arguments.
int main(int argc, char** argv) {
    if (argc == 2 && (!std::strcmp(argv[1], "--help") || !std::strcmp(argv[1], "-h"))) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    if (argc != 2) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    const std::string folder = argv[1];
    // Everything below is allocated from this pool of 2 MiB, so it is declared first and outlives
    // the builders and the objects.
    cStaticMemPool pool("MeshSeeds", 0x200000, 0);
    eMeshBuilder builder;
    // The first argument is the parent's number, -1 for none, and nodes count up from 0 in the
    // order added: Root 0, Spine 1, Head 2, Arm 3. The look-at and the colliders below use these
    // numbers, so a node inserted here shifts them.
    builder.AddNode(-1, At(0, 0, 0), "Root");
    builder.AddNode(0, At(0, 0, 1), "Spine");
    builder.AddNode(1, At(0, 0, 1), "Head");
    builder.AddNode(0, At(1, 0, 0), "Arm");
    builder.SetSkin(1, 3);
    builder.AddLookAt("Eyes", 2, At(0, 0, 0.2f));
    auto* sphere = static_cast<eSphereShape*>(cNewObject<eSphereShape>(&pool, nullptr));
    sphere->SetRadius(0.3f);
    builder.AddCollider(sphere, 2, "HeadBall", At(0, 0, 0.1f));
    auto* box = static_cast<eBoxShape*>(cNewObject<eBoxShape>(&pool, nullptr));
    box->SetHalfExtents(mVector3(0.2f, 0.2f, 0.4f));
    builder.AddCollider(box, 1, "Chest", At(0, 0, 0));
    std::vector<eMeshBuilder::ShadowVertex> verts(4);
    // The origin and one unit step along each axis make a tetrahedron. Vertices 0 and 1 are not
    // skinned, vertex 2 is skinned with matrix 0 alone, and vertex 3 is skinned with matrices 1
    // and 2 at weight 0.5.
    for (int i = 0; i < 4; ++i) {
        verts[size_t(i)].position = mVector3(float(i == 1), float(i == 2), float(i == 3));
        verts[size_t(i)].skinned = i >= 2;
        verts[size_t(i)].matrixA = i == 3 ? 1 : 0;
        verts[size_t(i)].matrixB = i == 3 ? 2 : -1;
        verts[size_t(i)].weightA = 0.5f;
    }
    // Four triangles close the tetrahedron: each edge belongs to two of them and is run in
    // opposite directions, such as 2 to 1 in the first and 1 to 2 in the last. Once ok is false,
    // the remaining seeds are skipped, but the objects are still built and deleted.
    bool ok = builder.SetShadow(verts, {0, 2, 1, 0, 1, 3, 0, 3, 2, 1, 2, 3}, 2);
    eDynamicMesh* dynamic = builder.BuildDynamic(&pool);
    ok = ok && WriteSeed(folder, "dynamic_mesh", 0, *dynamic);

    std::vector<mBox> batches;
    // Five unit boxes in a row along x, each starting where the last one ends; the fifth reaches
    // from 4 to 5.
    for (int i = 0; i < 5; ++i)
        batches.push_back(mBox(mVector3(float(i), 0, 0), mVector3(float(i) + 1, 1, 1)));
    eStaticMesh* stat = eMeshBuilder::BuildStatic(&pool, {batches, {batches[0]}});
    ok = ok && WriteSeed(folder, "static_mesh", 1, *stat);

    eAnimationBuilder animationBuilder(3, 6, cTime(20));
    // Frames 0 to 5 turn by 10 more each time, up to 50, and move 0.1 along x. Node 1 gets this
    // pose without a scale; node 2 also stretches along x, from 1.0 to 1.5. Node 0 is given no
    // pose here.
    for (int f = 0; f < 6; ++f) {
        eNodePose pose;
        pose.rotation.SetAxisAngle(mVector3::UnitZ(), float(f) * 10.0f);
        pose.translation = mVector3(float(f) * 0.1f, 0, 0);
        animationBuilder.SetPose(f, 1, pose);
        pose.scale = mVector3(1.0f + float(f) * 0.1f, 1, 1);
        animationBuilder.SetPose(f, 2, pose);
    }
    animationBuilder.AddMorph(1, 3, 0.5f);
    animationBuilder.AddMorph(4, 5, 0.25f);
    eAnimation* animation = animationBuilder.Build(&pool);
    ok = ok && WriteSeed(folder, "animation", 2, *animation);
    // The same builder is used again with its poses and morphs. These settings must come after the
    // first Build, or the plain animation seed would have them too.
    animationBuilder.SetIndexTables(true);
    animationBuilder.SetPartialBody(true);
    animationBuilder.AddNodeFlags(0, eAnimation::NF_NOT_PARTIAL);
    eAnimation* tabled = animationBuilder.Build(&pool);
    ok = ok && WriteSeed(folder, "animation_tables", 2, *tabled);

    // Placed by hand in memory from the pool's allocator, so it has to be taken down the same way:
    // an explicit destructor call and then Free, not delete.
    auto* controllerTemplate =
        new (pool.GetAllocator()->Alloc(sizeof(SeedTemplate), 16, "seeds", __LINE__)) SeedTemplate;
    controllerTemplate->SetCollisionMask(5);
    ok = ok && WriteSeed(folder, "controller_template", 3, *controllerTemplate);
    controllerTemplate->~SeedTemplate();
    pool.GetAllocator()->Free(controllerTemplate);
    // The objects are deleted while the pool they came from still exists; it goes only when main
    // returns.
    delete tabled;
    delete animation;
    delete stat;
    delete dynamic;
    return ok ? 0 : 1;
}
