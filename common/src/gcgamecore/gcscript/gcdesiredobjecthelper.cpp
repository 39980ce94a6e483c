/*
 * Turns a selector kind into an object of the running script, or into the object behind a given
 * handle. ResolveKind does the lookup, and Resolve adds the type check and an optional report.
 * Nothing is kept between calls: kind and handle come in as arguments, the rest from the current
 * gcScriptContext.
 */
#include "gcgamecore/gcscript/gcdesiredobjecthelper.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/cobject.h"
#include "ccore/creadblock.h"
#include "ccore/cstreamops.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

cBase* gcDesiredObjectHelper::ResolveKind(int32_t kind, const cHandle& handle) {
    const gcEventParams* params = gcScriptContext::GetEventParams();
    const gcScriptFrame* frame = gcScriptContext::GetFrame();
    // Both are required for every kind, so even a fixed handle gives null when no script runs.
    if (!params || !frame) return nullptr;
    if (kind >= KIND_INITIATOR && kind <= KIND_PARTICIPANT3)
        return params->pParticipants[kind - KIND_INITIATOR];
    if (kind == KIND_ITERATOR) return frame->pIterator;
    if (kind == KIND_TEMPOBJECT1) return frame->pTempObjects[0];
    if (kind == KIND_FIXED) return handle.Get();
    // The first temp object has a kind of its own above, so this range starts at slot 1:
    // KIND_TEMPOBJECT2 gives 0 + 1.
    if (kind >= KIND_TEMPOBJECT2 && kind <= KIND_TEMPOBJECT6)
        return frame->pTempObjects[kind - KIND_TEMPOBJECT2 + 1];
    return nullptr;
}

cBase* gcDesiredObjectHelper::Resolve(int32_t kind, const cHandle& handle, const cType* type, bool bReport) {
    cBase* object = ResolveKind(kind, handle);
    cASSERTEXPR(type && type->IsDerivedFrom(cObject::Type()), "pType->IsDerivedFrom( cObject::Type( ) )",
                nullptr);
    // An object of the wrong type counts as none, and so does any object when no type is given.
    // This must come before the report, so that a mismatch is reported as well.
    if (object && (!type || !object->IsA(type))) object = nullptr;
    if (!object && bReport) {
        char text[256];
        std::snprintf(text, sizeof(text), "Action/Evaluation: Selects invalid [%s].",
                      type ? type->GetDisplayName() : "???");
        cREPORT(text);
    }
    return object;
}

void gcDesiredObjectHelper::Describe(cTextWriter& text, int32_t kind, const char* name) {
    // A fixed kind without a name falls back to the selector's text.
    text.Append(kind == KIND_FIXED && name ? name : SelectorName(kind));
}

const char* gcDesiredObjectHelper::SelectorName(int32_t) { return "???"; }

#if !defined(KG_FINAL)
void gcDesiredObjectHelper::Write(cWriteBlock& block, int32_t kind, const cHandle& handle) {
    WriteKindAndRef(block, VERSION, kind, handle);
}
#endif

bool gcDesiredObjectHelper::Read(cReadBlock& block, int32_t& kind, cHandle& handle) {
    return ReadKindAndRef(block, VERSION, kind, handle);
}
