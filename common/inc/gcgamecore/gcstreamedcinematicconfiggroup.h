#pragma once
// A named list of streamed-cinematic configurations of a map or region: which streamed cinematics
// may play while it is loaded, and how they are buffered.
//
// Type "gcStreamedCinematicConfigGroup", "StreamedCinematicConfig Group", id 276, parent cNamed.
// Its record is a version-1 block (only 1 read): the cNamed part and the configurations as an array
// of owned objects.

#include <cstdint>

#include "ccore/cbasearray.h"
#include "ccore/cnamed.h"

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

    // The index of the configuration of the GUID; -1 when none.
    int FindConfig(const cGUID& guid) const;
    cBase* GetConfig(int index) const;

    // TODO(cinematics): the configuration class; until it exists the entries are plain owned objects.
    cBaseArray<cBase> m_configs{this};

private:
    struct Record;
};
