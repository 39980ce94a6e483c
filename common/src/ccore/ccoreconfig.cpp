/*
 * Holds the company and product names and, for each language, an enabled flag and a voice
 * language, and stores them as one versioned block. The constructor makes the object reachable
 * through s_pInstance and the destructor clears it, so one instance at a time is expected. Read
 * must take the fields in the order in which Write puts them, the base class first.
 */
#include "ccore/ccoreconfig.h"

#include "ccore/cassert.h"
#include "ccore/cdynamiccast.h"
#include "ccore/cfile.h"
#include "ccore/clog.h"
#include "ccore/creadblock.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"

cConfigBase* cConfigBase::s_pInstance = nullptr;

cType* cConfigBase::Type() {
    static cType* s_pType = cType::Register("cConfigBase", "Core Config", 650, cBase::Type(),
                                            &cConfigBase::Create, nullptr, nullptr, 0);
    return s_pType;
}

cType* cConfigBase::GetType() const { return Type(); }

cConfigBase::cConfigBase(cBase* owner) : cBase(owner) {
    m_company.Format("%s", DEFAULT_COMPANY);
    m_product.Format("%s", DEFAULT_PRODUCT);
    for (int i = 0; i < cLanguage::MAX_LANGUAGES; ++i) {
        m_bLanguageEnabled[i] = true;
        // By default each language is spoken with its own voice.
        m_nVoiceLanguage[i] = i;
    }
    cASSERT(s_pInstance == NULL);
    s_pInstance = this;
}

cConfigBase::~cConfigBase() { s_pInstance = nullptr; }

cConfigBase& cConfigBase::operator=(const cConfigBase& other) {
    cBase::operator=(other);
    m_company = other.m_company;
    m_product = other.m_product;
    for (int i = 0; i < cLanguage::MAX_LANGUAGES; ++i) {
        m_bLanguageEnabled[i] = other.m_bLanguageEnabled[i];
        m_nVoiceLanguage[i] = other.m_nVoiceLanguage[i];
    }
    return *this;
}

void cConfigBase::CopyFrom(const cBase* source) { TypedCopy(*this, source); }

#if !defined(KG_FINAL)
void cConfigBase::Write(cFile& file) const {
    cWriteBlock block(file, VERSION);
    cBase::Write(file);
    m_company.Write(block);
    m_product.Write(block);
    // The count goes before the two arrays so that Read can find its way if the number of
    // languages differs.
    block.WriteU32(cLanguage::MAX_LANGUAGES);
    block.WriteBools(cLanguage::MAX_LANGUAGES, m_bLanguageEnabled);
    block.WriteIntArray(cLanguage::MAX_LANGUAGES, m_nVoiceLanguage);
    block.End();
}
#endif

bool cConfigBase::Read(cFile& file, cMemPool* pool) {
    cReadBlock block(file, VERSION, true);
    // With another version the base class is not read at all. The block is still ended below, on
    // success and failure alike.
    bool ok = block.IsVersion(VERSION) && cBase::Read(file, pool);
    if (ok) {
        m_company.Read(block);
        m_product.Read(block);
        ReadLanguages(file, block);
        ok = !block.HasFailed();
    }
    if (!ok) block.ReadFailed(Type());
    block.End();
    return ok;
}

// The count comes from the file: the record keeps at most 11 entries, and reads stay in the block.
void cConfigBase::ReadLanguages(cFile& file, cReadBlock& block) {
    uint32_t nMaxLanguages = block.ReadU32();
    cASSERT(nMaxLanguages <= cLanguage::MAX_LANGUAGES);
    uint32_t start = file.GetCurrentPos();
    uint32_t left = file.GetBlockLimit() > start ? file.GetBlockLimit() - start : 0;
    // Each language takes 5 bytes, 1 for the flag and 4 for the voice, so 11 need 55. The product
    // is made in 64 bits because a huge count could wrap in 32 and pass the test.
    if (uint64_t(nMaxLanguages) * 5 > left) {
        cLogError("Core Config: [%u] languages do not fit the block of [%s]", nMaxLanguages, file.GetPath());
        block.Skip();
        return;
    }
    int kept =
        nMaxLanguages < uint32_t(cLanguage::MAX_LANGUAGES) ? int(nMaxLanguages) : cLanguage::MAX_LANGUAGES;
    block.ReadBools(kept, m_bLanguageEnabled);
    // The voices start after all the flags in the file, not just the ones kept. With a count of
    // 14, 11 flags are read and this seek passes the other 3. With a count of 8, the last 3
    // entries of the record keep their old values.
    file.Seek(start + nMaxLanguages);
    for (int i = 0; i < kept; ++i) m_nVoiceLanguage[i] = block.ReadInt();
    if (kept < int(nMaxLanguages)) block.Skip();
}

bool cConfigBase::IsLanguageEnabled(int language) const {
    return IsLanguage(language) && m_bLanguageEnabled[language];
}

int cConfigBase::GetVoiceLanguage(int language) const {
    // An index outside the table gets voice 0, and the setters below ignore such an index.
    return IsLanguage(language) ? m_nVoiceLanguage[language] : 0;
}

// The text is passed as an argument and not as the format, so a percent sign in it is kept as it
// is. Null becomes an empty name.
void cConfigBase::SetCompany(const char* company) { m_company.Format("%s", company ? company : ""); }

void cConfigBase::SetProduct(const char* product) { m_product.Format("%s", product ? product : ""); }

void cConfigBase::SetLanguageEnabled(int language, bool enabled) {
    if (IsLanguage(language)) m_bLanguageEnabled[language] = enabled;
}

void cConfigBase::SetVoiceLanguage(int language, int voice) {
    if (IsLanguage(language)) m_nVoiceLanguage[language] = voice;
}
