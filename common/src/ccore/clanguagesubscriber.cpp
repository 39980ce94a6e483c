/*
 * Joins a list subscriber to the text language ring and takes its rows and items from cLanguage.
 */
#include "ccore/clanguagesubscriber.h"

#include "ccore/cclass.h"
#include "ccore/clanguage.h"
#include "ccore/crecord.h"

cCLASS(cLanguageSubscriber, "Language Subscriber", 239,
       cRecord<cLanguageSubscriber, cListSubscriber, cLanguageSubscriber::VERSION,
               cLanguageSubscriber::VERSION, cOnReadFailed<&cListSubscriber::ReadFailed>>);

// The ring holds plain pointers, so the object must leave it before it is gone.
cLanguageSubscriber::~cLanguageSubscriber() { cLanguage::Unsubscribe(cLanguage::TYPE_TEXT, this); }

void cLanguageSubscriber::Subscribe() {
    // The base goes first: it asserts that there are no links and no selection, and joining the
    // ring creates both.
    cListSubscriber::Subscribe();
    cLanguage::Subscribe(cLanguage::TYPE_TEXT, this);
}

void cLanguageSubscriber::Unsubscribe() {
    // Leaving the ring goes first, because the base asserts that the links are null.
    cLanguage::Unsubscribe(cLanguage::TYPE_TEXT, this);
    cListSubscriber::Unsubscribe();
}

int cLanguageSubscriber::GetListIndex(float item) const { return cLanguage::GetListIndex(item); }

float cLanguageSubscriber::GetItem(int row) const { return cLanguage::GetListItem(row); }
