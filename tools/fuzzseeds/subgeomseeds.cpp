// Seeds of the sub-geometry fuzz target (fuzz/fuzzsubgeoms.h): each class's record as its Write
// makes it, followed by the replication groups that a write pass of its controller class makes
// (a running fade, the attractor or curve target, emission off); and an entity template with one
// controllable configuration of each class, followed by its controllers' groups in slot order.

#include <initializer_list>

#include "ccore/cbitstream.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "eengine/emodels/eanimation.h"
#include "eengine/eworld/epoint.h"
#include "fuzz/fuzzsubgeoms.h"
#include "fuzzseeds.h"
#include "gcgamecore/gcentity/gcdynamicmodelconfig.h"
#include "gcgamecore/gcentity/gcdynamicmodelcontroller.h"
#include "gcgamecore/gcentity/gcentitycustomanimation.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcentity/gcgeomcurveconfig.h"
#include "gcgamecore/gcentity/gcgeomcurvecontroller.h"
#include "gcgamecore/gcentity/gcgeomtrailconfig.h"
#include "gcgamecore/gcentity/gcgeomtrailcontroller.h"
#include "gcgamecore/gcentity/gcparticlesystemconfig.h"
#include "gcgamecore/gcentity/gcparticlesystemcontroller.h"
#include "gcgamecore/gcentity/gcshadowconfig.h"
#include "gcgamecore/gcentity/gcshadowcontroller.h"
#include "gcgamecore/gcnet/gcreplication.h"

#if !defined(KG_FINAL)
namespace {

// What a save-game write pass of the controllers puts on the stream.
cSeedBytes Groups(std::initializer_list<gcSubGeomController*> controllers) {
    // Callers put the length of the result in a single byte, which holds at most 255. The 128-byte
    // buffer stays under that; a larger one must not pass it.
    uint8_t buffer[128] = {};
    cBitStreamWriter writer(buffer, sizeof(buffer));
    gcReplication write(gcReplication::RVOP_MEMCARD_WRITE);
    write.SetOutStream(&writer);
    // Groups have no separators added here, so a reader has to take them in the order of this
    // list.
    for (gcSubGeomController* controller : controllers) controller->Replicate(write);
    // Only the bytes the writer reached are returned; the zeroed rest of the buffer is dropped.
    return cSeedBytes(buffer, buffer + writer.GetNumBytes());
}

// Puts three head bytes before the record: the kind with bit 0x10 set, the length of the groups,
// and the block's version in the upper four bits. Kind 2 with 20 bytes of groups and version 3
// gives 0x12, 0x14, 0x30. The kind must stay below 0x10, or it would run into the marker bit.
void Add(cSeedFolder& seeds, const char* name, uint8_t kind, const cBase& object, const cSeedBytes& groups) {
    const cSeedBlock block = OuterBlock(object);
    seeds.Add(name, Join(Join({uint8_t(kind | 0x10), uint8_t(groups.size()), uint8_t(block.version << 4)},
                              block.content),
                         groups));
}

}  // namespace

