#pragma once
// Console platform settings that a model material may own and that can supply other shaders and
// bind textures of their own. Type "eMaterialXboxSettings", "Material XBox
// Settings", id 486, abstract. Its record is an empty version-1 block.

#include <cstdint>

#include "ccore/cbase.h"

class eCamera;
class eModelMtl;
class eWorld;

class eMaterialXboxSettings : public cBase {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit eMaterialXboxSettings(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Nothing of its own; the concrete settings copy through it.
    void CopyFrom(const cBase* source) override = 0;

    // Binds the settings' own textures for the camera and world being drawn.
    virtual void BindTextures(eCamera* camera, eWorld* world) = 0;
    // May fill the material's three shader choices (its vertex shader, plain vertex shader and
    // pixel shader); the material keeps its own unless all three are filled.
    virtual void Configure(eModelMtl* material) = 0;
    // A platform step that does nothing on this one.
    virtual void Reserved() = 0;
    // False when the settings cannot work as configured (the owner reports it); true here.
    virtual bool IsConfigured() const;

private:
    struct Record;
};
