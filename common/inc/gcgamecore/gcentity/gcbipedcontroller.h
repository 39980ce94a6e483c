#pragma once
// The base of the walking characters' controllers: the entity's body is the model's biped physics
// controller (eBipedController), which walks on the world's geometry. The biped selects it while it
// is the active primary controller, keeps an air timer and holds pitch and roll at 0 unless the
// orientation is free.
//
// Type "gcBipedController", "Biped Controller", id 187, parent gcCreatureController; abstract.
// Record, version 1 only: the creature block. A copy takes the base fields, then the biped's.

#include <cstdint>

#include "ccore/ctime.h"
#include "gcgamecore/gcentity/gccreaturecontroller.h"
#include "mmath/mvector3.h"

class eBipedController;
class gcBipedControllerTemplate;

class gcBipedController : public gcCreatureController {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t TYPE_ALIGN = 16;
    // The network state's snap limit on the position error.
    static constexpr float SNAP_ERROR_ABOVE = 32.0f;

    static cType* Type();

    explicit gcBipedController(cBase* owner = nullptr) : gcCreatureController(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;

    // The base update, then the air timer, then pitch and roll back to 0 unless the orientation is
    // free (the physics controller's flag or the template's).
    void Update(cTime dt) override;
    // The base network state, then the physics controller's fields.
    void WriteNetState(cBitStreamWriter& writer, bool full) override;
    void ReadNetState(cBitStreamReader& reader, bool snap) override;
    void OnActivate() override;
    void OnDeactivate() override;
    void OnBecomePrimary() override;
    void OnNoLongerPrimary() override;
    void OnSnapTo(const mMatrix4& transform, bool resetVelocity) override;

    // The model's active biped physics controller; null without one.
    eBipedController* GetBipedPhysics() const;
    const gcBipedControllerTemplate* GetBipedTemplate() const;

    // The queries answer false or 0 without an active biped physics controller.
    bool IsOnGround() const;
    int GetColliderIndex() const;
    // Asserts that there is a biped physics controller; false when the collider was not switched.
    bool SetCollider(int index, const mVector3& offset);
    bool IsOrientationFree() const;
    // Clearing it also turns the physics controller's down direction back to (0, 0, -1).
    void SetOrientationFree(bool free);
    // False while the requested (else the current) configuration switches gravity off.
    bool IsAirborne() const;
    bool IsAirborneTouching() const;

    cTime GetAirTime() const { return m_tAirTime; }
    float GetVerticalSpeed() const { return m_fVerticalSpeed; }
    void SetVerticalSpeed(float speed) { m_fVerticalSpeed = speed; }
    float GetVerticalRootMotionScale() const { return m_fVerticalRootMotionScale; }
    void SetVerticalRootMotionScale(float scale) { m_fVerticalRootMotionScale = scale; }
    const mVector3& GetDesiredAngles() const { return m_desiredAngles; }

    // The largest position error the biped network state has seen in this process.
    static float GetPeakDistanceError() { return s_fPeakError; }
    static void ResetPeakDistanceError() { s_fPeakError = 0.0f; }

protected:
    // MoveByAnimation with the vertical root-motion scale, the speed scale on the horizontal part
    // only, and a turn by the animation whenever the configuration asks for it.
    void BipedMoveByAnimation(cTime dt, mMatrix4& matrix, mVector3& angles);
    // The physics controller's animation switches from the current configuration, and the move
    // from the current position to the new one over dt as its requested velocity, with the desired
    // angles as its requested orientation. Nothing without an active biped physics controller.
    void RequestPhysicsMove(cTime dt, const mMatrix4& matrix);
    // The transform the physics controller reached (with the desired angles when the template's
    // orientation is free); false without an active biped physics controller.
    bool GetReachedTransform(mMatrix4& out);
    // The touched surfaces' "OnTouched" for each contact of the step, on the controlling machine.
    void RaiseTouchEvents();
    void TakeVerticalSpeed();
    void SetTargetPitchRollFlat();

    // Only copied.
    uint16_t m_nCopied = 0;
    // The heading, pitch and roll of the last move.
    mVector3 m_desiredAngles = mVector3::Zero();
    // Time since the physics controller last reported ground contact.
    cTime m_tAirTime;
    // The vertical part of the entity's velocity before the last post-physics finish.
    float m_fVerticalSpeed = 0.0f;
    float m_fVerticalRootMotionScale = 1.0f;

private:
    struct Record;
    void CopyBipedFields(const gcBipedController& source);
    // The physics controller whose airborne tests count: none while the requested (else the
    // current) configuration switches gravity off.
    const eBipedController* GetFallingPhysics() const;
    static inline float s_fPeakError = 0.0f;
};
