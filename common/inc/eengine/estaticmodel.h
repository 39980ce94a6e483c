#pragma once
// A room's static model: the room's own geometry, made from a static model template and drawn at
// the room's frame.
// TODO(models): the model and its template (types, records, drawing) come with the models; until
// then no handle names a static model template, so no room makes a model.

#include "ccore/chandle.h"
#include "eengine/egeom.h"

class eStaticModel : public eStaticGeom {
public:
    // True when the handle names a static model template.
    static bool IsTemplate(cHandle hTemplate);
    // A model of the template for the owner, in its pool; null when the handle names none.
    static eStaticModel* Create(cHandle hTemplate, cBase* owner);

    explicit eStaticModel(cBase* owner = nullptr) : eStaticGeom(owner) {}

    void CopyFrom(const cBase* source) override;
    void Cull(int stamp, eCamera* camera, const mFrustum* frustum, eCameraBins* bins, uint32_t clipFlags,
              int redrawCount, eMaterial* const* redrawMaterials, float fade) override;
    void Draw(const eDrawInfo& entry) override;
};
