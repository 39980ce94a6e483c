#pragma once
// The record of a game class whose own fields are not read yet: a block of version 1 holding the
// cObject part. Reading takes the cObject part of a block of any version and skips the rest, so
// that the objects of a file keep their names, GUIDs and flags and the next record reads.

#include "ccore/cobject.h"

namespace gcObjectPart {

#if !defined(KG_FINAL)
void Write(const cObject& object, cFile& file);
#endif
// False, with the read-failure line for the object's class, when the cObject part fails to read.
bool Read(cObject& object, cFile& file, cMemPool* pool);
// The cObject part of a source of the object's class; any other source copies nothing.
void Copy(cObject& object, const cBase* source);

}  // namespace gcObjectPart
