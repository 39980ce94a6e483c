#pragma once
// Builds meshes for tests, benchmarks, fuzz seeds and demo content. Dynamic meshes come from a node
// list (parents before children), with bind matrices that are the inverse node-to-model matrices of
// a run of skin nodes (so that the skinning palette at the bind pose is the identity), look-ats,
// collider shapes and a shadow mesh made from a closed indexed triangle mesh. Static meshes come
// from the boxes of each level's batches, over which a box tree is built: at most three children
// per node, stored after their node.

#include <cstdint>
#include <functional>
#include <vector>

#include "mmath/mbox.h"
#include "mmath/mmatrix4.h"
#include "mmath/mvector3.h"

class cMemPool;
class eDynamicMesh;
class eHeightmapTemplate;
class eMaterialSet;
class eStaticModelTemplate;
class eSurfaceSet;
class eMeshShape;
class eShape;
class eStaticMesh;

class eMeshBuilder {
public:
    // A shadow-mesh vertex: on a node (matrixB < 0 and not skinned), on one bind matrix (skinned,
    // matrixB < 0) or on two (skinned, with weightA for matrixA and the rest for matrixB).
    struct ShadowVertex {
        mVector3 position;
        bool skinned = false;
        int matrixA = 0;
        int matrixB = -1;
        float weightA = 1.0f;
    };

    eMeshBuilder() = default;
    eMeshBuilder(const eMeshBuilder&) = delete;
    eMeshBuilder& operator=(const eMeshBuilder&) = delete;
    // Deletes the colliders not handed to a mesh.
    ~eMeshBuilder();

    // The new node's index; parent -1 for the root.
    int AddNode(int parent, const mMatrix4& local, const char* name);
    void AddLookAt(const char* name, int node, const mMatrix4& reference);
    // Takes the shape (made in the pool the mesh is built in), hung on the node.
    void AddCollider(eShape* shape, int node, const char* name, const mMatrix4& local);
    // Bind matrices for count nodes from first on.
    void SetSkin(int first, int count);
    // The shadow mesh from a closed triangle mesh (three indices per triangle, wound alike); false,
    // nothing kept, for an edge that does not have exactly two faces or an index out of range.
    bool SetShadow(const std::vector<ShadowVertex>& verts, const std::vector<int>& indices,
                   uint32_t material);
    void SetMaterials(uint32_t count, float radius);

    // A new dynamic mesh in the pool, with everything added so far; the builder keeps its lists
    // (colliders are cloned).
    eDynamicMesh* BuildDynamic(cMemPool* pool) const;
    // The node-to-model matrix of node i: the product of the local matrices up to the root.
    mMatrix4 GetNodeToModel(int i) const;

    // A static mesh with one level per list of batch boxes and, when given, the collision shape.
    static eStaticMesh* BuildStatic(cMemPool* pool, const std::vector<std::vector<mBox>>& levels,
                                    eMeshShape* collision = nullptr);
    // A heightmap template of tiles x tiles tiles, samples the spacing apart, whose shape holds the
    // heights the function gives at each sample's x and y (the grid centred on the origin); each
    // tile's span is its samples', the highest and lowest the grid's. The shape names the template
    // once the template has a handle (CreateShape again after registering it).
    static eHeightmapTemplate* BuildHeightmap(cMemPool* pool, int tiles, float spacing,
                                              const std::function<float(float x, float y)>& height);
    // A static model template of the mesh, the material set and the surface set (either may be
    // null), initialised: one distance per level.
    static eStaticModelTemplate* BuildStaticModel(cMemPool* pool, eStaticMesh* mesh, eMaterialSet* materials,
                                                  eSurfaceSet* surfaces);

private:
    struct Node {
        int parent;
        mMatrix4 local;
        const char* name;
    };
    struct LookAt {
        const char* name;
        int node;
        mMatrix4 reference;
    };
    struct Shadow;

    std::vector<Node> m_nodes;
    std::vector<LookAt> m_lookAts;
    std::vector<eShape*> m_colliders;
    int m_nFirstSkin = 0;
    int m_nSkinCount = 0;
    uint32_t m_nMaterials = 1;
    float m_fRadius = 1.0f;
    Shadow* m_pShadow = nullptr;
};
