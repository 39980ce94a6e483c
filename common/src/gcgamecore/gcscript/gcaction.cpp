#include "gcgamecore/gcscript/gcaction.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"

namespace {

// The disabled byte of the record: nothing keeps it, so it is written 0 and dropped when read.
struct gcDisabledByte : cRecordStep {
    static constexpr bool WRITES = true;

#if !defined(KG_FINAL)
    template <class C>
    static void Write(const C&, cWriteBlock& block) {
        block.WriteBool(false);
    }
#endif
    template <class C>
    static void Read(C&, cReadBlock& block, cMemPool*) {
        block.ReadBool();
    }
};

}  // namespace

cCLASS_NOCOPY(gcAction, "Action", 107, cRecord<gcAction, gcExpression, 3, 3, gcDisabledByte>);
