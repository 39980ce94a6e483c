/*
 * Describes a sound: length, format, volume, distances and the path of its WAV file. Reading a
 * record fills the fields first, then AfterFields reports the change and reads the platform block
 * that may follow. The file path is built from the object's name, so an empty name means no file;
 * SetFromFileName takes that name from a path.
 */
#include "eengine/eaudio/esounddata.h"

#include <cstring>

#include "ccore/cclass.h"
#include "ccore/ccore.h"
#include "ccore/cfilesystem.h"
#include "ccore/cfixedstring.h"
#include "ccore/clanguage.h"
#include "ccore/cmempool.h"
#include "ccore/crecord.h"

#if defined(KG_FINAL)
using eSoundPlatformWrite = cRecordStep;
#else
using eSoundPlatformWrite = cOnWrite<&eSoundData::PlatformWrite>;
#endif

cCLASS_NOCOPY(
    eSoundData, "SoundBase", 38,
    cRecord<eSoundData, cObject, eSoundData::VERSION, eSoundData::OLDEST, cField<&eSoundData::m_nLength>,
            cField<&eSoundData::m_nBitsPerSample>, cField<&eSoundData::m_nSampleRate>,
            cField<&eSoundData::m_fVolume>, cField<&eSoundData::m_bLooping>,
            cField<&eSoundData::m_bSecondFlag, 5>, cField<&eSoundData::m_bStreamed>,
            cField<&eSoundData::m_fMaxDistance>, cField<&eSoundData::m_fMinDistance, 4>,
            cOnRead<&eSoundData::QuarterMinDistance, 2, 3>, cField<&eSoundData::m_nInstanceLimit, 3>,
            cOnRead<&eSoundData::AfterFields>, eSoundPlatformWrite>);
cCLASS_STARTUP(eSoundDataGroup);

eSoundData::eSoundData(cBase* owner) : cObject(owner) {}

eSoundData::~eSoundData() { ReleasePlatformData(); }

void eSoundData::CopyFrom(const cBase* source) {
    // The samples stay with the object that loaded them.
    Record::CopyFrom(*this, source);
}

void eSoundData::QuarterMinDistance() {
    // Needs m_fMaxDistance, which the record lists earlier; a maximum of 40 gives a minimum of 10.
    m_fMinDistance = m_fMaxDistance * 0.25f;
    m_nInstanceLimit = 0;
}

void eSoundData::AfterFields(cReadBlock& block) {
    if (block.HasFailed()) return;
    OnDataChanged();
    // Older records end without a platform block, only the block's padding to 4 bytes.
    if (block.GetBytesLeft() < 4) return;
    // Where no pool is found for this object, the global one serves.
    cMemPool* pool = cMemPool::GetPool(this);
    PlatformRead(block.GetFile(), pool ? pool : cMemPool::GetGlobal());
}

void eSoundData::OnDataChanged() {}

bool eSoundData::IsVoiceOver() const { return false; }

cTime eSoundData::GetLength(float frequencyScale) const {
    // Written so that NaN counts as 1, just as 0 and negative scales do. Three seconds at a scale
    // of 2 last 1.5.
    if (!(frequencyScale > 0.0f)) frequencyScale = 1.0f;
    return cTime::FromSeconds(cTime(m_nLength).GetSeconds() / frequencyScale);
}

float eSoundData::GetLengthSeconds(float frequencyScale) const {
    if (!(frequencyScale > 0.0f)) frequencyScale = 1.0f;
    return cTime(m_nLength).GetSeconds() * (1.0f / frequencyScale);
}

bool eSoundData::NeedsDataFile() const { return !GetNameRecord().IsEmpty(); }

void eSoundData::GetDataFilePath(cFixedString& out) const {
    out.Clear();
    if (!NeedsDataFile()) return;
    out.Format("WAVs/");
    // Each folder is added only where it applies, the language before the platform.
    if (IsLocalized()) out.AppendFormat("%s/", cLanguage::GetCode(cLanguage::Get(cLanguage::TYPE_TEXT)));
    if (IsPlatformSpecific()) {
        const char* platform = cCore::GetPlatformName(cCore::GetPlatform());
        out.AppendFormat("%s/", platform ? platform : "");
    }
    out.AppendFormat("%s.wav", GetName());
}

void eSoundData::GetFullDataPath(cFixedString& out) const {
    cFixedString path;
    GetDataFilePath(path);
    // An unnamed sound yields just the root and a slash.
    out.Format("%s/%s", cFileSystem::GetDataRoot(), path.c_str());
}

void eSoundData::GetDataFileName(int index, cFixedString& out) const {
    if (index == 0) {
        GetDataFilePath(out);
    } else {
        out.Clear();
    }
}

int eSoundData::GetDataFileCount() const { return NeedsDataFile() ? 1 : 0; }

void eSoundData::SetFromFileName(const char* fileName) {
    if (!fileName) return;
    const char* base = fileName;
    for (const char* p = fileName; *p; ++p)
        if (*p == '/' || *p == '\\') base = p + 1;
    char name[256];
    // strncpy leaves no end mark when the name fills the buffer, so the next line sets one; longer
    // names are cut to 255 characters.
    std::strncpy(name, base, sizeof(name) - 1);
    name[sizeof(name) - 1] = 0;
    // Only the last dot and what follows it go: sfx/door.open.wav becomes door.open.
    if (char* dot = std::strrchr(name, '.')) *dot = 0;
    SetName(name);
    OnDataChanged();
}
