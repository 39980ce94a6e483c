#pragma once
// The list subscriber of the language menu: its items are the enabled languages, each as its
// language index + 1, in index order, from the language service's text ring. Type
// "cLanguageSubscriber", "Language Subscriber", id 239, made by id. Its record is a version-1
// block holding the cListSubscriber record.

#include "ccore/clistsubscriber.h"

class cLanguageSubscriber : public cListSubscriber {
public:
    static constexpr uint32_t VERSION = 1;

    // The record of cLanguageSubscriber.
    static cType* Type();

    explicit cLanguageSubscriber(cBase* owner = nullptr) : cListSubscriber(owner) {}
    // Leaves the language service's ring when still in it.
    ~cLanguageSubscriber() override;
    cLanguageSubscriber& operator=(const cLanguageSubscriber& other) {
        cListSubscriber::operator=(other);
        return *this;
    }

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // Writes the version-1 block with the cListSubscriber record.
    void Write(cFile& file) const override;
#endif
    // Reads version 1 only; another version reports "Read failed for object of type: [Language
    // Subscriber]. FileVersion: [%i/1]", is skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Assigns the view state from a cLanguageSubscriber source; any other source copies nothing.
    void CopyFrom(const cBase* source) override;

    // Subscribes, then joins the text ring, which adds every enabled language (the first selected).
    void Subscribe() override;
    // Leaves the text ring, then unsubscribes.
    void Unsubscribe() override;
    // cLanguage::GetListIndex.
    int GetListIndex(float item) const override;
    // cLanguage::GetListItem.
    float GetItem(int row) const override;

private:
    struct Record;
};
