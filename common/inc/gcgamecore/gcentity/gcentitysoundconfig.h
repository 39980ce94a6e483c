#pragma once
// One sound channel of an entity template: the sound, the node of the entity's model it follows and
// the entity's age at which it starts.
//
// Type "gcEntitySoundConfig", "Entity Sound Config", id 161, parent cBase, made by id. Its record is
// a version-2 block (2 only): the sound's reference, the node name, the start delay (u32 ticks) and
// the flags (u16).

#include <cstdint>

#include "ccore/cbase.h"
#include "ccore/chandle.h"
#include "ccore/cname.h"
#include "ccore/ctime.h"

class eSoundData;

class gcEntitySoundConfig : public cBase {
public:
    static constexpr uint32_t VERSION = 2;
    // m_nFlags: script play-sound actions on the channel play only where the entity is controlled.
    static constexpr uint16_t SCF_LOCAL_CONTROL_ONLY = 0x1;

    static cType* Type();

    explicit gcEntitySoundConfig(cBase* owner = nullptr) : cBase(owner) {}

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
#if !defined(KG_FINAL)
    // The sound's name: "<none>" when it does not resolve, "( Unnamed )" for an empty name.
    void GetName(char* out, int size) const override;
#endif
    // Itself, then the sound.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    void CopyFrom(const cBase* source) override;

    cHandleT<eSoundData> m_hSound;
    cName m_NodeName;
    cTime m_tStartDelay;
    uint16_t m_nFlags = SCF_LOCAL_CONTROL_ONLY;

private:
    struct Record;
};
