#pragma once
// The loaded description of one kind of animated model: the dynamic mesh it draws, the skins its
// models may wear, the partial-body channel count, a look-at template per look-at definition of the
// mesh, the nodes game code may override, the physics controllers each model owns and the state
// controller that keeps collider bodies on their nodes, with the pass-fade and shadow distances.
// The fade settings are the inherited dynamic-geom template's.
//
// Type "eDynamicModelTemplate", "Dynamic Model Template", id 44, parent eDynamicGeomTemplate. Record,
// version 19 (16 to 19 read): the eDynamicGeomTemplate record; the mesh reference; the skins (u32
// count, then references); m_bFlag (bool); m_fPassFadeDistance (f32); m_nPartialChannels (u32); the
// look-at templates (cBaseArray); the override names (u32 count, then names); m_bLightNotShared
// (bool); in 16 to 18 an f32 for the inherited near fade distance; the controller templates
// (cBaseArray); m_fShadowLength (f32); in 17 and 18 a bool for the inherited hide-below-camera
// flag; in 18 an i32 for the inherited fade axes; then the state controller as an embedded object
// (or none). Counts are checked against the bytes left, and items of another class fail the read.
// A successful read runs Initialize.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cbasearray.h"
#include "ccore/chandle.h"
#include "ccore/cname.h"
#include "eengine/emodels/edynamicmodellookattemplate.h"
#include "eengine/ephysics/ephysicscontrollertemplate.h"
#include "eengine/eworld/egeomtemplate.h"

class cReadBlock;
class eDynamicMesh;
class eSkin;

class eDynamicModelTemplate : public eDynamicGeomTemplate {
public:
    static constexpr uint32_t VERSION = 19;
    static constexpr uint32_t OLDEST_VERSION = 16;

    static cType* Type();

    explicit eDynamicModelTemplate(cBase* owner = nullptr);
    // The state controller template, then the arrays (which delete what they own).
    ~eDynamicModelTemplate() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Gives every controller template the mesh (creating a keyframed state controller template
    // when there is none), then, once the mesh is loaded, sizes and names the look-at templates and
    // finds the override nodes (-1 for a name the mesh lacks).
    void Initialize(cMemPool* pool, bool callBase) override;
    // The cObject visit, then the mesh, every skin, look-at template and controller template (null
    // entries skipped); not the state controller template.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The dynamic-geom template part, then every field; owned objects are cloned.
    void CopyFrom(const cBase* source) override;
    // eDynamicModel.
    cType* GetInstanceType() const override;

    eDynamicMesh* GetMesh() const;
    int GetNumSkins() const { return m_skins.GetSize(); }
    // Skin i; null outside the list or for a gone skin.
    eSkin* GetSkin(int i) const;
    float GetPassFadeDistance() const { return m_fPassFadeDistance; }
    float GetShadowLength() const { return m_fShadowLength; }
    uint32_t GetNumPartialChannels() const { return m_nPartialChannels; }
    bool GetFlag() const { return m_bFlag; }
    bool IsLightNotShared() const { return m_bLightNotShared; }
    int GetNumLookAts() const { return m_lookAts.GetSize(); }
    // Look-at template i; null for an empty entry.
    eDynamicModelLookAtTemplate* GetLookAt(int i) const { return m_lookAts.GetAt(i); }
    int GetNumControllers() const { return m_controllers.GetSize(); }
    ePhysicsControllerTemplate* GetController(int i) const { return m_controllers.GetAt(i); }
    ePhysicsControllerTemplate* GetStateController() const { return m_pStateController; }
    int GetNumOverrideNodes() const { return m_overrideNodes.GetSize(); }
    // The mesh's node of override i; -1 when the mesh has none of that name.
    int GetOverrideNode(int i) const { return m_overrideNodes[i]; }

    cHandleT<eDynamicMesh> m_hMesh;
    cArray<cHandleT<eSkin>> m_skins;
    // The extra passes of multipass materials fade out here, over the inherited fade range.
    float m_fPassFadeDistance = 1000.0f;
    // Length of the shadow-volume extrusion.
    float m_fShadowLength = 3.0f;
    uint32_t m_nPartialChannels = 0;
    // Stored, copied and written; nothing reads it.
    bool m_bFlag = false;
    // Models carry DGF_LIGHTNOTSHARED: models attached to them sample their own light.
    bool m_bLightNotShared = false;
    cBaseArray<eDynamicModelLookAtTemplate> m_lookAts;
    cBaseArray<ePhysicsControllerTemplate> m_controllers;
    ePhysicsControllerTemplate* m_pStateController = nullptr;
    cArray<cName> m_overrideNodeNames;
    // Computed, never stored.
    cArray<int16_t> m_overrideNodes;

private:
    bool ReadBody(cReadBlock& block, uint32_t version, cMemPool* pool);
    void NameLookAts(const eDynamicMesh& mesh);
    void FindOverrideNodes(const eDynamicMesh& mesh);
};
