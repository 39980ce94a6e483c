// glTF and OBJ through assimp into the mesh and animation builders, then written by the classes'
// own Write as loading will read them.
#include "emeshimporter.h"

#include <assimp/postprocess.h>
#include <assimp/scene.h>
#include <assimp/Importer.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <utility>

#include "ccore/cfilesystem.h"
#include "ccore/cguid.h"
#include "ccore/cstaticmempool.h"
#include "eanimationbuilder.h"
#include "eengine/emodels/eanimation.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/edynamicmodel.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/erender/evideo.h"
#include "emeshbuilder.h"
#include "emeshchunkbuilder.h"

namespace {

constexpr int MAX_NODES = eDynamicModel::MAX_NODES;
constexpr int MAX_BUCKETS = eDynamicMeshPCData::NUM_BUCKETS;
// Skinning takes fewer vertices than this a list.
constexpr size_t MAX_SKIN_VERTS = 3000;
// List indices are uint16_t, so 65536 vertices is the most that the highest index, 65535, can
// reach.
constexpr size_t MAX_LIST_VERTS = 65536;
// 30 frames a second of 600 ticks.
constexpr int FRAMES_PER_SECOND = 30;
constexpr int TICKS_PER_FRAME = 20;
// What the meshes' 16-bit positions hold: dynamic at 1/1024 of a unit, static at 1/128.
constexpr float DYNAMIC_RANGE = 32767.0f / 1024.0f;
// The two limits come to about 31.999 and 255.992 units; the error messages round them to 32 and
// 256.
constexpr float STATIC_RANGE = 32767.0f / 128.0f;

// Ours are row vectors (rows 0-2 the axes, the last the translation); assimp's are columns.
mMatrix4 MatrixOf(const aiMatrix4x4& m) {
    mMatrix4 out = mMatrix4::Identity();
    // assimp letters its rows and numbers its columns, so a1, b1, c1 is its first column and
    // becomes our first row. The d row is not read: the matrix is taken as affine.
    out.m_rows[0] = mVector3(m.a1, m.b1, m.c1);
    out.m_rows[1] = mVector3(m.a2, m.b2, m.c2);
    out.m_rows[2] = mVector3(m.a3, m.b3, m.c3);
    out.m_pos = mVector3(m.a4, m.b4, m.c4);
    return out;
}

// Ours stores a turn as (-axis sin(a/2), cos(a/2)): the conjugate of assimp's.
mQuat QuatOf(const aiQuaternion& q) {
    mQuat out;
    out.Set(-q.x, -q.y, -q.z, q.w);
    return out;
}

// Takes position, rotation, scale, while assimp's Decompose hands back scale, rotation, position.
// Position and scale share a type, so swapping them would still compile.
eNodePose PoseOf(const aiVector3D& position, const aiQuaternion& rotation, const aiVector3D& scale) {
    eNodePose pose;
    pose.rotation = QuatOf(rotation);
    pose.translation = mVector3(position.x, position.y, position.z);
    pose.scale = mVector3(scale.x, scale.y, scale.z);
    return pose;
}

// A node and the index of its parent in the flattened list, -1 for the root.
struct Flat {
    const aiNode* node;
    int parent;
};

// Depth first, a parent before its children, so a parent's index is lower than its child's. A root
// with children A and C, where A has child B, gives root 0, A 1, B 2, C 3 with parents -1, 0, 1,
// 0.
void Flatten(const aiNode* node, int parent, std::vector<Flat>& out) {
    const int self = int(out.size());
    out.push_back({node, parent});
    for (unsigned i = 0; i < node->mNumChildren; ++i) Flatten(node->mChildren[i], self, out);
}

// The key pair around t (in the animation's ticks) and the blend between them.
template <class Key>
std::pair<const Key*, const Key*> Around(const Key* keys, unsigned count, double t, float* blend) {
    *blend = 0.0f;
    // Null keys tell Sample to fall back on the node's rest value.
    if (count == 0) return {nullptr, nullptr};
    // Before the first key the pose holds still; both ends are the same key, so the blend does not
    // matter.
    if (count == 1 || t <= keys[0].mTime) return {&keys[0], &keys[0]};
    // Needs the keys in ascending time. With keys at 0, 10 and 20 and t = 15, the second pair is
    // taken and the blend is 0.5.
    for (unsigned i = 0; i + 1 < count; ++i)
        if (t < keys[i + 1].mTime) {
            const double span = keys[i + 1].mTime - keys[i].mTime;
            *blend = span > 0.0 ? float((t - keys[i].mTime) / span) : 0.0f;
            return {&keys[i], &keys[i + 1]};
        }
    // Past the last key its value is held.
    return {&keys[count - 1], &keys[count - 1]};
}

// Blends linearly between the two keys; rest stands in for a channel without keys of this kind.
aiVector3D Sample(const aiVectorKey* keys, unsigned count, double t, const aiVector3D& rest) {
    float blend = 0.0f;
    const auto [a, b] = Around(keys, count, t, &blend);
    return a ? a->mValue + (b->mValue - a->mValue) * blend : rest;
}

aiQuaternion Sample(const aiQuatKey* keys, unsigned count, double t, const aiQuaternion& rest) {
    float blend = 0.0f;
    const auto [a, b] = Around(keys, count, t, &blend);
    if (!a) return rest;
    aiQuaternion out;
    aiQuaternion::Interpolate(out, a->mValue, b->mValue, blend);
    // Interpolation can leave the length slightly off one, and a pose needs a unit rotation.
    return out.Normalize();
}

// Returns false so that a caller can report and leave in one statement; error may be null.
bool Fail(std::string* error, const std::string& why) {
    if (error) *error = why;
    return false;
}

// A NaN fails the comparison, so a vertex with one counts as outside and is refused.
bool Within(const aiVector3D& p, float range) {
    return std::fabs(p.x) <= range && std::fabs(p.y) <= range && std::fabs(p.z) <= range;
}

// With assimp's column vectors the translation is the fourth column; the axes stay as they are.
void ScaleTranslation(aiMatrix4x4& m, float scale) {
    m.a4 *= scale;
    m.b4 *= scale;
    m.c4 *= scale;
}

// Scaling each local translation scales the places in the model too: a node at 1 with a child 3
// further on, doubled, gives 2 and 6, so the child moves from 4 to 8.
void ScaleNodes(aiNode* node, float scale) {
    ScaleTranslation(node->mTransformation, scale);
    for (unsigned i = 0; i < node->mNumChildren; ++i) ScaleNodes(node->mChildren[i], scale);
}

// The whole model grown by the factor about its origin: every vertex, and the translation of every
// node, bind matrix and position key (a uniform scale passes through the rotations unchanged).
void ScaleScene(aiScene& scene, float scale) {
    if (scene.mRootNode) ScaleNodes(scene.mRootNode, scale);
    // Runs over the scene's meshes rather than the nodes' references, so a mesh used by two nodes
    // is scaled once.
    for (unsigned m = 0; m < scene.mNumMeshes; ++m) {
        aiMesh& mesh = *scene.mMeshes[m];
        for (unsigned i = 0; i < mesh.mNumVertices; ++i) mesh.mVertices[i] *= scale;
        // The offset matrix takes mesh space to joint space. Its translation has to grow with the
        // vertices, or the skin would shift against its joints.
        for (unsigned b = 0; b < mesh.mNumBones; ++b) ScaleTranslation(mesh.mBones[b]->mOffsetMatrix, scale);
    }
    for (unsigned a = 0; a < scene.mNumAnimations; ++a)
        for (unsigned c = 0; c < scene.mAnimations[a]->mNumChannels; ++c) {
            aiNodeAnim& channel = *scene.mAnimations[a]->mChannels[c];
            // A position key replaces the node's own translation when sampled, so it needs the
            // same factor.
            for (unsigned k = 0; k < channel.mNumPositionKeys; ++k) channel.mPositionKeys[k].mValue *= scale;
        }
}

// The largest coordinate of the mesh's vertices where the packed format holds them: as the file
// gives them when skinned, else through toModel; 0 for a mesh of no triangles, which is not drawn.
float Reach(const aiMesh& mesh, const aiMatrix4x4& toModel) {
    float reach = 0.0f;
    if (!(mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) return reach;
    for (unsigned v = 0; v < mesh.mNumVertices; ++v) {
        // The same choice of space as in AddPrimitive. The two must agree, or the range checked up
        // front would not be the range of the vertices stored.
        const aiVector3D p = mesh.mNumBones ? mesh.mVertices[v] : toModel * mesh.mVertices[v];
        reach = std::max({reach, std::fabs(p.x), std::fabs(p.y), std::fabs(p.z)});
    }
    return reach;
}

// The largest of a dynamic mesh, whose unskinned primitives ride their nodes in the model's space.
float DynamicReach(const aiScene& scene, const aiNode* node, const aiMatrix4x4& parent) {
    // The parent goes on the left, since assimp's matrices apply to column vectors from the right.
    const aiMatrix4x4 toModel = parent * node->mTransformation;
    float reach = 0.0f;
    for (unsigned i = 0; i < node->mNumMeshes; ++i)
        if (node->mMeshes[i] < scene.mNumMeshes)
            reach = std::max(reach, Reach(*scene.mMeshes[node->mMeshes[i]], toModel));
    for (unsigned i = 0; i < node->mNumChildren; ++i)
        reach = std::max(reach, DynamicReach(scene, node->mChildren[i], toModel));
    return reach;
}

// The largest of a static mesh, every mesh as the file gives it.
float StaticReach(const aiScene& scene) {
    float reach = 0.0f;
    for (unsigned m = 0; m < scene.mNumMeshes; ++m)
        reach = std::max(reach, Reach(*scene.mMeshes[m], aiMatrix4x4()));
    return reach;
}

// The scale that brings reach within range, from the one given: cut to two figures, so that it fits.
std::string FittingScale(float scale, float reach, float range) {
    // The reach was measured with scale already applied, so the new factor multiplies it. Scale 1,
    // reach 100 and range 31.999 give 0.31999; the step is 0.01, and rounding down gives 0.31,
    // which brings the reach to 31. Rounding up to 0.32 would overshoot. Reach must be finite and
    // above zero.
    const double fit = double(scale) * range / reach,
                 step = std::pow(10.0, std::floor(std::log10(fit)) - 1.0);
    char text[32];
    std::snprintf(text, sizeof(text), "%g", std::floor(fit / step) * step);
    return text;
}

// The objects of one import, written together at the end.
class cImport {
public:
    // Keeps a reference to the scene, so the assimp importer that owns it has to outlive this
    // object.
    cImport(const aiScene& scene, uint32_t first) : m_scene(scene), m_nFirst(first) {
        m_pool.AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &m_videoPool);
    }
    // The objects are deleted here, newest first, while the pools they were built from still
    // exist; members are destroyed only after this body.
    ~cImport() {
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) delete *it;
    }
    // A copy would delete the same objects a second time.
    cImport(const cImport&) = delete;
    cImport& operator=(const cImport&) = delete;

