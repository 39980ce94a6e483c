#include "eengine/estaticmodel.h"

#include "ccore/cdynamiccast.h"

// TODO(models): the static model template's type.
bool eStaticModel::IsTemplate(cHandle) { return false; }

// TODO(models): CreateInstance of the template.
eStaticModel* eStaticModel::Create(cHandle, cBase*) { return nullptr; }

// TODO(models): the template and the colour record.
void eStaticModel::CopyFrom(const cBase* source) {
    if (const eGeom* from = DynamicCast<eGeom>(source)) eGeom::operator=(*from);
}

// TODO(models): the mesh's nodes and triangle lists.
void eStaticModel::Cull(int, eCamera*, const mFrustum*, eCameraBins*, uint32_t, int, eMaterial* const*,
                        float) {}

// TODO(models): the mesh's drawing half.
void eStaticModel::Draw(const eDrawInfo&) {}
