#pragma once
// The list subscriber that scripts fill (the list operation action): without item storage
// (capacity 0) items are 1-based positions and the list is unbounded; with a capacity each added
// item's word is stored at its row, up to that many rows. Stored words outlive clearing and
// unsubscribing; only the count says how many are valid.
//
// Type "gcGenericSubscriber", "Generic Subscriber", id 515, parent "List Subscriber", made by id.
// Its record is a version-2 block (2 only): the cListSubscriber record, then the capacity (u32).
// A capacity above MAX_CAPACITY, or one the pool cannot store, fails the read.

#include <cstdint>

#include "ccore/carray.h"
#include "ccore/clistsubscriber.h"
#include "gcgamecore/gcscript/gcrecordt.h"

class gcGenericSubscriber : public gcRecordT<gcGenericSubscriber, cListSubscriber> {
public:
    static constexpr const char* TYPE_NAME = "gcGenericSubscriber";
    static constexpr const char* DISPLAY_NAME = "Generic Subscriber";
    static constexpr int TYPE_ID = 515;
    static constexpr uint32_t VERSION = 2;
    static constexpr uint32_t MAX_CAPACITY = 65535;

    explicit gcGenericSubscriber(cBase* owner = nullptr) : gcRecordT(owner) {}

    // The row of a position item (item - 1), -1 for items below 1 and numbers that are none.
    static int RowOfPosition(float item);

    bool IsGeneric() const override { return true; }
    // Capacity 0: item - 1. Else the first counted row whose word equals the item as a float.
    int GetListIndex(float item) const override;
    // Capacity 0: row + 1. Else the stored word of the row (counted or not), 0 outside the store.
    float GetItem(int row) const override;
    // Counts the item and stores its word at the old count; a full store warns and drops it.
    void OnItemAdded(float item) override;
    // The base's removal, then the words after the item's row move down one place.
    void OnItemRemoved(float item) override;

    int GetCapacity() const { return m_items.GetSize(); }
    // Resizes the store to n words (0 to MAX_CAPACITY), all 0; false when the pool cannot give it.
    bool SetCapacity(int n);

    struct Record;

private:
#if !defined(KG_FINAL)
    void WriteCapacity(cWriteBlock& block) const;
#endif
    void ReadCapacity(cReadBlock& block);
    void CopyStore(const gcGenericSubscriber& source);

    cArray<float> m_items;
};

struct gcGenericSubscriber::Record
    : cRecord<gcGenericSubscriber, cListSubscriber, gcGenericSubscriber::VERSION,
              gcGenericSubscriber::VERSION,
#if !defined(KG_FINAL)
              cOnWrite<&gcGenericSubscriber::WriteCapacity>,
#endif
              cOnRead<&gcGenericSubscriber::ReadCapacity>, cOnCopy<&gcGenericSubscriber::CopyStore>,
              cOnReadFailed<&cListSubscriber::ReadFailed>> {
};
