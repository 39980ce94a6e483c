#pragma once
// A cell of a map: bounds and a BSP tree that decide which points lie inside it, the portals that
// join it to its neighbours (each with a visibility entry), fluid volumes, an optional light grid,
// a static model, an environment and, for a container room, a tree of child rooms. While it is in
// a world it keeps a ring of links to the geoms and volumes whose spheres reach into it; links
// come from two fixed pools. Primary thread only.
//
// Type "eRoom", "Room", id 540, folder "Rooms", extension "rm", flags 3. Its record is a version-4
// block (versions 1 to 4 read): the cObject part, the room flags, the bounds, the BSP tree (an
// owned object; versions 1-3 hold its two arrays inline), the portals, the kept room handle, the
// room tree, the material handles, the visibility entries, the frame, the second references, the
// mesh template, the fluid volumes (versions 1 and 4 as owned objects; 2 and 3 a count and their
// room blocks), the light grid (versions 3 and 4) and the model (a flag, then the object).

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cbasearray.h"
#include "ccore/cgroupt.h"
#include "ccore/chandle.h"
#include "ccore/cobject.h"
#include "eengine/eworld/efluidvolume.h"
#include "eengine/eworld/eroomtree.h"
#include "mmath/mbox.h"
#include "mmath/mmatrix4.h"

class cReadBlock;
class eBspTree;
class eCamera;
class eCameraBins;
class eGeom;
class eLightGrid;
class eMaterial;
class ePortal;
class eRoomEnvironment;
class eRoomGeomLink;
class eRoomSet;
class eRoomVolumeLink;
class eStaticGeom;
class eVolume;
class eVolumeQuery;
class eWorld;
class mFrustum;
class mSphere;
class mVector3;

class eRoom : public cObject {
public:
    static constexpr uint32_t VERSION = 4;
    static constexpr uint32_t OLDEST = 1;
    static constexpr const char* TYPE_DIRECTORY = "Rooms";
    static constexpr const char* TYPE_EXTENSION = "rm";
    static constexpr uint32_t TYPE_FLAGS = 3;
    // Room flags: the room has child rooms; the portal walk does not step back into the room it
    // came from.
    static constexpr uint32_t RF_CONTAINER = 0x1;
    static constexpr uint32_t RF_NOWALKBACK = 0x2;
    // A geom lives in at most 7 rooms, a volume in at most 3.
    static constexpr int MAX_GEOM_ROOMS = 7;
    static constexpr int MAX_VOLUME_ROOMS = 3;
    // Portals past the first 15 are never walked through.
    static constexpr int MAX_VIS_PORTALS = 15;

    static cType* Type();

    explicit eRoom(cBase* owner = nullptr);
    eRoom(const eRoom&) = delete;
    eRoom& operator=(const eRoom&) = delete;
    // Frees the tree, fluid volumes, light grid and model.
    ~eRoom() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Versions 1 to 4; then Initialize without the base. A visibility array whose size differs
    // from the portals' fails the read.
    bool Read(cFile& file, cMemPool* pool) override;
    // The model made from the mesh template, at the room's frame.
    void Initialize(cMemPool* pool, bool callBase) override;
    // The base visit, then the portals, child rooms, kept room, materials, second references,
    // environment and mesh template.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The serialised fields, with a tree, fluid volumes, light grid and model of the copy's own;
    // never the source's world, set, rings or links.
    void CopyFrom(const cBase* source) override;

    // Attaches to the portals, joins the world's room ring, adds the child rooms.
    void AddToWorld(eWorld* world, eRoomSet* roomSet);
    // Hands every linked geom and volume back to the world, then leaves it in the reverse order.
    void RemoveFromWorld(eWorld* world);

    // The child (for a container) or this room when it holds the point; null otherwise.
    eRoom* FindRoomAt(const mVector3& point);
    // A radius about the point within which FindRoomAt gives this room for every point (no
    // children, inside the bounds and the tree's cell, short of rounding); 0 when there is none.
    float GetInsideClearance(const mVector3& point) const;
    // True when the point lies in a fluid volume of the room or in a linked dynamic fluid.
    bool IsPointInFluid(const mVector3& point) const;

