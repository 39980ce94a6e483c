#pragma once
// The list subscriber of the language menu: its items are the enabled languages, each as its
// language index + 1, in index order, from the language service's text ring.

#include "ccore/clistsubscriber.h"

class cLanguageSubscriber : public cListSubscriber {
public:
    cLanguageSubscriber() {}
    // Leaves the language service's ring when still in it.
    ~cLanguageSubscriber() override;
    cLanguageSubscriber& operator=(const cLanguageSubscriber& other) {
        cListSubscriber::operator=(other);
        return *this;
    }

    // Subscribes, then joins the text ring, which adds every enabled language (the first selected).
    void Subscribe() override;
    // Leaves the text ring, then unsubscribes.
    void Unsubscribe() override;
    // cLanguage::GetListIndex.
    int GetListIndex(float item) const override;
    // cLanguage::GetListItem.
    float GetItem(int row) const override;
};