    bool Dynamic(const std::string& scratch, eMeshImporter::Result& result, std::string* error);
    bool Static(const std::string& scratch, eMeshImporter::Result& result, std::string* error);
    bool Save(const std::string& folder, std::string* error);

private:
    // One bone's pull on a vertex. The bone is counted from m_nSkinFirst; it is not a node index.
    struct Weighted {
        float weight;
        int bone;
    };

    bool FindJoints(std::string* error);
    bool AddPrimitive(const aiMesh& mesh, int node, eMeshChunkBuilder::Dynamic& chunk, std::string* error);
    bool AddAnimation(const aiAnimation& animation, int index, eMeshImporter::Result& result);
    // Serials start at 1 and follow the order of the Keep calls: the mesh gets 1, the animations 2
    // and up. The same file with the same first half therefore gets the same ids again.
    cGUID NextGUID() { return cGUID(m_nFirst, ++m_nSerial); }
    template <class T>
    T* Keep(T* object, const char* name) {
        // From here on the import owns the object: Save writes it and the destructor deletes it.
        object->SetName(name);
        object->SetGUID(NextGUID());
        m_objects.push_back(object);
        return object;
    }

    const aiScene& m_scene;
    uint32_t m_nFirst;
    uint32_t m_nSerial = 0;
    cStaticMemPool m_videoPool{"MeshImportVideo", 0x2000000, 0};
    cStaticMemPool m_pool{"MeshImport", 0x4000000, 0};
    std::vector<cObject*> m_objects;
    // Filled by Dynamic in Flatten's order; the position in this list is the node index used
    // throughout.
    std::vector<Flat> m_nodes;
    std::map<std::string, int> m_byName;
    // Node index of each joint, and its inverse bind matrix.
    std::map<int, aiMatrix4x4> m_joints;
    // The skin is one unbroken run of nodes, so a bone index is the node index less m_nSkinFirst.
    int m_nSkinFirst = 0;
    int m_nSkinCount = 0;
};

