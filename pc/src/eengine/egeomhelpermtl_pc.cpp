#include "eengine/egeomhelpermtl_pc.h"

#include "eengine/egeomhelper.h"

namespace {

eGeomHelperDrawLog s_log;

}  // namespace

// TODO(helper drawing): the helper material's states (wireframe, depth test and writes, culling).
void BeginGeomHelpers(eCamera*) { ++s_log.nBegins; }

// TODO(helper drawing): the states restored.
void EndGeomHelpers(eCamera*) { ++s_log.nEnds; }

// TODO(helper drawing): the states from the helper's frame and flag bits 0 to 3.
void eGeomHelper::Render(const eGeomHelper& helper, eCamera*) {
    ++s_log.nRenders;
    s_log.nLastFlags = helper.m_nFlags;
    s_log.nLastColour = helper.m_nColour;
    helper.Draw();
}

const eGeomHelperDrawLog& GetGeomHelperDrawLog() { return s_log; }

void ResetGeomHelperDrawLog() { s_log = eGeomHelperDrawLog(); }
