#pragma once
// Draws a model's shadow-volume mesh into the video layer's stenciling render target with the depth
// test reversed (GREATER), in flat colour c24. Layer 4 for the first layer of volumes, 5 for the
// next, whose run does not clear the target again. Never drawn on a device without both vertex and
// pixel shaders, once read. Type "eShadowVolumeModelMtl", "ShadowVolume Model Material", id 531.
// Its record is a version-2 block (only 2 read): the eModelMtl part, cull back faces and first
// layer (a byte each), then an empty platform block of version 1.

#include <cstdint>

#include "eengine/erender/emodelmtl.h"

class eShadowVolumeModelMtl : public eModelMtl {
public:
    static constexpr uint32_t VERSION = 2;
    static constexpr uint32_t PLATFORM_VERSION = 1;
    static constexpr uint8_t DRAW_FLAGS = 0x4A;
    static constexpr uint8_t BIN_SHADOW_VOLUMES = 0x40;
    static constexpr int8_t FIRST_LAYER = 4;
    static constexpr int8_t NEXT_LAYER = 5;

    static cType* Type();

    // The defaults, prepared; then the draw flags 0x4A and layer 4.
    explicit eShadowVolumeModelMtl(cBase* owner = nullptr);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    // Sets the draw flags, the layer and bin bit 0x40 after the fields; the preparation follows a
    // successful read.
    bool Read(cFile& file, cMemPool* pool) override;
    // The eModelMtl part and both flags.
    void CopyFrom(const cBase* source) override;

    // Depth GREATER, the cull mode of m_bCullBackFaces, drawing into the stenciling target (not
    // cleared).
    void Begin(eCamera* camera, eWorld* world) override;
    // Back to the previous target, the state block restored, depth LESSEQUAL.
    void End() override;
    void DrawMesh(const eDrawInfo& info, const mMatrix4& localToWorld, float positionScale, uint32_t flags,
                  mColor light) override;

    // The state block without depth writes, the flat programs; never drawn (draw flag 0x80) unless
    // the device has vertex and pixel shaders.
    void PrepareForPlatform();

    bool m_bCullBackFaces = true;  // cull mode 1, else 2
    bool m_bFirstLayer = true;     // layer 4, else 5

protected:
    struct Record;
    void AfterFields();
};
