#pragma once
// The list subscribers of the game settings' lists: ring 0 holds the save-game slots of the
// current profile, ring 1 the stored profiles. Items are 1-based positions (0 for none).
// Subscribing joins the ring once, which reports every current item; without a game only the
// base part runs and no item is reported.
//
// Types "gcSaveGameSubscriber", "Save Game Subscriber", id 437 and "gcProfileSubscriber",
// "Profiles Subscriber", id 495, parent "List Subscriber", made by id. Their records are version-1
// blocks (1 only) holding the cListSubscriber record.

#include <cstdint>

#include "ccore/clistsubscriber.h"
#include "gcgamecore/gcscript/gcrecordt.h"

template <int RING>
class gcSettingsSubscriberT : public gcRecordT<gcSettingsSubscriberT<RING>, cListSubscriber> {
    using Pattern = gcRecordT<gcSettingsSubscriberT<RING>, cListSubscriber>;

public:
    static_assert(RING == 0 || RING == 1, "the game settings keep two lists");
    static constexpr const char* TYPE_NAME = RING == 0 ? "gcSaveGameSubscriber" : "gcProfileSubscriber";
    static constexpr const char* DISPLAY_NAME = RING == 0 ? "Save Game Subscriber" : "Profiles Subscriber";
    static constexpr int TYPE_ID = RING == 0 ? 437 : 495;
    static constexpr uint32_t VERSION = 1;

    explicit gcSettingsSubscriberT(cBase* owner = nullptr) : Pattern(owner) {}
    // Leaves the ring, which must not keep a deleted subscriber.
    ~gcSettingsSubscriberT() override;

    void Subscribe() override;
    void Unsubscribe() override;
    // item - 1 (-1 below item 1).
    int GetListIndex(float item) const override;
    // row + 1 inside the settings' list, else 0; 0 without a game.
    float GetItem(int row) const override;

    struct Record;
};

template <int RING>
struct gcSettingsSubscriberT<RING>::Record
    : cRecord<gcSettingsSubscriberT<RING>, cListSubscriber, VERSION, VERSION,
              cOnReadFailed<&gcSettingsSubscriberT<RING>::ReadFailed>> {};

extern template class gcSettingsSubscriberT<0>;
extern template class gcSettingsSubscriberT<1>;

using gcSaveGameSubscriber = gcSettingsSubscriberT<0>;
using gcProfileSubscriber = gcSettingsSubscriberT<1>;
