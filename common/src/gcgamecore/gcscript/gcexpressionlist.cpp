/*
 * Owns a linked chain of expressions and runs it in the current script context. The links live in
 * the nodes, and the list holds the first one along with m_bMixed, which records whether a node
 * other than a gcAction is in the chain. Append and SetChain maintain that flag, and Execute uses
 * it to choose between a direct walk over actions and a checked walk through GetNext. Nodes can
 * carry action lists of their own, which the search and visiting methods descend into.
 */
#include "gcgamecore/gcscript/gcexpressionlist.h"

#include "ccore/cassert.h"
#include "ccore/cmempool.h"
#include "ccore/cobject.h"
#include "ccore/creadblock.h"
#include "ccore/crecordmember.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "gcgamecore/gcscript/gcaction.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "gcgamecore/gcscript/gcscriptdebughooks.h"
#include "gcgamecore/gcscript/gcscriptframe.h"

gcExpressionList& gcExpressionList::operator=(const gcExpressionList& other) {
    // Without this test Clear would delete the very nodes that are about to be cloned.
    if (&other == this) return *this;
    Clear();
    for (const gcExpression* node = other.m_pFirstExpr; node; node = node->GetNext())
        Append(static_cast<gcExpression*>(cRecordClone(node, m_pOwner)));
    return *this;
}

namespace {

// The next node: a list of actions follows their links without a virtual call.
template <bool MIXED>
gcExpression* NextNode(gcExpression* node) {
    // The cast in the other branch is valid only in a chain made up of actions, which is why
    // m_bMixed must never miss a different node.
    if constexpr (MIXED)
        return node->GetNext();
    else
        return static_cast<gcAction*>(node)->m_pNextAction;
}

template <bool MIXED>
void RunNodes(gcExpression* first, gcScriptContext& context, gcScriptFrame& frame) {
    for (gcExpression* node = first; node; node = NextNode<MIXED>(node)) {
        if constexpr (MIXED)
            cASSERTEXPR(node->IsA(gcAction::Type()), "pAction->IsA( gcAction::Type( ) )", nullptr);
        // Tested before each node, so nothing runs after a return or break, and a list entered in
        // that state runs nothing.
        if (frame.IsReturnOrBreak()) break;
        // Set before the hook and Execute, so that both find the running node in the context.
        context.SetExpression(node);
        gcScriptDebugHooks::Notify(gcScriptDebugHooks::NODE_RUN, context.GetEvent(), node);
        node->Execute();
    }
}

}  // namespace

float gcExpressionList::Execute() {
    gcScriptContext* context = gcScriptContext::GetCurrent();
    cASSERT(context != nullptr);
    if (!context) return 0.0f;
    gcScriptFrame& frame = *context->GetScriptFrame();
    // A node can run a list of its own inside this one. Restoring the expression afterwards makes
    // the outer node current again.
    gcExpression* previous = context->GetExpression();
    // The type test of each node costs a walk, so only lists known to hold other nodes make it.
    if (m_bMixed)
        RunNodes<true>(m_pFirstExpr, *context, frame);
    else
        RunNodes<false>(m_pFirstExpr, *context, frame);
    context->SetExpression(previous);
    // The value comes from the frame, whichever node or nested list set it.
    return frame.fReturn;
}

void gcExpressionList::Clear() {
    gcExpression* node = m_pFirstExpr;
    // The list is already empty when the first node is deleted, so a destructor that looks at it
    // finds no half-deleted chain.
    m_pFirstExpr = nullptr;
    m_bMixed = false;
    while (node) {
        // The link is part of the node and must be read before the delete.
        gcExpression* next = node->GetNext();
        delete node;
        node = next;
    }
}

void gcExpressionList::Append(gcExpression* node) {
    if (!node) return;
    // Only this one node is added; whatever was linked behind it is cut off.
    node->SetNext(nullptr);
    NoteNode(node);
    if (!m_pFirstExpr) {
        m_pFirstExpr = node;
        return;
    }
    // Each call walks the whole chain, so appending gets slower as the list grows.
    gcExpression* last = m_pFirstExpr;
    while (gcExpression* next = last->GetNext()) last = next;
    last->SetNext(node);
    if (last->GetNext() == node) return;
    // A node without a link (a value) cannot hold a chain: what would follow it is dropped.
    cASSERTEXPR(false, "pLast->GetNext( ) == pExpr", nullptr);
    // The list owns the node from the call on, so a refused one is deleted, and the caller must
    // not use its pointer afterwards.
    delete node;
}

void gcExpressionList::SetChain(gcExpression* first) {
    // The nodes held before are not deleted, so the caller must have cleared them or taken them
    // over.
    m_pFirstExpr = first;
    m_bMixed = false;
    // One node that is not an action settles the flag, so the walk can stop there.
    for (const gcExpression* node = first; node && !m_bMixed; node = node->GetNext()) NoteNode(node);
}

