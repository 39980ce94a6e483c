// Seeds of the controllers' fuzz target: the records that controller templates hold, each as its
// class's Write makes it, behind the mode byte (the class in bits 0-1, the version in bits 4-7).

#include <initializer_list>

#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "eengine/eaudio/esounddatamap.h"
#include "eengine/emodels/eanimation.h"
#include "fuzzseeds.h"
#include "gcgamecore/gcaction/gcdolog.h"
#include "gcgamecore/gcentity/gcanimationevent.h"
#include "gcgamecore/gcentity/gcanimationevents.h"
#include "gcgamecore/gcentity/gcentityanimationconfig.h"
#include "gcgamecore/gcentity/gcentityanimationconfigset.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcenumerationentry.h"
#include "gcgamecore/gcvalue/gcvalcontrollerstate.h"

#if !defined(KG_FINAL)
namespace {

// A named object with a handle, so that references to it are written in full.
template <class T>
T* SeedNamed(const char* name, uint32_t guid) {
    T* object = SeedMake<T>();
    object->SetName(name);
    object->SetGUID(cGUID(0xC0A7, guid));
    cManager::Add(object);
    return object;
}

void AddRecord(cSeedFolder& seeds, const char* name, uint8_t kind, const cBase& object) {
    const cSeedBlock block = OuterBlock(object);
    seeds.Add(name, Join({uint8_t(kind | (block.version << 4))}, block.content));
}

// A configuration with an animation, two sounds, flags, events, two timed events and a null one,
// and a sound slot value.
gcEntityAnimationConfig* MakeConfig(cBase* owner, eAnimation* animation, eSoundData* sound) {
    gcEntityAnimationConfig* config = SeedMake<gcEntityAnimationConfig>(owner);
    config->m_hAnimation = animation;
    config->m_Sounds.Add(cHandleT<eSoundData>(sound));
    config->m_Sounds.Add(cHandleT<eSoundData>());
    config->m_nFlags = gcEntityAnimationConfig::EACF_COMPLETE_AT_END;
    gcAnimationEvents* events = SeedMake<gcAnimationEvents>(config);
    events->m_OnStarted.GetList().Append(SeedMake<gcDoLog>(&events->m_OnStarted));
    config->m_Events.Set(events);
    for (int ticks : {300, 900}) {
        gcAnimationEvent* timed = SeedMake<gcAnimationEvent>(config);
        timed->m_Time = cTime(ticks);
        timed->m_Event.GetList().Append(SeedMake<gcDoLog>(&timed->m_Event));
        config->m_TimedEvents.Add(timed);
    }
    config->m_TimedEvents.Add(nullptr);
    config->m_SoundSlot.Set(SeedMake<gcValControllerState>(config));
    return config;
}

}  // namespace

FUZZ_SEEDS(gcgamecore_controllers) {
    eAnimation* animation = SeedNamed<eAnimation>("Walk", 1);
    eSoundData* sound = SeedNamed<eSoundDataMap>("Step", 2);
    gcEnumeration* names = SeedNamed<gcEnumeration>("Moves", 3);
    for (const char* entryName : {"Idle", "Walk", "Run"}) {
        gcEnumerationEntry* entry = SeedMake<gcEnumerationEntry>(names);
        entry->SetName(entryName);
        gcEnumerationEntryRef ref;
        names->AddEntry(entry, ref);
    }

    gcEntityAnimationConfig* config = MakeConfig(nullptr, animation, sound);
    AddRecord(seeds, "config", 0, *config);
    AddRecord(seeds, "timed_event", 2, *config->m_TimedEvents.GetAt(0));
    AddRecord(seeds, "events", 3, *config->m_Events.Get());
    gcEntityAnimationConfig* plain = SeedMake<gcEntityAnimationConfig>();
    AddRecord(seeds, "config_empty", 0, *plain);

    gcEntityAnimationConfigSet* set = SeedMake<gcEntityAnimationConfigSet>();
    set->m_hNames = names;
    set->Initialize(&SeedPool(), false);
    set->m_Elements.SetAt(0, MakeConfig(set, animation, sound));
    set->m_Elements.SetAt(2, SeedMake<gcEntityAnimationConfig>(set));
    AddRecord(seeds, "set", 1, *set);

    for (cBase* object : std::initializer_list<cBase*>{set, plain, config, names, sound, animation})
        delete object;
}
#endif