// Collects the joints of all meshes and spans them with one run of nodes. Joints at nodes 3, 5 and
// 9 give first 3 and count 7, so the nodes between them take up bone indices too. The map is
// sorted by node, which puts the lowest at its start and the highest at its end.
bool cImport::FindJoints(std::string* error) {
    for (unsigned m = 0; m < m_scene.mNumMeshes; ++m) {
        const aiMesh& mesh = *m_scene.mMeshes[m];
        for (unsigned b = 0; b < mesh.mNumBones; ++b) {
            const auto node = m_byName.find(mesh.mBones[b]->mName.C_Str());
            if (node == m_byName.end())
                return Fail(error, std::string("joint ") + mesh.mBones[b]->mName.C_Str() + " names no node");
            // A joint named by several meshes keeps the matrix of the last one.
            m_joints[node->second] = mesh.mBones[b]->mOffsetMatrix;
        }
    }
    if (m_joints.empty()) {
        // Unskinned: every node is a bone of its own primitives.
        m_nSkinFirst = 0;
        m_nSkinCount = int(m_nodes.size());
        return true;
    }
    m_nSkinFirst = m_joints.begin()->first;
    m_nSkinCount = m_joints.rbegin()->first - m_nSkinFirst + 1;
    return true;
}

// Appends one mesh, as placed by one node, to the bucket of its material. Dynamic calls it for
// each reference, so a mesh under two nodes is added twice, once in each place. FindJoints must
// have run, since bone indices depend on its range.
bool cImport::AddPrimitive(const aiMesh& mesh, int node, eMeshChunkBuilder::Dynamic& chunk,
                           std::string* error) {
    if (mesh.mMaterialIndex >= unsigned(MAX_BUCKETS))
        return Fail(error, "more than 32 materials: the dynamic meshes draw 32 buckets");
    // Points and lines are passed over without failing the import.
    if (!(mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE)) return true;
    eMeshChunkBuilder::Bucket& bucket = chunk.buckets[mesh.mMaterialIndex];
    // Every list of a bucket draws the first list's skinned vertices: primitives of one material
    // become one list.
    if (bucket.skinned.empty()) bucket.skinned.emplace_back();
    eMeshChunkBuilder::SkinList& list = bucket.skinned[0];
    const size_t base = list.verts.size();
    if (base + mesh.mNumVertices >= MAX_SKIN_VERTS)
        return Fail(error, "material " + std::to_string(mesh.mMaterialIndex) + " has 3000 vertices or more");
    std::vector<std::vector<Weighted>> weights(mesh.mNumVertices);
    for (unsigned b = 0; b < mesh.mNumBones; ++b) {
        const aiBone& bone = *mesh.mBones[b];
        // FindJoints has already refused any bone without a node, so the lookup finds an entry and
        // the difference is not negative.
        const int index = m_byName[bone.mName.C_Str()] - m_nSkinFirst;
        for (unsigned w = 0; w < bone.mNumWeights; ++w)
            if (bone.mWeights[w].mVertexId < mesh.mNumVertices && bone.mWeights[w].mWeight > 0.0f)
                weights[bone.mWeights[w].mVertexId].push_back({bone.mWeights[w].mWeight, index});
    }
    // Unskinned primitives ride their node, in the model's space.
    aiMatrix4x4 toModel;
    // Climbs to the root, putting each parent on the left: root * parent * node.
    for (int n = node; n >= 0; n = m_nodes[size_t(n)].parent)
        toModel = m_nodes[size_t(n)].node->mTransformation * toModel;
    const bool skinned = mesh.mNumBones > 0;
    // The bone for vertices without weights. A node outside the skin's run takes the nearest end:
    // with first 3 and count 7, node 1 becomes bone 0 and node 12 becomes bone 6.
    const int own = std::clamp(node - m_nSkinFirst, 0, m_nSkinCount - 1);
    for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
        aiVector3D p = mesh.mVertices[i];
        aiVector3D n = mesh.mNormals ? mesh.mNormals[i] : aiVector3D(0, 0, 1);
        if (!skinned) {
            p = toModel * p;
            // The 3x3 part leaves the translation out, which must not move a direction. A scale in
            // the nodes changes the length, hence the normalizing after it.
            n = aiMatrix3x3(toModel) * n;
            n.NormalizeSafe();
        }
        if (!Within(p, DYNAMIC_RANGE))
            return Fail(error, "a vertex lies beyond 32 units of the model's origin");
        eMeshChunkBuilder::SkinVertex v;
        v.position = mVector3(p.x, p.y, p.z);
        v.normal = mVector3(n.x, n.y, n.z);
        if (mesh.mTextureCoords[0]) {
            v.u = mesh.mTextureCoords[0][i].x;
            v.v = mesh.mTextureCoords[0][i].y;
        }
        std::vector<Weighted>& w = weights[i];
        // Heaviest first, so that the cut to four drops the weakest.
        std::sort(w.begin(), w.end(),
                  [](const Weighted& a, const Weighted& b) { return a.weight > b.weight; });
        if (w.size() > 4) w.resize(4);
        if (w.empty()) w.push_back({1.0f, own});
        float sum = 0.0f;
        // Weights are divided by their sum to make one again after a cut: 0.5, 0.3 and 0.1 become
        // 0.556, 0.333 and 0.111. The sum is above zero, because weights of zero or less were left
        // out.
        for (const Weighted& x : w) sum += x.weight;
        v.nBones = int(w.size());
        for (size_t k = 0; k < w.size(); ++k) {
            v.bones[k] = uint8_t(w[k].bone);
            v.weights[k] = w[k].weight / sum;
        }
        list.verts.push_back(v);
    }
    for (unsigned f = 0; f < mesh.mNumFaces; ++f) {
        const aiFace& face = mesh.mFaces[f];
        if (face.mNumIndices != 3) continue;
        // The mesh counts its vertices from 0, the shared list from base: with 120 vertices
        // already there, face 0, 1, 2 becomes 120, 121, 122. The vertex limit keeps the result
        // within 16 bits.
        for (int k = 0; k < 3; ++k) list.indices.push_back(uint16_t(base + face.mIndices[k]));
    }
    return true;
}

