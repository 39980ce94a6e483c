// The records of the sub-geometry configurations and controllers and of custom animations: round
// trips, the versions refused with the file going on, and a curve configuration byte for byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/cmanager.h"
#include "ccore/creadblock.h"
#include "ccore/cstreamops.h"
#include "ccore/cwriteblock.h"
#include "common/logcapture.h"
#include "eengine/emodels/eanimation.h"
#include "eengine/emodels/egeomcurvetemplate.h"
#include "eengine/erender/ematerial.h"
#include "gcgamecore/gcentity/gcdynamicmodelconfig.h"
#include "gcgamecore/gcentity/gcdynamicmodelcontroller.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitycustomanimation.h"
#include "gcgamecore/gcentity/gcgeomcurveconfig.h"
#include "gcgamecore/gcentity/gcgeomcurvecontroller.h"
#include "gcgamecore/gcentity/gcgeomtrailconfig.h"
#include "gcgamecore/gcentity/gcgeomtrailcontroller.h"
#include "gcgamecore/gcentity/gcparticlesystemconfig.h"
#include "gcgamecore/gcentity/gcparticlesystemcontroller.h"
#include "gcgamecore/gcentity/gcshadowconfig.h"
#include "gcgamecore/gcentity/gcshadowcontroller.h"
#include "gcgamecore/gcscript/gamedatafixture.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcenumerationentry.h"
#include "support/typetablecheck.h"

