/*
 * Builds engine meshes, heightmaps and static model templates in memory from simple descriptions.
 * For a dynamic mesh the builder gathers nodes, look-ats, colliders and a checked shadow mesh, and
 * BuildDynamic copies them into a new mesh, deriving the bind matrices from the node chain on the
 * way. SetShadow does its sorting and edge matching at once, so BuildDynamic has just finished
 * arrays to copy. The static functions share no state with the builder: BuildStatic makes a box
 * tree per level, BuildHeightmap samples a height function, and BuildStaticModel joins a mesh with
 * its materials and surfaces.
 */
#include "emeshbuilder.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <utility>

#include "ccore/cname.h"
#include "ccore/cnewobject.h"
#include "eengine/emodels/edynamicmesh.h"
#include "eengine/emodels/eheightmaptemplate.h"
#include "eengine/emodels/emeshshadowdata.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/emodels/estaticmodeltemplate.h"
#include "eengine/ephysics/emeshshape.h"
#include "eengine/ephysics/eshape.h"
#include "eengine/ephysics/esurfaceset.h"
#include "eengine/erender/ematerial.h"
#include "mmath/mlimits.h"

// The finished shadow mesh, kept in the builder until BuildDynamic copies it out.
struct eMeshBuilder::Shadow {
    // Entries 0 to 2 count the vertices of each group in GroupOf's numbering, 3 the edges and 4
    // the faces; 5 holds the material. The array goes to eMeshShadowData::Create as it is.
    uint32_t counts[6] = {};
    std::vector<eMeshShadowVertex> verts;  // two-weight records laid over the same 16 bytes
    std::vector<eMeshShadowEdge> edges;
    std::vector<eMeshShadowFace> faces;
};

namespace {

// 0 for object vertices, 1 for one-weight and 2 for two-weight skin vertices.
int GroupOf(const eMeshBuilder::ShadowVertex& v) { return !v.skinned ? 0 : v.matrixB < 0 ? 1 : 2; }

// Starts from a zeroed record, so the run length is 0 until SetShadow fills it in for the first
// vertex of a run.
eMeshShadowVertex Record(const eMeshBuilder::ShadowVertex& v) {
    eMeshShadowVertex r{};
    r.x = v.position.x;
    r.y = v.position.y;
    r.z = v.position.z;
    if (GroupOf(v) == 2) {
        // The second weight is taken as 255 minus the first rather than rounded by itself, so the
        // two add up to exactly 255: a weightA of 0.25 gives 64 and 191.
        eMeshShadowSkinVertex s{r.x,
                                r.y,
                                r.z,
                                uint8_t(v.matrixA),
                                uint8_t(v.matrixB),
                                uint8_t(std::lround(v.weightA * 255.0f)),
                                uint8_t(255 - std::lround(v.weightA * 255.0f))};
        // Both record types fill the same 16 bytes, which lets two-weight vertices sit in the same
        // array as the others.
        std::memcpy(&r, &s, sizeof(r));
    } else {
        r.nIndex = uint8_t(v.matrixA);
    }
    return r;
}

}  // namespace

// BuildDynamic hands out clones, so each shape given to AddCollider still belongs to the builder
// and is deleted here.
eMeshBuilder::~eMeshBuilder() {
    for (eShape* shape : m_colliders) delete shape;
    delete m_pShadow;
}

// The name pointer is kept, not its text, so the string must stay valid until the last
// BuildDynamic. The index returned is what child nodes, look-ats, colliders and SetSkin refer to.
int eMeshBuilder::AddNode(int parent, const mMatrix4& local, const char* name) {
    m_nodes.push_back({parent, local, name});
    return int(m_nodes.size()) - 1;
}

void eMeshBuilder::AddLookAt(const char* name, int node, const mMatrix4& reference) {
    m_lookAts.push_back({name, node, reference});
}

// Writes the node, name and transform into the shape itself and takes ownership, so a shape must
// not be added twice.
void eMeshBuilder::AddCollider(eShape* shape, int node, const char* name, const mMatrix4& local) {
    shape->SetNodeIndex(uint32_t(node));
    shape->SetShapeName(name);
    shape->SetLocalTransform(local);
    m_colliders.push_back(shape);
}

// Just notes the range; the matrices are worked out in BuildDynamic, by which time all nodes from
// first to first + count - 1 must have been added.
void eMeshBuilder::SetSkin(int first, int count) {
    m_nFirstSkin = first;
    m_nSkinCount = count;
}

void eMeshBuilder::SetMaterials(uint32_t count, float radius) {
    m_nMaterials = count;
    m_fRadius = radius;
}

