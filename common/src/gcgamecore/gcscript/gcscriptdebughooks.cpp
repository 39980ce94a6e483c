/*
 * Passes script events on to registered hooks, which sit in a circular, doubly linked list headed
 * by s_pHead. Add and Remove keep the links, and NotifyAll goes round once, turning the kind into
 * the matching callback. A null m_pNext marks a hook that is not in the list.
 */
#include "gcgamecore/gcscript/gcscriptdebughooks.h"

// A hook takes itself off the list when destroyed, so the list holds no pointer to a dead hook.
gcScriptDebugHook::~gcScriptDebugHook() { gcScriptDebugHooks::Remove(this); }

void gcScriptDebugHook::OnEventCreated(gcEvent*) {}
void gcScriptDebugHook::OnEventDestroyed(gcEvent*) {}
void gcScriptDebugHook::OnEventRead(gcEvent*) {}
void gcScriptDebugHook::OnScriptFinished(gcEvent*) {}
void gcScriptDebugHook::OnNodeRun(gcEvent*, gcExpression*) {}
void gcScriptDebugHook::OnBreak(gcEvent*, gcExpression*) {}

void gcScriptDebugHooks::Add(gcScriptDebugHook* hook) {
    // A linked hook has a non-null next link, even when it is alone and points to itself, so
    // adding it twice does nothing.
    if (!hook || hook->m_pNext) return;
    if (!s_pHead) {
        hook->m_pNext = hook->m_pPrev = hook;
        s_pHead = hook;
        return;
    }
    // The new hook goes between the old tail and the head, so hooks are called in the order they
    // were added.
    hook->m_pNext = s_pHead;
    hook->m_pPrev = s_pHead->m_pPrev;
    s_pHead->m_pPrev->m_pNext = hook;
    s_pHead->m_pPrev = hook;
}

void gcScriptDebugHooks::Remove(gcScriptDebugHook* hook) {
    if (!hook || !hook->m_pNext) return;
    if (hook->m_pNext == hook) {
        s_pHead = nullptr;
    } else {
        hook->m_pPrev->m_pNext = hook->m_pNext;
        hook->m_pNext->m_pPrev = hook->m_pPrev;
        if (s_pHead == hook) s_pHead = hook->m_pNext;
    }
    // Null links mark the hook as free, which lets it be added again and makes a second Remove
    // harmless.
    hook->m_pNext = hook->m_pPrev = nullptr;
}

void gcScriptDebugHooks::NotifyAll(int kind, gcEvent* event, gcExpression* node) {
    gcScriptDebugHook* hook = s_pHead;
    while (hook) {
        switch (kind) {
            case EVENT_CREATED:
                hook->OnEventCreated(event);
                break;
            case EVENT_DESTROYED:
                hook->OnEventDestroyed(event);
                break;
            case EVENT_READ:
                hook->OnEventRead(event);
                break;
            case SCRIPT_FINISHED:
                hook->OnScriptFinished(event);
                break;
            case NODE_RUN:
                hook->OnNodeRun(event, node);
                break;
            case BREAK:
                hook->OnBreak(event, node);
                break;
            default:
                return;
        }
        // The link is read after the callback, so the hook must still exist when it returns;
        // reaching the head again ends the round.
        hook = hook->m_pNext;
        if (hook == s_pHead) return;
    }
}
