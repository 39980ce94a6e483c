#pragma once
// The view state of one list that the interface shows: which row is selected and which rows are
// visible. The list belongs to a source (the language service, the network lobby, a script) that
// keeps its subscribers in a ring and tells each of them when an item is added or removed and when
// the list is cleared. Items are floats (the language list uses language index + 1); rows are
// positions 0..n-1 in the source's order. Derived classes map items to rows and link themselves
// into their source's ring.
//
// A ring is a head pointer held by the source; its subscribers are linked in a circle through
// pPrev and pNext, a single one to itself. Main thread only.
//
// Type "cListSubscriber", "List Subscriber", id 391, abstract (no creator). Its record is a
// version-1 block holding the cBase part; the view state is not stored.

#include <cstdint>

#include "ccore/cbase.h"

class cReadBlock;

class cListSubscriber : public cBase {
public:
    static constexpr uint32_t VERSION = 1;

    // The record of cListSubscriber.
    static cType* Type();

    // Not subscribed, nothing selected or visible, no items, no visible rows set.
    explicit cListSubscriber(cBase* owner = nullptr) : cBase(owner) {}
    ~cListSubscriber() override;
    // Copies the view state; the ring links stay this subscriber's own, so a copy never joins or
    // breaks a ring.
    cListSubscriber& operator=(const cListSubscriber& other);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // Writes the version-1 block with the cBase part.
    void Write(cFile& file) const override;
    // The display name of the object's type into out (size characters, always terminated).
    void GetName(char* out, int size) const override;
#endif
    // Reads version 1 only; another version (or a failed cBase part) reports "Read failed for
    // object of type: [List Subscriber]. FileVersion: [%i/1]", is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;

    // False: only the script-driven generic subscriber answers true.
    virtual bool IsGeneric() const { return false; }
    // Marks the subscriber subscribed (nothing when it already is). A derived class calls this
    // first, then links itself into its source's ring, which reports its current items.
    virtual void Subscribe();
    // Resets the view state and marks it not subscribed (nothing when it is not). A derived class
    // unlinks itself from its source's ring first.
    virtual void Unsubscribe();
    // The row of the item; -1 when the list does not hold it.
    virtual int GetListIndex(float item) const = 0;
    // The item of the row.
    virtual float GetItem(int row) const = 0;
    // One more item; the first one is selected and becomes the first visible row.
    virtual void OnItemAdded(float item);
    // One item fewer; called before the source drops the item, so that it still has its row. The
    // selection and the window keep to the rows that stay. An item the list does not hold, or a
    // removal from an empty list, asserts and changes nothing.
    virtual void OnItemRemoved(float item);
    // No items, nothing selected or visible.
    virtual void OnListCleared();

    // Sets the number of rows shown at once; set once (asserting "m_nNumVisible == 0").
    void SetNumVisible(int numVisible);
    // Selects the row, clamped to the list (-1 for both the selection and the window when it is
    // empty), and scrolls the window so that the row is visible.
    void SetSelected(int row);

    // For sources: calls OnItemAdded, OnItemRemoved or OnListCleared on every subscriber of the
    // ring whose head is ring, in ring order. A subscriber may unsubscribe itself from inside the
    // call; one that subscribes meanwhile is not called. An empty ring does nothing.
    static void NotifyItemAdded(cListSubscriber* ring, float item);
    static void NotifyItemRemoved(cListSubscriber* ring, float item);
    static void NotifyListCleared(cListSubscriber* ring);
    // For sources: links subscriber at the end of the ring whose head is head (it must be
    // unlinked); unlinks it again (nothing when the ring does not hold it); whether the ring holds it.
    static void LinkToRing(cListSubscriber*& head, cListSubscriber* subscriber);
    static void UnlinkFromRing(cListSubscriber*& head, cListSubscriber* subscriber);
    static bool IsInRing(const cListSubscriber* head, const cListSubscriber* subscriber);

    bool IsSubscribed() const { return m_bSubscribed; }
    // The selected row, -1 for none.
    int GetSelected() const { return m_nSelected; }
    // The first visible row, -1 for none.
    int GetFirstVisible() const { return m_nFirstVisible; }
    int GetNumItems() const { return m_nNumItems; }
    int GetNumVisible() const { return m_nNumVisible; }

    // The ring links, kept by the source; both null while not linked.
    cListSubscriber* pPrev = nullptr;
    cListSubscriber* pNext = nullptr;

protected:
    // The failure report of a subscriber's record: "Read failed for object of type: [%s].
    // FileVersion: [%i/%i]" under the display name of the type, with the stored and the oldest
    // version read; then skips the block.
    static void ReadFailed(cReadBlock& block, const cType* type, uint32_t oldest);

    template <class Call>
    static void Notify(cListSubscriber* ring, Call call);

    bool m_bSubscribed = false;
    int m_nSelected = -1;
    int m_nFirstVisible = -1;
    int m_nNumItems = 0;
    int m_nNumVisible = 0;

private:
    struct Record;
};
