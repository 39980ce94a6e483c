#pragma once
// The camera effects of one camera: four static effects, always drawn at full weight, and eight
// timed slots that scripts switch on and off with a fade. While the world is culled for the camera
// the table adds a screen entry per visible layer to the draw list. The effects themselves are the
// renderer's (eCameraEffect): the renderer installs at start-up how one effect is binned. Main thread
// only.

#include <cstdint>

#include "ccore/ctime.h"
#include "eengine/eworld/ecameraeffectslot.h"

class cBitStreamReader;
class cBitStreamWriter;
class cObject;
class cType;
class eCamera;
class eCameraBins;

class eCameraEffectSlots {
public:
    static constexpr int MAX_STATICEFFECTS = 4;
    static constexpr int MAX_EFFECTS = 8;
    // The render switch of camera effects, the static ones included.
    static constexpr uint32_t RENDER_CAMERA_EFFECTS = 0x800;

    // Adds the entries of one effect's layers for the camera, through its screen camera, at the
    // fade; motion scaling only for a timed slot. order goes into the entries' texture index.
    using EffectBinner = void (*)(cObject* effect, eCamera* camera, eCamera* screenCamera, eCameraBins* bins,
                                  float fade, bool timed, int order);

    // Switches the slot on (fading in from 0 unless it already holds the effect) or off (fading out
    // from where it is); a fade time of 0 jumps to the end at once. "nSlot >= 0 && nSlot <
    // MAX_EFFECTS" and no change for a slot outside 0..7.
    void SetSlot(int slot, bool on, cTime fadeTime, cHandleT<eCameraEffect> effect);
    // Stores the always-on effect; "nEffect >= 0 && nEffect < MAX_STATICEFFECTS" and nothing stored
    // outside 0..3.
    void SetStaticEffect(int index, cHandleT<eCameraEffect> effect);
    // Advances the active slots' fades by the elapsed time; a fade-out that reaches 0 goes inactive.
    void Update(cTime elapsed);
    // Makes every timed slot inactive; the static effects stay.
    void ClearSlots();
    // Adds the draw entries of every visible effect layer to the camera's list: nothing with the
    // camera-effect switch off or for a camera whose screen camera the list does not hold. Static
    // effects sort before the timed slots.
    void AddToBins(eCamera* camera, eCameraBins* bins);

    // The eight slots in order: active (1 bit), weight and direction (quantized 2.10 with the short
    // form), the fade's ticks (32-bit with the short form) and the effect's network id. False when
    // the stream overflowed.
    bool Write(cBitStreamWriter& stream) const;
    // The same form from a peer: the weight clamped to 0..1, the direction taken as its sign, a
    // negative fade as 0, and an id that names no effect read as none.
    void Read(cBitStreamReader& stream);

    const eCameraEffectSlot& GetSlot(int slot) const { return m_slots[slot]; }
    const cHandleT<eCameraEffect>& GetStaticEffect(int index) const { return m_hStaticEffects[index]; }

    // The renderer's start-up: the effects' class and how one is binned.
    static void SetEffectHooks(const cType* effectType, EffectBinner binner);

private:
    // The effect the handle names when it is one; null otherwise.
    static cObject* ResolveEffect(const cHandle& effect);

    cHandleT<eCameraEffect> m_hStaticEffects[MAX_STATICEFFECTS];
    eCameraEffectSlot m_slots[MAX_EFFECTS];

    static inline const cType* s_pEffectType = nullptr;
    static inline EffectBinner s_pBinner = nullptr;
};
