#pragma once
// "Core Config": the core's settings that come with the game's data: the company and product
// under which the registry settings lie (the product also titles the window), which of the
// languages the game offers, and the voice language used with each text language. At most one
// lives at a time; the game configuration makes it by type and keeps it with its own data. Type
// "cConfigBase", "Core Config", id 650, made by id.
//
// Its record is a version-1 block: the cBase part (nothing), company and product as their 256 raw
// bytes each, the u32 language count (11 when written), one byte per language enabled, one i32 per
// language for the voice language.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/cfixedstring.h"
#include "ccore/clanguage.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/csourcepath.h"

class cReadBlock;

class cConfigBase : public cBase {
public:
    static constexpr uint32_t VERSION = 1;
    static constexpr const char* DEFAULT_COMPANY = "Brackwater LLC";
    static constexpr const char* DEFAULT_PRODUCT = "Krellbane";

    // The record of cConfigBase.
    static cType* Type();
    // The type's creator: a new record in the pool with the owner; null when the pool has no
    // memory for it.
    static cBase* Create(cMemPool* pool, cBase* owner) {
        constexpr uint32_t ALIGN =
            alignof(cConfigBase) > 4 ? static_cast<uint32_t>(alignof(cConfigBase)) : 4u;
        cMemAllocator* allocator = pool ? pool->GetAllocator() : nullptr;
        void* memory =
            allocator ? allocator->Alloc(sizeof(cConfigBase), ALIGN, cSOURCE_FILE, __LINE__) : nullptr;
        return memory ? new (memory) cConfigBase(owner) : nullptr;
    }

    // The defaults: the default company and product, every language enabled with its own voice.
    // Becomes the live record (asserting "s_pInstance == NULL" when another one lives).
    explicit cConfigBase(cBase* owner = nullptr);
    // No live record any more.
    ~cConfigBase() override;
    // Copies company, product and the language settings; the owner and the live record stay.
    cConfigBase& operator=(const cConfigBase& other);

    cType* GetType() const override;
#if !defined(KG_FINAL)
    // Writes the version-1 block.
    void Write(cFile& file) const override;
#endif
    // Reads version 1 only. A stored count below 11 changes only that many languages; above 11 it
    // asserts "nMaxLanguages <= cLanguage::MAX_LANGUAGES" and the first 11 are read, the rest
    // skipped; a count the block cannot hold leaves the languages as they were (logged). Another
    // version reports "Read failed for object of type: [cConfigBase]. FileVersion: [%i/1]", is
    // skipped and fails.
    bool Read(cFile& file, cMemPool* pool) override;
    // Assigns from a cConfigBase source; any other source copies nothing.
    void CopyFrom(const cBase* source) override;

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
    void ReadLanguages(cFile& file, cReadBlock& block);

    static cConfigBase* s_pInstance;

    cFixedString m_company;
    cFixedString m_product;
    bool m_bLanguageEnabled[cLanguage::MAX_LANGUAGES];
    int32_t m_nVoiceLanguage[cLanguage::MAX_LANGUAGES];
};
