#pragma once
// The list subscriber of the machine's local network addresses (list 0 of the network module):
// items 1, 2, ... are the addresses, rows 0, 1, ... Type "nwNetworkSubscriber", "Network
// Subscriber", id 247, parent "List Subscriber". Its record is a version-1 block holding the
// cListSubscriber record; another version reports "Read failed for object of type: [%s].
// FileVersion: [%i/1]".

#include <cstdint>

#include "ccore/clistsubscriber.h"

class nwNetworkSubscriber : public cListSubscriber {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr uint32_t TYPE_ALIGN = 4;

    // The record of nwNetworkSubscriber.
    static cType* Type();

    explicit nwNetworkSubscriber(cBase* owner = nullptr) : cListSubscriber(owner) {}
    // Leaves the module's ring when still in it.
    ~nwNetworkSubscriber() override;
    nwNetworkSubscriber& operator=(const nwNetworkSubscriber& other) {
        cListSubscriber::operator=(other);
        return *this;
    }

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // Copies the view state from another nwNetworkSubscriber; any other source copies nothing.
    void CopyFrom(const cBase* source) override;

    // Subscribes, then joins the module's ring, which adds every local address.
    void Subscribe() override;
    // Leaves the ring, then unsubscribes.
    void Unsubscribe() override;
    // item - 1.
    int GetListIndex(float item) const override;
    // row + 1.
    float GetItem(int row) const override;

private:
    struct Record;
};