// Resamples the animation at a fixed rate and sets a pose for each node in each frame, whether or
// not the file animates that node.
bool cImport::AddAnimation(const aiAnimation& animation, int index, eMeshImporter::Result& result) {
    // assimp gives 0 when the file states no rate; 25 ticks a second is then assumed.
    const double perSecond = animation.mTicksPerSecond > 0.0 ? animation.mTicksPerSecond : 25.0;
    const double seconds = animation.mDuration / perSecond;
    // Both ends count: 2 seconds make 60 steps and 61 frames. An animation of no length still gets
    // two frames.
    const int frames = std::max(2, int(std::lround(seconds * FRAMES_PER_SECOND)) + 1);
    const int nodes = int(m_nodes.size());
    eAnimationBuilder builder(nodes, frames, cTime(TICKS_PER_FRAME));
    std::vector<const aiNodeAnim*> channels(size_t(nodes), nullptr);
    for (unsigned c = 0; c < animation.mNumChannels; ++c) {
        const auto node = m_byName.find(animation.mChannels[c]->mNodeName.C_Str());
        // A channel for an unknown node is ignored; nodes left at null keep their rest pose.
        if (node != m_byName.end()) channels[size_t(node->second)] = animation.mChannels[c];
    }
    for (int n = 0; n < nodes; ++n) {
        aiVector3D scale, position;
        aiQuaternion rotation;
        // The rest pose also fills in for whichever kinds of key a channel lacks. ScaleScene has
        // already scaled it, so it matches the keys.
        m_nodes[size_t(n)].node->mTransformation.Decompose(scale, rotation, position);
        const aiNodeAnim* channel = channels[size_t(n)];
        for (int f = 0; f < frames; ++f) {
            // From frame to the file's ticks: frame 15 at 1000 ticks a second is tick 500.
            const double t = double(f) / FRAMES_PER_SECOND * perSecond;
            if (!channel) {
                builder.SetPose(f, n, PoseOf(position, rotation, scale));
                continue;
            }
            builder.SetPose(f, n,
                            PoseOf(Sample(channel->mPositionKeys, channel->mNumPositionKeys, t, position),
                                   Sample(channel->mRotationKeys, channel->mNumRotationKeys, t, rotation),
                                   Sample(channel->mScalingKeys, channel->mNumScalingKeys, t, scale)));
        }
    }
    const std::string name =
        animation.mName.length ? animation.mName.C_Str() : "Animation" + std::to_string(index + 1);
    eAnimation* built = builder.Build(&m_pool);
    if (!built) return false;
    result.animations.push_back(Keep(built, name.c_str())->GetGUID());
    return true;
}

