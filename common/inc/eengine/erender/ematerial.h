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

class cReadBlock;
class eCamera;
class eTexCoordGen;
class mColor;
class mMatrix4;
class mMatrix44;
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
    // Makes the material current again and begins it with no camera and no world, after drawing
    // that set the device up by itself.
    static void Resume(eMaterial* material);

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

protected:
    // The state block's Apply and Restore; nothing for a material without one.
    void ApplyStateBlock() const;
    void RestoreStateBlock() const;
    // The material's pool (the global one for a material outside every pool).
    cMemPool* GetOwnPool() const;
    // An empty platform block (1 and later read) after the fields, named by the class; true when
    // one was read. The version-1 form as a record hook.
    bool ReadEmptyPlatformBlock(cReadBlock& block, uint32_t current);
    void ReadPlatformBlockV1(cReadBlock& block) { ReadEmptyPlatformBlock(block, 1); }
#if !defined(KG_FINAL)
    static void WriteEmptyPlatformBlock(cFile& file, uint32_t version);
#endif
    // Fixed-function stage set-ups, by the device's operation and argument values.
    static void SetStage(int stage, uint32_t colorOp, uint32_t colorArg1, uint32_t colorArg2,
                         uint32_t alphaOp, uint32_t alphaArg1, uint32_t alphaArg2);
    static void DisableStage(int stage);
    // The stage's texture transform (none: left as it is), its transform flags and coordinate index.
    static void SetTextureTransform(int stage, const mMatrix44* matrix, uint32_t transformFlags,
                                    uint32_t coordIndex);
    // The generator's matrix at the shared clock, transposed into four vertex constants.
    static void SetGeneratorConstants(const eTexCoordGen& generator, int firstRegister);
    // The generator's matrix with its translation copied into row 2, as a stage's texture transform
    // of two coordinates from the mesh's.
    static void SetGeneratorTransform(const eTexCoordGen& generator, int stage);
    // The state block of the blended materials (sprites, weather, particles, trails), made in the
    // video pool when missing: the blend mode, alpha test from bit 0x01 of flags, depth test unless
    // 0x10, depth writes unless 0x08, the comparison; null when the pool is full.
    eStateBlock* BuildBlendedStateBlock(uint32_t flags, uint32_t zFunc);
    // One vertex constant at register 23 holding the colour as (red, green, blue, alpha) / 255.
    static void SetColorConstant(eStateBlock& block, const mColor& color);
    // The state block applied, alpha blending on, the cull mode, the vertex shader for the camera,
    // then the pixel shader with the texture on stage 0, or the tinted stages without pixel
    // shaders.
    void BeginBlended(eCamera* camera, eWorld* world, int cullMode);
    // Shader path: c0-c3 = transpose(world x view-projection) and c24 = constant24 (its y the scale
    // the programs apply). Fixed path: the camera's transforms, world with its rows scaled by scale,
    // and the unlit texture factor.
    static void LoadBlendedTransform(eCamera* camera, const mMatrix4& world, float scale,
                                     const float* constant24, const mColor& textureFactor);
    // LoadBlendedTransform of a geom's batch: c24 = (alpha, scale, 1, 0), and on the fixed path
    // white with its alpha scaled by alpha.
    static void SetupBlendedDraw(eCamera* camera, const mMatrix4& localToWorld, float scale, float alpha);
    // An owned generator made in the material's pool when wanted and missing, deleted when not
    // wanted.
    void SyncTexCoordGen(bool wanted, eTexCoordGen*& generator);
    // The generator's matrix (c14-c17, or the stage-1 transform of two coordinates); without a
    // generator nothing on the shader path and stage 1 untransformed on the fixed path.
    static void LoadTexCoords(const eTexCoordGen* generator);
    // The fixed-function stages of the tinted materials: stage 0 diffuse x texture factor, stage 1
    // that x the texture, stage 2 off; no texture on stage 0, the texture on stage 1.
    static void BindTintedStages(eTexture* texture, eCamera* camera, eWorld* world);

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
