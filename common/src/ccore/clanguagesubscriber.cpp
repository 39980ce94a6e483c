#include "ccore/clanguagesubscriber.h"

#include "ccore/clanguage.h"
#include "ccore/cnewobject.h"
#include "ccore/crecord.h"
#include "ccore/ctype.h"

cType* cLanguageSubscriber::Type() {
    static cType* s_pType =
        cType::Register("cLanguageSubscriber", "Language Subscriber", 239, cListSubscriber::Type(),
                        &cNewObject<cLanguageSubscriber>, nullptr, nullptr, 0);
    return s_pType;
}

cType* cLanguageSubscriber::GetType() const { return Type(); }

struct cLanguageSubscriber::Record
    : cRecord<cLanguageSubscriber, cListSubscriber, cLanguageSubscriber::VERSION,
              cLanguageSubscriber::VERSION, cOnReadFailed<&cListSubscriber::ReadFailed>> {};

#if !defined(KG_FINAL)
void cLanguageSubscriber::Write(cFile& file) const { Record::Write(*this, file); }
#endif

bool cLanguageSubscriber::Read(cFile& file, cMemPool* pool) { return Record::Read(*this, file, pool); }

void cLanguageSubscriber::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }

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
