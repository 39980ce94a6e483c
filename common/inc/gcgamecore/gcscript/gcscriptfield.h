#pragma once
// A record step for a handler's optional script (a cBasePtr<gcEvent> member): written as none when
// the handler has no script or an empty one, so that only edited scripts are stored; read, copied
// deeply and visited as an owned object.

#include "ccore/crecord.h"
#include "gcgamecore/gcscript/gcevent.h"

template <auto Member>
struct gcScriptField : cRecordStep {
    static constexpr bool WRITES = true;
    static constexpr bool VISITS = true;

#if !defined(KG_FINAL)
    template <class C>
    static void Write(const C& object, cWriteBlock& block) {
        const gcEvent* script = (object.*Member).Get();
        block.WriteObjectRef(script && !script->IsEmpty() ? script : nullptr);
    }
#endif
    template <class C>
    static void Read(C& object, cReadBlock& block, cMemPool*) {
        block >> object.*Member;
    }
    template <class C>
    static void Copy(C& to, const C& from) {
        to.*Member = from.*Member;
    }
    template <class C>
    static void Visit(C& object, const cRecordVisit& visit) {
        visit.Child((object.*Member).Get());
    }
};