namespace {

// Writes objects to files, reads them back and checks the answer, the fields, the log lines and
// where the reader stopped. SaveObject stores a real object's record, while SaveBlock builds a
// block with a chosen version, which is how refusals are provoked. Both end the file with a
// trailer block holding this value, and LoadObject reads that trailer after the record whether or
// not the record was accepted. A reader that stops short or runs too far is therefore caught even
// when its own fields look right. The later tests leave the file format and check naming, deep
// copies and visiting.
constexpr uint32_t TRAILER = 0x5B6E0;

// Shared helpers for the record tests. Save and load are separate steps joined by a file path, so
// a test can load a file into another object or compare two files. Objects come from Make and are
// deleted by the test that made them.
class SubGeomRecordTest : public GameDataTest {
protected:
    // The object's record, then a trailer block.
    std::string SaveObject(const cBase& object, const char* name = "object") {
        return SaveRaw(
            [&](cFile& file) {
                object.Write(file);
                WriteTrailer(file);
            },
            name);
    }
    // A block of the version holding what inner writes, then a trailer block.
    std::string SaveBlock(uint32_t version, const std::function<void(cFile&)>& inner) {
        return SaveRaw([&](cFile& file) {
            cWriteBlock block(file, version);
            inner(file);
            // Gives the block some content of its own. A reader that refuses the version must
            // still get past these bytes to the block's end, or the trailer check in LoadObject
            // fails.
            block.WriteU32(1);
            block.End();
            WriteTrailer(file);
        });
    }
    // The record's answer; the trailer must follow whatever it was.
    bool LoadObject(cBase& object, const std::string& path) {
        cFile file;
        // EXPECT rather than ASSERT, because the ASSERT macros return without a value and cannot
        // be used in a function that returns bool.
        EXPECT_TRUE(file.Open(path.c_str()));
        const bool ok = object.Read(file, &m_pool);
        cReadBlock trailer(file, 1, true);
        // Checked before the record's answer is returned, so a refused record has to leave the
        // file at the next block just as an accepted one does.
        EXPECT_EQ(trailer.ReadU32(), TRAILER);
        trailer.End();
        file.Close();
        return ok;
    }
    static std::string Bytes(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        // The empty braces make a default iterator, which marks the end of the stream. Binary mode
        // keeps line-end translation from changing the bytes being compared.
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void WriteTrailer(cFile& file) {
        cWriteBlock trailer(file, 1);
        trailer.WriteU32(TRAILER);
        trailer.End();
    }
    // Sets the fields of the common base class, so one helper serves all the configuration types.
    // The offsets become 0.5, 1 and 1.5 and the rotations 10, 20 and 30. ExpectFilled repeats the
    // same formulas, so the two must change together.
    static void Fill(gcEntityGeomConfig& config) {
        config.m_NodeName = cName("Hand");
        config.m_tStartDelay = cTime(45);
        for (int i = 0; i < 3; ++i) {
            config.m_aOffset[i] = 0.5f * float(i + 1);
            config.m_aRotation[i] = 10.0f * float(i + 1);
        }
        config.m_bControllable = true;
    }
    static void ExpectFilled(const gcEntityGeomConfig& config) {
        EXPECT_STREQ(config.m_NodeName.c_str(), "Hand");
        EXPECT_EQ(config.m_tStartDelay.GetTicks(), 45);
        for (int i = 0; i < 3; ++i) {
            // Exact comparison works because these values have exact float representations and are
            // stored and copied without arithmetic.
            EXPECT_EQ(config.m_aOffset[i], 0.5f * float(i + 1));
            EXPECT_EQ(config.m_aRotation[i], 10.0f * float(i + 1));
        }
        EXPECT_TRUE(config.m_bControllable);
    }
};

TEST_F(SubGeomRecordTest, EveryClassRoundTripsItsCurrentVersion) {
    // Factories rather than objects, since each pass needs three separate objects of one type: the
    // source, the one read and the copy. A new configuration class joins the test by adding a row
    // here.
    const std::function<cBase*()> configs[] = {
        [this] { return Make<gcEntityGeomConfig>(); }, [this] { return Make<gcDynamicModelConfig>(); },
        [this] { return Make<gcGeomTrailConfig>(); },  [this] { return Make<gcParticleSystemConfig>(); },
        [this] { return Make<gcShadowConfig>(); },     [this] { return Make<gcGeomCurveConfig>(); },
    };
    for (const auto& make : configs) {
        // The cast holds only while each factory in the list makes gcEntityGeomConfig or a class
        // derived from it.
        auto* source = static_cast<gcEntityGeomConfig*>(make());
        SCOPED_TRACE(source->GetType()->GetTypeName());
        Fill(*source);
        auto* read = static_cast<gcEntityGeomConfig*>(make());
        ASSERT_TRUE(LoadObject(*read, SaveObject(*source)));
        ExpectFilled(*read);
        auto* copy = static_cast<gcEntityGeomConfig*>(make());
        // Copies from the object that was read, not from the source, so the values checked next
        // have passed through both the file and CopyFrom.
        copy->CopyFrom(read);
        ExpectFilled(*copy);
        delete copy;
        delete read;
        delete source;
    }
    // These classes do not share the configuration base, so Fill does not apply. They are saved as
    // made, and the test asks only that the record is accepted and the trailer follows.
    const std::function<cBase*()> controllers[] = {
        [this] { return Make<gcDynamicModelController>(); },
        [this] { return Make<gcGeomCurveController>(); },
        [this] { return Make<gcGeomTrailController>(); },
        [this] { return Make<gcParticleSystemController>(); },
        [this] { return Make<gcShadowController>(); },
        [this] { return Make<gcEntityCustomAnimation>(); },
    };
    for (const auto& make : controllers) {
        cBase* source = make();
        SCOPED_TRACE(source->GetType()->GetTypeName());
        cBase* read = make();
        EXPECT_TRUE(LoadObject(*read, SaveObject(*source)));
        delete read;
        delete source;
    }
}

TEST_F(SubGeomRecordTest, OtherVersionsAreRefusedAndTheFileGoesOn) {
    // Each text holds the class name, then the version found in the file before the slash and the
    // class's own number after it. The curve configuration is tried on both sides of its number: 3
    // gives [3/4] and 5 gives [5/4]. Changing a class's version means changing its rows here.
    const struct {
        std::function<cBase*()> make;
        uint32_t version;
        const char* text;
    } cases[] = {
        {[this] { return Make<gcEntityGeomConfig>(); }, 1, "[gcEntityGeomConfig]. FileVersion: [1/2]"},
        {[this] { return Make<gcEntityGeomConfig>(); }, 3, "[gcEntityGeomConfig]. FileVersion: [3/2]"},
        {[this] { return Make<gcGeomCurveConfig>(); }, 3, "[gcGeomCurveConfig]. FileVersion: [3/4]"},
        {[this] { return Make<gcGeomCurveConfig>(); }, 5, "[gcGeomCurveConfig]. FileVersion: [5/4]"},
        {[this] { return Make<gcDynamicModelConfig>(); }, 2, "[gcDynamicModelConfig]. FileVersion: [2/1]"},
        {[this] { return Make<gcGeomTrailConfig>(); }, 2, "[gcGeomTrailConfig]. FileVersion: [2/1]"},
        {[this] { return Make<gcParticleSystemConfig>(); }, 0,
         "[gcParticleSystemConfig]. FileVersion: [0/1]"},
        {[this] { return Make<gcShadowConfig>(); }, 2, "[gcShadowConfig]. FileVersion: [2/1]"},
        {[this] { return Make<gcDynamicModelController>(); }, 2,
         "[gcDynamicModelController]. FileVersion: [2/1]"},
        {[this] { return Make<gcGeomCurveController>(); }, 2, "[gcGeomCurveController]. FileVersion: [2/1]"},
        {[this] { return Make<gcGeomTrailController>(); }, 2, "[gcGeomTrailController]. FileVersion: [2/1]"},
        {[this] { return Make<gcParticleSystemController>(); }, 2,
         "[gcParticleSystemController]. FileVersion: [2/1]"},
        {[this] { return Make<gcShadowController>(); }, 2, "[gcShadowController]. FileVersion: [2/1]"},
        {[this] { return Make<gcEntityCustomAnimation>(); }, 2,
         "[gcEntityCustomAnimation]. FileVersion: [2/1]"},
        {[this] { return Make<gcEntityCustomAnimationGroup>(); }, 2,
         "[gcEntityCustomAnimationGroup]. FileVersion: [2/1]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string path = SaveBlock(c.version, [](cFile&) {});
        cBase* object = c.make();
        // A new capture for each case, so the count of one below belongs to this load alone.
        cLogCapture log;
        EXPECT_FALSE(LoadObject(*object, path));
        EXPECT_EQ(log.Count(std::string("Read failed for object of type: ") + c.text), 1);
        delete object;
    }
    // The base controller's block inside a member's is refused with its own line, then the member's.
    const std::string path = SaveBlock(1, [](cFile& file) {
        // The outer block has version 1, which the shadow controller accepts, so the refusal can
        // come only from this nested block of version 2.
        cWriteBlock base(file, 2);
        base.End();
    });
    auto* controller = Make<gcShadowController>();
    cLogCapture log;
    EXPECT_FALSE(LoadObject(*controller, path));
    EXPECT_EQ(log.Count("Read failed for object of type: [gcSubGeomController]. FileVersion: [2/1]"), 1);
    // The two numbers are equal here: the member's own version was fine, and it reports failure
    // because its base part failed.
    EXPECT_EQ(log.Count("Read failed for object of type: [gcShadowController]. FileVersion: [1/1]"), 1);
    delete controller;
}

TEST_F(SubGeomRecordTest, ACurveConfigWithEveryPartRoundTripsByteForByte) {
    gcEnumeration* names = MakeEnumeration(0, 0x71, "Hits");
    gcEnumerationEntryRef entry;
    for (int i = 0; i < 2; ++i) names->AddEntry(Make<gcEnumerationEntry>(names), entry);
    auto* source = Make<gcGeomCurveConfig>();
    Fill(*source);
    source->m_bCollide = true;
    // Differs from the 1 of a fresh configuration, so finding 3 after the load shows that the
    // value came from the file. The mask 0x16, bits 1, 2 and 4, does the same against the fresh
    // value with all bits set.
    source->m_nCollisionSteps = 3;
    source->m_pEventParams.Set(Make<gcDesiredEventParams>(source));
    source->m_CollisionMask = eCollisionMask(0x16);
    source->m_bTouchSurfaces = true;
    source->m_EnumEntry = entry;
    // Three different kinds in a known order, so that both the size of the list and the place of
    // its last element can be checked after loading.
    const int8_t kinds[3] = {gcDesiredEntityHelper::KIND_INITIATOR, 2, gcDesiredEntityHelper::KIND_MAP};
    for (int8_t kind : kinds) {
        gcDesiredEntityHelper helper;
        helper.m_nKind = kind;
        helper.m_nRelation1 = gcDesiredEntityHelper::RELATION_PARENT;
        source->m_IgnoreList.Add(helper);
    }
    const std::string first = SaveObject(*source, "first");
    auto* read = Make<gcGeomCurveConfig>();
    ASSERT_TRUE(LoadObject(*read, first));
    // Saving what was read must give the same file, which also covers fields not checked by name.
    // Equal bytes would also result from a field that both Write and Read leave out, so the checks
    // below compare with the values set above.
    EXPECT_EQ(Bytes(SaveObject(*read, "second")), Bytes(first));
    ASSERT_EQ(read->m_IgnoreList.GetSize(), 3);
    EXPECT_EQ(read->m_IgnoreList[2].m_nKind, gcDesiredEntityHelper::KIND_MAP);
    EXPECT_NE(read->m_pEventParams.Get(), nullptr);
    EXPECT_TRUE(read->m_EnumEntry == entry);
    EXPECT_EQ(read->m_nCollisionSteps, 3u);
    EXPECT_EQ(read->m_CollisionMask.Get(), 0x16u);
    // A fresh configuration: controllable, one step, every category.
    auto* fresh = Make<gcGeomCurveConfig>();
    EXPECT_TRUE(fresh->m_bControllable);
    EXPECT_EQ(fresh->m_nCollisionSteps, 1u);
    EXPECT_EQ(fresh->m_CollisionMask.Get(), 0xFFFFFFFFu);
    delete fresh;
    delete read;
    delete source;
}

TEST(SubGeomTypes, StartupRegistersTheRows) {
    for (int id : {160, 225, 226, 406, 407, 469, 470, 471, 490, 491, 504, 505, 596, 597}) {
        SCOPED_TRACE(id);
        // Stops the test on an unregistered id, before the type is handed to the comparison. An
        // empty string from that comparison means that the registered type agrees with its row.
        ASSERT_NE(cType::Get(id), nullptr);
        EXPECT_EQ(cCompareTypeRecord(*cFindTypeRow(id), cType::Get(id)), "");
    }
}

// The loader initialises what it read: an unnamed one takes its animation's name.
TEST_F(SubGeomRecordTest, ACustomAnimationTakesItsAnimationsNameOnlyWhenUnnamed) {
    auto* animation = Make<eAnimation>();
    animation->SetName("Swing");
    animation->SetGUID(cGUID(0xA417, 1));
    ASSERT_TRUE(cManager::Add(animation));
    for (const char* name : {"", "Kept"}) {
        SCOPED_TRACE(name);
        auto* source = Make<gcEntityCustomAnimation>();
        // The empty name must end as "Swing", taken from the animation, and "Kept" must stay as it
        // is.
        source->SetName(name);
        auto* read = Make<gcEntityCustomAnimation>();
        ASSERT_TRUE(LoadObject(*read, SaveObject(*source)));
        ASSERT_NE(read->GetWrapped(), nullptr);
        // The configuration must belong to the object that was read, not to the source it was
        // saved from.
        EXPECT_EQ(read->GetWrapped()->GetOwner(), read);
        // Set after the load, because the source was saved without an animation. The name can
        // therefore only be taken in the Initialize call that follows.
        read->GetWrapped()->m_hAnimation = animation;
        read->Initialize(&m_pool, true);
        EXPECT_STREQ(read->GetName(), name[0] ? name : "Swing");
        delete read;
        delete source;
    }
    // A refused record leaves the configuration it was made with.
    auto* refused = Make<gcEntityCustomAnimation>();
    // Remembered so that the check after the failed load can tell the original configuration from
    // a replacement with equal contents.
    gcEntityAnimationConfig* made = refused->GetWrapped();
    cLogCapture log;
    EXPECT_FALSE(LoadObject(*refused, SaveBlock(2, [](cFile&) {})));
    EXPECT_EQ(refused->GetWrapped(), made);
    delete refused;
    delete animation;
}

// The wrapped object is copied deep: the copy's changes stay its own.
TEST_F(SubGeomRecordTest, ACopiedCustomAnimationOwnsItsOwnConfiguration) {
    auto* source = Make<gcEntityCustomAnimation>();
    source->SetName("Source");
    source->GetWrapped()->m_nFlags = 4;
    auto* copy = Make<gcEntityCustomAnimation>();
    copy->CopyFrom(source);
    ASSERT_NE(copy->GetWrapped(), nullptr);
    EXPECT_NE(copy->GetWrapped(), source->GetWrapped());
    EXPECT_EQ(copy->GetWrapped()->GetOwner(), copy);
    EXPECT_EQ(copy->GetWrapped()->m_nFlags, 4);
    // Changing the copy from 4 to 8 must leave the source at 4, which fails if both point to one
    // configuration.
    copy->GetWrapped()->m_nFlags = 8;
    EXPECT_EQ(source->GetWrapped()->m_nFlags, 4);
    delete copy;
    // Checked again after the delete, since a shared configuration would have been destroyed along
    // with the copy.
    EXPECT_EQ(source->GetWrapped()->m_nFlags, 4);
    delete source;
}

// The configuration's name comes from its template; a visit reaches what it owns and names.
TEST_F(SubGeomRecordTest, AConfigurationIsNamedByItsTemplateAndVisitsWhatItHolds) {
    auto* geomTemplate = Make<eGeomCurveTemplate>();
    geomTemplate->SetGUID(cGUID(0x5B6E7, 1));
    ASSERT_TRUE(cManager::Add(geomTemplate));
    auto* config = Make<gcGeomCurveConfig>();
    const struct {
        const char* templateName;
        bool withTemplate;
        bool controllable;
        const char* text;
    } names[] = {{"", false, false, "<none>"},
                 {"", true, false, "( Unnamed )"},
                 {"Lash", true, false, "Lash"},
                 {"Lash", true, true, "Lash [Controllable]"}};
    // One configuration serves all the rows, so each pass sets the name, the template and the flag
    // anew. The last row leaves the template set, and the visit below relies on that to find it.
    for (const auto& n : names) {
        geomTemplate->SetName(n.templateName);
        config->m_hTemplate = n.withTemplate ? geomTemplate : nullptr;
        config->m_bControllable = n.controllable;
        char text[64];
        config->GetName(text, sizeof(text));
        EXPECT_STREQ(text, n.text);
    }

    gcEnumeration* kinds = MakeEnumeration(1, 0x72, "Kinds");
    config->m_EnumEntry = kinds->GetEntry(0);
    config->m_pEventParams.Set(Make<gcDesiredEventParams>(config));
    auto* fixed = Make<gcEntity>();
    fixed->SetGUID(cGUID(0x5B6E7, 2));
    ASSERT_TRUE(cManager::Add(fixed));
    config->m_IgnoreList.Add(gcDesiredEntityHelper{gcDesiredEntityHelper::KIND_FIXED, 0, 0, fixed});
    std::vector<cBase*> seen;
    // The callback captures nothing, so the address of the result vector travels through the
    // integer user argument and is cast back inside. It answers true for each object it is given.
    config->ForEach(
        0, nullptr,
        [](cBase*, cBase* object, uintptr_t user) {
            reinterpret_cast<std::vector<cBase*>*>(user)->push_back(object);
            return true;
        },
        reinterpret_cast<uintptr_t>(&seen), 0);
    // Guards the call to front, which is undefined on an empty vector. The configuration itself
    // must be reported first.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.front(), config);
    // Only presence is checked, not order or repeats. The enumeration is expected here although
    // the configuration holds just a reference to one of its entries, and the entity is reached
    // through the ignore list.
    for (cBase* object :
         std::vector<cBase*>{geomTemplate, &config->m_OnCollide, config->m_pEventParams.Get(), kinds, fixed})
        EXPECT_NE(std::find(seen.begin(), seen.end(), object), seen.end());
    delete config;
    delete fixed;
    delete geomTemplate;
}

}  // namespace
