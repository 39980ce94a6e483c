// The entity and entity-template relationships: defaults, class checks, setting, the records and
// their texts.

#include <gtest/gtest.h>

#include <string>

#include "ccore/cfile.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "eengine/eworld/epoint.h"
#include "gcgamecore/gcentity/controllertestkit.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentityrelationship.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcentity/gcentitytemplaterelationship.h"
#include "gcgamecore/gcnet/gcnetgame.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcscriptcontext.h"
#include "support/typetablecheck.h"

namespace {

class RelationshipTest : public ControllerTest {
protected:
    void SetUp() override {
        ControllerTest::SetUp();
        m_pNames = MakeObject<gcEnumeration>("Links");
        for (const char* name : {"Home", "Target"}) {
            auto* entry = New<gcEnumerationEntry>(m_pNames);
            entry->SetName(name);
            gcEnumerationEntryRef ref;
            m_pNames->AddEntry(entry, ref);
        }
        m_pTemplate = MakeTemplate(1);
        m_pTemplate->m_Relationships.Add(cHandleT<gcEnumeration>(m_pNames));
        m_pTemplate->m_RelationshipDefaults.SetSize(1, cArray<cHandle>());
        m_pTemplate->m_RelationshipDefaults[0].SetSize(2, cHandle());
        m_pPoint = MakeObject<ePoint>("Spot");
        m_pTemplate->m_RelationshipDefaults[0][1].Set(m_pPoint);
        m_pEntity = MakeEntity(m_pTemplate, "Ent");
        m_params.pParticipants[gcEventParams::INITIATOR] = m_pEntity;
    }
    void TearDown() override {
        gcNetGame::SetRole(0, 0, nwConnectionHandle());
        ControllerTest::TearDown();
    }
    template <class R>
    R* Relationship(int entry) {
        R* relationship = New<R>();
        m_objects.push_back(relationship);
        relationship->m_Relation.m_Selection.m_Fixed = m_pNames->GetEntry(entry);
        return relationship;
    }
    static std::string Text(const gcObjectRelationship& relationship) {
        char buffer[256] = {};
        cTextWriter text(buffer, sizeof(buffer));
        relationship.Describe(text);
        return buffer;
    }

