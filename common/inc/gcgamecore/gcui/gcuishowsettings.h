#pragma once
// What a show or hide action tells the dialog it shows or hides: focus and parameter settings, its
// own transition and its events. The script action that shows dialogs holds one and passes it; the
// interface never names the action's class, only the action itself as an opaque object.

#include <cstdint>

#include "ccore/chandle.h"
#include "mmath/mvector2.h"

class cBase;
class eSpriteMtl;
class gcEvent;
class gcValue;

class gcUIShowSettings {
public:
    static constexpr uint32_t FLAG_EASE = 0x4;
    static constexpr uint32_t FLAG_NOFOCUS = 0x8;
    static constexpr uint32_t FLAG_RESETFOCUS = 0x10;
    static constexpr uint32_t FLAG_OWNTRANSITION = 0x100;
    static constexpr uint32_t FLAG_KEEPPARAMS = 0x200;

    bool Has(uint32_t flag) const { return (m_nFlags & flag) != 0; }

    uint32_t m_nFlags = FLAG_RESETFOCUS;
    uint8_t m_nTransition = 0;
    // The duration in seconds; not owned.
    gcValue* m_pDuration = nullptr;
    cHandleT<eSpriteMtl> m_hMaterial;
    mVector2 m_vSlideFrom{0.0f, 0.0f};
    mVector2 m_vSlideTo{0.0f, 0.0f};
    gcEvent* m_pOnShown = nullptr;
    gcEvent* m_pOnHidden = nullptr;
    // The action that holds the settings, for the pool-teardown checks; not owned.
    cBase* m_pAction = nullptr;
};
