#pragma once
// The controller of one sub-geometry of an entity, made for the slots whose configuration is
// controllable and names a controller class: it fades the piece and carries its state in network
// and save-game replication. Members add their own work on top of the fade.
//
// Type "gcSubGeomController", "Sub Geom Controller", id 469, parent cBase, never made by itself.
// Its record is an empty version-1 block (1 only); the members' records are a version-1 block
// holding it. The run-time fields are never stored.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/ctime.h"
#include "gcgamecore/gcnet/gcreplication.h"

class eDynamicGeom;
class eGeom;
class gcEntity;
class gcEntityGeomConfig;

class gcSubGeomController : public cBase {
public:
    static constexpr uint32_t VERSION = 1;
    // Frames between sends of an unchanged fade.
    static constexpr int FADE_UPDATE_DELAY = 30;
    // Only the members' ids make controllers.
    using TypeWithoutCreator = gcSubGeomController;

    static cType* Type();

    explicit gcSubGeomController(cBase* owner = nullptr) : cBase(owner) {}
    ~gcSubGeomController() override { m_pConfig = nullptr; }

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Each member copies the base's fields (this body) and its own.
    void CopyFrom(const cBase* source) override = 0;

    // Keeps the slot's controller in step with the configuration and the instance: deleted
    // without a configuration or when it serves another one; made (in the pool, owned by the
    // entity) for a controllable configuration that names a controller class; a controller of the
    // same configuration stays as it is. The slot's controller is then initialised.
    static void SyncSlot(cMemPool* pool, gcEntity* entity, gcEntityGeomConfig* config, eGeom* instance,
                         gcSubGeomController*& slot);

    // The piece's own update for dt, with or without a controller. Curves, trails and particle
    // systems read a float step as seconds and the other geoms as ticks; their tick forms say
    // what they take.
    static void UpdateGeom(eDynamicGeom& geom, cTime dt);

    // Moves the fade to target over duration; under one tick it is set at once. The step is
    // counted in fixed frame steps, so the target is reached after duration / frame step updates.
    void SetFade(float target, cTime duration);
    // One frame of the piece: the geom's own update, the fade's step, and the geom's fade factor
    // (the entity's, just set) times the controller's. Nothing without a geom.
    virtual void Update(cTime dt);
    // The fade group; true when a group was transferred.
    virtual bool Replicate(gcReplication& replication);

    float GetFade() const { return m_fFade; }
    float GetFadeTarget() const { return m_fFadeTarget; }
    float GetFadeStep() const { return m_fFadeStep; }
    const gcEntityGeomConfig* GetConfig() const { return m_pConfig; }
    eDynamicGeom* GetGeom() const { return m_pGeom; }
    // The entity that owns the controller; null when none.
    gcEntity* GetEntity() const;

protected:
    // One group of the pass: write(writer) or read(reader) between its begin and end; true when
    // the group was transferred.
    template <class WriteFields, class ReadFields>
    static bool ReplicateGroup(gcReplication& replication, gcReplicationGroup& group, int updateDelay,
                               WriteFields write, ReadFields read) {
        if (replication.IsWriteOp()) {
            cBitStreamWriter* writer = replication.BeginWriteGroup(&group, updateDelay);
            if (!writer) return false;
            write(*writer);
            replication.EndWriteGroup();
            return true;
        }
        if (!replication.IsReadOp()) return false;
        cBitStreamReader* reader = replication.BeginReadGroup(&group);
        if (!reader) return false;
        read(*reader);
        replication.EndReadGroup();
        return true;
    }
    // The base's fade group, then a member's own group of update delay 1.
    template <class WriteFields, class ReadFields>
    bool ReplicateWithGroup(gcReplication& replication, gcReplicationGroup& group, WriteFields write,
                            ReadFields read) {
        const bool fade = gcSubGeomController::Replicate(replication);
        return ReplicateGroup(replication, group, 1, write, read) || fade;
    }
    // Only the fade's step (the geom's update and fade factor are left to the caller).
    void StepFade();

    // Not owned.
    const gcEntityGeomConfig* m_pConfig = nullptr;
    // Not owned: the entity owns the piece.
    eDynamicGeom* m_pGeom = nullptr;
    float m_fFade = 1.0f;
    float m_fFadeTarget = 1.0f;
    // Change per update; 0 when not fading.
    float m_fFadeStep = 0.0f;
    gcReplicationGroup m_FadeGroup;

private:
    struct Record;
};