    gcEnumeration* m_pNames = nullptr;
    gcEntityTemplate* m_pTemplate = nullptr;
    ePoint* m_pPoint = nullptr;
    gcEntity* m_pEntity = nullptr;
    gcScriptFrame m_frame;
};

TEST(RelationshipTypes, MatchTheirRowsOfTheTypeTable) {
    for (int id : {306, 518}) {
        SCOPED_TRACE(id);
        ASSERT_NE(cType::Get(id), nullptr);
        EXPECT_EQ(cCompareTypeRecord(*cFindTypeRow(id), cType::Get(id)), "");
    }
}

TEST_F(RelationshipTest, AnEntityLinkFallsBackToTheTemplateAndChecksTheClass) {
    gcScriptContext context(&m_params, &m_frame, nullptr);
    auto* link = Relationship<gcEntityRelationship>(1);
    EXPECT_EQ(link->Resolve(true, nullptr), m_pPoint);
    EXPECT_EQ(link->Resolve(true, ePoint::Type()), m_pPoint);
    {
        cLogCapture log;
        EXPECT_EQ(link->Resolve(true, gcEntity::Type()), nullptr);
        EXPECT_TRUE(log.Contains("Entity Relationship does not contain an object of type: [Entity]"));
    }
    // The entity's own object wins; a null one passes any class.
    gcEntity* other = MakeEntity(m_pTemplate, "Other");
    link->SetObject(other);
    EXPECT_EQ(link->Resolve(true, gcEntity::Type()), other);
    EXPECT_EQ(Relationship<gcEntityRelationship>(0)->Resolve(true, gcEntity::Type()), nullptr);

    // On a machine that does not control the entity nothing is set.
    gcNetGame::SetRole(gcNetGame::NGF_IS_NETGAME | gcNetGame::NGF_IS_SERVER, 0, nwConnectionHandle());
    m_pEntity->AssignControl(1);
    ASSERT_FALSE(m_pEntity->IsLocallyControlled());
    link->SetObject(m_pPoint);
    m_pEntity->AssignControl(0);
    EXPECT_EQ(link->Resolve(true, nullptr), other);

    // A template without the link reports it.
    gcEntity* bare = MakeEntity(MakeTemplate(1), "Bare");
    m_params.pParticipants[gcEventParams::INITIATOR] = bare;
    cLogCapture log;
    EXPECT_EQ(link->Resolve(true, nullptr), nullptr);
    link->SetObject(other);
    EXPECT_EQ(log.Count("Relationship [Links.Target] not found on Entity [Bare/Tmpl]"), 2);
}

TEST_F(RelationshipTest, ATemplateLinkGivesTheDefaultAndIsNeverSet) {
    gcScriptContext context(&m_params, &m_frame, nullptr);
    auto* link = Relationship<gcEntityTemplateRelationship>(1);
    link->m_Selector.m_hObject = m_pTemplate;
    EXPECT_EQ(link->Resolve(true, ePoint::Type()), m_pPoint);
    cLogCapture log;
    EXPECT_EQ(link->Resolve(true, gcEntity::Type()), nullptr);
    EXPECT_TRUE(log.Contains("Entity Template Relationship does not contain an object of type: [Entity]"));
    link->SetObject(m_pEntity);
    EXPECT_TRUE(log.Contains("Attempting to set relationship on entity template [Tmpl]. Not allowed."));
    EXPECT_EQ(m_pTemplate->GetRelationshipDefault(0, 1), m_pPoint);
    EXPECT_EQ(link->Resolve(true, nullptr), m_pPoint);
}

// Files name objects of the pool's factory: the entries here are the game's.
TEST_F(RelationshipTest, BothRecordsRoundTripVersionOneOnly) {
    gcEnumeration* saved = AddEnumeration(cGUID(0xE, 7), 2, "Saved");
    auto* entityLink = Relationship<gcEntityRelationship>(1);
    entityLink->m_Relation.m_Selection.m_Fixed = saved->GetEntry(1);
    entityLink->m_Selector.m_nKind = gcDesiredEntityHelper::KIND_PLAYER1;
    entityLink->m_Selector.m_nRelation1 = gcDesiredEntityHelper::RELATION_PARENT;
    auto* templateLink = Relationship<gcEntityTemplateRelationship>(0);
    templateLink->m_Relation.m_Selection.m_Fixed = saved->GetEntry(0);
    templateLink->m_Selector.m_nKind = gcDesiredObjectHelper::KIND_INITIATOR;
    const std::string path = m_scratch / "links";
    {
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        entityLink->Write(file);
        templateLink->Write(file);
        // A version-2 block of each.
        for (const gcObjectRelationship* link : {static_cast<gcObjectRelationship*>(entityLink),
                                                 static_cast<gcObjectRelationship*>(templateLink)}) {
            cWriteBlock block(file, 2);
            link->gcObjectRelationship::Write(file);
            block.End();
        }
        file.Close();
    }
    auto* entityRead = New<gcEntityRelationship>();
    auto* templateRead = New<gcEntityTemplateRelationship>();
    m_objects.push_back(entityRead);
    m_objects.push_back(templateRead);
    cFile file;
    ASSERT_TRUE(file.Open(path.c_str()));
    ASSERT_TRUE(entityRead->Read(file, &m_gamePool));
    ASSERT_TRUE(templateRead->Read(file, &m_gamePool));
    EXPECT_EQ(entityRead->m_Selector.m_nKind, gcDesiredEntityHelper::KIND_PLAYER1);
    EXPECT_EQ(entityRead->m_Selector.m_nRelation1, gcDesiredEntityHelper::RELATION_PARENT);
    EXPECT_EQ(templateRead->m_Selector.m_nKind, gcDesiredObjectHelper::KIND_INITIATOR);
    EXPECT_EQ(Text(*entityRead), Text(*entityLink));
    EXPECT_EQ(Text(*templateRead), Text(*templateLink));
    cLogCapture log;
    EXPECT_FALSE(entityRead->Read(file, &m_gamePool));
    EXPECT_FALSE(templateRead->Read(file, &m_gamePool));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [gcEntityRelationship]. FileVersion: [2/1]"));
    EXPECT_TRUE(
        log.Contains("Read failed for object of type: [gcEntityTemplateRelationship]. FileVersion: [2/1]"));

    // A copy takes the entry and the selector.
    auto* copy = New<gcEntityRelationship>();
    m_objects.push_back(copy);
    copy->CopyFrom(entityLink);
    EXPECT_EQ(copy->m_Selector.m_nRelation1, gcDesiredEntityHelper::RELATION_PARENT);
    EXPECT_EQ(Text(*copy), Text(*entityLink));
}

TEST_F(RelationshipTest, DescriptionsAreTheSelectorThenTheEntry) {
    auto* entityLink = Relationship<gcEntityRelationship>(1);
    entityLink->m_Selector.m_nKind = gcDesiredEntityHelper::KIND_FIXED;
    entityLink->m_Selector.m_hObject = m_pEntity;
    EXPECT_EQ(Text(*entityLink), "Ent[Links.Target]");
    auto* templateLink = Relationship<gcEntityTemplateRelationship>(0);
    templateLink->m_Selector.m_hObject = m_pTemplate;
    EXPECT_EQ(Text(*templateLink), "Tmpl[Links.Home]");
}

}  // namespace
