/*
 * Registers the sound data class and gives it its block writer, reader and copy; both stream
 * directions open the block first and run the cObject part inside it, so that order has to stay
 * the same on the two sides.
 */
#include "eengine/esounddata.h"

#include "ccore/cclass.h"
#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"

cCLASS_TYPE(eSoundData, "SoundBase", 38, cObject);

#if !defined(KG_FINAL)
void eSoundData::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cObject::Write(file);
    block.WriteInt(0);       // length
    block.WriteU32(16);      // bits per sample
    block.WriteU32(44100);   // sample rate
    block.WriteFloat(1.0f);  // volume
    block.WriteBool(false);  // looping
    block.WriteBool(false);  // second flag
    block.WriteBool(false);  // streamed
    block.WriteFloat(m_fMaxDistance);
    block.WriteFloat(m_fMinDistance);
    block.WriteU8(0);  // instance limit
    block.End();
}
#endif

bool eSoundData::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    const bool ok = block.IsVersion(2) && cObject::Read(file, pool);
    if (ok) {
        block.Skip();
        OnLoaded();
    } else {
        block.ReadFailed(GetType()->GetTypeName(), 2);
    }
    block.End();
    return ok;
}

void eSoundData::CopyFrom(const cBase* source) {
    // A null source, the object itself or one of an unrelated type leaves this object unchanged;
    // the type test is what makes the static_cast below valid.
    if (!source || source == this || !source->IsA(Type())) return;
    const eSoundData& from = static_cast<const eSoundData&>(*source);
    cObject::operator=(from);
    m_fMaxDistance = from.m_fMaxDistance;
    m_fMinDistance = from.m_fMinDistance;
}
