#pragma once
// The engine classes of the engine-object fuzz target (and of its seeds), in the order of the
// input's first byte: static and dynamic geoms, the static geom template, material sets, the lens
// flare, the sound, the surface property and the simulated controller (around the physics
// controller's record). The abstract ones get the least that completes them.

#include <tuple>

#include "eengine/eaudio/esound.h"
#include "eengine/emodels/elensflare.h"
#include "eengine/ephysics/esimulatedcontroller.h"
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

using cFuzzEngineKinds =
    std::tuple<cFuzzStaticGeom, cFuzzDynamicGeom, cFuzzStaticGeomTemplate, eMaterialSet, eGeomMtlSet,
               eLensFlare, eSound, eSurfaceProperty, cFuzzSimulatedController>;
