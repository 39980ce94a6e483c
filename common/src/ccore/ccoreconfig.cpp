#include "ccore/ccoreconfig.h"

#include "ccore/cassert.h"

cConfigBase* cConfigBase::s_pInstance = nullptr;

cConfigBase::cConfigBase() {
    m_company.Format("%s", DEFAULT_COMPANY);
    m_product.Format("%s", DEFAULT_PRODUCT);
    for (int i = 0; i < cLanguage::MAX_LANGUAGES; ++i) {
        m_bLanguageEnabled[i] = true;
        m_nVoiceLanguage[i] = i;
    }
    cASSERT(s_pInstance == NULL);
    s_pInstance = this;
}

cConfigBase::~cConfigBase() { s_pInstance = nullptr; }

bool cConfigBase::IsLanguageEnabled(int language) const {
    return IsLanguage(language) && m_bLanguageEnabled[language];
}

int cConfigBase::GetVoiceLanguage(int language) const {
    return IsLanguage(language) ? m_nVoiceLanguage[language] : 0;
}

void cConfigBase::SetCompany(const char* company) { m_company.Format("%s", company ? company : ""); }

void cConfigBase::SetProduct(const char* product) { m_product.Format("%s", product ? product : ""); }

void cConfigBase::SetLanguageEnabled(int language, bool enabled) {
    if (IsLanguage(language)) m_bLanguageEnabled[language] = enabled;
}

void cConfigBase::SetVoiceLanguage(int language, int voice) {
    if (IsLanguage(language)) m_nVoiceLanguage[language] = voice;
}