// Starts with the node's own matrix and applies each ancestor's in turn until a parent of -1. For
// a chain 0, 1, 2 the matrix of node 2 is combined with that of node 1, and the result with that
// of node 0.
mMatrix4 eMeshBuilder::GetNodeToModel(int i) const {
    mMatrix4 m = m_nodes[size_t(i)].local;
    for (int p = m_nodes[size_t(i)].parent; p >= 0; p = m_nodes[size_t(p)].parent) {
        // A copy of the product so far, so that m is not both an input and the output of Multiply.
        const mMatrix4 below = m;
        m.Multiply(below, m_nodes[size_t(p)].local);
    }
    return m;
}

// Works on a new Shadow throughout and replaces m_pShadow after all checks have passed, so a
// failed call leaves an earlier shadow mesh as it was.
bool eMeshBuilder::SetShadow(const std::vector<ShadowVertex>& verts, const std::vector<int>& indices,
                             uint32_t material) {
    // Vertices by group, then by node or matrix, so that equal indices form runs.
    std::vector<int> order(verts.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = int(i);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
        const int ga = GroupOf(verts[size_t(a)]), gb = GroupOf(verts[size_t(b)]);
        // Vertices with two weights compare as equal, so the stable sort leaves them in the
        // caller's order; they have no runs to form.
        return ga != gb ? ga < gb : ga < 2 && verts[size_t(a)].matrixA < verts[size_t(b)].matrixA;
    });
    std::vector<int> remap(verts.size());
    auto* shadow = new Shadow;
    for (size_t k = 0; k < order.size(); ++k) {
        const ShadowVertex& v = verts[size_t(order[k])];
        // The caller's indices refer to the unsorted vertices; remap leads from there to the
        // sorted place and is applied to each face below.
        remap[size_t(order[k])] = int(k);
        ++shadow->counts[GroupOf(v)];
        shadow->verts.push_back(Record(v));
    }
    // Run lengths in the first vertex of each run of the first two groups.
    const uint32_t single = shadow->counts[0] + shadow->counts[1];
    for (uint32_t i = 0; i < single;) {
        uint32_t end = i + 1;
        // A run stops at the end of its group, because the same index means a node in the first
        // group and a bind matrix in the second. It also stops at 0xFFFF vertices, the most the
        // 16-bit run length can hold. Node indices 0, 0, 0, 2, 2 give a run of 3 at vertex 0 and a
        // run of 2 at vertex 3.
        const uint32_t groupEnd = i < shadow->counts[0] ? shadow->counts[0] : single;
        while (end < groupEnd && shadow->verts[end].nIndex == shadow->verts[i].nIndex && end - i < 0xFFFF)
            ++end;
        shadow->verts[i].nRun = uint16_t(end - i);
        i = end;
    }
    // Each directed edge of a face; a closed mesh meets every edge once in each direction.
    std::map<std::pair<int, int>, int> directed;
    const int faces = int(indices.size() / 3);
    bool ok = indices.size() % 3 == 0;
    for (int f = 0; ok && f < faces; ++f) {
        eMeshShadowFace face{};
        for (int j = 0; j < 3; ++j) {
            const int v = indices[size_t(f * 3 + j)];
            ok = ok && v >= 0 && size_t(v) < verts.size();
            // Once an index has failed the check, remap is no longer read and the loops end.
            face.nVerts[j] = int16_t(ok ? remap[size_t(v)] : 0);
        }
        // The emplace fails when another face already runs along this edge in the same direction,
        // which happens when neighbours are wound differently or more than two faces share an
        // edge.
        for (int j = 0; ok && j < 3; ++j)
            ok = directed.emplace(std::pair(face.nVerts[j], face.nVerts[(j + 1) % 3]), f).second;
        shadow->faces.push_back(face);
    }
    for (const auto& [edge, face] : directed) {
        if (!ok) break;
        const auto twin = directed.find({edge.second, edge.first});
        ok = twin != directed.end();
        // Each edge appears in the map once per direction and is stored from the one that starts
        // at the lower vertex. Its first face runs from the lower to the higher vertex and its
        // second face the other way. A tetrahedron has 12 directed edges and stores 6.
        if (ok && edge.first < edge.second)
            shadow->edges.push_back(
                {{int16_t(edge.first), int16_t(edge.second)}, {uint16_t(face), uint16_t(twin->second)}});
    }
    if (!ok) {
        delete shadow;
        return false;
    }
    shadow->counts[3] = uint32_t(shadow->edges.size());
    shadow->counts[4] = uint32_t(shadow->faces.size());
    shadow->counts[5] = material;
    delete m_pShadow;
    m_pShadow = shadow;
    return true;
}