// The order matters: nodes are numbered first, then named, then the joints are found by name; only
// then can primitives be turned into bone indices. The mesh is built once the buckets give its
// radius and material count.
bool cImport::Dynamic(const std::string& scratch, eMeshImporter::Result& result, std::string* error) {
    Flatten(m_scene.mRootNode, -1, m_nodes);
    if (m_nodes.size() > size_t(MAX_NODES)) return Fail(error, "more than 255 nodes");
    // emplace keeps the first entry, so where names repeat, joints and channels find the node that
    // comes first in the list.
    for (size_t i = 0; i < m_nodes.size(); ++i) m_byName.emplace(m_nodes[i].node->mName.C_Str(), int(i));
    if (!FindJoints(error)) return false;
    eMeshBuilder builder;
    for (const Flat& f : m_nodes)
        builder.AddNode(f.parent, MatrixOf(f.node->mTransformation), f.node->mName.C_Str());
    builder.SetSkin(m_nSkinFirst, m_nSkinCount);
    eMeshChunkBuilder::Dynamic chunk;
    for (size_t n = 0; n < m_nodes.size(); ++n)
        for (unsigned i = 0; i < m_nodes[n].node->mNumMeshes; ++i)
            if (!AddPrimitive(*m_scene.mMeshes[m_nodes[n].node->mMeshes[i]], int(n), chunk, error))
                return false;
    float radius = 0.0f;
    int buckets = 0;
    for (int b = 0; b < MAX_BUCKETS; ++b)
        for (const auto& list : chunk.buckets[b].skinned) {
            // Ends as the highest used bucket plus one: materials 0 and 5 give 6, with the empty
            // ones between counted.
            buckets = b + 1;
            result.nVerts += int(list.verts.size());
            result.nTriangles += int(list.indices.size() / 3);
            for (const auto& v : list.verts) radius = std::max(radius, v.position.Length());
        }
    if (result.nVerts == 0) return Fail(error, "no triangles");
    builder.SetMaterials(uint32_t(std::max<int>(buckets, int(m_scene.mNumMaterials))), radius);
    eDynamicMesh* mesh = builder.BuildDynamic(&m_pool);
    if (!mesh) return Fail(error, "cannot build the mesh");
    // Kept at once, so the destructor frees the mesh if a later step fails.
    Keep(mesh, m_scene.mRootNode->mName.length ? m_scene.mRootNode->mName.C_Str() : "Mesh");
    // Only joints have a matrix in the file; other nodes within the run keep what the builder gave
    // them.
    for (const auto& [node, inverseBind] : m_joints)
        mesh->m_bindMatrices[node - m_nSkinFirst] = MatrixOf(inverseBind);
    if (!eMeshChunkBuilder::Attach(*mesh, chunk, scratch.c_str()))
        return Fail(error, "cannot write " + scratch);
    result.mesh = mesh->GetGUID();
    result.bDynamic = true;
    result.nNodes = int(m_nodes.size());
    for (unsigned a = 0; a < m_scene.mNumAnimations; ++a)
        if (!AddAnimation(*m_scene.mAnimations[a], int(a), result))
            return Fail(error, "cannot build an animation");
    return true;
}

