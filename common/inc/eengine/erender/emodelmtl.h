#pragma once
// The base of the materials that draw model meshes: a material colour, an emissive colour and a
// second vertex shader for meshes without a colour stream, plus the per-mesh routine every model
// material runs (transforms, alpha reference, fade and lighting, on both drawing paths). Type
// "eModelMtl", "Model Material", id 19, abstract. Its record is a version-1 block (only 1 read):
// the eGeomMtl part, the colour and the emissive colour (32-bit each).
//
// "eModelMtlSet", "Model Material Set", id 37: the eGeomMtlSet record inside a version-1 block.
//
// Vertex constants the model programs read: c0-c3 world-view-projection (scaled), c4-c7
// world-view (scaled), c8-c11 world-view (for normals), c23 dequantisation, c24 material colour,
// c28 (alpha, 1, 1, 0), c29 key-light direction in object space, c30 its colour, c31 ambient,
// c34-c37 projection; all matrices transposed.

#include <cstdint>

#include "eengine/erender/egeommtl.h"
#include "mmath/mcolor.h"

class cMemPool;
class cReadBlock;
class eCamera;
class eDrawInfo;
class eMaterialXboxSettings;
class eTexCoordGen;
class mMatrix4;
class mMatrix44;

class eModelMtl : public eGeomMtl {
public:
    static constexpr uint32_t VERSION = 1;

    // DrawMesh flags.
    static constexpr uint32_t MESH_LOAD_TRANSFORMS = 0x1;  // first range of a geom, or a new geom
    static constexpr uint32_t MESH_LIGHT_FIXED = 0x4;      // light on the fixed-function path too
    static constexpr uint32_t MESH_PROJECTION = 0x8;       // projection into c34-c37 (shader path)
    static constexpr uint32_t MESH_UNLIT = 0x10;           // touch no light at all

    static cType* Type();

    explicit eModelMtl(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The eGeomMtl part, both colours and the plain vertex shader; the concrete classes call it
    // before their own fields.
    void CopyFrom(const cBase* source) override = 0;

    // Prepares one mesh range for the indexed draw the caller issues next.
    virtual void DrawMesh(const eDrawInfo& info, const mMatrix4& localToWorld, float positionScale,
                          uint32_t flags, mColor light) = 0;

    // The state block, made in the video pool when missing, filled from the fields: depth, alpha
    // test, blend mode and the constants c23 and c24.
    void BuildStateBlock();
    // The shared body of DrawMesh (see the flags).
    void SetMeshConstants(const eDrawInfo& info, const mMatrix4& localToWorld, float positionScale,
                          uint32_t flags, mColor light);

    // Transform mode with scale waves of exactly value 1 and the other waves exactly 0.
    static bool IsIdentity(const eTexCoordGen& generator);
    // The material's override of this family for the camera's override slot, or the material.
    static eGeomMtl* ForCamera(eGeomMtl* material, const eCamera* camera);
    // The colour-stream shader with a colour stream and the plain one without (the material's
    // shader for a material outside the family).
    static eVertexShader* ChooseShader(const eGeomMtl* material, bool colorStream);
    // The shader for meshes without a colour stream.
    eVertexShader* GetPlainVertexShader() const { return m_pPlainVertexShader; }

    mColor m_color{0xFFFFFFFFu};
    mColor m_emissive{0x00000000u};
    eVertexShader* m_pPlainVertexShader = nullptr;  // not owned, not written

protected:
    // Shader path: c31 = 0, so that flat materials colour exactly c24; nothing on the fixed path.
    static void ClearAmbientConstant();
    // The three shader choices cleared.
    void ClearShaders();
    bool HasAllShaders() const { return m_pVertexShader && m_pPlainVertexShader && m_pPixelShader; }
    // The shader choices cleared, then filled by the settings object when there is one; true when
    // it filled all three.
    bool ConfigureFromSettings(eMaterialXboxSettings* settings);
    // The platform block holding the owned settings object (type id, -1 for none, then its record),
    // read after the fields: a version below 2 is reported and skipped, a record of another class
    // fails the enclosing block.
    void ReadSettingsBlock(cReadBlock& block, cMemPool* pool, eMaterialXboxSettings*& settings,
                           const char* typeName);
#if !defined(KG_FINAL)
    static void WriteSettingsBlock(cFile& file, const eMaterialXboxSettings* settings);
#endif
    // "Material [%s] uses xbox settings type [%s], but it is not configured correctly. ..." for
    // settings that say they are not configured.
    void ReportSettings(const eMaterialXboxSettings* settings) const;

    // Two layers on the fixed stages: stage 0 diffuse x texture, stage 1 adds texture 1 (blends by
    // its alpha, or subtracts it), stage 2 off.
    static void SetLayerStages(bool blend, bool subtract);
    // The sphere map of the view-space normal: u = 0.5 + 0.5 n.x, v = 0.5 - 0.5 n.y.
    static void SphereMapMatrix(mMatrix44& out);
    // Vertex constants c14-c15 (first 14) or c18-c19 of the sphere map.
    static void SetSphereMapConstants(int firstRegister);

private:
    struct Record;
};

// The group of model materials' sets: the eGeomMtlSet record in its own version-1 block.
class eModelMtlSet : public eGeomMtlSet {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit eModelMtlSet(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

private:
    struct Record;
};

// The owned object of class T (type id, then its record) read into the slot; a record of another
// class, or one that does not read, fails the block.
bool eReadOwnedBase(cReadBlock& block, cMemPool* pool, cBase* owner, cBase*& slot, const cType* required);
template <class T>
void eReadOwnedObject(cReadBlock& block, cMemPool* pool, cBase* owner, T*& slot) {
    cBase* object = slot;
    eReadOwnedBase(block, pool, owner, object, T::Type());
    slot = static_cast<T*>(object);
}
