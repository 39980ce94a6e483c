#pragma once
// The engine classes of the engine-object fuzz target (and of its seeds), in the order of the
// input's first byte: static and dynamic geoms, the static geom template, material sets, the lens
// flare, the sound, the surface property, the simulated controller (around the physics
// controller's record), the groups of animations, fonts, meshes, skies and sprites, the dynamic
// light, projector and shadow, and the controllers' records (biped, rigid body, constraint, motor).
// The abstract ones get the least that completes them.

#include <tuple>

#include "eengine/eaudio/esound.h"
#include "eengine/emodels/eanimation.h"
#include "eengine/emodels/edynamiclight.h"
#include "eengine/emodels/efont.h"
#include "eengine/emodels/elensflare.h"
#include "eengine/emodels/emesh.h"
#include "eengine/emodels/eprojector.h"
#include "eengine/emodels/eshadow.h"
#include "eengine/emodels/esky.h"
#include "eengine/emodels/esprite.h"
#include "eengine/ephysics/ebipedcontroller.h"
#include "eengine/ephysics/erigidbodycontroller.h"
#include "eengine/ephysics/esimulatedconstraint.h"
#include "eengine/ephysics/esimulatedcontroller.h"
#include "eengine/ephysics/esimulatedmotor.h"
#include "eengine/ephysics/esurfaceproperty.h"
#include "eengine/erender/egeommtl.h"
#include "eengine/erender/ematerial.h"
#include "eengine/eworld/edynamicgeom.h"
#include "eengine/eworld/egeom.h"
#include "eengine/eworld/egeomtemplate.h"
#include "fuzzobjectkinds.h"
#include "mmath/mbox.h"
#include "mmath/mmatrix4.h"

class cFuzzStaticGeom : public eStaticGeom {
public:
    explicit cFuzzStaticGeom(cBase* owner = nullptr) : eStaticGeom(owner) {}
    void Cull(int, eCamera*, const mFrustum*, eCameraBins*, uint32_t, int, eMaterial* const*,
              float) override {}
    void Draw(const eDrawInfo&) override {}
    void CopyFrom(const cBase*) override {}
};

class cFuzzDynamicGeom : public eDynamicGeom {
public:
    explicit cFuzzDynamicGeom(cBase* owner = nullptr) : eDynamicGeom(owner) {}
    void Cull(int, eCamera*, const mFrustum*, eCameraBins*, uint32_t, int, eMaterial* const*,
              float) override {}
    void Draw(const eDrawInfo&) override {}
    void Update(float) override {}
    void CopyFrom(const cBase*) override {}
};

class cFuzzStaticGeomTemplate : public eStaticGeomTemplate {
public:
    explicit cFuzzStaticGeomTemplate(cBase* owner = nullptr) : eStaticGeomTemplate(owner) {}
    cType* GetInstanceType() const override { return nullptr; }
};

class cFuzzSimulatedController : public eSimulatedController {
public:
    explicit cFuzzSimulatedController(cBase* owner = nullptr) : eSimulatedController(owner) {}
    void CopyFrom(const cBase*) override {}
    void GetModelTransform(mMatrix4& out, eDynamicModel*) override { out = mMatrix4::Identity(); }
    void GetWorldBounds(mBox& box, mVector3& position) override {
        box.SetEmpty();
        position = mVector3::Zero();
    }
};

class cFuzzSimulatedConstraint : public eSimulatedConstraint {
public:
    explicit cFuzzSimulatedConstraint(cBase* owner = nullptr) : eSimulatedConstraint(owner) {}
    void CopyFrom(const cBase*) override {}
    bool Apply(float) override { return false; }
    void Init(ePhysicsConstraintConfig*, eSimulatedController*) override {}
    void Rebase() override {}
};

class cFuzzSimulatedMotor : public eSimulatedMotor {
public:
    explicit cFuzzSimulatedMotor(cBase* owner = nullptr) : eSimulatedMotor(owner) {}
    void CopyFrom(const cBase*) override {}
    bool Apply(float) override { return false; }
    void Init(ePhysicsMotorConfig*, eSimulatedController*) override {}
};

using cFuzzEngineKinds =
    std::tuple<cFuzzStaticGeom, cFuzzDynamicGeom, cFuzzStaticGeomTemplate, eMaterialSet, eGeomMtlSet,
               eLensFlare, eSound, eSurfaceProperty, cFuzzSimulatedController, eAnimationGroup, eFontGroup,
               eMeshGroup, eSkyGroup, eSpriteGroup, eDynamicLight, eProjector, eShadow, eBipedController,
               eRigidBodyController, cFuzzSimulatedConstraint, cFuzzSimulatedMotor>;
