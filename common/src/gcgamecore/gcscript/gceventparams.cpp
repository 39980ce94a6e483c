/*
 * Packs event parameters into a bit stream and unpacks them: the participants as handles, an
 * optional transform in quantized form and a wide string. Transfer and ReadBits must handle the
 * same fields in the same order and with the same bit counts, since the reader goes by position
 * alone.
 */
#include "gcgamecore/gcscript/gceventparams.h"

#include "ccore/cbitstream.h"
#include "ccore/cobject.h"
#include "mmath/mmatrix4.h"

namespace {

// Translation: 14 integer and 11 fraction bits; angles in degrees: 9 and 2, short form.
constexpr int POS_INT_BITS = 14;
// With 11 fraction bits a position moves in steps of 1/2048.
constexpr int POS_FRAC_BITS = 11;
constexpr int ANGLE_INT_BITS = 9;
// With 2 fraction bits angles move in quarter degrees, so 10.3 arrives as 10.25.
constexpr int ANGLE_FRAC_BITS = 2;

}  // namespace

bool gcEventParams::Transfer(cBitStreamWriter& writer) const {
    bool ok = true;
    for (const cBase* participant : pParticipants) {
        cHandle handle;
        handle.Set(cObject::Cast(participant));
        // The call stands before ok, so the remaining fields are still written after a failure.
        ok = handle.Transfer(writer) && ok;
    }
    // This flag tells the reader whether the six quantized numbers follow.
    ok = writer.TransferBool(pTransform != nullptr) && ok;
    if (pTransform) {
        const float pos[3] = {pTransform->m_pos.x, pTransform->m_pos.y, pTransform->m_pos.z};
        mVector3 angles;
        pTransform->GetAngles(angles);
        const float hpr[3] = {angles.x, angles.y, angles.z};
        ok = writer.TransferQuantizedArray(3, pos, POS_INT_BITS, POS_FRAC_BITS) && ok;
        ok = writer.TransferQuantizedArray(3, hpr, ANGLE_INT_BITS, ANGLE_FRAC_BITS, true) && ok;
    }
    return writer.TransferWideString(pString) && ok;
}

void gcEventParams::ReadBits(cBitStreamReader& reader, int stringCapacity) {
    for (cBase*& participant : pParticipants) {
        cHandle handle;
        handle.ReadBits(reader);
        participant = handle.Get();
    }
    if (reader.ReadBool()) {
        float pos[3], hpr[3];
        // The values are read even if the caller has no matrix for them, because the string comes
        // right behind.
        reader.ReadQuantizedArray(3, pos, POS_INT_BITS, POS_FRAC_BITS);
        reader.ReadQuantizedArray(3, hpr, ANGLE_INT_BITS, ANGLE_FRAC_BITS, true);
        // The matrix belongs to the caller, who must set pTransform before the call to receive the
        // values.
        if (pTransform) {
            mMatrix4 transform;
            transform.SetHeadingPitchRoll(hpr[0], hpr[1], hpr[2]);
            transform.m_pos.Set(pos[0], pos[1], pos[2]);
            pTransform->Copy(transform);
        }
    } else {
        // Null tells the caller that no transform was sent, so its matrix holds nothing new.
        pTransform = nullptr;
    }
    // Without a buffer the capacity is 0, but the call is still made for the string in the stream.
    reader.ReadWideString(pString, pString ? stringCapacity : 0);
}
