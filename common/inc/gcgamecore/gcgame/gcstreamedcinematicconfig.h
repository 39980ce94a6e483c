#pragma once
// How a map or region may play one streamed cinematic: the package's GUID, the initiator of its
// scripts, whether it takes over the screen (and holds the players) and whether it may load while
// another plays.
//
// Type "gcStreamedCinematicConfig", "StreamedCinematicConfig", id 446, parent cBase, made by id.
// Its record is a version-3 block (3 only): the cBase part, the cinematic GUID, the initiator, the
// full-screen flag, the second GUID and the double-buffered flag.

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/chandle.h"
#include "ccore/ctypedguid.h"

class gcStreamedCinematic;

class gcStreamedCinematicConfig : public cBase {
public:
    static constexpr uint32_t VERSION = 3;

    static cType* Type();

    explicit gcStreamedCinematicConfig(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    void CopyFrom(const cBase* source) override;
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // The name of the package that a slot holds for the GUID, else the name made from the GUID.
#if !defined(KG_FINAL)
    void GetName(char* out, int size) const override;
#else
    void GetName(char* out, int size) const;
#endif

    cTypedGUID<gcStreamedCinematic> m_cinematic;
    cGUID m_secondGUID;
    cHandle m_hInitiator;
    bool m_bFullscreen = false;
    bool m_bDoubleBuffered = false;

private:
    struct Record;
};
