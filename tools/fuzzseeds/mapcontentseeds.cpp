// Seeds of the map-content target: a class byte (fuzzmapcontent.h) and the record, each class as
// made, then the records that carry more: a running repeating timer with scripts, an entity trigger
// with a box volume, a static instance with its geometry, a surface with a script on each event, and
// desired objects with a relationship or a temporary-object selection.
#include <string>

#include "ccore/cmanager.h"
#include "ccore/cnamed.h"
#include "eengine/emodels/estaticmesh.h"
#include "eengine/emodels/estaticmodeltemplate.h"
#include "emeshbuilder.h"
#include "fuzz/fuzzmapcontent.h"
#include "fuzzseeds.h"
#include "gcgamecore/gcaction/gcdolog.h"

#if !defined(KG_FINAL)
namespace {

// T has to be in cFuzzMapContentKinds. The walk goes through the whole list and keeps the number
// of the matching type; for a type that isn't listed, found stays 0 and no error is raised.
template <class T>
size_t KindOf() {
    size_t found = 0;
    FuzzForEachKind<cFuzzMapContentKinds>([&found]<class U>(size_t kind) {
        if constexpr (std::is_same_v<T, U>) found = kind;
    });
    return found;
}

// The class byte is looked up from T at compile-time type, not from the object's run-time type, so
// the call must pass the object as its own class. The number is cut to eight bits.
template <class T>
void Add(cSeedFolder& seeds, const std::string& name, const T& object) {
    seeds.Add(name, Join({uint8_t(KindOf<T>())}, ObjectBody(object)));
}

// The action is made with the event as its argument and then appended to that same event's list.
// Nothing here deletes it.
void AddLog(gcEvent& event) { event.GetList().Append(SeedMake<gcDoLog>(&event)); }

void AddTimerAndTrigger(cSeedFolder& seeds) {
    gcTimer* timer = SeedMake<gcTimer>();
    timer->SetName("Seed");
    // The running state is set as a flag like the other two; no start call is made on the timer.
    timer->SetFlags(gcTimer::TMF_REPEAT | gcTimer::TMF_AUTOSTART | gcTimer::TMF_RUNNING);
    timer->SetDuration(cTime(90));
    AddLog(timer->OnStarted);
    AddLog(timer->OnCompleted);
    Add(seeds, "timer_repeating", *timer);
    // Add has already taken the object's bytes into the seeds, so the object can go as soon as it
    // returns.
    delete timer;
    gcTrigger* trigger = SeedMake<gcTrigger>();
    trigger->m_nType = gcTrigger::TRIGGERTYPE_ENTITY;
    trigger->m_bStartActive = false;
    trigger->GetVolume().SetShape(1, 2.0f, mVector3(1.0f, 2.0f, 3.0f));
    AddLog(trigger->OnEnter);
    Add(seeds, "trigger_entity", *trigger);
    delete trigger;
}

void AddStaticInstance(cSeedFolder& seeds) {
    eStaticMesh* mesh =
        eMeshBuilder::BuildStatic(&SeedPool(), {{mBox(mVector3(0, 0, 0), mVector3(1, 1, 1))}});
    eStaticModelTemplate* geomTemplate = eMeshBuilder::BuildStaticModel(&SeedPool(), mesh, nullptr, nullptr);
    geomTemplate->SetGUID(cGUID(0xF057, 1));
    // The template gets its GUID first, is then registered, and stays registered for as long as
    // the instance below refers to it through its handle.
    cManager::Add(geomTemplate);
    gcStaticInstance* instance = SeedMake<gcStaticInstance>();
    instance->m_hTemplate = geomTemplate;
    instance->m_fScale = 2.0f;
    instance->m_bFlag = true;
    // Initialize comes after the template and scale are set, so that it runs on an instance that
    // already has them.
    instance->Initialize(&SeedPool(), false);
    Add(seeds, "staticinstance_geometry", *instance);
    // Teardown runs backwards: first the instance that refers to the template, then the
    // registration, then the template built on the mesh, and the mesh last.
    delete instance;
    cManager::Remove(geomTemplate);
    delete geomTemplate;
    delete mesh;
}

void AddDesired(cSeedFolder& seeds) {
    gcDesiredPoint* point = SeedMake<gcDesiredPoint>();
    cFuzzRelationship* relationship = SeedMake<cFuzzRelationship>(point);
    // The relationship is made with the point and then set on it. Only the point is deleted below.
    point->m_pRelationship.Set(relationship);
    Add(seeds, "desiredpoint_relationship", *point);
    delete point;
    gcDesiredTimer* timer = SeedMake<gcDesiredTimer>();
    timer->m_Helper.m_nKind = gcDesiredObjectHelper::KIND_TEMPOBJECT1;
    Add(seeds, "desiredtimer_temporary", *timer);
    delete timer;
}

}  // namespace

FUZZ_SEEDS(gcgamecore_mapcontent) {
    AddEachKindAsMade<cFuzzMapContentKinds>(seeds);
    AddTimerAndTrigger(seeds);
    AddStaticInstance(seeds);
    gcSurface* surface = SeedMake<gcSurface>();
    // Events are numbered from 0 to NUM_EVENTS - 1, so an event added to the enum before
    // NUM_EVENTS gets a script here without a change.
    for (int e = 0; e < gcSurface::NUM_EVENTS; ++e) AddLog(surface->GetEvent(gcSurface::eEvent(e)));
    Add(seeds, "surface_scripts", *surface);
    delete surface;
    gcLightingConfig* lighting = SeedMake<gcLightingConfig>();
    // Just these two fields are set; the others stay as SeedMake left them.
    lighting->m_fValue4 = 0.5f;
    lighting->m_nValue7 = 3;
    Add(seeds, "lighting_changed", *lighting);
    delete lighting;
    AddDesired(seeds);
}
#endif
