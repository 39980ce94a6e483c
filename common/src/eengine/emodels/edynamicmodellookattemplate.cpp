/*
 * Holds the heading and pitch limits and the smoothing of one look-at of a model, plus a name that
 * the model template fills in from its mesh.
 */
#include "eengine/emodels/edynamicmodellookattemplate.h"

#include <cstdarg>
#include <cstdio>

#include "ccore/cclass.h"
#include "ccore/cdynamiccast.h"
#include "ccore/crecord.h"

cCLASS_NOCOPY(
    eDynamicModelLookAtTemplate, "Dynamic Model LookAt Template", 72,
    cRecord<eDynamicModelLookAtTemplate, cBase, eDynamicModelLookAtTemplate::VERSION,
            eDynamicModelLookAtTemplate::VERSION, cField<&eDynamicModelLookAtTemplate::m_bLimitHeading>,
            cField<&eDynamicModelLookAtTemplate::m_fMinHeading>,
            cField<&eDynamicModelLookAtTemplate::m_fMaxHeading>,
            cField<&eDynamicModelLookAtTemplate::m_fMinPitch>,
            cField<&eDynamicModelLookAtTemplate::m_fMaxPitch>,
            cField<&eDynamicModelLookAtTemplate::m_fSmoothing>>);

void eDynamicModelLookAtTemplate::CopyFrom(const cBase* source) {
    Record::CopyFrom(*this, source);
    // The name is not among the fields of the record, so the record copy leaves it out.
    if (const auto* other = DynamicCast<eDynamicModelLookAtTemplate>(source)) m_name = other->m_name;
}

#if !defined(KG_FINAL)
void eDynamicModelLookAtTemplate::GetName(char* out, int size) const {
    if (out && size > 0) cStrCopyN(out, m_name.c_str(), size);
}
#endif

void eDynamicModelLookAtTemplate::SetName(const char* format, ...) {
    // A longer name is cut to 63 characters, since vsnprintf keeps the last place for the
    // terminator.
    char text[64];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof(text), format, args);
    va_end(args);
    m_name = cName(text);
}
