/*
 * Keeps messages for later delivery as bit-packed records in two fixed buffers. Post appends a
 * record to the current buffer; Dispatch swaps the buffers and has DeliverAll read the full one
 * back record by record. Targets are stored as handles, so an object that is gone by delivery is
 * noticed and its message reported instead of delivered. The field order in Post and DeliverAll
 * must match exactly.
 */
#include "gcgamecore/gcentity/gcpostedmessagequeue.h"

#include <cstdio>

#include "ccore/cassert.h"
#include "ccore/cbitstream.h"
#include "ccore/cobject.h"
#include "ccore/cstreamops.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcenumerationentry.h"
#include "gcgamecore/gcscript/gceventparams.h"
#include "gcgamecore/gcscript/gcscriptframe.h"
#include "mmath/mmatrix4.h"

namespace {

#if !defined(KG_FINAL)
// The entry's name while it resolves, else what the reference still tells.
void DescribeMessage(const gcEnumerationEntryRef& message, char* out, int size) {
    if (const gcEnumerationEntry* entry = message.GetItem())
        std::snprintf(out, static_cast<size_t>(size), "%s", entry->GetNameRecord().GetString());
    else
        message.Describe(out, size, false);
}
#endif

void ReportFull([[maybe_unused]] const gcEnumerationEntryRef& message,
                [[maybe_unused]] const cObject& target) {
#if !defined(KG_FINAL)
    char name[256];
    char text[512];
    DescribeMessage(message, name, sizeof(name));
    std::snprintf(text, sizeof(text), "Entity Message queue full. Message [%s] sent to [%s] dropped!", name,
                  target.GetName());
    cREPORT(text);
#endif
}

void ReportStale([[maybe_unused]] const gcEnumerationEntryRef& message) {
#if !defined(KG_FINAL)
    char name[256];
    char text[512];
    DescribeMessage(message, name, sizeof(name));
    std::snprintf(text, sizeof(text), "Objects for posted message [%s] no longer available. Message dropped!",
                  name);
    cREPORT(text);
#endif
}

}  // namespace

bool gcPostedMessageQueue::Post(const cObject& target, bool tryHandlers, int32_t route,
                                const gcEnumerationEntryRef& message, const gcEventParams* params,
                                const gcScriptFrame* frame) {
    // The writer keeps the bits around what it writes, so it can start behind the waiting records.
    cBitStreamWriter writer(s_state.aBuffers[s_state.nCurrent], BUFFER_SIZE);
    writer.SetOffset(s_state.nBits);
    cHandle handle;
    // The handle takes a non-const pointer; the target itself is not changed here.
    handle.Set(const_cast<cObject*>(&target));
    handle.Transfer(writer);
    writer.TransferBool(tryHandlers);
    writer.TransferS(route, 32);
    writer << message;
    (params ? *params : gcEventParams()).Transfer(writer);
    (frame ? *frame : gcScriptFrame()).Transfer(writer);
    // Rounds up to a whole byte, where the next record begins: 77 bits become (77 + 7) & ~7 = 80.
    const int end = (writer.GetOffset() + 7) & ~7;
    // The shared offset and count are untouched so far, so a record that does not fit is dropped
    // whole and those before it stay valid.
    if (writer.IsOverflow()) {
        ReportFull(message, target);
        return false;
    }
    writer.Flush();
    s_state.nBits = end;
    ++s_state.nCount;
    return true;
}

void gcPostedMessageQueue::Dispatch(DeliverFunc deliver) {
    // A handler that calls Dispatch during delivery returns at once; the outer call is still
    // reading its buffer.
    if (s_state.bDispatching) return;
    const int posted = s_state.nCurrent;
    // Divides evenly, because Post leaves the offset on a byte boundary.
    const int bytes = s_state.nBits / 8;
    const int count = s_state.nCount;
    // The swap and the reset come before delivery. Messages that handlers post meanwhile land in
    // the other buffer and wait for the next Dispatch, so they cannot overwrite records still
    // being read or keep this call running forever.
    s_state.nCurrent = 1 - posted;
    s_state.nBits = 0;
    s_state.nCount = 0;
    s_state.bDispatching = true;
    DeliverAll(s_state.aBuffers[posted], bytes, count, deliver);
    s_state.bDispatching = false;
}

void gcPostedMessageQueue::DeliverAll(const uint8_t* buffer, int bytes, int count, DeliverFunc deliver) {
    cBitStreamReader reader(buffer, bytes);
    // Stops at the record count or when the data runs out, whichever comes first.
    for (int i = 0; i < count && !reader.IsUnderrun(); ++i) {
        cHandleT<cObject> target;
        target.ReadBits(reader);
        const bool tryHandlers = reader.ReadBool();
        const int32_t route = reader.ReadS(32);
        gcEnumerationEntryRef message;
        reader >> message;
        // The transform and text live here because the parameters just point to them; they last
        // for this one delivery, so a handler must copy what it wants to keep.
        mMatrix4 transform;
        char16_t text[gcEventParams::STRING_CAPACITY] = {};
        gcEventParams params(nullptr, nullptr, &transform);
        params.pString = text;
        params.ReadBits(reader, gcEventParams::STRING_CAPACITY);
        // An empty text is handed on as null, so handlers cannot tell an empty string from none.
        if (text[0] == 0) params.pString = nullptr;
        gcScriptFrame frame;
        frame.ReadBits(reader);
        // Skips the same padding that Post added, so the next record starts on its byte.
        reader.SetOffset((reader.GetOffset() + 7) & ~7);
        // Looked up after the whole record has been read, so a lost target does not disturb the
        // records behind it.
        cObject* object = target.Get();
        if (object && message.HasItem() && deliver)
            deliver(object, tryHandlers, route, message, params, frame);
        else
            ReportStale(message);
    }
}

// Forgets the records waiting in the current buffer. A batch already being delivered goes on,
// since DeliverAll holds its own buffer pointer and count.
void gcPostedMessageQueue::Reset() {
    s_state.nBits = 0;
    s_state.nCount = 0;
}