eDynamicMesh* eMeshBuilder::BuildDynamic(cMemPool* pool) const {
    auto* mesh = static_cast<eDynamicMesh*>(cNewObject<eDynamicMesh>(pool, nullptr));
    mesh->m_nMaterials = m_nMaterials;
    mesh->m_fRadius = m_fRadius;
    mesh->m_nFirstSkinNode = int16_t(m_nFirstSkin);
    eMeshNode node;
    for (const Node& n : m_nodes) {
        node.m_nParent = n.parent;
        node.m_local = n.local;
        node.m_name = cName(n.name);
        mesh->nodes.Add(node);
    }
    for (int i = 0; i < m_nSkinCount; ++i) {
        mMatrix4 bind;
        // Uses the local matrices as they stand now, so the nodes' pose at build time is the bind
        // pose.
        bind.SetInverse(GetNodeToModel(m_nFirstSkin + i));
        mesh->m_bindMatrices.Add(bind);
    }
    eMeshLookAt lookAt;
    for (const LookAt& l : m_lookAts) {
        lookAt.m_name = cName(l.name);
        lookAt.m_nNode = uint32_t(l.node);
        lookAt.m_reference = l.reference;
        mesh->m_lookAts.Add(lookAt);
    }
    // Cloned rather than handed over, so the builder can build again and its destructor can still
    // delete its own shapes.
    for (const eShape* shape : m_colliders)
        mesh->m_colliders.Add(static_cast<eShape*>(shape->Clone(pool, mesh)));
    if (m_pShadow) {
        eMeshShadowData* data = eMeshShadowData::Create(pool, m_pShadow->counts);
        // Create was given the same counts, so the arrays it made match these sizes. The empty
        // checks avoid a memcpy from the null pointer an empty vector may return.
        if (data && !m_pShadow->verts.empty())
            std::memcpy(data->pVerts, m_pShadow->verts.data(),
                        m_pShadow->verts.size() * sizeof(eMeshShadowVertex));
        if (data && !m_pShadow->edges.empty())
            std::memcpy(data->pEdges, m_pShadow->edges.data(),
                        m_pShadow->edges.size() * sizeof(eMeshShadowEdge));
        if (data && !m_pShadow->faces.empty())
            std::memcpy(data->pFaces, m_pShadow->faces.data(),
                        m_pShadow->faces.size() * sizeof(eMeshShadowFace));
        mesh->SetShadowData(data);
    }
    return mesh;
}

namespace {

// The tree over boxes: breadth first, each node's children stored together after it.
// Leaves name their batch by its index in the mesh's list of every level's batches.
void BuildTree(eStaticMeshLod& lod, const std::vector<mBox>& batches, uint32_t firstBatch) {
    struct Range {
        std::vector<int> batches;
    };
    std::vector<Range> ranges(1);
    for (size_t i = 0; i < batches.size(); ++i) ranges[0].batches.push_back(int(i));
    // The list grows while it is walked, hence the index and the fresh size test. A range's place
    // in it is also its node's index in the level. The loop ends because a range of two or more
    // boxes is split into smaller, non-empty ones.
    for (size_t n = 0; n < ranges.size(); ++n) {
        // A copy, since the push_back below may move the ranges in memory.
        std::vector<int> items = ranges[n].batches;
        eStaticMeshLodNode node;
        mBox box;
        box.SetEmpty();
        for (int b : items) box.Merge(batches[size_t(b)]);
        // A level without batches still gets one node, with an empty box and neither a batch nor
        // children.
        if (items.size() == 1) {
            node.nTriListStart = uint16_t(firstBatch + uint32_t(items[0]));
        } else if (items.size() > 1) {
            mVector3 size;
            box.GetSize(size);
            // Splits along the longest side of the box; on a tie x goes before y and y before z.
            const int axis = size.x >= size.y && size.x >= size.z ? 0 : size.y >= size.z ? 1 : 2;
            std::sort(items.begin(), items.end(), [&](int a, int b) {
                mVector3 ca, cb;
                batches[size_t(a)].GetCenter(ca);
                batches[size_t(b)].GetCenter(cb);
                return ca[axis] < cb[axis];
            });
            const size_t k = std::min<size_t>(3, items.size());
            // The low bits hold the index of the first child and the top three bits tell which
            // children exist. A root with 7 boxes has its children from node 1 on and gets 0xE001;
            // with 2 boxes it gets 0xC001. Child indices must stay below 0x2000 to keep clear of
            // those bits.
            node.m_nChildren = uint16_t(ranges.size());
            for (size_t c = 0; c < k; ++c) {
                node.m_nChildren |= uint16_t(0x8000 >> c);
                Range child;
                // Cuts the sorted boxes into k parts of nearly equal size: 7 boxes give parts of
                // 2, 2 and 3. As k is at most the number of boxes, no part is empty.
                child.batches.assign(items.begin() + long(items.size() * c / k),
                                     items.begin() + long(items.size() * (c + 1) / k));
                ranges.push_back(child);
            }
        }
        // Nodes and boxes are added in step, so a node and its box share one index.
        lod.m_nodes.Add(node);
        lod.m_boxes.Add(box);
    }
}

}  // namespace

