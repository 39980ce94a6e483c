#pragma once
// "Core Config": the core's settings that come with the game's data: the company and product
// under which the registry settings lie (the product also titles the window), which of the
// languages the game offers, and the voice language used with each text language. At most one
// lives at a time; the game configuration makes it and keeps it with its own data.

#include <cstdint>

#include "ccore/cfixedstring.h"
#include "ccore/clanguage.h"

class cConfigBase {
public:
    static constexpr const char* DEFAULT_COMPANY = "Brackwater LLC";
    static constexpr const char* DEFAULT_PRODUCT = "Krellbane";

    // The defaults: the default company and product, every language enabled with its own voice.
    // Becomes the live record (asserting "s_pInstance == NULL" when another one lives).
    cConfigBase();
    // No live record any more.
    ~cConfigBase();
    cConfigBase(const cConfigBase&) = delete;
    cConfigBase& operator=(const cConfigBase&) = delete;

    // The live record; null when there is none.
    static cConfigBase* Get() { return s_pInstance; }

    const char* GetCompany() const { return m_company.c_str(); }
    const char* GetProduct() const { return m_product.c_str(); }
    // Whether the game may run in the language; false outside 0..MAX_LANGUAGES - 1.
    bool IsLanguageEnabled(int language) const;
    // The voice language that goes with the text language; 0 outside 0..MAX_LANGUAGES - 1.
    int GetVoiceLanguage(int language) const;

    // For tools and tests that build a record. Texts are cut to 255 characters (null is empty);
    // languages outside 0..MAX_LANGUAGES - 1 are ignored.
    void SetCompany(const char* company);
    void SetProduct(const char* product);
    void SetLanguageEnabled(int language, bool enabled);
    void SetVoiceLanguage(int language, int voice);

private:
    static bool IsLanguage(int language) { return language >= 0 && language < cLanguage::MAX_LANGUAGES; }

    static cConfigBase* s_pInstance;

    cFixedString m_company;
    cFixedString m_product;
    bool m_bLanguageEnabled[cLanguage::MAX_LANGUAGES];
    int32_t m_nVoiceLanguage[cLanguage::MAX_LANGUAGES];
};