FUZZ_SEEDS(gcgamecore_subgeoms) {
    ePoint* point = SeedMake<ePoint>();
    point->SetName("Aim");
    point->SetGUID(cGUID(0x5B6E, 1));
    point->AddFlags(cObject::OF_NETWORKED);
    // The name, GUID and networked flag are all set before the manager gets the point, which the
    // curve and particle controllers then take as their target.
    cManager::Add(point);
    eAnimation* animation = SeedMake<eAnimation>();
    animation->SetName("Swing");
    animation->SetGUID(cGUID(0x5B6E, 2));
    cManager::Add(animation);

    auto* model = SeedMake<gcDynamicModelController>();
    model->SetFade(0.5f, cTime(600));
    auto* curve = SeedMake<gcGeomCurveController>();
    curve->SetFade(0.0f, cTime(60));
    curve->SetTargetPoint(point);
    auto* trail = SeedMake<gcGeomTrailController>();
    trail->SetFade(0.25f, cTime());
    auto* particles = SeedMake<gcParticleSystemController>();
    particles->SetAttractorPoint(point);
    particles->SetEmitting(false);
    auto* shadow = SeedMake<gcShadowController>();
    shadow->SetFade(0.75f, cTime(6000));
    // This array runs parallel to configs[]. The model controller stands twice because slot 0 is
    // the plain gcEntityGeomConfig, which borrows it for its groups.
    gcSubGeomController* controllers[] = {model, model, curve, trail, particles, shadow};

    auto* generic = SeedMake<gcEntityGeomConfig>();
    generic->m_NodeName = cName("Hand");
    generic->m_tStartDelay = cTime(30);
    generic->m_aOffset[1] = 0.5f;
    generic->m_aRotation[0] = 90.0f;
    generic->m_bControllable = true;
    auto* curveConfig = SeedMake<gcGeomCurveConfig>();
    curveConfig->m_bCollide = true;
    curveConfig->m_nCollisionSteps = 3;
    // The event parameters are made with the curve configuration as their owner, like the other
    // nested objects made here.
    curveConfig->m_pEventParams.Set(SeedMake<gcDesiredEventParams>(curveConfig));
    curveConfig->m_bTouchSurfaces = true;
    for (int8_t kind :
         {int8_t(gcDesiredEntityHelper::KIND_INITIATOR), int8_t(gcDesiredEntityHelper::KIND_PLAYER1)}) {
        gcDesiredEntityHelper helper;
        helper.m_nKind = kind;
        curveConfig->m_IgnoreList.Add(helper);
    }
    // The index in this array becomes the kind byte, so the order must follow the FUZZ_SUBGEOM
    // numbering, with the plain configuration at 0.
    cBase* configs[] = {generic,
                        SeedMake<gcDynamicModelConfig>(),
                        curveConfig,
                        SeedMake<gcGeomTrailConfig>(),
                        SeedMake<gcParticleSystemConfig>(),
                        SeedMake<gcShadowConfig>()};
    for (int i = 0; i < FUZZ_SUBGEOM_CONFIG_KINDS; ++i)
        Add(seeds, configs[i]->GetType()->GetTypeName(), uint8_t(i), *configs[i], Groups({controllers[i]}));
    // Starts past the plain configuration, so the doubled model controller is written once. The
    // kind is shifted from the configuration range to the controller range: the first one gets
    // FUZZ_SUBGEOM_MODELCONTROLLER, the next that plus 1.
    for (int i = FUZZ_SUBGEOM_MODELCONFIG; i < FUZZ_SUBGEOM_CONFIG_KINDS; ++i) {
        gcSubGeomController& controller = *controllers[i];
        Add(seeds, controller.GetType()->GetTypeName(),
            uint8_t(i - FUZZ_SUBGEOM_MODELCONFIG + FUZZ_SUBGEOM_MODELCONTROLLER), controller,
            Groups({&controller}));
    }
    // One record refers to an animation and the next has only a name. Neither has groups, so their
    // length byte is 0.
    auto* custom = SeedMake<gcEntityCustomAnimation>();
    custom->GetWrapped()->m_hAnimation = animation;
    Add(seeds, "gcEntityCustomAnimation", FUZZ_SUBGEOM_CUSTOMANIMATION, *custom, {});
    auto* named = SeedMake<gcEntityCustomAnimation>();
    named->SetName("Named");
    Add(seeds, "gcEntityCustomAnimation_named", FUZZ_SUBGEOM_CUSTOMANIMATION, *named, {});

    auto* entityTemplate = SeedMake<gcEntityTemplate>();
    entityTemplate->SetName("Pieces");
    for (cBase* config : configs) {
        // The template gets copies made through each configuration's own type, so the originals
        // stay separate and are deleted on their own below. The cast requires each entry of
        // configs[] to derive from gcEntityGeomConfig.
        auto* copy = static_cast<gcEntityGeomConfig*>(config->GetType()->New(&SeedPool(), entityTemplate));
        copy->CopyFrom(config);
        // Set after CopyFrom, which could otherwise put back the source's value; only the generic
        // and no other configuration was made controllable above.
        copy->m_bControllable = true;
        entityTemplate->m_GeomConfigs.Add(copy);
    }
    // Here the model controller is listed once, unlike in controllers[].
    const cSeedBytes groups = Groups({model, curve, trail, particles, shadow});
    // This head has two bytes, not the three of Add: the record comes from ObjectBody and no
    // version byte is put before it.
    seeds.Add("gcEntityTemplate",
              Join(Join({uint8_t(FUZZ_SUBGEOM_ENTITYTEMPLATE | 0x10), uint8_t(groups.size())},
                        ObjectBody(*entityTemplate)),
                   groups));
    delete entityTemplate;

    for (cBase* object : configs) delete object;
    // The animation and the point go last, since the custom animation, the curve and the particles
    // were given them.
    for (cBase* object : std::initializer_list<cBase*>{named, custom, shadow, particles, trail, curve, model,
                                                       animation, point})
        delete object;
}
#endif
