#pragma once
// Console platform settings that a model material may own and that can supply other shaders;
// implemented by the material class that mixes it in. Type "eMaterialXboxSettings", "Material XBox
// Settings", id 486, abstract. Its record is an empty version-1 block.

#include <cstdint>

#include "ccore/cbase.h"

class eVertexShader;
class ePixelShader;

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
    void CopyFrom(const cBase* source) override = 0;

    // The shaders the settings supply, and their constants for the mesh being drawn.
    virtual eVertexShader* GetSettingsVertexShader() const = 0;
    virtual ePixelShader* GetSettingsPixelShader() const = 0;
    virtual void SetSettingsConstants() = 0;
    // True: the settings are in use.
    virtual bool IsEnabled() const;

private:
    struct Record;
};
