#pragma once
// The data a physics controller is made from, shared by every model of a model template: one
// config per physical sub-object (in sub-object order), the constraint and motor configs, and the
// collision categories of its bodies. Type "ePhysicsControllerTemplate",
// "PhysicsControllerTemplate", id 559, parent cBase, never made by id.
//
// Record, version 5 (1 to 5 read): the cBase part; version 1 holds one name, which goes to the
// first config when the template already has one; config from version 2, constraint from 3, motor
// from 4 (each a cBaseArray record), collisionMask from 5 (u32). What an older block lacks keeps
// its value. Array items of another class than the array's fail the read.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/cbasearray.h"
#include "ccore/chandle.h"
#include "eengine/ephysics/ecollisionmask.h"
#include "eengine/ephysics/ephysicsconstraintconfig.h"
#include "eengine/ephysics/ephysicscontrollerconfig.h"
#include "eengine/ephysics/ephysicsmotorconfig.h"

class cReadBlock;
class eDynamicMesh;
class eDynamicModel;
class ePhysicsController;

class ePhysicsControllerTemplate : public cBase {
public:
    static constexpr uint32_t VERSION = 5;
    static constexpr uint32_t OLDEST_VERSION = 1;

    static cType* Type();

    // Empty arrays, collision category 1, no mesh.
    explicit ePhysicsControllerTemplate(cBase* owner = nullptr)
        : cBase(owner), config(this), constraint(this), motor(this), collisionMask(1) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Pure; the body copies the three arrays deeply, the mask and the mesh handle from a template of
    // this class.
    void CopyFrom(const cBase* source) override = 0;

    // Binds the template to the mesh whose colliders its configs describe.
    virtual void SetMesh(const cHandleT<eDynamicMesh>& mesh) = 0;
    // The class of the controllers the template makes.
    virtual cType* GetControllerType() const = 0;

    // Keeps a model's controller slot in step with a template. With a template: a slot that is
    // empty or holds a controller of another template is emptied (its controller deleted) and gets a
    // new controller of GetControllerType, made in the pool with owner (the model, as its cBase
    // part) and given the template and model; a type that is no physics controller, or that cannot
    // be made, asserts naming the template's class and leaves the slot empty. Then the controller in
    // the slot is initialised (pool, true). Without a template the slot's controller is deleted.
    static void CreateController(cMemPool* pool, cBase* owner, eDynamicModel* model,
                                 ePhysicsControllerTemplate* controllerTemplate, ePhysicsController*& slot);

    uint32_t GetCollisionMask() const { return collisionMask.Get(); }
    void SetCollisionMask(uint32_t mask) { collisionMask = eCollisionMask(int32_t(mask)); }
    const cHandleT<eDynamicMesh>& GetMesh() const { return hMesh; }

    cBaseArray<ePhysicsControllerConfig> config;
    cBaseArray<ePhysicsConstraintConfig> constraint;
    cBaseArray<ePhysicsMotorConfig> motor;
    eCollisionMask collisionMask;
    // Not stored: set by SetMesh.
    cHandleT<eDynamicMesh> hMesh;

private:
    // Version 1's single name, into the first config when there is one.
    void ReadOldName(cReadBlock& block);
};
