/*
 * Supplies list rows from the game settings, with ring 0 giving slot ids and ring 1 stored profile
 * ids. Subscribing enters the object in its ring, and unsubscribing or destruction takes it out
 * again, so the ring is not left with a dead subscriber.
 */
#include "gcgamecore/gcvalue/gcsettingssubscriber.h"

#include "gcgamecore/gcgame/gcgame.h"
#include "gcgamecore/gcgame/gcgamesettings.h"
#include "gcgamecore/gcvalue/gcgenericsubscriber.h"

template <int RING>
gcSettingsSubscriberT<RING>::~gcSettingsSubscriberT() {
    if (gcGameSettings* settings = gcGame::GetSettings()) settings->RemoveSubscriber(RING, this);
}

template <int RING>
void gcSettingsSubscriberT<RING>::Subscribe() {
    // Read before the base call can change it, so a repeated Subscribe does not enter the object
    // in the ring twice.
    const bool was = this->IsSubscribed();
    cListSubscriber::Subscribe();
    if (was) return;
    if (gcGameSettings* settings = gcGame::GetSettings()) settings->AddSubscriber(RING, this);
}

template <int RING>
void gcSettingsSubscriberT<RING>::Unsubscribe() {
    if (gcGameSettings* settings = gcGame::GetSettings()) settings->RemoveSubscriber(RING, this);
    cListSubscriber::Unsubscribe();
}

template <int RING>
int gcSettingsSubscriberT<RING>::GetListIndex(float item) const {
    return gcGenericSubscriber::RowOfPosition(item);
}

template <int RING>
float gcSettingsSubscriberT<RING>::GetItem(int row) const {
    const gcGameSettings* settings = gcGame::GetSettings();
    if (!settings) return 0.0f;
    return float(RING == 0 ? settings->GetSlotId(row) : settings->GetStoredProfileId(row));
}

// The template bodies are in this source file, so both rings must be instantiated here for other
// units to link.
template class gcSettingsSubscriberT<0>;
template class gcSettingsSubscriberT<1>;

cCLASS_STARTUP(gcSaveGameSubscriber);
cCLASS_STARTUP(gcProfileSubscriber);
