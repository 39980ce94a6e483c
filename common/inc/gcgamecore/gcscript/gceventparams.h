#pragma once
// The parameters of a raised event or a sent message, built by the caller (usually on the stack):
// who caused it and who takes part, where it happens, an optional text and whether a handler took
// it. Nothing here is owned.
//
// Bit-stream form: the four participants as network ids (0 for none or for an object that is not
// a cObject), a transform bit, the transform as its translation (three values of 14 integer and 11
// fraction bits) and its heading, pitch and roll in degrees (three values of 9 and 2 bits, short
// form), then the text as a wide string.

#include <cstdint>

class cBase;
class cBitStreamReader;
class cBitStreamWriter;
class mMatrix4;

class gcEventParams {
public:
    static constexpr int INITIATOR = 0;
    static constexpr int MAX_PARTICIPANTS = 4;
    // The receiving text buffer that message readers give, in characters with the terminator.
    static constexpr int STRING_CAPACITY = 255;

    // Participants 2 and 3 and the text start null; handled is true.
    explicit gcEventParams(cBase* initiator = nullptr, cBase* participant1 = nullptr,
                           mMatrix4* transform = nullptr)
        : pParticipants{initiator, participant1, nullptr, nullptr}, pTransform(transform) {}

    // False when the stream overflowed.
    bool Transfer(cBitStreamWriter& writer) const;
    // Reads what Transfer wrote. Ids resolve to networked objects only. A transform is stored into
    // the matrix pTransform points to (nothing without one); without a transform pTransform becomes
    // null. The text goes into the buffer pString points to, at most capacity - 1 characters and a
    // terminator; the rest, or all of it without a buffer, is read and dropped.
    void ReadBits(cBitStreamReader& reader, int stringCapacity);

    // The initiator (INITIATOR) and participants 1 to 3; null where not set.
    cBase* pParticipants[MAX_PARTICIPANTS];
    // Where the event happens; null when it has no place.
    mMatrix4* pTransform;
    // Zero-terminated 16-bit text; null when none.
    char16_t* pString = nullptr;
    // A message handler's answer; scripts may read or clear it.
    bool bHandled = true;
};
