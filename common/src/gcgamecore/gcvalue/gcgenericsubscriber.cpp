/*
 * Keeps the items of a list subscriber in one of two ways. With a capacity of 0 nothing is stored
 * and items are themselves positions counted from 1, so item 3 is row 2; with a capacity, items
 * sit in m_items in the order they were added. The base class keeps the count, m_nNumItems, and
 * the add and remove handlers wrap its calls to keep the store in step.
 */
#include "gcgamecore/gcvalue/gcgenericsubscriber.h"

#include <cstring>

#include "ccore/clog.h"
#include "ccore/creadblock.h"
#include "ccore/cwriteblock.h"
#include "gcgamecore/gcscript/gcvalue.h"

cCLASS_STARTUP(gcGenericSubscriber);

namespace {

// Items are words that scripts give as floats and compare as floats.
bool SameWord(float a, float b) { return a == b; }

}  // namespace

int gcGenericSubscriber::RowOfPosition(float item) {
    const int32_t position = gcValue::ToIndex(item);
    return position >= 1 ? position - 1 : -1;
}

int gcGenericSubscriber::GetListIndex(float item) const {
    if (GetCapacity() == 0) return RowOfPosition(item);
    const int count = m_nNumItems < GetCapacity() ? m_nNumItems : GetCapacity();
    for (int i = 0; i < count; ++i)
        if (SameWord(m_items[i], item)) return i;
    return -1;
}

float gcGenericSubscriber::GetItem(int row) const {
    if (GetCapacity() == 0) return row >= 0 ? float(row + 1) : 0.0f;
    return row >= 0 && row < GetCapacity() ? m_items[row] : 0.0f;
}

void gcGenericSubscriber::OnItemAdded(float item) {
    const int capacity = GetCapacity();
    // Refused before the base call, so a full store leaves the count unchanged.
    if (capacity > 0 && m_nNumItems >= capacity) {
        cLogWarning("Could not add item to subscriber. Max items [%i]", capacity);
        return;
    }
    // The new item's row is the count before the base call raises it.
    const int row = m_nNumItems;
    cListSubscriber::OnItemAdded(item);
    if (capacity > 0) m_items[row] = item;
}

void gcGenericSubscriber::OnItemRemoved(float item) {
    const int oldCount = m_nNumItems;
    cListSubscriber::OnItemRemoved(item);
    if (GetCapacity() == 0 || m_nNumItems == oldCount) return;
    // Looked up over the reduced count: a removed last row is past it and leaves nothing to move.
    const int row = GetListIndex(item);
    const int last = oldCount < GetCapacity() ? oldCount : GetCapacity();
    if (row < 0) return;
    // Closes the gap: removing 7 from 5, 7, 9 finds row 1 and moves 9 into it.
    for (int i = row; i + 1 < last; ++i) m_items[i] = m_items[i + 1];
}

bool gcGenericSubscriber::SetCapacity(int n) {
    if (n < 0 || uint32_t(n) > MAX_CAPACITY) return false;
    // The old items are dropped here; a rejected n has returned above and keeps them.
    m_items.Free();
    m_items.SetSize(n, 0.0f);
    return m_items.GetSize() == n;
}

#if !defined(KG_FINAL)
void gcGenericSubscriber::WriteCapacity(cWriteBlock& block) const { block.WriteU32(uint32_t(GetCapacity())); }
#endif

void gcGenericSubscriber::ReadCapacity(cReadBlock& block) {
    const uint32_t capacity = block.ReadU32();
    // A failed read must not resize the store.
    if (block.HasFailed()) return;
    if (capacity > MAX_CAPACITY) {
        cLogError("Generic Subscriber: capacity [%u] is above [%u].", capacity, MAX_CAPACITY);
        block.FailBlock();
        return;
    }
    if (!SetCapacity(int(capacity))) {
        cLogError("Generic Subscriber: no room for [%u] items.", capacity);
        block.FailBlock();
    }
}

void gcGenericSubscriber::CopyStore(const gcGenericSubscriber& source) { m_items = source.m_items; }