// Each drawn mesh becomes one list and one box, with vertices taken as the file gives them and no
// node transforms. A skipped mesh adds neither, so lists and boxes stay paired by position.
bool cImport::Static(const std::string& scratch, eMeshImporter::Result& result, std::string* error) {
    eMeshChunkBuilder::Static chunk;
    std::vector<mBox> boxes;
    for (unsigned m = 0; m < m_scene.mNumMeshes; ++m) {
        const aiMesh& mesh = *m_scene.mMeshes[m];
        if (!(mesh.mPrimitiveTypes & aiPrimitiveType_TRIANGLE) || mesh.mNumVertices == 0) continue;
        if (mesh.mNumVertices > MAX_LIST_VERTS) return Fail(error, "a material has more than 65536 vertices");
        eMeshChunkBuilder::StaticList list;
        list.nMaterial = uint16_t(mesh.mMaterialIndex);
        // Starts inside out, with corners far beyond any accepted vertex, so that the box comes
        // from the points alone.
        mBox box(mVector3(1e30f, 1e30f, 1e30f), mVector3(-1e30f, -1e30f, -1e30f));
        for (unsigned i = 0; i < mesh.mNumVertices; ++i) {
            const aiVector3D& p = mesh.mVertices[i];
            if (!Within(p, STATIC_RANGE)) return Fail(error, "a vertex lies beyond 256 units of the origin");
            const aiVector3D n = mesh.mNormals ? mesh.mNormals[i] : aiVector3D(0, 0, 1);
            const aiVector3D t = mesh.mTextureCoords[0] ? mesh.mTextureCoords[0][i] : aiVector3D();
            list.verts.push_back({p.x, p.y, p.z, n.x, n.y, n.z, t.x, t.y});
            box.AddPoint(mVector3(p.x, p.y, p.z));
        }
        for (unsigned f = 0; f < mesh.mNumFaces; ++f)
            if (mesh.mFaces[f].mNumIndices == 3)
                for (int k = 0; k < 3; ++k) list.indices.push_back(uint16_t(mesh.mFaces[f].mIndices[k]));
        result.nVerts += int(list.verts.size());
        result.nTriangles += int(list.indices.size() / 3);
        chunk.lists.push_back(std::move(list));
        boxes.push_back(box);
    }
    if (chunk.lists.empty()) return Fail(error, "no triangles");
    eStaticMesh* mesh = eMeshBuilder::BuildStatic(&m_pool, {boxes});
    if (!mesh) return Fail(error, "cannot build the mesh");
    Keep(mesh, m_scene.mRootNode->mName.length ? m_scene.mRootNode->mName.C_Str() : "Mesh");
    mesh->m_nMaterials = std::max(1u, m_scene.mNumMaterials);
    if (!eMeshChunkBuilder::Attach(*mesh, chunk, scratch.c_str()))
        return Fail(error, "cannot write " + scratch);
    result.mesh = mesh->GetGUID();
    return true;
}

