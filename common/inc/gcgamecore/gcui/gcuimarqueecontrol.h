#pragma once
// A text control whose text scrolls sideways inside it: a new text enters from the right edge,
// scrolls to its home position, rests there for the pause, scrolls out to the left and re-enters
// from the right. It stands still while the map is paused.
//
// Type "gcUIMarqueeControl", "UI Marquee Control", id 191, parent gcUITextControl, made by id. Its
// record is a version-1 block: the text-control record, the marquee flags (32-bit), the pause
// (time) and the speed (32-bit, pixels per second).

#include "ccore/ctime.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"

class gcUIMarqueeControl : public gcUITextControl {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcUIMarqueeControl(cBase* owner = nullptr) : gcUITextControl(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    // The widget's update, then the scroll (nothing while the map is paused).
    void Update(cTime elapsed, gcScriptFrame& frame) override;
    // It always updates.
    bool HasNoHandler(bool which) override;
    // The text never widens the marquee.
    void GetContentSize(mVector2& size, uint32_t drawFlags) override;
    // The text moved by the scroll, clipped to the marquee.
    void DrawContent(eCamera* camera, const mVector2& position, const mVector2& size, float opacity,
                     float scale, float rotation, uint32_t drawFlags) override;
    // A new text starts at the right edge.
    void RefreshText() override;

    float GetScrollOffset() const { return m_fScrollOffset; }
    cTime GetPause() const { return m_tPause; }
    void SetPause(cTime pause) { m_tPause = pause; }
    int32_t GetSpeed() const { return m_nSpeed; }
    void SetSpeed(int32_t speed) { m_nSpeed = speed; }
    uint32_t GetMarqueeFlags() const { return m_nMarqueeFlags; }

private:
    struct Record;

    uint32_t m_nMarqueeFlags = 0;
    cTime m_tPause{600};
    cTime m_tPauseTimer;
    int32_t m_nSpeed = 32;
    float m_fScrollOffset = 0.0f;
};
