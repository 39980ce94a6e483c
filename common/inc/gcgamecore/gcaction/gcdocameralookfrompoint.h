#pragma once
// Starts a fixed view on a game camera: from a point in the point's own direction, or from the
// point (or, without one, from where the camera is) toward a target entity.

#include <cstdint>

#include "gcgamecore/gcaction/gcdocameramode.h"
#include "gcgamecore/gcentity/gcdesiredentity.h"
#include "gcgamecore/gcentity/gcdesiredentityhelper.h"
#include "gcgamecore/gcgame/gcdesiredpoint.h"

class gcDoCameraLookFromPoint : public gcExpressionT<gcDoCameraLookFromPoint, gcDoCameraMode> {
public:
    static constexpr const char* TYPE_NAME = "gcDoCameraLookFromPoint";
    static constexpr const char* DISPLAY_NAME = "Camera Look From Point";
    static constexpr int TYPE_ID = 592;
    static constexpr uint32_t VERSION = 1;

    explicit gcDoCameraLookFromPoint(cBase* owner = nullptr) : gcExpressionT(owner) {}

    // The camera and the hold condition, then the point (reported when missing) and the target
    // (silently). A target: mode 2 from the point's position or the camera's; no target: mode 1 at
    // the point's pose. Neither a point nor a target leaves the camera as it is: 0.0.
    float Execute() override;
#if !defined(KG_FINAL)
    // The camera's text, ".LookFromPoint( <point> )", or with a target selection
    // ".LookFromPointAtEntity( <point>, <target> )".
    void Describe(cTextWriter& text) const override;
#endif

    gcDesiredPoint m_point{this};
    gcDesiredEntity m_target{this, gcDesiredEntityHelper::KIND_NONE};

    struct Record;
};

struct gcDoCameraLookFromPoint::Record
    : cRecord<gcDoCameraLookFromPoint, gcDoCameraMode, gcDoCameraLookFromPoint::VERSION, 1,
              cField<&gcDoCameraLookFromPoint::m_point>, cField<&gcDoCameraLookFromPoint::m_target>> {};
