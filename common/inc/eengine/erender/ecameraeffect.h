#pragma once
// A camera effect: one or more layers, each a sprite material drawn as a quad over the whole of a
// camera's screen, blended in by the weight its slot gives (eCameraEffectSlots). The weight can be
// scaled by how fast the camera moves or turns. Type "eCameraEffect", "Camera Effect", id 97, folder
// "CameraEffects", extension "cfx", flags 5. Its record is a version-4 block (only 4 read): the
// cObject part, the layers (a count, then each as an owned eCameraEffectLayer record), skip-quad,
// layer-mask and motion-scaled (bools), then the minimum and maximum scale, the movement and the
// turn (degrees) per update that give the maximum (floats). The geom is not stored.

#include <cstdint>

#include "ccore/cbasearray.h"
#include "ccore/cgroupt.h"
#include "ccore/cobject.h"
#include "eengine/erender/ecameraeffectgeom.h"
#include "eengine/erender/ecameraeffectlayer.h"

class eCamera;
class eCameraBins;
class eDrawInfo;

class eCameraEffect : public cObject {
public:
    static constexpr uint32_t VERSION = 4;
    static constexpr const char* TYPE_DIRECTORY = "CameraEffects";
    static constexpr const char* TYPE_EXTENSION = "cfx";
    static constexpr uint32_t TYPE_FLAGS = 5;

    static cType* Type();

    explicit eCameraEffect(cBase* owner = nullptr) : cObject(owner), m_layers(this), m_geom(this) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The cObject part, a deep copy of the layers, the flags, the four floats and the geom.
    void CopyFrom(const cBase* source) override;
    // cObject's visit, then every layer.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // The weight factor of a timed slot for the camera's smoothed motion: the larger of the
    // movement's and the turn's interpolation between the minimum and maximum scale.
    float GetMotionScale(const eCamera& camera) const;
    // A screen entry per layer with a material, at the fade, with texture index (order << 8) | layer;
    // with the layer mask only into layers that already hold entries for the list's viewport.
    void AddToBins(eCamera* screenCamera, eCameraBins* bins, float fade, int order);
    // Draws the layer of the entry (the bins made its material current): the sprite begun with the
    // entry's fade, the quad over the camera's screen unless m_bSkipQuad, then the frame stamp
    // advanced and the material ended.
    void DrawLayer(const eDrawInfo& entry) const;

    // The renderer's start-up: how the effect slots bin an effect.
    static void InstallSlotHooks();

    cBaseArray<eCameraEffectLayer> m_layers;
    bool m_bSkipQuad = false;
    bool m_bUseLayerMask = false;
    bool m_bMotionScaled = false;
    float m_fMinScale = 0.0f;
    float m_fMaxScale = 1.0f;
    float m_fMoveForMax = 10.0f;
    float m_fTurnForMax = 30.0f;
    eCameraEffectGeom m_geom;

private:
    struct Record;
    // The layer's texture rectangle (left, top, right, bottom), mapped to the camera's viewport when
    // the layer asks.
    static void GetLayerRect(const eCameraEffectLayer* layer, const eMaterial* material,
                             const eCamera& camera, float uv[4]);
};

// The group of eCameraEffect: id 433, "eCameraEffectGroup".
cGROUP_CLASS(eCameraEffectGroup, eCameraEffect, 433);
