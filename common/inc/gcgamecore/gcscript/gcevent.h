#pragma once
// A named script event: the list of actions that run when the event is raised. Usually a member of
// its owner (game, map, region, timer, trigger, function, interface and entity objects, actions
// with a body); the name is the owner's constant text, not owned and not stored.
//
// Type "gcEvent", "Event", id 105, parent cBase, made by id (in the pool, with the owner, no name).
// Its record is a version-2 block: the cBase part, the list's sub-block and the GUID (two u32),
// which an event without a valid one is given before it is written.
//
// Scripts run only while the global switch s_nEnableEvents is exactly 1; gcEventBlocker holds it
// down for a scope. Raising pushes a gcScriptContext for the params and frame, runs the list and
// returns the frame's result. Main thread only.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/cguid.h"
#include "ccore/ctextwriter.h"
#include "gcgamecore/gcscript/gcexpressionlist.h"

class gcEventParams;
class gcScriptFrame;

class gcEvent : public cBase {
public:
    static constexpr uint32_t VERSION = 2;
    // Contexts open at most; a deeper raise (a script that raises itself) is refused.
    static constexpr int MAX_NESTING = 256;
    // Characters of the profiler label.
    static constexpr int LABEL_SIZE = 256;

    static cType* Type();

    // An empty list bound to the event, the name pointer kept, a null GUID; observers are told.
    explicit gcEvent(cBase* owner = nullptr, const char* name = nullptr);
    // Observers are told; every node is deleted.
    ~gcEvent() override;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
    // The name pointer's text; empty without one.
    void GetName(char* out, int size) const override;
#endif
    // Version 2 only ("Read failed for object of type: [gcEvent]. FileVersion: [%i/2]").
    bool Read(cFile& file, cMemPool* pool) override;
    // The visitor on the event, then each node with the event as parent.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The cBase part, a deep copy of the list and the name pointer; the GUID stays.
    void CopyFrom(const cBase* source) override;

    // 0 at once, running nothing and leaving the frame as it was, for an empty list or while events
    // are blocked; otherwise runs the list in a new context on the frame and returns its result.
    float Raise(gcEventParams& params, gcScriptFrame& frame) {
        if (m_list.IsEmpty() || s_nEnableEvents != 1) return 0.0f;
        return RaiseInContext(params, frame);
    }
    // Runs the list under the "Script" profile block; Raise's step.
    float Execute();
    bool IsEmpty() const { return m_list.IsEmpty(); }
    // The names of the event and its owners up to the nearest cObject, joined by ":".
    void GetFullName(char* out, int size) const;
#if !defined(KG_FINAL)
    // The first node's editor line; nothing for an empty list.
    void DescribeFirstLine(cTextWriter& text) const;
#endif

    gcExpressionList& GetList() { return m_list; }
    const gcExpressionList& GetList() const { return m_list; }
    const char* GetNamePointer() const { return m_sName; }
    void SetNamePointer(const char* name) { m_sName = name; }
    const cGUID& GetGUID() const { return m_guid; }

    // s_nEnableEvents == 1.
    static bool AreEventsEnabled() { return s_nEnableEvents == 1; }
    // Adds 1 for true, subtracts 1 for false. Enabling above 1 fails "s_nEnableEvents <= 1" and
    // keeps 1: an unmatched enable would otherwise block every later script.
    static void EnableEvents(bool enable);

private:
    struct Record;

    float RaiseInContext(gcEventParams& params, gcScriptFrame& frame);

    gcExpressionList m_list{this};
    const char* m_sName;
    mutable cGUID m_guid;

    static inline int32_t s_nEnableEvents = 1;
};