void gcExpressionList::NoteNode(const gcExpression* node) {
    if (!node->IsA(gcAction::Type())) m_bMixed = true;
}

int gcExpressionList::GetCount() const {
    int count = 0;
    for (const gcExpression* node = m_pFirstExpr; node; node = node->GetNext()) ++count;
    return count;
}

gcExpression* gcExpressionList::GetAt(int position) const {
    if (position < 0) return nullptr;
    gcExpression* node = m_pFirstExpr;
    // Position 2 follows two links and gives the third node; past the end the result is null.
    for (; node && position > 0; --position) node = node->GetNext();
    return node;
}

bool gcExpressionList::IsInert() const {
    for (const gcExpression* node = m_pFirstExpr; node; node = node->GetNext()) {
        const gcAction* action = DynamicCast<gcAction>(node);
        // Disabled actions, actions that only report and nodes that are no actions do not count,
        // so an empty list is inert too.
        if (action && !action->IsDisabled() && !action->OnlyReports()) return false;
    }
    return true;
}

bool gcExpressionList::ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                               uint32_t options) {
    bool result = false;
    for (gcExpression* node = m_pFirstExpr; node; node = node->GetNext()) {
        cObject* object = cObject::Cast(node);
        // A node that carries the mark goes to the visitor itself; any other is asked to pass the
        // visit on to what it holds.
        if (object && object->HasFlags(mark))
            result = visitor ? visitor(parent, node, userValue) : false;
        else
            result = node->ForEach(mark, parent, visitor, userValue, options);
    }
    return result;
}

#if !defined(KG_FINAL)
void gcExpressionList::Write(cWriteBlock& block) const {
    cWriteBlock list(block.GetFile(), VERSION);
    // The count stands before the nodes because Read needs it to know how many to expect.
    list.WriteU32(static_cast<uint32_t>(GetCount()));
    for (const gcExpression* node = m_pFirstExpr; node; node = node->GetNext()) list.WriteObjectRef(node);
    list.End();
}
#endif

bool gcExpressionList::Read(cReadBlock& block) {
    // The old nodes go first, so after a failed read the list holds what was read so far, not its
    // former content.
    Clear();
    cReadBlock list(block.GetFile(), cReadBlock::VERSION_SKIP, true);
    bool ok = !list.HasFailed();
    const uint32_t count = list.ReadU32();
    // The count comes from the file, so it is checked against the block before the loop relies on
    // it.
    if (ok && cStreamCountFits(list, count, 4)) {
        cMemPool* pool = cMemPool::GetPool(this);
        for (uint32_t i = 0; i < count && !list.HasFailed(); ++i) {
            cBase* node = nullptr;
            // The requested type is what makes the cast below valid. Append ignores a null node,
            // so an object that was not created leaves no gap.
            ok = list.ReadObject(pool, m_pOwner, node, gcExpression::Type()) && ok;
            Append(static_cast<gcExpression*>(node));
        }
    }
    // The block is closed on failure as well, and a failed End makes the whole read fail.
    ok = list.End() && ok;
    return ok;
}

#if !defined(KG_FINAL)
gcExpression* gcExpressionList::FindByNumber(int number, int& counter) const {
    return FindIn(m_pFirstExpr, number, counter);
}

gcExpression* gcExpressionList::FindIn(gcExpression* first, int number, int& counter) {
    for (gcExpression* node = first; node; node = node->GetNext()) {
        // Nodes are numbered depth first, with a counter shared by all nested lists. If A holds B
        // and C and is followed by D, they get 0, 1, 2 and 3 from a counter starting at 0.
        if (counter++ == number) return node;
        for (int i = 0, n = node->GetNumActionLists(); i < n; ++i)
            if (gcExpression* found = FindIn(node->GetActionList(i), number, counter)) return found;
    }
    return nullptr;
}

void gcExpressionList::VisitReachable(ReachFunc visitor, bool flag, uintptr_t userValue,
                                      const cType* returnType) const {
    if (visitor) VisitChain(m_pFirstExpr, visitor, flag, userValue, returnType);
}

void gcExpressionList::VisitChain(gcExpression* first, ReachFunc visitor, bool flag, uintptr_t userValue,
                                  const cType* returnType) {
    for (gcExpression* node = first; node; node = node->GetNext()) {
        visitor(node, flag, userValue);
        const gcAction* action = DynamicCast<gcAction>(node);
        // A disabled action sets the flag for its inner lists only; the visitor got the action
        // itself with the flag of its chain.
        const bool inner = flag || (action && action->IsDisabled());
        for (int i = 0, n = node->GetNumActionLists(); i < n; ++i)
            VisitChain(node->GetActionList(i), visitor, inner, userValue, returnType);
        // Nodes behind one of the return type are flagged: in A, Return, B only B is. The flag is
        // passed by value, so a return in an inner list does not affect the chain around it.
        if (returnType && node->IsA(returnType)) flag = true;
    }
}
#endif
