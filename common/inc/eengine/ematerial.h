#pragma once
// The material base: blend mode, two textures, the built-in shader nodes and the state block the
// concrete class prepares, with the process-wide current material. Type "eMaterial", "Material",
// id 16, folder "Materials", extension "mtl", flags 5 (own files), abstract. Its record is a
// version-1 block (only 1 read): the cObject part, then the blend mode (32-bit); the textures are
// written by the concrete classes that use them.
//
// Material sets group the materials of one model or geometry: "eMaterialSet", "Material Set",
// id 35, folder "MaterialSets", extension "ms", flags 5, made only as a subclass; its record is a
// version-1 block holding the material list (a count, then each handle's reference).

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/cgroupt.h"
#include "ccore/chandle.h"
#include "ccore/cobject.h"

class eCamera;
class ePixelShader;
class eStateBlock;
class eTexture;
class eVertexShader;
class eWorld;

class eMaterial : public cObject {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr const char* TYPE_DIRECTORY = "Materials";
    static constexpr const char* TYPE_EXTENSION = "mtl";
    static constexpr uint32_t TYPE_FLAGS = 5;
    static constexpr int NUM_TEXTURES = 2;

    static cType* Type();

    explicit eMaterial(cBase* owner = nullptr);
    // Deletes the state block through its pool.
    ~eMaterial() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Itself, then both textures.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // Each concrete class copies through this base copy: the cObject part, blend mode, both
    // textures, both shader nodes and the state block's contents (made in this material's pool when
    // only the source has one; nothing when the source has none).
    void CopyFrom(const cBase* source) override = 0;

    // Sets the device up for geometry drawn with this material, and puts it back.
    virtual void Begin(eCamera* camera, eWorld* world) = 0;
    virtual void End() = 0;

    // The current material. Select does nothing for the current one; otherwise it ends the current
    // one, prepares this material's view-dependent textures for the camera, makes it current and
    // begins it.
    void Select(eCamera* camera, eWorld* world);
    // Ends the current material, if any, and forgets it.
    static void EndCurrent();
    static eMaterial* GetCurrent() { return s_pCurrent; }
    // Forgets the current material without ending it, and the camera of the view textures.
    static void ClearCurrent();

    // For texture 0 and 1 that are view-dependent: unbound first from every stage when the camera
    // is not the one they were last prepared for, then bound to stage 0 or 1 for this camera.
    void BindViewTextures(eCamera* camera, eWorld* world);

    // The state block, made in the pool (this material's when none is given) with the given values
    // when it has none (the concrete class fills it when it prepares its platform record); null when
    // the pool is full.
    eStateBlock* CreateStateBlock(cMemPool* pool = nullptr);
    eStateBlock* GetStateBlock() const { return m_pMaterialData; }
    // Process-wide construction order; the draw bins break ties with it.
    uint32_t GetSerial() const { return m_nSerial; }

    int32_t m_nBlendMode = 0;  // 0 opaque, 1 alpha blend, 2 additive, 3 reverse-subtractive
    cHandleT<eTexture> m_hTextures[NUM_TEXTURES];
    eVertexShader* m_pVertexShader = nullptr;  // not owned
    ePixelShader* m_pPixelShader = nullptr;    // not owned

private:
    struct Record;
    void ReleaseStateBlock();
    void CopyStateBlock(const eMaterial& from);

    eStateBlock* m_pMaterialData = nullptr;
    uint32_t m_nSerial;

    static inline eMaterial* s_pCurrent = nullptr;
    static inline const eCamera* s_pViewCamera = nullptr;
};

// The group of eMaterial: id 17, "MaterialGroup".
cGROUP_CLASS(eMaterialGroup, eMaterial, 17);

class eMaterialSet : public cObject {
public:
    using TypeWithoutCreator = eMaterialSet;
    static constexpr uint32_t VERSION = 1;
    static constexpr const char* TYPE_DIRECTORY = "MaterialSets";
    static constexpr const char* TYPE_EXTENSION = "ms";
    static constexpr uint32_t TYPE_FLAGS = 5;

    static cType* Type();

    explicit eMaterialSet(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    // Itself, then every material of the list.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    cArray<cHandleT<eMaterial>> m_materials;

private:
    struct Record;
};

// The group of eMaterialSet: id 40, "MaterialSetGroup".
cGROUP_CLASS(eMaterialSetGroup, eMaterialSet, 40);
