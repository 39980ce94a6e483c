#pragma once
// A texture coordinate (TexCoord1.U, .V, TexCoord2.U, .V) of a control's state sprite (0 Enabled, 1 Disabled,
// 2 Focused). Assigning changes the sprite itself, so every control that shows it changes. A state outside
// 0..2 asserts, reads 0 and is not assigned.

#include "gcgamecore/gcscript/gclvalue.h"
#include "gcgamecore/gcvalue/gcvaluit.h"

class eSprite;

class gcValUITexCoord : public gcValUIT<gcValUITexCoord, gcLValue> {
public:
    static constexpr const char* TYPE_NAME = "gcValUITexCoord";
    static constexpr const char* DISPLAY_NAME = "UI Texture Coordinate";
    static constexpr int TYPE_ID = 150;
    static constexpr uint32_t VERSION = 2;

    explicit gcValUITexCoord(cBase* owner = nullptr) : gcValUIT(owner) {}

    float Execute() override;
    void SetValue(float value) override;
#if !defined(KG_FINAL)
    void Describe(cTextWriter& text) const override;
#endif
    uint32_t m_nSpriteState = 0;
    uint32_t m_nCoordinate = 0;
    bool m_bSmooth = false;
    float m_fSmoothing = DEFAULT_SMOOTHING;

    struct Record;

private:
    // The control's sprite of the state; null for a bad state (asserted) or a missing sprite (logged).
    eSprite* ResolveSprite() const;
};

struct gcValUITexCoord::Record
    : cRecord<gcValUITexCoord, gcLValue, gcValUITexCoord::VERSION, gcValUITexCoord::VERSION,
              cField<&gcValUITexCoord::m_Widget>, cField<&gcValUITexCoord::m_nSpriteState>,
              cField<&gcValUITexCoord::m_nCoordinate>, cField<&gcValUITexCoord::m_bSmooth>,
              cField<&gcValUITexCoord::m_fSmoothing>> {};
