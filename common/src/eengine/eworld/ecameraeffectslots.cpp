/*
 * Fades camera effects in and out in a fixed set of slots, beside static effects that are drawn at
 * full weight. SetSlot sets a slot's target direction and fade time, Update moves the weight, and
 * AddToBins passes the active effects to the registered binner. SetEffectHooks has to run first,
 * since without a type no effect resolves and without a binner nothing is added. Write and Read
 * carry the slots, but not the static effects, in one shared field order.
 */
#include "eengine/eworld/ecameraeffectslots.h"

#include "ccore/cassert.h"
#include "ccore/cbitstream.h"
#include "ccore/cobject.h"
#include "eengine/eworld/ecamerabins.h"

namespace {

// Weights and directions: 2 integer and 10 fraction bits.
constexpr int QUANTIZED_INT_BITS = 2;
constexpr int QUANTIZED_FRAC_BITS = 10;

float Clamp01(float value) { return value < 0.0f ? 0.0f : (value > 1.0f ? 1.0f : value); }

}  // namespace

void eCameraEffectSlots::SetEffectHooks(const cType* effectType, EffectBinner binner) {
    s_pEffectType = effectType;
    s_pBinner = binner;
}

cObject* eCameraEffectSlots::ResolveEffect(const cHandle& effect) {
    cObject* object = effect.Get();
    // A dead handle, an unset effect type and an object of another type all give null, so callers
    // have one failure to test.
    return object && s_pEffectType && object->IsA(s_pEffectType) ? object : nullptr;
}

void eCameraEffectSlots::SetSlot(int slot, bool on, cTime fadeTime, cHandleT<eCameraEffect> effect) {
    cASSERTEXPR(slot >= 0 && slot < MAX_EFFECTS, "nSlot >= 0 && nSlot < MAX_EFFECTS", nullptr);
    if (slot < 0 || slot >= MAX_EFFECTS) return;
    eCameraEffectSlot& s = m_slots[slot];
    const bool instant = fadeTime.GetTicks() == 0;
    s.m_fadeTime = fadeTime;
    // Turning off keeps the handle and the weight, so the fade-out starts from the present weight.
    // An instant one must finish here, because Update skips slots with a zero fade time.
    if (!on) {
        s.m_fDirection = -1.0f;
        if (instant) {
            s.m_fWeight = 0.0f;
            s.m_bActive = false;
        }
        return;
    }
    // The same effect keeps its weight, so one switched back on at 0.4 during a fade-out rises
    // from 0.4. A different effect starts from zero.
    if (effect != s.m_hEffect) s.m_fWeight = 0.0f;
    s.m_fDirection = 1.0f;
    s.m_bActive = true;
    s.m_hEffect = effect;
    if (instant) s.m_fWeight = 1.0f;
}

void eCameraEffectSlots::SetStaticEffect(int index, cHandleT<eCameraEffect> effect) {
    cASSERTEXPR(index >= 0 && index < MAX_STATICEFFECTS, "nEffect >= 0 && nEffect < MAX_STATICEFFECTS",
                nullptr);
    if (index < 0 || index >= MAX_STATICEFFECTS) return;
    m_hStaticEffects[index] = effect;
}

void eCameraEffectSlots::Update(cTime elapsed) {
    const float seconds = elapsed.GetSeconds();
    for (eCameraEffectSlot& s : m_slots) {
        // Skipping zero fade times avoids a division by zero below; SetSlot has already put those
        // weights at their end value.
        if (!s.m_bActive || s.m_fadeTime.GetTicks() == 0) continue;
        // With a fade time of 2 seconds, a step of 0.5 seconds moves the weight by 0.25, up or
        // down by the direction's sign.
        s.m_fWeight = Clamp01(s.m_fWeight + seconds / s.m_fadeTime.GetSeconds() * s.m_fDirection);
        if (s.m_fWeight <= 0.0f) s.m_bActive = false;
    }
}

void eCameraEffectSlots::ClearSlots() {
    for (eCameraEffectSlot& s : m_slots) s.m_bActive = false;
}

void eCameraEffectSlots::AddToBins(eCamera* camera, eCameraBins* bins) {
    if (!camera || !bins || !s_pBinner) return;
    if (!(eCameraBins::GetRenderFlags() & RENDER_CAMERA_EFFECTS)) return;
    // Without a screen camera an entry would have nothing to draw with.
    eCamera* screen = bins->FindScreenCamera(camera);
    if (!screen) return;
    // Slot numbers follow the static ones, so slot 0 is passed as MAX_STATICEFFECTS and no index
    // is used twice.
    for (int i = 0; i < MAX_EFFECTS; ++i) {
        const eCameraEffectSlot& s = m_slots[i];
        cObject* effect = s.m_bActive ? ResolveEffect(s.m_hEffect) : nullptr;
        if (effect) s_pBinner(effect, camera, screen, bins, s.m_fWeight, true, i + MAX_STATICEFFECTS);
    }
    for (int i = 0; i < MAX_STATICEFFECTS; ++i)
        if (cObject* effect = ResolveEffect(m_hStaticEffects[i]))
            s_pBinner(effect, camera, screen, bins, 1.0f, false, i);
}

bool eCameraEffectSlots::Write(cBitStreamWriter& stream) const {
    // The transfer stands left of each && so that it runs even after a failure, and every field is
    // still attempted.
    bool ok = true;
    for (const eCameraEffectSlot& s : m_slots) {
        ok = stream.TransferBool(s.m_bActive) && ok;
        ok = stream.TransferQuantized(s.m_fWeight, QUANTIZED_INT_BITS, QUANTIZED_FRAC_BITS, true) && ok;
        ok = stream.TransferQuantized(s.m_fDirection, QUANTIZED_INT_BITS, QUANTIZED_FRAC_BITS, true) && ok;
        ok = stream.TransferS(s.m_fadeTime.GetTicks(), 32, true) && ok;
        ok = s.m_hEffect.Transfer(stream) && ok;
    }
    return ok;
}

void eCameraEffectSlots::Read(cBitStreamReader& stream) {
    for (eCameraEffectSlot& s : m_slots) {
        s.m_bActive = stream.ReadBool();
        // Streamed values are forced back to what Update expects: a weight from 0 to 1, a
        // direction of exactly -1 or 1, and no negative fade time.
        s.m_fWeight = Clamp01(stream.ReadQuantized(QUANTIZED_INT_BITS, QUANTIZED_FRAC_BITS, true));
        s.m_fDirection =
            stream.ReadQuantized(QUANTIZED_INT_BITS, QUANTIZED_FRAC_BITS, true) < 0.0f ? -1.0f : 1.0f;
        const int32_t ticks = stream.ReadS(32, true);
        s.m_fadeTime = cTime(ticks < 0 ? 0 : ticks);
        cHandle effect;
        effect.ReadBits(stream);
        // A handle that doesn't resolve to an effect is cleared before it is stored through the
        // untyped base. The slot may stay active, but AddToBins then finds nothing to draw.
        if (!ResolveEffect(effect)) effect.Clear();
        static_cast<cHandle&>(s.m_hEffect) = effect;
    }
}
