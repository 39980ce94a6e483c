#pragma once
// The singly linked list of actions that an event, a loop or a switch case runs. The list owns its
// nodes (chained through GetNext/SetNext) and makes the nodes it clones or reads with its owner, in
// the pool that holds the list. Running it runs each action in order on the innermost script
// context's frame until a return or break flag is set.
//
// In a record the list is a plain field: a sub-block of version 1 holding a u32 node count and
// each node as an owned-object record; copies are deep and visits reach every node.

#include <cstdint>

#include "ccore/crecordmember.h"

class cBase;
class cMemPool;
class cReadBlock;
class cType;
class cWriteBlock;
class gcExpression;

class gcExpressionList {
public:
    static constexpr uint32_t VERSION = 1;
    // A stored list is at least its block.
    static constexpr uint32_t STREAM_MIN_BYTES = 16;

    // Called for each node of VisitReachable with whether the node can never run.
    using ReachFunc = bool (*)(gcExpression* node, bool unreachable, uintptr_t userValue);

    // Empty; cloned and read nodes get owner.
    explicit gcExpressionList(cBase* owner) : m_pOwner(owner) {}
    // Deletes every node.
    ~gcExpressionList() { Clear(); }
    gcExpressionList(const gcExpressionList&) = delete;
    // Deep copy: clears, then clones each of other's nodes in order into this list's pool with this
    // list's owner.
    gcExpressionList& operator=(const gcExpressionList& other);

    // Runs the nodes in order in the innermost context (one must be open) and returns the frame's
    // fReturn; a node that is not an action fails "pAction->IsA( gcAction::Type( ) )" and runs.
    float Execute();
    bool IsEmpty() const { return m_pFirstExpr == nullptr; }
    // Deletes every node.
    void Clear();
    // Links the node after the last one (null does nothing).
    void Append(gcExpression* node);
    // Takes the chain from first on as it is (links and owners unchanged); the nodes it held before
    // are not deleted, the caller takes them back. Null empties the list.
    void SetChain(gcExpression* first);
    int GetCount() const;
    // The node at the position; null past the end or below 0.
    gcExpression* GetAt(int position) const;
    gcExpression* GetFirst() const { return m_pFirstExpr; }
    // True when no node is an enabled action other than a log action.
    bool IsInert() const;
    // For each node: the visitor alone for a cObject carrying one of the mark's bits, else the
    // node's own ForEach; the result of the last call, false for an empty list.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue, uint32_t options);

#if !defined(KG_FINAL)
    void Write(cWriteBlock& block) const;
#endif
    // Clears, then reads the sub-block (of any version): nodes of unknown or uncreatable classes are
    // skipped, none-records append nothing. False when the block or a node failed to read.
    bool Read(cReadBlock& block);

#if !defined(KG_FINAL)
    // Editor support. Numbers the nodes depth first from counter on (a node, the nodes of each of
    // its action lists, then the next node) and returns the node numbered number, else null.
    gcExpression* FindByNumber(int number, int& counter) const;
    // Calls the visitor on every node of the trees, with a flag set from flag on and for nodes that
    // follow a node of returnType (the return action) in their list; the visitor's results are
    // not used.
    void VisitReachable(ReachFunc visitor, bool flag, uintptr_t userValue, const cType* returnType) const;
#endif

private:
    static gcExpression* FindIn(gcExpression* first, int number, int& counter);
    static void VisitChain(gcExpression* first, ReachFunc visitor, bool flag, uintptr_t userValue,
                           const cType* returnType);
    // Remembers when a node that is not an action joins the list.
    void NoteNode(const gcExpression* node);

    gcExpression* m_pFirstExpr = nullptr;
    cBase* m_pOwner;
    // A node that is not an action was linked: Execute reports it at its turn.
    bool m_bMixed = false;
};

// The record kit's view of a list field: streamed by its own Write and Read, copied deep, visited
// node by node.
template <>
struct cRecordMember<gcExpressionList> {
    static constexpr cRecordKind KIND = cRecordKind::VALUE;
    static constexpr bool Visits() { return true; }
    static void Copy(gcExpressionList& to, const gcExpressionList& from, cBase&) { to = from; }
    static void Visit(gcExpressionList& list, const cRecordVisit& visit) { visit.Member(list); }
};