bool cImport::Save(const std::string& folder, std::string* error) {
#if defined(KG_FINAL)
    (void)folder;
    return Fail(error, "the Final build writes no records");
#else
    std::error_code code;
    for (const char* sub : {"Meshes", "Animations"})
        std::filesystem::create_directories(std::filesystem::path(folder) / sub, code);
    // Save writes below the data root, so the root is pointed at the folder for the loop and put
    // back afterwards, on failure too.
    const std::string oldRoot = cFileSystem::GetDataRoot();
    cFileSystem::SetDataRoot(folder.c_str());
    bool ok = true;
    for (cObject* object : m_objects) {
        object->SetDirty();
        // After one failure the remaining objects are not saved, but the loop still runs to its
        // end and ok stays false.
        ok = ok && object->Save();
    }
    cFileSystem::SetDataRoot(oldRoot.c_str());
    return ok || Fail(error, "cannot write under " + folder);
#endif
}

}  // namespace

// Reads, scales and checks the range before building anything, so an oversized model fails early
// with a scale to try. Records are saved only when the whole build succeeded.
bool eMeshImporter::Import(const std::string& path, const std::string& folder, uint32_t first, Result* result,
                           std::string* error, float scale) {
    const std::string extension = std::filesystem::path(path).extension().string();
    // Extensions match in all lower or all upper case; a mixed one such as .Obj is refused.
    const bool obj = extension == ".obj" || extension == ".OBJ";
    if (!obj && extension != ".glb" && extension != ".GLB" && extension != ".gltf" && extension != ".GLTF")
        return Fail(error, "not a .glb, .gltf or .obj file: " + path);
    Assimp::Importer importer;
    // Skinned meshes keep at most four weights a vertex; OBJ files get their normals made.
    importer.SetPropertyInteger(AI_CONFIG_PP_LBW_MAX_WEIGHTS, 4);
    // Joining identical vertices also lowers the counts held against the list limits.
    const unsigned steps = aiProcess_Triangulate | aiProcess_JoinIdenticalVertices |
                           aiProcess_LimitBoneWeights | (obj ? aiProcess_GenSmoothNormals : 0u);
    const aiScene* read = importer.ReadFile(path, steps);
    if (!read || !read->mRootNode || (read->mFlags & AI_SCENE_FLAGS_INCOMPLETE))
        return Fail(error,
                    std::string("cannot read ") + path + ": " +
                        (*importer.GetErrorString() ? importer.GetErrorString() : "it holds no scene"));
    // The scene is the importer's until it goes, and this import's alone.
    aiScene* scene = const_cast<aiScene*>(read);
    // Comes before the reach is measured, so the check sees the model at the size it will be
    // stored.
    if (scale != 1.0f) ScaleScene(*scene, scale);
    const float reach = obj ? StaticReach(*scene) : DynamicReach(*scene, scene->mRootNode, aiMatrix4x4());
    const float range = obj ? STATIC_RANGE : DYNAMIC_RANGE;
    // An infinite reach fails here as well, but gets no suggestion, as no scale could bring it
    // within range.
    if (!(reach <= range))
        return Fail(
            error, std::string(obj ? "a vertex lies beyond 256 units of the origin"
                                   : "a vertex lies beyond 32 units of the model's origin") +
                       (std::isfinite(reach) ? "; --scale " + FittingScale(scale, reach, range) + " would fit"
                                             : ""));
    Result local;
    // The results are cleared first; after a failure they may hold the counts gathered so far, so
    // the return value decides.
    Result& out = result ? *result : local;
    out = Result();
    cImport import(*scene, first);
    std::error_code code;
    std::filesystem::create_directories(folder, code);
    // The scratch chunk sits in the output folder, which must therefore exist by now. It is
    // removed whether or not the build succeeded.
    const std::string scratch = (std::filesystem::path(folder) / "import.chunk").string();
    const bool built = obj ? import.Static(scratch, out, error) : import.Dynamic(scratch, out, error);
    std::filesystem::remove(scratch, code);
    return built && import.Save(folder, error);
}