    // What rooms ask the models: whether a handle names a static model template, the room's model
    // made from one, the class a stored model must have, and whether a geom is a dynamic fluid
    // holding a point. The models install them at start-up; until then no handle names a template,
    // a stored model is skipped and no geom is a dynamic fluid.
    struct ModelHooks {
        bool (*pIsStaticModelTemplate)(cHandle hTemplate);
        eStaticGeom* (*pCreateStaticModel)(cHandle hTemplate, cBase* owner);
        bool (*pIsPointInDynamicFluid)(const eGeom* geom, const mVector3& point);
        cType* (*pStaticModelType)();
    };
    static void SetModelHooks(const ModelHooks& hooks) { s_modelHooks = hooks; }
    // The room's own environment; without one, the set's when asked, else the world's default.
    cHandle GetRoomEnvironment(bool useRoomSet) const;
    // The sign of visibility entry n: the room lies on portal n's back side.
    bool IsPortalFlipped(int portal) const;

    // Links the geom into this room and the rooms its sphere reaches through portals; false (no
    // links) when it would reach more than 7 or the pool ran out. True, unlinked, for an invisible
    // geom or a negative radius.
    bool AddGeom(eGeom* geom, const mSphere& sphere);
    // Unlinks the geom everywhere and clears its primary room, which must be this room.
    void RemoveGeom(eGeom* geom);
    // As AddGeom, for a volume: its active flag, at most 3 rooms, portals by the sphere alone.
    bool AddVolume(eVolume* volume, const mSphere& sphere);
    void RemoveVolume(eVolume* volume);
    // Every linked geom and volume moves to the world's rings (only while in a world).
    void RemoveAllContents();
    // TestQuery of each linked volume.
    void QueryVolumes(int stamp, eVolumeQuery* query, uint64_t filterId);

    // Culls the linked geoms, the model and once per stamp the environment.
    void CullContents(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, int redrawCount,
                      eMaterial* const* redrawMaterials, float fade);
    // The portal walk: this room's contents, then the rooms seen through its portals, each with
    // the frustum narrowed to the opening.
    void Cull(int stamp, eCamera* camera, eCameraBins* bins, const mFrustum* frustum, const mVector3& eye,
              const ePortal* entryPortal, eRoom* previousRoom, int redrawCount,
              eMaterial* const* redrawMaterials, float fade);

    bool IsTraversing() const { return m_bTraversing; }
    // The collision iterator's mark while its portal walk is inside the room.
    void SetTraversing(bool traversing) { m_bTraversing = traversing; }
    // The stamp of the last cull or query that visited the room's contents.
    int GetQueryStamp() const { return m_nQueryStamp; }
    void SetQueryStamp(int stamp) { m_nQueryStamp = stamp; }
    eRoomSet* GetRoomSet() const { return m_pRoomSet; }
    eWorld* GetWorld() const { return m_pWorld; }
    uint32_t GetRoomFlags() const { return m_nRoomFlags; }
    const mBox& GetBounds() const { return m_bounds; }
    const mMatrix4& GetFrame() const { return m_frame; }
    eBspTree* GetBspTree() const { return m_pBspTree; }
    eLightGrid* GetLightGrid() const { return m_pLightGrid; }
    // The room's static model (an eStaticModel); null without one.
    eStaticGeom* GetModel() const { return m_pModel; }
    int GetNumPortals() const { return hPortals.GetSize(); }
    ePortal* GetPortal(int index) const;
    const cArray<cHandle>& GetPortalHandles() const { return hPortals; }
    int16_t GetVisFlags(int index) const { return visFlags[index]; }
    const eRoomTree& GetRoomTree() const { return m_roomTree; }
    int GetNumFluidVolumes() const { return m_fluidVolumes.GetSize(); }
    eFluidVolume* GetFluidVolume(int i) const { return m_fluidVolumes.GetAt(i); }
    eRoomGeomLink* GetFirstGeomLink() const { return m_pGeomList; }
    eRoomVolumeLink* GetFirstVolumeLink() const { return m_pVolumeList; }

