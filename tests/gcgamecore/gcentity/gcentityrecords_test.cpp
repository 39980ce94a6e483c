// The records of entities, entity templates, their groups and the sound and rumble configurations:
// round trips, the older versions read, and the versions refused.
#include <gtest/gtest.h>

#include <functional>

#include "ccore/cfile.h"
#include "ccore/creadblock.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentityrumbleconfig.h"
#include "gcgamecore/gcentity/gcentitysoundconfig.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcscript/gamedatafixture.h"

namespace {

constexpr uint32_t TRAILER = 0x7A11E4;

class EntityRecordTest : public GameDataTest {
protected:
    // Writes the fields in a block of the version, then a trailer block.
    std::string SaveBlock(uint32_t version, const std::function<void(cFile&, cWriteBlock&)>& fields) {
        return SaveRaw([&](cFile& file) {
            cWriteBlock block(file, version);
            fields(file, block);
            block.End();
            cWriteBlock trailer(file, 1);
            trailer.WriteU32(TRAILER);
            trailer.End();
        });
    }
    // Writes the object's record, then a trailer block.
    std::string SaveObject(const cBase& object, const char* name) {
        return SaveRaw(
            [&](cFile& file) {
                object.Write(file);
                cWriteBlock trailer(file, 1);
                trailer.WriteU32(TRAILER);
                trailer.End();
            },
            name);
    }
    // Reads the object's record, then checks that the trailer follows; the record's answer.
    bool LoadBlock(cBase& object, const std::string& path) {
        cFile file;
        EXPECT_TRUE(file.Open(path.c_str()));
        const bool ok = object.Read(file, &m_pool);
        cReadBlock trailer(file, 1, true);
        EXPECT_EQ(trailer.ReadU32(), TRAILER);
        trailer.End();
        file.Close();
        return ok;
    }
    // The template's record up to the replication fields (the part every version holds).
    static void WriteTemplateBody(cFile& file, cWriteBlock& block, const gcEntityTemplate& t) {
        t.cObject::Write(file);
        block << t.m_nTemplateFlags << t.m_hGeomTemplate << t.m_GeomConfigs << t.m_ControllerTemplates
              << t.m_PartialTemplates << t.m_ConstantSets << t.m_VariableSets << t.m_TimeSince
              << t.m_SoundConfigs << t.m_RumbleConfigs << t.m_Relationships << t.m_SearchCategories
              << t.m_nSpawnBlockSize << t.m_AttachNode << t.m_SpawnNode << t.m_nDefaultController
              << t.m_nNetworkMode << t.m_CollisionMask << t.m_RelationshipDefaults;
    }
};

TEST_F(EntityRecordTest, EveryClassRoundTripsItsCurrentVersion) {
    // The entity: the bytes, the mask, the matrix in the model, a handler.
    auto* entity = Make<gcEntity>();
    entity->SetInitialControllerIndex(-1);
    entity->SetSkin(-3, 2, 1);
    mMatrix4 at = mMatrix4::Identity();
    at.m_pos = mVector3(1.0f, 2.0f, 3.0f);
    entity->GetModel().SetLocalToWorld(at);
    entity->GetMessageHandlers().Add(Make<gcMessageHandler>(entity));
    auto* entityCopy = Make<gcEntity>();
    ASSERT_TRUE(LoadBlock(*entityCopy, SaveObject(*entity, "entity")));
    EXPECT_EQ(entityCopy->GetInitialControllerIndex(), -1);
    EXPECT_EQ(entityCopy->GetSkinIndex(), -3);
    EXPECT_EQ(entityCopy->GetMaterialSet(), 2);
    EXPECT_EQ(entityCopy->GetSurfaceSet(), 1);
    EXPECT_EQ(entityCopy->GetModel().GetLocalToWorld().m_pos, at.m_pos);
    EXPECT_EQ(entityCopy->GetMessageHandlers().GetSize(), 1);

    // The template with its switches, rates, names and configurations.
    auto* entityTemplate = Make<gcEntityTemplate>();
    entityTemplate->m_nTemplateFlags = 0x9;
    entityTemplate->m_nSpawnBlockSize = 0x4000;
    entityTemplate->m_nDefaultController = 2;
    entityTemplate->m_nNetworkMode = 3;
    entityTemplate->m_nActiveRate = 7;
    entityTemplate->m_nInactiveRate = 9;
    for (bool& on : entityTemplate->m_abReplication) on = !on;
    entityTemplate->m_CollisionMask = eCollisionMask(0x30);
    entityTemplate->m_AttachNode = cName("Hand");
    entityTemplate->m_SpawnNode = cName("Muzzle");
    auto* sound = Make<gcEntitySoundConfig>(entityTemplate);
    sound->m_NodeName = cName("Head");
    sound->m_tStartDelay = cTime(30);
    sound->m_nFlags = 0;
    entityTemplate->m_SoundConfigs.Add(sound);
    auto* rumble = Make<gcEntityRumbleConfig>(entityTemplate);
    rumble->m_tStart = cTime(5);
    rumble->m_tDuration = cTime(60);
    rumble->m_fRange = 4.0f;
    rumble->m_fShakeStrength = 0.5f;
    entityTemplate->m_RumbleConfigs.Add(rumble);
    auto* templateCopy = Make<gcEntityTemplate>();
    ASSERT_TRUE(LoadBlock(*templateCopy, SaveObject(*entityTemplate, "template")));
    EXPECT_EQ(templateCopy->m_nTemplateFlags, 0x9);
    EXPECT_EQ(templateCopy->m_nSpawnBlockSize, 0x4000u);
    EXPECT_EQ(templateCopy->m_nDefaultController, 2);
    EXPECT_EQ(templateCopy->m_nNetworkMode, 3u);
    EXPECT_EQ(templateCopy->m_nActiveRate, 7u);
    EXPECT_EQ(templateCopy->m_nInactiveRate, 9u);
    for (int i = 0; i < gcEntityTemplate::NUM_REPLICATION_SWITCHES; ++i)
        EXPECT_EQ(templateCopy->m_abReplication[i], entityTemplate->m_abReplication[i]) << i;
    EXPECT_EQ(templateCopy->m_CollisionMask.Get(), 0x30u);
    EXPECT_STREQ(templateCopy->m_AttachNode.c_str(), "Hand");
    EXPECT_STREQ(templateCopy->m_SpawnNode.c_str(), "Muzzle");
    ASSERT_EQ(templateCopy->m_SoundConfigs.GetSize(), 1);
    EXPECT_STREQ(templateCopy->m_SoundConfigs[0]->m_NodeName.c_str(), "Head");
    EXPECT_EQ(templateCopy->m_SoundConfigs[0]->m_tStartDelay.GetTicks(), 30);
    EXPECT_EQ(templateCopy->m_SoundConfigs[0]->m_nFlags, 0);
    ASSERT_EQ(templateCopy->m_RumbleConfigs.GetSize(), 1);
    const gcEntityRumbleConfig& rumbleCopy = *templateCopy->m_RumbleConfigs[0];
    EXPECT_EQ(rumbleCopy.m_tStart.GetTicks(), 5);
    EXPECT_EQ(rumbleCopy.m_tDuration.GetTicks(), 60);
    EXPECT_EQ(rumbleCopy.m_fRange, 4.0f);
    EXPECT_EQ(rumbleCopy.m_fRumbleStrength, 1.0f);
    EXPECT_EQ(rumbleCopy.m_fShakeStrength, 0.5f);
    char name[32];
    sound->GetName(name, sizeof(name));
    EXPECT_STREQ(name, "<none>");

    // The groups wrap the group record in a version-1 block.
    gcEntityGroup* group = Make<gcEntityGroup>();
    EXPECT_TRUE(LoadBlock(*Make<gcEntityGroup>(), SaveObject(*group, "group")));
    gcEntityTemplateGroup* templates = Make<gcEntityTemplateGroup>();
    EXPECT_TRUE(LoadBlock(*Make<gcEntityTemplateGroup>(), SaveObject(*templates, "templates")));
    for (cBase* object : {static_cast<cBase*>(entity), static_cast<cBase*>(entityCopy),
                          static_cast<cBase*>(entityTemplate), static_cast<cBase*>(templateCopy)})
        delete object;
}

TEST_F(EntityRecordTest, AnOlderEntityDropsItsWordsBeforeTheMatrix) {
    for (uint32_t version : {13u, 14u}) {
        SCOPED_TRACE(version);
        gcEntity source;
        eDynamicModel model;
        mMatrix4 at = mMatrix4::Identity();
        at.m_pos = mVector3(4.0f, 5.0f, 6.0f);
        const std::string path = SaveBlock(version, [&](cFile& file, cWriteBlock& block) {
            source.cObject::Write(file);
            block << cHandle() << int8_t(-1) << cHandle() << int8_t(0) << int8_t(0) << int8_t(0)
                  << eCollisionMask();
            if (version == 13) block << uint32_t(0xDEAD);
            block << uint32_t(0xBEEF) << at << uint32_t(0) << gcStateRef() << gcStateRef() << uint32_t(0);
            model.Write(file);
        });
        auto* entity = Make<gcEntity>();
        ASSERT_TRUE(LoadBlock(*entity, path));
        EXPECT_EQ(entity->GetModel().GetLocalToWorld().m_pos, at.m_pos);
        delete entity;
    }
}

TEST_F(EntityRecordTest, AnOlderTemplateKeepsTheDefaultsOfWhatItLacks) {
    const bool DEFAULTS[] = {false, true, true, true, true, false, false};
    const struct {
        uint32_t version;
        int switches;
    } cases[] = {{16, 0}, {17, 0}, {18, 1}, {19, 5}, {20, 6}, {21, 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        gcEntityTemplate source;
        const std::string path = SaveBlock(c.version, [&](cFile& file, cWriteBlock& block) {
            WriteTemplateBody(file, block, source);
            if (c.version >= 17) block << uint32_t(3);
            if (c.version >= 18) block << uint32_t(4);
            for (int i = 0; i < c.switches; ++i) block << !DEFAULTS[i];
        });
        auto* read = Make<gcEntityTemplate>();
        ASSERT_TRUE(LoadBlock(*read, path));
        EXPECT_EQ(read->m_nActiveRate, c.version >= 17 ? 3u : 20u);
        EXPECT_EQ(read->m_nInactiveRate, c.version >= 18 ? 4u : 50u);
        for (int i = 0; i < gcEntityTemplate::NUM_REPLICATION_SWITCHES; ++i)
            EXPECT_EQ(read->m_abReplication[i], i < c.switches ? !DEFAULTS[i] : DEFAULTS[i]) << i;
        delete read;
    }
}

TEST_F(EntityRecordTest, RelationshipDefaultsAreKeptOnlyWithTheFlag) {
    gcEnumeration* names = MakeEnumeration(3, 0x77, "Links");
    for (uint8_t flags : {uint8_t(0), gcEntityTemplate::ETF_KEEP_DEFAULTS}) {
        SCOPED_TRACE(flags);
        auto* source = Make<gcEntityTemplate>();
        source->m_nTemplateFlags = flags;
        source->m_Relationships.Add(cHandleT<gcEnumeration>(names));
        // The file lists defaults whatever the flag says.
        source->m_RelationshipDefaults.SetSize(2, cArray<cHandle>());
        {
            cHandle link;
            link.Set(names);
            source->m_RelationshipDefaults[0].SetSize(2, link);
        }
        auto* read = Make<gcEntityTemplate>();
        ASSERT_TRUE(
            LoadBlock(*read, SaveBlock(gcEntityTemplate::VERSION, [&](cFile& file, cWriteBlock& block) {
                WriteTemplateBody(file, block, *source);
                block << uint32_t(20) << uint32_t(50);
                for (bool on : source->m_abReplication) block << on;
            })));
        if (!flags) {
            EXPECT_EQ(read->m_RelationshipDefaults.GetSize(), 0);
        } else {
            ASSERT_EQ(read->m_RelationshipDefaults.GetSize(), 1);
            ASSERT_EQ(read->m_RelationshipDefaults[0].GetSize(), 3);
            EXPECT_EQ(read->GetRelationshipDefault(0, 1), names);
            EXPECT_EQ(read->GetRelationshipDefault(0, 2), nullptr);
        }
        delete source;
        delete read;
    }
}

TEST_F(EntityRecordTest, VersionsOutsideTheRangesAreRefusedAndTheFileGoesOn) {
    const struct {
        std::function<cBase*()> make;
        uint32_t version;
        const char* text;
    } cases[] = {
        {[this] { return Make<gcEntity>(); }, 12, "[gcEntity]. FileVersion: [12/13]"},
        {[this] { return Make<gcEntity>(); }, 16, "[gcEntity]. FileVersion: [16/13]"},
        {[this] { return Make<gcEntityTemplate>(); }, 15, "[gcEntityTemplate]. FileVersion: [15/16]"},
        {[this] { return Make<gcEntityTemplate>(); }, 22, "[gcEntityTemplate]. FileVersion: [22/16]"},
        {[this] { return Make<gcEntityGroup>(); }, 2, "[gcEntityGroup]. FileVersion: [2/1]"},
        {[this] { return Make<gcEntityTemplateGroup>(); }, 2, "[gcEntityTemplateGroup]. FileVersion: [2/1]"},
        {[this] { return Make<gcEntityRumbleConfig>(); }, 2, "[gcEntityRumbleConfig]. FileVersion: [2/1]"},
        {[this] { return Make<gcEntitySoundConfig>(); }, 1, "[gcEntitySoundConfig]. FileVersion: [1/2]"},
        {[this] { return Make<gcEntitySoundConfig>(); }, 3, "[gcEntitySoundConfig]. FileVersion: [3/2]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path =
            SaveBlock(c.version, [](cFile&, cWriteBlock& block) { block << uint32_t(1) << uint32_t(2); });
        cBase* object = c.make();
        cLogCapture log;
        EXPECT_FALSE(LoadBlock(*object, path));
        EXPECT_EQ(log.Count(std::string("Read failed for object of type: ") + c.text), 1);
        delete object;
    }
}

}  // namespace

namespace {

TEST_F(EntityRecordTest, AnInitialStateOutsideItsMachineCountsAsNone) {
    gcStateMachine* machine = MakeMachine(0x31, "Brain");
    auto* entity = Make<gcEntity>();
    entity->SetInitialState(1, gcStateRef(machine, cHandlePair<gcState>(0x70005)));
    auto* read = Make<gcEntity>();
    cLogCapture log;
    ASSERT_TRUE(LoadBlock(*read, SaveObject(*entity, "states")));
    EXPECT_EQ(log.Count("Initial state [458757] of Entity [] is not in State Machine [Brain]"), 1);
    EXPECT_EQ(read->GetInitialState(1).GetOwner(), nullptr);
    delete entity;
    delete read;
}

}  // namespace
