/*
 * Lets a list show the machine's local addresses by subscribing to nwNetwork's list 0; items are
 * address numbers, one more than their row.
 */
#include "nwnetwork/nwnetworksubscriber.h"

#include "ccore/cclass.h"
#include "ccore/crecord.h"
#include "nwnetwork/nwnetwork.h"

cCLASS(nwNetworkSubscriber, "Network Subscriber", 247,
       cRecord<nwNetworkSubscriber, cListSubscriber, nwNetworkSubscriber::VERSION,
               nwNetworkSubscriber::VERSION, cOnReadFailed<&cListSubscriber::ReadFailed>>);

// Without this the ring would keep a pointer to a dead object; an unlinked one is left alone.
nwNetworkSubscriber::~nwNetworkSubscriber() { nwNetwork::RemoveSubscriber(0, this); }

void nwNetworkSubscriber::Subscribe() {
    // The base class goes first, because AddSubscriber reports the known addresses at once through
    // OnItemAdded.
    cListSubscriber::Subscribe();
    nwNetwork::AddSubscriber(0, this);
}

void nwNetworkSubscriber::Unsubscribe() {
    nwNetwork::RemoveSubscriber(0, this);
    cListSubscriber::Unsubscribe();
}

// Local addresses are numbered from 1, rows from 0; both are small, exact as floats.
int nwNetworkSubscriber::GetListIndex(float item) const { return static_cast<int>(item) - 1; }

float nwNetworkSubscriber::GetItem(int row) const { return static_cast<float>(row + 1); }