    // For tools and tests: the shape, portals and children as built elsewhere (the room lies in a
    // pool). The tree becomes the room's; false when the arrays cannot be stored.
    void SetFrame(const mMatrix4& frame) { m_frame = frame; }
    void SetShape(uint32_t roomFlags, const mBox& bounds, eBspTree* tree);
    // The grid (in the room's pool) becomes the room's; the previous one is freed.
    void SetLightGrid(eLightGrid* grid);
    bool SetPortals(const cHandle* portals, const int16_t* vis, int count);
    eRoomTree& GetRoomTreeForEdit() { return m_roomTree; }
    void AddFluidVolume(eFluidVolume* fluidVolume) { m_fluidVolumes.Add(fluidVolume); }
    void SetEnvironment(cHandle environment) { m_hEnvironment = environment; }
    // The static model template of the room's own geometry (Initialize makes the model).
    void SetMeshTemplate(cHandle meshTemplate) { hMeshTemplate = meshTemplate; }

    // The game's data attached to this room: a linked object's handle and the game object that
    // carries it (a null instance unlinks). Kept for the game; the engine does not use them.
    void SetInstanceLink(cHandle link, cObject* instance) {
        m_hInstanceLink = link;
        m_pInstance = instance;
    }
    cHandle GetInstanceLink() const { return m_hInstanceLink; }
    cObject* GetInstance() const { return m_pInstance; }

private:
    friend class eWorld;

    void ReadBody(cReadBlock& block, cMemPool* pool);
    // The geoms linked here lose the clearance the world keeps for them: the room's shape changed.
    void ForgetClearances();
    bool ReadFluidVolumes(cReadBlock& block, cMemPool* pool);
    void ReadModel(cReadBlock& block, cMemPool* pool);
    void FreeOwned();
    // What differs between geom and volume links: the pool, the rings, the limit and the texts.
    struct cGeomLinks;
    struct cVolumeLinks;
    // AddGeom and AddVolume: unlink, spread from this room, keep the links or drop them all.
    template <class K>
    bool Place(typename K::Object* object, const mSphere& sphere);
    // The spread; count is the rooms linked so far.
    template <class K>
    void Spread(int stamp, typename K::Object* object, const mSphere& sphere, eRoom* previous, int& count);
    // Every link of the object, from both rings, back to the pool.
    template <class K>
    static void UnlinkAll(typename K::Object* object);
    // RemoveGeom and RemoveVolume.
    template <class K>
    void Remove(typename K::Object* object);
    // RemoveAllContents for one kind: each linked object to the world's ring.
    template <class K>
    void HandBack();

    mMatrix4 m_frame;
    uint32_t m_nRoomFlags = 0;
    mBox m_bounds;
    eBspTree* m_pBspTree = nullptr;
    cArray<cHandle> hPortals;
    cArray<int16_t> visFlags;
    cHandle m_hRoom;
    eRoomTree m_roomTree;
    cBaseArray<eFluidVolume> m_fluidVolumes{this};
    cArray<cHandle> m_materials;
    cArray<cHandle> m_references;
    cHandle m_hEnvironment;
    cHandle m_hInstanceLink;
    cObject* m_pInstance = nullptr;
    cHandle hMeshTemplate;
    int m_nQueryStamp = 0;
    bool m_bTraversing = false;
    eRoomSet* m_pRoomSet = nullptr;
    eWorld* m_pWorld = nullptr;
    eLightGrid* m_pLightGrid = nullptr;
    eRoom* m_pWorldPrev = nullptr;
    eRoom* m_pWorldNext = nullptr;
    eRoomGeomLink* m_pGeomList = nullptr;
    eRoomVolumeLink* m_pVolumeList = nullptr;
    eStaticGeom* m_pModel = nullptr;

    static inline ModelHooks s_modelHooks = {};
};

// The group of eRoom: id 541, "RoomGroup".
cGROUP_CLASS(eRoomGroup, eRoom, 541);
