/*
 * Reads, writes and copies just the cObject part of an object, leaving the fields of its own class
 * alone.
 */
#include "gcgamecore/gcscript/gcobjectpart.h"

#include "ccore/creadblock.h"
#include "ccore/crecord.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"

#if !defined(KG_FINAL)
void gcObjectPart::Write(const cObject& object, cFile& file) {
    cWriteBlock block(file, 1);
    // The qualified call bypasses the class's own override, so the block holds the base fields and
    // nothing more.
    object.cObject::Write(file);
    block.End();
}
#endif

bool gcObjectPart::Read(cObject& object, cFile& file, cMemPool* pool) {
    // Any stored version: the class's own fields, whatever they are, are skipped.
    cReadBlock block(file, cReadBlock::VERSION_SKIP, true);
    const bool ok = block.GetVersion() != cReadBlock::VERSION_INVALID && object.cObject::Read(file, pool);
    if (ok) {
        block.Skip();
    } else {
        cRecordReadFailed(block, object.GetType(), 1);
    }
    block.End();
    return ok;
}

void gcObjectPart::Copy(cObject& object, const cBase* source) {
    const cType* type = object.GetType();
    // The source must be of the object's type or derived from it; null, the object itself and
    // other types change nothing.
    if (source && source != &object && source->IsA(type)) object = static_cast<const cObject&>(*source);
}
