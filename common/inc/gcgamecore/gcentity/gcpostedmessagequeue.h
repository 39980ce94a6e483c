#pragma once
// The entities' posted messages: messages that scripts and the engine post to an entity, held
// until the map's next update delivers them (gcEntity::PostMessage, DispatchPostedMessages). Two
// static buffers of BUFFER_SIZE bytes take turns: one collects what is posted while the other's
// records are delivered, so that a message posted during delivery waits for the next one.
//
// A record, on a bit stream: the target's network id, the try-handlers bit, the route (32 bits
// signed), the message (the enumeration's network id and the entry's pair), the event parameters
// and the script frame in their bit-stream forms, then padding to the next whole byte. A
// transform travels as its position and angles, never as its address; the frame's other slots
// start empty at delivery. Main thread only.

#include <cstdint>

#include "gcgamecore/gcscript/gcenumerationentryref.h"

class cObject;
class gcEventParams;
class gcScriptFrame;

class gcPostedMessageQueue {
public:
    static constexpr int BUFFER_SIZE = 8192;

    // Hands one record to its target: the target, the record's flag, route and message, and the
    // parameters and frame read back.
    using DeliverFunc = void (*)(cObject* target, bool tryHandlers, int32_t route,
                                 const gcEnumerationEntryRef& message, gcEventParams& params,
                                 gcScriptFrame& frame);

    // Appends a record (null params or frame: empty ones). A record that does not fit is dropped
    // whole with "Entity Message queue full. Message [%s] sent to [%s] dropped!" (the message, the
    // target's name); the records before it stay and the count does not change. False when dropped.
    static bool Post(const cObject& target, bool tryHandlers, int32_t route,
                     const gcEnumerationEntryRef& message, const gcEventParams* params,
                     const gcScriptFrame* frame);
    // Delivers the records posted so far, in order; the other buffer collects from now on. A
    // record whose target or message no longer resolves is reported "Objects for posted message
    // [%s] no longer available. Message dropped!" and skipped. A call made while delivering does
    // nothing: the records it would take are being read.
    static void Dispatch(DeliverFunc deliver);
    // Records waiting for the next Dispatch.
    static int GetCount() { return s_state.nCount; }
    // Bytes they take.
    static int GetNumBytes() { return s_state.nBits / 8; }
    // Drops every waiting record.
    static void Reset();

private:
    struct State {
        uint8_t aBuffers[2][BUFFER_SIZE];
        int nCurrent;
        // The current buffer's bits in use; always whole bytes.
        int nBits;
        int nCount;
        bool bDispatching;
    };

    // Reads and delivers count records of the buffer.
    static void DeliverAll(const uint8_t* buffer, int bytes, int count, DeliverFunc deliver);

    static constinit inline State s_state{};
};
