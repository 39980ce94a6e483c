#pragma once
// The everyday model material of one texture layer over the lit vertex colour, its coordinates the
// mesh's, animated by an owned generator, or a sphere map of the view-space normal. Type
// "eOnePassModelMtl", "One Pass Model Material", id 27. Its record is a version-5 block (only 5
// read): the eModelMtl part, the texture (first handle), the coordinate mode (32-bit), the owned
// generator (type id, -1 for none, then its record), then a platform block of version 2 (2 and
// later read) holding the owned settings object in the same form.

#include <cstdint>

#include "eengine/erender/emodelmtl.h"

class eMaterialXboxSettings;
class eTexCoordGen;

class eOnePassModelMtl : public eModelMtl {
public:
    static constexpr uint32_t VERSION = 5;
    static constexpr uint32_t PLATFORM_VERSION = 2;
    enum : uint32_t { TEXCOORD_MESH, TEXCOORD_GENERATED, TEXCOORD_SPHEREMAP, NUM_TEXCOORD_MODES };

    static cType* Type();

    // The defaults, prepared.
    explicit eOnePassModelMtl(cBase* owner = nullptr);
    // Deletes the generator and the settings object.
    ~eOnePassModelMtl() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // After a successful read: the settings report, the preparation, the identity check.
    bool Read(cFile& file, cMemPool* pool) override;
    // The eModelMtl part, the mode, and clones of the other's generator and settings object; nothing
    // from itself.
    void CopyFrom(const cBase* source) override;
    // The eGeomMtl visit, then the generator and the settings object.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    void Begin(eCamera* camera, eWorld* world) override;
    void End() override;
    // The shared per-mesh constants only.
    void DrawMesh(const eDrawInfo& info, const mMatrix4& localToWorld, float positionScale, uint32_t flags,
                  mColor light) override;

    // The state block; the generator made for mode 1 and deleted otherwise (a mode above 2 reads
    // as 0, with a warning); the shaders the settings object supplies, or the mode's programs.
    void PrepareForPlatform();

    uint32_t m_nTexCoordMode = TEXCOORD_MESH;
    eTexCoordGen* m_pTexCoordGen = nullptr;            // owned
    eMaterialXboxSettings* m_pXboxSettings = nullptr;  // owned

private:
    void BindFixedStages(eCamera* camera, eWorld* world);
    void LoadCoordinates();
};
