/*
 * Keeps the network settings in an object published through s_pInstance, which the constructor
 * sets and the destructor clears. Reading, writing and copying all go through Record, so they
 * cover the same list of fields.
 */
#include "nwnetwork/nwconfigbase.h"

#include "ccore/cassert.h"
#include "ccore/cnewobject.h"
#include "ccore/crecord.h"
#include "ccore/cstrutil.h"
#include "ccore/ctype.h"
#include "nwnetwork/nwconfig.h"

nwConfigBase* nwConfigBase::s_pInstance = nullptr;

// A null text is stored as an empty one.
void nwConfigText::Set(const char* text) { cStrCopyN(m_text, text ? text : "", SIZE); }

void nwConfigText::Write(cWriteBlock& block) const { block.WriteChars(SIZE, m_text); }

void nwConfigText::Read(cReadBlock& block) {
    block.ReadRaw(SIZE, m_text);
    // The raw bytes may fill all SIZE characters without a terminator; forcing the last to zero
    // keeps m_text a proper string.
    m_text[SIZE - 1] = 0;
}

struct nwConfigBase::Record
    : cRecord<nwConfigBase, cBase, nwConfigBase::VERSION, nwConfigBase::VERSION,
              cField<&nwConfigBase::m_nGameVersion>, cField<&nwConfigBase::m_nGamePort>,
              cField<&nwConfigBase::m_nBufferSize>, cField<&nwConfigBase::m_bLockStep>,
              cField<&nwConfigBase::m_nServiceSetting>, cField<&nwConfigBase::m_sServiceGameName>,
              cField<&nwConfigBase::m_sServiceKey>> {};

cType* nwConfigBase::Type() {
    // The static registers the type once, on the first call.
    static cType* s_pType = cType::Register("nwConfigBase", "Network Config", 652, cBase::Type(),
                                            &cNewObject<nwConfigBase>, nullptr, nullptr, 0);
    return s_pType;
}

cType* nwConfigBase::GetType() const { return Type(); }

nwConfigBase::nwConfigBase(cBase* owner)
    : cBase(owner),
      m_nGameVersion(NWCFG_DEFAULT_GAME_VERSION),
      m_nGamePort(NWCFG_DEFAULT_PORT),
      m_nBufferSize(NWCFG_DEFAULT_BUFFER_SIZE) {
    m_sServiceGameName.Set("testgame");
    cASSERT(s_pInstance == NULL);
    s_pInstance = this;
}

nwConfigBase::~nwConfigBase() {
    // An object whose place a later one has taken must not clear the other's pointer.
    if (s_pInstance == this) s_pInstance = nullptr;
}

#if !defined(KG_FINAL)
// Left out of KG_FINAL builds, where reading and copying remain.
void nwConfigBase::Write(cFile& file) const { Record::Write(*this, file); }
#endif

bool nwConfigBase::Read(cFile& file, cMemPool* pool) { return Record::Read(*this, file, pool); }

void nwConfigBase::CopyFrom(const cBase* source) { Record::CopyFrom(*this, source); }