eStaticMesh* eMeshBuilder::BuildStatic(cMemPool* pool, const std::vector<std::vector<mBox>>& levels,
                                       eMeshShape* collision) {
    auto* mesh = static_cast<eStaticMesh*>(cNewObject<eStaticMesh>(pool, nullptr));
    mesh->m_nMaterials = 1;
    uint32_t first = 0;
    for (const std::vector<mBox>& batches : levels) {
        eStaticMeshLod lod;
        mesh->m_lods.Add(lod);
        // BuildTree must fill the level inside m_lods, not the local one that was added.
        eStaticMeshLod& added = mesh->m_lods[mesh->m_lods.GetSize() - 1];
        added.m_nBatches = uint32_t(batches.size());
        added.m_nFirstBatch = first;
        BuildTree(added, batches, first);
        // Batch numbers run on through the levels: with 3 and 2 batches the second level starts at
        // 3 and its leaves name batches 3 and 4.
        first += uint32_t(batches.size());
    }
    mesh->SetCollision(collision);
    return mesh;
}

eHeightmapTemplate* eMeshBuilder::BuildHeightmap(cMemPool* pool, int tiles, float spacing,
                                                 const std::function<float(float x, float y)>& height) {
    auto* t = static_cast<eHeightmapTemplate*>(cNewObject<eHeightmapTemplate>(pool, nullptr));
    t->m_nTiles = uint32_t(tiles);
    // Samples along one side: each tile spans 4 steps and neighbours share their border, so 2
    // tiles have 9.
    t->m_nSamples = uint32_t(4 * tiles + 1);
    t->m_fSpacing = spacing;
    t->m_tiles.SetSize(tiles * tiles, eHeightmapTile());
    t->CreateShape();
    // The heights live in the shape, so CreateShape has to come first.
    cArray<float>& heights = t->m_pShape->GetHeights();
    const int half = tiles / 2;
    // The limits start the wrong way round so that the first sample replaces both.
    t->m_fMaxHeight = -mFLOAT_MAX;
    t->m_fMinHeight = mFLOAT_MAX;
    for (int y = 0; y < tiles; ++y)
        for (int x = 0; x < tiles; ++x) {
            eHeightmapTile& tile = t->m_tiles[x + y * tiles];
            tile.fMinHeight = mFLOAT_MAX;
            tile.fMaxHeight = -mFLOAT_MAX;
            for (int i = 0; i < eHeightmapShape::TILE_SAMPLES; ++i) {
                // A tile stores 5 samples per row, its border included, so the height function is
                // asked twice for a shared border and should give the same value both times. With
                // 2 tiles and a spacing of 1, tile 0 covers -4 to 0 and tile 1 covers 0 to 4.
                const float wx = float(i % 5) * spacing + float(x - half) * 4.0f * spacing,
                            wy = float(i / 5) * spacing + float(y - half) * 4.0f * spacing,
                            z = height(wx, wy);
                heights[(x + y * tiles) * eHeightmapShape::TILE_SAMPLES + i] = z;
                tile.fMinHeight = std::min(tile.fMinHeight, z);
                tile.fMaxHeight = std::max(tile.fMaxHeight, z);
            }
            t->m_fMinHeight = std::min(t->m_fMinHeight, tile.fMinHeight);
            t->m_fMaxHeight = std::max(t->m_fMaxHeight, tile.fMaxHeight);
        }
    return t;
}

eStaticModelTemplate* eMeshBuilder::BuildStaticModel(cMemPool* pool, eStaticMesh* mesh,
                                                     eMaterialSet* materials, eSurfaceSet* surfaces) {
    auto* t = static_cast<eStaticModelTemplate*>(cNewObject<eStaticModelTemplate>(pool, nullptr));
    t->m_hMesh = mesh;
    t->m_hMaterialSet = materials;
    t->m_hSurfaceSet = surfaces;
    // Comes last because the template is initialised from the mesh set above, with one distance
    // per level.
    t->Initialize(pool, false);
    return t;
}
