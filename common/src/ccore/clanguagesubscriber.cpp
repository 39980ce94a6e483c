#include "ccore/clanguagesubscriber.h"

#include "ccore/cdynamiccast.h"
#include "ccore/clanguage.h"
#include "ccore/cnewobject.h"
#include "ccore/creadblock.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"

cType* cLanguageSubscriber::Type() {
    static cType* s_pType =
        cType::Register("cLanguageSubscriber", "Language Subscriber", 239, cListSubscriber::Type(),
                        &cNewObject<cLanguageSubscriber>, nullptr, nullptr, 0);
    return s_pType;
}

cType* cLanguageSubscriber::GetType() const { return Type(); }

#if !defined(KG_FINAL)
void cLanguageSubscriber::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cListSubscriber::Write(file);
    block.End();
}
#endif

bool cLanguageSubscriber::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    bool ok = block.IsVersion(VERSION) && cListSubscriber::Read(file, pool);
    if (!ok) ReadFailed(block, Type(), VERSION);
    block.End();
    return ok;
}

void cLanguageSubscriber::CopyFrom(const cBase* source) { TypedCopy(*this, source); }

cLanguageSubscriber::~cLanguageSubscriber() { cLanguage::Unsubscribe(cLanguage::TYPE_TEXT, this); }

void cLanguageSubscriber::Subscribe() {
    cListSubscriber::Subscribe();
    cLanguage::Subscribe(cLanguage::TYPE_TEXT, this);
}

void cLanguageSubscriber::Unsubscribe() {
    cLanguage::Unsubscribe(cLanguage::TYPE_TEXT, this);
    cListSubscriber::Unsubscribe();
}

int cLanguageSubscriber::GetListIndex(float item) const { return cLanguage::GetListIndex(item); }

float cLanguageSubscriber::GetItem(int row) const { return cLanguage::GetListItem(row); }
