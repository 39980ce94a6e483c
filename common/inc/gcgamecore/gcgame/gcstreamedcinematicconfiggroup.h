#pragma once
// A named list of streamed-cinematic configurations of a map or region: which streamed cinematics
// may play while it is loaded, and how they are buffered.
//
// Type "gcStreamedCinematicConfigGroup", "StreamedCinematicConfig Group", id 276, parent cNamed.
// Its record is a version-1 block (only 1 read): the cNamed part and the configurations as an array
// of owned objects (entries of another class read as empty).

#include <cstdint>

#include "ccore/cbasearray.h"
#include "ccore/cnamed.h"
#include "gcgamecore/gcgame/gcstreamedcinematicconfig.h"

class cGUID;

class gcStreamedCinematicConfigGroup : public cNamed {
public:
    static constexpr uint32_t VERSION = 1;

    static cType* Type();

    explicit gcStreamedCinematicConfigGroup(cBase* owner = nullptr) : cNamed(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;

    // The configuration whose cinematic GUID is the GUID; null when none.
    gcStreamedCinematicConfig* Find(const cGUID& guid) const;
    // Its index; -1 when none.
    int FindIndex(const cGUID& guid) const;
    // The entry at the index; null outside the array.
    gcStreamedCinematicConfig* GetConfig(int index) const;
    // The name of the entry at the index into out; "???" for an empty entry or a bad index.
    void GetConfigName(int index, char* out, int size) const;

    cBaseArray<gcStreamedCinematicConfig> m_configs{this};

private:
    struct Record;
};
