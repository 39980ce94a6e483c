/*
 * Holds the shared settings of a gcUIGeom: canvas size in pixels, width in the world and the event
 * for being added. They are read through the record, then checked by Initialize, and instances
 * look them up while they cull and draw.
 */
#include "gcgamecore/gcui/gcuigeomtemplate.h"

#include "ccore/cclass.h"
#include "ccore/clog.h"
#include "ccore/crecord.h"
#include "gcgamecore/gcui/gcuigeom.h"

struct gcUIGeomTemplate::Record
    : cRecord<gcUIGeomTemplate, eDynamicGeomTemplate, gcUIGeomTemplate::VERSION, gcUIGeomTemplate::VERSION,
              cField<&gcUIGeomTemplate::m_nCanvasWidth>, cField<&gcUIGeomTemplate::m_nCanvasHeight>,
              cField<&gcUIGeomTemplate::m_fWorldWidth>, cField<&gcUIGeomTemplate::m_OnAdded>> {};

cCLASS_TYPE(gcUIGeomTemplate, "UI Geom Template", 131, eDynamicGeomTemplate);

#if !defined(KG_FINAL)
void gcUIGeomTemplate::Write(cFile& file) const { Record::Write(*this, file); }
#endif

bool gcUIGeomTemplate::Read(cFile& file, cMemPool* pool) {
    if (!Record::Read(*this, file, pool)) return false;
    // The record has already read the base part, so only this class's own check runs.
    Initialize(pool, false);
    return true;
}

void gcUIGeomTemplate::Initialize(cMemPool* pool, bool callBase) {
    if (callBase) eDynamicGeomTemplate::Initialize(pool, callBase);
    // Reported but not refused: the template stays loaded, and gcUIGeom skips culling and drawing
    // without a canvas.
    if (!HasCanvas())
        cLogError("UI Geom Template [%s]: canvas [%d] x [%d] cannot be drawn.", GetName(),
                  int(m_nCanvasWidth), int(m_nCanvasHeight));
}

bool gcUIGeomTemplate::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                               uint32_t options) {
    return Record::ForEach(*this, mark, parent, visitor, userValue, options);
}

void gcUIGeomTemplate::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }

cType* gcUIGeomTemplate::GetInstanceType() const { return gcUIGeom::Type(); }
