// Cinematics: the records of the cinematic classes, the time line of an instance (its events,
// ending notice, end and chaining), the pass over all instances, spawning, and the network state
// and replication of instances.
#include "gcgamecore/gcgame/gccinematic.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/cmanager.h"
#include "ccore/cnewobject.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "eengine/eaudio/audiotestworld.h"
#include "eengine/eaudio/esound.h"
#include "gcgamecore/gcentity/gcentity.h"
#include "gcgamecore/gcentity/gcentitysoundconfig.h"
#include "gcgamecore/gcentity/gcentitytemplate.h"
#include "gcgamecore/gcgame/cinematicfixture.h"
#include "gcgamecore/gcgame/gccamera.h"
#include "gcgamecore/gcgame/gcexternalcinematic.h"
#include "gcgamecore/gcgame/gcplayer.h"
#include "gcgamecore/gcgame/gcstreamedcinematicconfig.h"
#include "gcgamecore/gcgame/gcstreamedcinematicconfiggroup.h"
#include "gcgamecore/gcgame/gcviewport.h"
#include "gcgamecore/gcgame/gcvoiceover.h"
#include "gcgamecore/gcnet/gcreplication.h"
#include "gcgamecore/gcui/gcui.h"
#include "gcgamecore/gcui/gcuidialog.h"
#include "gcgamecore/gcui/gcuitextcontrol.h"
#include "support/testasserts.h"
#include "support/typetablecheck.h"

namespace {

// The null check has to be an ASSERT: it leaves the test at an id that was never registered, so
// the comparison below it does not get a null type. The trace names the id that failed.
TEST(CinematicTypes, StartupRegistersTheRows) {
    for (int id : {355, 356, 360, 361, 363, 446, 512, 513, 521, 522}) {
        SCOPED_TRACE(id);
        ASSERT_NE(cType::Get(id), nullptr);
        EXPECT_EQ(cCompareTypeRecord(*cFindTypeRow(id), cType::Get(id)), "");
    }
}

// Sends objects through a real file in the scratch folder. Save returns the path so that it can
// stand as the argument of Load, and objects made by New belong to the test, which deletes them.
class CinematicRecordTest : public CinematicTest {
protected:
    // A failed create is only an EXPECT, so the path is returned even then and the failure is
    // reported here before the load reports its own.
    std::string Save(const cBase& object, const char* name) {
        const std::string path = m_dir.Path() + "/" + name;
        cFile file;
        EXPECT_TRUE(file.Create(path.c_str()));
        object.Write(file);
        file.Close();
        return path;
    }
    // Hands back the result of Read instead of checking it, because some tests want the refusal.
    // The file is closed on both outcomes, so a test may write the same path again afterwards.
    bool Load(cBase& object, const std::string& path) {
        cFile file;
        EXPECT_TRUE(file.Open(path.c_str()));
        const bool ok = object.Read(file, &m_gamePool);
        file.Close();
        return ok;
    }
    template <class T>
    T* New(cBase* owner = nullptr) {
        return static_cast<T*>(cNewObject<T>(&m_gamePool, owner));
    }
};

// Each class writes and reads back its fields.
TEST_F(CinematicRecordTest, RecordsRoundTrip) {
    // Times are in ticks, 600 to the second, so the second event stands at 0.2 s.
    gcCinematic* cinematic = MakeCinematic({0, 120});
    cinematic->SetName("Intro");
    // Two flags are set and m_bCancelable is left clear, so that a reader that mixed up the order
    // of the flags would be caught by the checks on all three below.
    cinematic->m_bSkippable = true;
    cinematic->m_bGlobalSubtitles = true;
    cinematic->GetEvent(0)->SetLabel("first line");
    cinematic->GetEvent(1)->m_bPlainSound = true;
    // Two empty handles are enough here: only the size of the array is compared after the read.
    cinematic->GetEvent(1)->m_Participants.SetSize(2, cHandle());
    gcCinematic* read = New<gcCinematic>();
    ASSERT_TRUE(Load(*read, Save(*cinematic, "cin")));
    EXPECT_STREQ(read->GetName(), "Intro");
    ASSERT_EQ(read->GetNumEvents(), 2);
    EXPECT_STREQ(read->GetEvent(0)->GetLabel(), "first line");
    // The stored size counts the terminator: "first line" has 10 characters and takes 11. A label
    // that was never set has size 0, and GetLabel must still return readable text for it.
    EXPECT_EQ(read->GetEvent(0)->m_Label.GetSize(), 11);
    EXPECT_STREQ(read->GetEvent(1)->GetLabel(), "");
    EXPECT_EQ(read->GetEvent(1)->m_Label.GetSize(), 0);
    EXPECT_EQ(read->GetEvent(1)->GetTime().GetTicks(), 120);
    EXPECT_TRUE(read->GetEvent(1)->m_bPlainSound);
    EXPECT_EQ(read->GetEvent(1)->m_Participants.GetSize(), 2);
    // The event's script list has to come back with its one entry, and the event has to know its
    // own name again, on an object that was built only by New and Read.
    EXPECT_EQ(read->GetEvent(1)->OnCinematicEvent.GetList().GetCount(), 1);
    EXPECT_STREQ(read->GetEvent(1)->OnCinematicEvent.GetNamePointer(), "OnCinematicEvent");
    EXPECT_TRUE(read->m_bSkippable);
    EXPECT_FALSE(read->m_bCancelable);
    EXPECT_TRUE(read->m_bGlobalSubtitles);
    EXPECT_EQ(read->OnEnded.GetList().GetCount(), 1);
    delete read;

    gcExternalCinematic* external = New<gcExternalCinematic>();
    external->SetName("Outside");
    AddEvent(&external->m_cinematic, 30, "x");
    gcExternalCinematic* readExternal = New<gcExternalCinematic>();
    ASSERT_TRUE(Load(*readExternal, Save(*external, "ecn")));
    // Only the outer object was given a name. By the time Initialize has run on the object read
    // back, the cinematic inside it has to answer to that name too.
    readExternal->Initialize(&m_gamePool, false);
    EXPECT_STREQ(readExternal->m_cinematic.GetName(), "Outside");
    EXPECT_EQ(readExternal->m_cinematic.GetNumEvents(), 1);
    delete readExternal;
    delete external;

    gcStreamedCinematicConfig* config = New<gcStreamedCinematicConfig>();
    // The two GUIDs differ in both halves, so fields written in one order and read in another
    // would not compare equal.
    config->m_cinematic = cTypedGUID<gcStreamedCinematic>(cGUID(7, 8));
    config->m_secondGUID = cGUID(9, 10);
    config->m_bFullscreen = true;
    config->m_bDoubleBuffered = true;
    gcStreamedCinematicConfig* readConfig = New<gcStreamedCinematicConfig>();
    ASSERT_TRUE(Load(*readConfig, Save(*config, "cfg")));
    EXPECT_EQ(readConfig->m_cinematic, cGUID(7, 8));
    EXPECT_EQ(readConfig->m_secondGUID, cGUID(9, 10));
    EXPECT_TRUE(readConfig->m_bFullscreen && readConfig->m_bDoubleBuffered);
    delete readConfig;
    delete config;
}

// A stored label without its terminator, or a length past the block, cannot run off the text.
TEST_F(CinematicRecordTest, LabelsAreBoundedAndTerminated) {
    // The test saves a good event once, finds its label in the raw bytes, and then writes a
    // damaged copy of the file for each case.
    gcCinematicEvent* source = New<gcCinematicEvent>();
    source->SetLabel("abc");
    const std::string path = Save(*source, "label");
    delete source;
    std::vector<char> bytes;
    {
        std::FILE* f = std::fopen(path.c_str(), "rb");
        ASSERT_NE(f, nullptr);
        // The character is kept as an int so that EOF stays distinct from a data byte of 0xFF; it
        // is narrowed only when it is stored.
        for (int c; (c = std::fgetc(f)) != EOF;) bytes.push_back(static_cast<char>(c));
        std::fclose(f);
    }
    const std::string text(bytes.begin(), bytes.end());
    // The explicit length of 4 keeps the terminator in the searched text. Without it the string
    // would be built up to the first null and hold just "abc".
    const size_t at = text.find(std::string("abc\0", 4));
    ASSERT_NE(at, std::string::npos);
    // The array's length takes the 4 bytes in front of its text, so the patch below writes at
    // offset at - 4. This check keeps that offset inside the vector.
    ASSERT_GE(at, 4u);
    const struct {
        const char* name;
        uint32_t length;
        bool ok;
        const char* label;
    } cases[] = {
        {"unterminated", 4, true, "abc"},
        {"longer than the block", 0x7FFFFFF0u, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the good bytes again, so that the damage of one does not carry
        // over into the next.
        std::vector<char> patched = bytes;
        // Overwrites the terminator, so the four stored bytes are a, b, c, d. Reading them as
        // "abc" means that the last byte gave way to a terminator.
        patched[at + 3] = 'd';
        // For the first case the length written is the one already there, 3 characters and the
        // terminator, so only the lost terminator is tested. The second case claims far more bytes
        // than the block holds and must be refused.
        std::memcpy(&patched[at - 4], &c.length, 4);
        std::FILE* f = std::fopen(path.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(patched.data(), 1, patched.size(), f);
        std::fclose(f);
        cLogCapture log;
        gcCinematicEvent* read = New<gcCinematicEvent>();
        EXPECT_EQ(Load(*read, path), c.ok);
        // The label is read even after a failed load: the object must be left with an empty text
        // that can still be used.
        EXPECT_STREQ(read->GetLabel(), c.label);
        // Tests both directions: the complaint is logged for the length past the block, and is not
        // logged for the label that could be repaired.
        EXPECT_EQ(log.Contains("Corrupt array count"), !c.ok);
        delete read;
    }
}

// Other versions are refused with the class, the stored version and the oldest, and the file goes
// on after the block.
TEST_F(CinematicRecordTest, OtherVersionsAreRefused) {
    struct Case {
        const char* name;
        cBase* object;
        uint32_t version;
        const char* message;
    };
    // Made ahead of the table so that the log capture covers its construction alone. Inside the
    // initializer the capture would have to stay open for the other classes as well.
    gcStreamedCinematic* package = nullptr;
    {
        cLogCapture quiet;
        package = New<gcStreamedCinematic>();
    }
    // The stored version stands first in the message and the oldest accepted one second. The cases
    // lie on both sides: 4 against 5 is too old, while 3 against 1 is above the oldest and still
    // refused, being newer than the class knows.
    const Case cases[] = {
        {"cinematic", New<gcCinematic>(), 4, "[gcCinematic]. FileVersion: [4/5]"},
        {"event", New<gcCinematicEvent>(), 4, "[gcCinematicEvent]. FileVersion: [4/5]"},
        {"package", package, 3, "[gcStreamedCinematic]. FileVersion: [3/1]"},
        {"config", New<gcStreamedCinematicConfig>(), 2, "[gcStreamedCinematicConfig]. FileVersion: [2/3]"},
        {"group", New<gcCinematicGroup>(), 2, "[gcCinematicGroup]. FileVersion: [2/1]"},
        {"external group", New<gcExternalCinematicGroup>(), 2,
         "[gcExternalCinematicGroup]. FileVersion: [2/1]"},
        {"external", New<gcExternalCinematic>(), 2, "[gcExternalCinematic]. FileVersion: [2/1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = m_dir.Path() + "/old";
        {
            cFile file;
            ASSERT_TRUE(file.Create(path.c_str()));
            // Two blocks are written: one with the refused version and a marker value as its only
            // content, and one behind it with another marker. The second shows where the file
            // stands after the refusal.
            cWriteBlock block(file, c.version);
            block.WriteU32(0xDEAD);
            block.End();
            cWriteBlock after(file, 1);
            after.WriteU32(0xBEEF);
            after.End();
            file.Close();
        }
        cLogCapture log;
        cFile file;
        ASSERT_TRUE(file.Open(path.c_str()));
        // Read is called directly, not through Load, because the file has to stay open for the
        // block that follows.
        EXPECT_FALSE(c.object->Read(file, &m_gamePool));
        EXPECT_TRUE(log.Contains(std::string("Read failed for object of type: ") + c.message));
        // Getting 0xBEEF here means that the refused block was skipped whole. A reader that gave
        // up in the middle would hand over bytes of the first block, such as its 0xDEAD.
        cReadBlock after(file, 1, true);
        EXPECT_EQ(after.ReadU32(), 0xBEEFu);
        after.End();
        file.Close();
        delete c.object;
    }
}

// A version-1 package holds no groups: its cinematic follows the factory part.
TEST_F(CinematicRecordTest, AVersion1PackageReads) {
    // Writes by hand what a version-1 package looked like, since Write on the package itself would
    // not produce that layout, and then reads it with the ordinary Load.
    gcStreamedCinematic* source = nullptr;
    {
        cLogCapture quiet;
        source = New<gcStreamedCinematic>();
    }
    AddEvent(&source->GetCinematic(), 60, "p");
    source->GetCinematic().m_bCancelable = true;
    const std::string path = m_dir.Path() + "/v1";
    {
        cFile file;
        ASSERT_TRUE(file.Create(path.c_str()));
        cWriteBlock block(file, 1);
        // The qualified name bypasses the package's own override and writes the factory part
        // alone. The cinematic must come directly after it in the same block, as that is the order
        // in which the reader takes them.
        source->cFactory::Write(file);
        block << source->GetCinematic();
        block.End();
        file.Close();
    }
    // The source goes before the second package is made, so that only one package exists at a time
    // and the slot check at the end depends on that one alone.
    delete source;
    gcStreamedCinematic* read = New<gcStreamedCinematic>();
    ASSERT_TRUE(Load(*read, path));
    EXPECT_EQ(read->GetCinematic().GetNumEvents(), 1);
    EXPECT_TRUE(read->GetCinematic().m_bCancelable);
    int count = 0;
    read->GetGroups(count);
    // The file held no groups, yet the package has its 27: an old file leaves the groups in place
    // rather than taking them away.
    EXPECT_EQ(count, 27);
    EXPECT_TRUE(read->GetCinematic().IsStreamed());
    delete read;
    // Deleting a package has to empty its slot, or the table would keep a pointer to freed memory.
    EXPECT_EQ(gcStreamedCinematic::GetSlot(1), nullptr);
}

// -- Time line ------------------------------------------------------------------------------------

// One run of steps per case: the scripts that ran, in order.
TEST_F(CinematicTest, TheTimeLineFiresItsEventsInOrder) {
    // In the third case the step to 20 fires both e0, due at 0, and e1, due at 20, and only the
    // following step raises the end. In the last case the clock goes 200, 300, 400: the notice is
    // due at 600 - 300 = 300, and the step to 400 does not repeat it.
    const struct {
        const char* name;
        std::vector<int> times;
        std::vector<int> steps;
        const char* tags;
    } cases[] = {
        {"two events at one time fire in one step, in order", {20, 20, 100}, {20}, "Started e0 e1"},
        {"a step of 0 does nothing", {20}, {0, 0}, "Started"},
        {"the last event ends the instance on the next step",
         {0, 20},
         {20, 20},
         "Started e0 e1 Ended Scene.OnEnded"},
        {"the ending notice comes 300 ticks before the last event",
         {0, 600},
         {200, 100, 100},
         "Started e0 Ending"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The recorded runs are shared by all cases, so each case clears what the one before it
        // left.
        CinematicRuns().clear();
        gcCinematic* cinematic = MakeCinematic(c.times);
        ASSERT_NE(gcStreamedCinematic::Spawn(cinematic, nullptr, 0.5f, true), nullptr);
        for (int step : c.steps) Step(step);
        EXPECT_EQ(Tags(), c.tags);
        // Some cases leave an instance running. It must end before its cinematic is deleted,
        // because the instance still plays it.
        EndAll();
        delete cinematic;
    }
}

// The ending notice comes once, in the step that crosses 300 ticks before the end, for any step.
TEST_F(CinematicTest, TheEndingNoticeComesOnce) {
    // With the end at 900 the notice is due at 600. The steps reach it in 600 small moves, in 30
    // middling ones, or in a single one that goes straight from 0 to 600.
    for (int step : {1, 20, 600}) {
        SCOPED_TRACE(step);
        CinematicRuns().clear();
        gcCinematic* cinematic = MakeCinematic({0, 900});
        gcCinematicInstance* instance = gcStreamedCinematic::Spawn(cinematic, nullptr, 0.0f, true);
        ASSERT_NE(instance, nullptr);
        // Starts below any valid time, so that a notice that never came fails the range checks
        // instead of passing them.
        int crossing = -1;
        // The hook runs inside the step that raises the notice, while the instance is still alive,
        // so the clock it reads is the one that step has just set.
        tDoCinematicProbe::s_onRun = [&](const std::string& tag) {
            if (tag == "Ending") crossing = gcCinematicInstance::GetFirst()->GetTime().GetTicks();
        };
        while (gcCinematicInstance::GetFirst()) Step(step);
        // The hook is static and holds references to locals of this loop turn, so it must be
        // cleared before they go out of scope.
        tDoCinematicProbe::s_onRun = nullptr;
        int endings = 0;
        for (const tCinematicRun& run : CinematicRuns()) endings += run.tag == "Ending";
        EXPECT_EQ(endings, 1);
        EXPECT_GE(crossing, 600);
        // Together with the line above this pins the notice to the crossing step: the clock was
        // below 600 before it and at 600 or more after it. For a step of 20 that is 580 and 600.
        EXPECT_LT(crossing - step, 600);
        delete cinematic;
    }
}

// Events raised with the initiator and the parameter; an empty cinematic raises only its end.
TEST_F(CinematicTest, StartAndEndEventsCarryTheInitiatorAndParameter) {
    // Any object can be the initiator, so each cinematic serves as the other's, and the test needs
    // no entity.
    gcCinematic* cinematic = MakeCinematic({10});
    gcCinematic* empty = MakeCinematic({}, 2, "Empty");
    // With no events there is nothing to play: no instance is returned and no "Started" is raised,
    // but both end scripts still run.
    EXPECT_EQ(gcStreamedCinematic::Spawn(empty, cinematic, 0.25f, true), nullptr);
    EXPECT_EQ(Tags(), "Ended Empty.OnEnded");
    CinematicRuns().clear();
    gcStreamedCinematic::Spawn(cinematic, empty, 0.75f, true);
    // The first step reaches e0 at 10 and the second ends the instance, so both cinematics can be
    // deleted below without ending anything by hand.
    Step(10);
    Step(10);
    ASSERT_EQ(Tags(), "Started e0 Ended Scene.OnEnded");
    for (const tCinematicRun& run : CinematicRuns()) {
        EXPECT_EQ(run.initiator, empty) << run.tag;
        EXPECT_FLOAT_EQ(run.p1, 0.75f) << run.tag;
    }
    delete empty;
    delete cinematic;
}

// A second spawn for the same initiator chains: the first raises no end events, and the same
// instance plays the second with the new initiator and parameter.
TEST_F(CinematicTest, ASecondSpawnChainsOnTheSameInstance) {
    gcCinematic* first = MakeCinematic({0, 20}, 1, "First");
    gcCinematic* second = MakeCinematic({0}, 2, "Second");
    gcCinematicInstance* instance = gcStreamedCinematic::Spawn(first, nullptr, 1.0f, true);
    // The last argument decides: with false the spawn is queued on the instance already playing
    // for this initiator, here null. Spawns with true get an instance of their own even when the
    // initiator is the same.
    EXPECT_EQ(gcStreamedCinematic::Spawn(second, nullptr, 2.0f, false), instance);
    Step(20);
    Step(20);
    // The second step finds the first cinematic finished and switches over: "Chained" takes the
    // place of "Ended First.OnEnded". The second cinematic's event at 0 is not among the tags, as
    // it waits for the step after.
    EXPECT_EQ(Tags(), "Started e0 e1 Chained");
    EXPECT_EQ(gcCinematicInstance::GetFirst(), instance);
    EXPECT_EQ(instance->GetCinematic(), second);
    EXPECT_FLOAT_EQ(CinematicRuns().back().p1, 2.0f);
    // The instance has to change lists as well: it is now found from the second cinematic and no
    // longer from the first.
    EXPECT_EQ(second->GetFirstInstance(), instance);
    EXPECT_EQ(first->GetFirstInstance(), nullptr);
    EndAll();
    delete second;
    delete first;
}

// In one pass each instance listed at its start is stepped once: one ending or chaining in its own
// step, and one deleted by another's script, are not stepped (again).
TEST_F(CinematicTest, OnePassStepsEachListedInstanceOnce) {
    // Three instances are listed in the order short, b, c. The first pass brings them all to 20,
    // which leaves the short one past its only event and ready to end in the next pass.
    gcCinematic* shortOne = MakeCinematic({0}, 1, "Short");
    gcCinematic* longOne = MakeCinematic({0, 60, 1000}, 2, "Long");
    gcCinematic* chained = MakeCinematic({0, 1000}, 3, "Chained");
    gcStreamedCinematic::Spawn(shortOne, nullptr, 0.0f, true);
    gcCinematicInstance* b = gcStreamedCinematic::Spawn(longOne, nullptr, 0.0f, true);
    gcCinematicInstance* c = gcStreamedCinematic::Spawn(longOne, nullptr, 0.0f, true);
    Step(20);
    ASSERT_EQ(b->GetTime().GetTicks(), 20);
    CinematicRuns().clear();
    // The first ends in this step, after chaining into another cinematic.
    gcCinematicInstance::GetFirst()->SetNext(chained, nullptr, 0.0f);
    Step(20);
    EXPECT_EQ(b->GetTime().GetTicks(), 40);
    EXPECT_EQ(c->GetTime().GetTicks(), 40);
    EXPECT_EQ(longOne->GetFirstInstance(), b);
    gcCinematicInstance* moved = chained->GetFirstInstance();
    ASSERT_NE(moved, nullptr);
    // The instance that chained now stands behind c in the list, so a pass that simply walked to
    // the end would meet it a second time. A clock still at 0 shows that it was not stepped again.
    EXPECT_EQ(moved->GetTime().GetTicks(), 0);

    // b's event script deletes c: c is not stepped (its own event does not run), the one after it
    // is, and the pass ends cleanly.
    tDoCinematicProbe::s_onRun = [&](const std::string& tag) {
        // This step takes b from 40 to 60, where its e1 is due, and c would be next in line. The
        // pointer is captured by reference and set to null, so that c cannot be deleted twice.
        if (tag == "e1" && c) {
            delete c;
            c = nullptr;
        }
    };
    const int before = moved->GetTime().GetTicks();
    CinematicRuns().clear();
    Step(20);
    tDoCinematicProbe::s_onRun = nullptr;
    EXPECT_EQ(Tags(), "e1 e0");  // b's line, then the chained one's first
    EXPECT_EQ(b->GetTime().GetTicks(), 60);
    EXPECT_EQ(moved->GetTime().GetTicks(), before + 20);
    // With c gone b is followed directly by the chained instance, so the deletion also unlinked c
    // from the list.
    EXPECT_EQ(b->GetNext(), moved);
    EndAll();
    delete chained;
    delete longOne;
    delete shortOne;
}

// A full "Dynamic Instances" pool makes no instance and names the initiator.
TEST_F(CinematicTest, AFullPoolNamesTheInitiator) {
    // The second event lies far ahead, and no steps are taken, so nothing ends while the pool
    // fills up.
    gcCinematic* cinematic = MakeCinematic({0, 10000});
    std::vector<gcCinematicInstance*> made;
    cLogCapture log;
    // The bound only keeps the loop finite. Staying under 1000, as checked below, shows that it
    // was the pool that refused.
    for (int i = 0; i < 1000; ++i) {
        gcCinematicInstance* instance = gcStreamedCinematic::Spawn(cinematic, cinematic, 0.0f, true);
        if (!instance) break;
        made.push_back(instance);
    }
    ASSERT_LT(made.size(), 1000u);
    EXPECT_TRUE(log.Contains("Failed to spawn cinematic for [Scene]"));
    EndAll();
    delete cinematic;
}

// -- Network state --------------------------------------------------------------------------------

TEST_F(CinematicTest, NetStateRoundTripsAndRestartsTheLineOnly) {
    // After 50 ticks the source has fired its events at 0 and 40 and waits for the one at 80, so
    // its next event is index 2. A follow-up is set as well, so that every field of the state
    // holds something.
    gcCinematic* cinematic = MakeCinematic({0, 40, 80});
    gcCinematic* next = MakeCinematic({0}, 2, "Next");
    gcCinematicInstance* source = gcStreamedCinematic::Spawn(cinematic, next, 0.5f, true);
    Step(50);
    source->SetNext(next, cinematic, 3.5f);
    uint8_t buffer[64] = {};
    cBitStreamWriter out(buffer, sizeof(buffer));
    ASSERT_TRUE(source->WriteNetState(out));
    // The writer has to be flushed before a reader looks at the buffer, or the last bits may still
    // be held back.
    out.Flush();
    CinematicRuns().clear();
    gcCinematicInstance* copy = cinematic->CreateInstance();
    // Started with no initiator, a parameter of 0 and no start script, so each value compared
    // below can only have come from the stream.
    copy->Start(nullptr, 0.0f, false);
    cBitStreamReader in(buffer, sizeof(buffer));
    ASSERT_TRUE(copy->ReadNetState(in));
    EXPECT_EQ(copy->GetInitiator(), next);
    // Exact comparison is fine here: 0.5 and 3.5 are exact in binary, so a float written at full
    // width returns unchanged.
    EXPECT_EQ(copy->GetParameter(), 0.5f);
    EXPECT_EQ(copy->GetTime().GetTicks(), source->GetTime().GetTicks());
    EXPECT_EQ(copy->GetEndTime().GetTicks(), source->GetEndTime().GetTicks());
    EXPECT_EQ(copy->GetNextEvent(), 2);
    EXPECT_EQ(copy->GetNextCinematic(), next);
    EXPECT_EQ(copy->GetNextInitiator(), cinematic);
    EXPECT_EQ(copy->GetNextParameter(), 3.5f);
    // The line came back without its script.
    EXPECT_EQ(Tags(), "");
    EndAll();
    delete next;
    delete cinematic;
}

// An instance's network state with no handles, at the time (and end time) with the next event.
void WriteNetState(uint8_t* buffer, size_t size, int32_t time, int32_t next) {
    // The stream holds no names or tags, so these calls must follow the order in which
    // ReadNetState takes its fields: initiator, parameter, time, end time, next event, and then
    // two handles and a parameter for the follow-up.
    cBitStreamWriter out(buffer, size);
    cHandle().Transfer(out);
    out.TransferFloat(0.0f, true);
    out.TransferS(time, 32);
    out.TransferS(time, 32);
    out.TransferS(next, 32, true);
    cHandle().Transfer(out);
    cHandle().Transfer(out);
    out.TransferFloat(0.0f);
    out.Flush();
}

// A next-event index outside the time line is refused and changes nothing; next event 0 fires
// nothing.
TEST_F(CinematicTest, NetStateRefusesIndicesOutsideTheTimeLine) {
    gcCinematic* cinematic = MakeCinematic({0, 40});
    // With two events the valid indices are 0 to 2, where 2 means that both have fired. The values
    // -1 and 3 lie just outside on either side.
    for (int next : {-1, 3, 0, 2}) {
        SCOPED_TRACE(next);
        uint8_t buffer[64] = {};
        WriteNetState(buffer, sizeof(buffer), 30, next);
        gcCinematicInstance* instance = cinematic->CreateInstance();
        instance->Start(nullptr, 0.0f, false);
        cBitStreamReader in(buffer, sizeof(buffer));
        const bool valid = next >= 0 && next <= 2;
        EXPECT_EQ(instance->ReadNetState(in), valid);
        // A refused state must not be applied in part: the stream carries a time of 30, but the
        // clock and the index both stay at 0.
        EXPECT_EQ(instance->GetNextEvent(), valid ? next : 0);
        EXPECT_EQ(instance->GetTime().GetTicks(), valid ? 30 : 0);
        EndAll();
    }
    EXPECT_EQ(Tags(), "");
    delete cinematic;
}

// A peer's times may lie anywhere in the tick range: stepping from the ends of it fires the time
// line and holds the clock at the range's top rather than wrapping it.
TEST_F(CinematicTest, NetStateTimesAtTheEndsOfTheRangeStepWithoutWrapping) {
    gcCinematic* cinematic = MakeCinematic({0, 40});
    // Adding 20 to the first two values would pass the largest 32-bit integer, so the clock has to
    // stop there. From the lowest value the same step is ordinary arithmetic and gives INT32_MIN +
    // 20.
    for (int32_t time : {INT32_MAX, INT32_MAX - 5, INT32_MIN}) {
        SCOPED_TRACE(time);
        uint8_t buffer[64] = {};
        WriteNetState(buffer, sizeof(buffer), time, 0);
        gcCinematicInstance* instance = cinematic->CreateInstance();
        instance->Start(nullptr, 0.0f, false);
        cBitStreamReader in(buffer, sizeof(buffer));
        ASSERT_TRUE(instance->ReadNetState(in));
        // Steps this instance directly, so the clock can still be read from it afterwards.
        instance->Update(cTime(20));
        EXPECT_EQ(instance->GetTime().GetTicks(), time > 0 ? INT32_MAX : INT32_MIN + 20);
        EndAll();
    }
    delete cinematic;
}

// Ordinary instances travel with their times and next events; a reader first ends its own, and an
// entry naming no cinematic is read, dropped and fails the step.
TEST_F(CinematicTest, ReplicateInstancesCarriesOrdinaryInstances) {
    // The two spawns are staggered so that the instances differ: a is stepped by 20 and then 60
    // and stands at 80 before its second event, while b has had 60 ticks and is past its event at
    // 50.
    gcCinematic* a = MakeCinematic({0, 100}, 1, "A");
    gcCinematic* b = MakeCinematic({0, 50, 500}, 2, "B");
    gcStreamedCinematic::Spawn(a, nullptr, 0.0f, true);
    Step(20);
    gcStreamedCinematic::Spawn(b, nullptr, 0.0f, true);
    Step(60);
    uint8_t buffer[256] = {};
    {
        cBitStreamWriter out(buffer, sizeof(buffer));
        gcReplication write(gcReplication::RVOP_MEMCARD_WRITE);
        write.SetOutStream(&out);
        ASSERT_TRUE(gcCinematic::ReplicateInstances(write));
        out.Flush();
    }
    // Moves the running instances on after the save, to 100 and 80. The older times found after
    // the read can then only come from the stream.
    Step(20);
    CinematicRuns().clear();
    {
        cBitStreamReader in(buffer, sizeof(buffer));
        gcReplication read(gcReplication::RVOP_MEMCARD_READ);
        read.SetInStream(&in);
        EXPECT_TRUE(gcCinematic::ReplicateInstances(read));
    }
    // Ending the running instances and restoring the saved ones must both stay silent: no end
    // script and no event script runs.
    EXPECT_EQ(Tags(), "");
    gcCinematicInstance* first = gcCinematicInstance::GetFirst();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(first->GetNext(), nullptr);
    EXPECT_EQ(first->GetCinematic(), a);
    EXPECT_EQ(first->GetTime().GetTicks(), 80);
    EXPECT_EQ(first->GetNextEvent(), 1);
    EXPECT_EQ(first->GetNext()->GetCinematic(), b);
    EXPECT_EQ(first->GetNext()->GetTime().GetTicks(), 60);
    EXPECT_EQ(first->GetNext()->GetNextEvent(), 2);
    // Exactly two are left. Had the reader not ended its own instances first, the list would be
    // longer.
    EXPECT_EQ(first->GetNext()->GetNext(), nullptr);

    // A handle of something that is not a cinematic.
    uint8_t bad[64] = {};
    {
        cBitStreamWriter out(bad, sizeof(bad));
        // A true bit announces an entry and a false bit closes the list. The state between them is
        // a good one, so the handle is the only thing wrong with the entry, and the reader must
        // still consume the state to find the closing bit.
        out.TransferBool(true);
        cHandle handle;
        handle.Set(m_pGame);
        handle.Transfer(out);
        first->WriteNetState(out);
        out.TransferBool(false);
        out.Flush();
    }
    cLogCapture log;
    cBitStreamReader in(bad, sizeof(bad));
    gcReplication read(gcReplication::RVOP_MEMCARD_READ);
    read.SetInStream(&in);
    EXPECT_FALSE(gcCinematic::ReplicateInstances(read));
    EXPECT_TRUE(log.Contains("no cinematic for replicated instance"));
    // The reader ended the running instances before it met the bad entry, so the list is empty
    // after the failure, and the pointers taken from it above are no longer valid.
    EXPECT_EQ(gcCinematicInstance::GetFirst(), nullptr);
    delete b;
    delete a;
}

// The subtitles go to the global interface for global subtitles, an initiator that is not an
// entity and a single view; otherwise to the interface of the camera that shows the initiator.
TEST_F(CinematicTest, TheSubtitlesTakeTheInterfaceOfTheInitiatorsCamera) {
    gcPlayer::ResetAll();
    gcViewport::CreateAll();
    gcViewport::ResetAll();
    gcEntity hero;
    hero.SetName("Hero");
    hero.SetGUID(cGUID(0xE7, 2));
    ASSERT_TRUE(cManager::Add(&hero));
    // The hero's camera is found through the player: the entity belongs to player 2, and that
    // player looks through viewport 2.
    gcPlayer::Get(2)->SetEntity(&hero);
    gcPlayer::Get(2)->SetViewport(2);
    gcCinematic* cinematic = MakeCinematic({0, 600});
    gcUILayer* const global = &gcUI::GetGlobal();
    gcUILayer* const secondsCamera = &gcViewport::Get(2)->GetCamera()->GetUI();
    const struct {
        const char* what;
        int layout;
        bool bGlobalSubtitles;
        bool bEntity;
        gcUILayer* ui;
    } cases[] = {
        {"player 2 in layout 3", 3, false, true, secondsCamera},
        {"global subtitles", 3, true, false, global},
        {"an initiator that is no entity", 3, false, false, global},
        {"single view", 0, false, true, global},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        gcViewport::SetLayout(c.layout);
        cinematic->m_bGlobalSubtitles = c.bGlobalSubtitles;
        // The global-subtitles case also gets the hero, although its bEntity is false. Its
        // initiator does have a camera of its own, so only the flag can send the text to the
        // global interface.
        cBase* initiator = c.bEntity || c.bGlobalSubtitles ? static_cast<cBase*>(&hero) : cinematic;
        gcCinematicInstance* instance = gcStreamedCinematic::Spawn(cinematic, initiator, 0.0f, true);
        ASSERT_NE(instance, nullptr);
        EXPECT_EQ(instance->GetUI(), c.ui);
        instance->End(false);
    }
    delete cinematic;
    // The hero lives on the stack of this test, so the player table must let go of it before the
    // function returns.
    gcPlayer::ResetAll();
    gcViewport::ResetAll();
}

}  // namespace

namespace {

// -- Voice-overs and subtitles --------------------------------------------------------------------

class CinematicVoiceTest : public CinematicTest {
protected:
    // The base fixture goes first, as the pool and the groups used here are its own. The
    // voice-over gets two different texts, so that the subtitle and the speaker line can be told
    // apart.
    void SetUp() override {
        CinematicTest::SetUp();
        m_pTable = Add<gcStringTable>(12, cGUID(0x57, 1), "Lines");
        m_pVoice = static_cast<gcVoiceOver*>(
            Group(2)->CreateObject(gcVoiceOver::Type(), cGUID(0x40, 1), &m_gamePool, false, false));
        m_pVoice->SetName("Line");
        m_pVoice->m_nLength = 900;  // 1.5 s
        m_pVoice->m_Text = gcStringRef(m_pTable, cHandlePair<gcString>(0x10001));
        m_pVoice->m_SecondText = gcStringRef(m_pTable, cHandlePair<gcString>(0x10002));
        m_pDialog = Add<gcUIDialog>(GROUP_DIALOGS, cGUID(0xD1, 1), "Subtitles");
        m_pSubtitle = static_cast<gcUITextControl*>(cNewObject<gcUITextControl>(&m_gamePool, nullptr));
        m_pSpeakerLine = static_cast<gcUITextControl*>(cNewObject<gcUITextControl>(&m_gamePool, nullptr));
        // The number returned by AddControl is what a widget reference pairs with the dialog to
        // find the control again, so it is kept for the tests.
        m_nSubtitle = m_pDialog->AddControl(m_pSubtitle);
        m_nSpeaker = m_pDialog->AddControl(m_pSpeakerLine);
    }
    // The dialog is closed before its controls are deleted, so that no open dialog is left with
    // freed controls, and the base fixture is taken down last.
    void TearDown() override {
        gcUI::GetGlobal().CloseDialog(m_pDialog);
        delete m_pSubtitle;
        delete m_pSpeakerLine;
        CinematicTest::TearDown();
    }

    gcStringTable* m_pTable = nullptr;
    gcVoiceOver* m_pVoice = nullptr;
    gcUIDialog* m_pDialog = nullptr;
    gcUITextControl* m_pSubtitle = nullptr;
    gcUITextControl* m_pSpeakerLine = nullptr;
    uint32_t m_nSubtitle = 0;
    uint32_t m_nSpeaker = 0;
};

// A plain voice-over speaks for its length with its participants, and its lines show in the
// subtitle and speaker controls until it ends; the dialogs close at the end.
TEST_F(CinematicVoiceTest, APlainVoiceOverSpeaksAndShowsItsLines) {
    gcCinematic* cinematic = MakeCinematic({0, 60, 1200});
    cinematic->m_SubtitleWidget = gcUIWidgetRef(m_pDialog, cHandlePair<gcUIWidget>(m_nSubtitle));
    cinematic->m_SpeakerWidget = gcUIWidgetRef(m_pDialog, cHandlePair<gcUIWidget>(m_nSpeaker));
    gcCinematicEvent* event = cinematic->GetEvent(0);
    event->m_hVoiceOver.Set(m_pVoice);
    event->m_Participants.SetSize(2, cHandle());
    event->m_Participants[0].Set(cinematic);
    event->m_Participants[1].Set(m_pVoice);
    gcCinematicInstance* instance = gcStreamedCinematic::Spawn(cinematic, nullptr, 0.0f, true);
    Step(20);
    EXPECT_TRUE(instance->IsSpeaking());
    // The end is counted from the clock of the step that fired the event, 20, and not from the
    // event's own time of 0.
    EXPECT_EQ(instance->GetEndTime().GetTicks(), 20 + 900);
    ASSERT_GE(CinematicRuns().size(), 2u);
    const tCinematicRun& started = CinematicRuns()[1];
    EXPECT_EQ(started.tag, "VOStarted");
    // The script gets the length in seconds: 900 ticks at 600 a second are 1.5.
    EXPECT_FLOAT_EQ(started.p1, 1.5f);
    EXPECT_EQ(started.participant1, cinematic);
    EXPECT_EQ(started.participant2, m_pVoice);
    EXPECT_TRUE(gcUI::GetGlobal().IsDialogOpen(m_pDialog));
    EXPECT_EQ(instance->GetSubtitleControl(), m_pSubtitle);
    EXPECT_EQ(m_pSubtitle->GetStringRef(), m_pVoice->m_Text);
    EXPECT_EQ(m_pSpeakerLine->GetStringRef(), m_pVoice->m_SecondText);

    // The second event has no voice-over: it comes due while the line speaks and changes nothing
    // but runs its script.
    Step(60);
    // The clock is now 80, past the silent event at 60. The line keeps its end at 920 and its
    // text, so an event without a voice-over does not cut off the one speaking.
    EXPECT_EQ(instance->GetEndTime().GetTicks(), 920);
    EXPECT_NE(Tags().find("e1"), std::string::npos);
    EXPECT_EQ(m_pSubtitle->GetStringRef(), m_pVoice->m_Text);
    // The line ends in the step that starts at its end time: both controls are emptied.
    while (instance->GetTime().GetTicks() <= 920) Step(20);
    EXPECT_FALSE(instance->IsSpeaking());
    // A string reference without an owner is an empty one, which is how a cleared control is
    // recognised.
    EXPECT_EQ(m_pSubtitle->GetStringRef().GetOwner(), nullptr);
    EXPECT_EQ(m_pSpeakerLine->GetStringRef().GetOwner(), nullptr);
    EXPECT_NE(Tags().find("VOEnded"), std::string::npos);
    while (gcCinematicInstance::GetFirst()) Step(20);
    EXPECT_FALSE(gcUI::GetGlobal().IsDialogOpen(m_pDialog));
    delete cinematic;
}

// Without a subtitle widget of its own an ordinary cinematic shows its line in the game's first
// voice-over dialog, and a package's cinematic in the second.
TEST_F(CinematicVoiceTest, WithoutItsOwnWidgetALineGoesToTheGamesVoiceOverDialog) {
    gcUIDialog* second = Add<gcUIDialog>(GROUP_DIALOGS, cGUID(0xD1, 2), "PackageSubtitles");
    auto* packageLine = static_cast<gcUITextControl*>(cNewObject<gcUITextControl>(&m_gamePool, nullptr));
    const uint32_t packageWidget = second->AddControl(packageLine);
    // Both entries are filled before anything is spawned. Each pairs a dialog with the number of a
    // control in it, and the unused line is checked too, so that a text sent to both would fail.
    Game().m_aVoiceOverDialogs[0].hDialog = m_pDialog;
    Game().m_aVoiceOverDialogs[0].nValue = m_nSubtitle;
    Game().m_aVoiceOverDialogs[1].hDialog = second;
    Game().m_aVoiceOverDialogs[1].nValue = packageWidget;

    gcCinematic* cinematic = MakeCinematic({0, 1200});
    cinematic->GetEvent(0)->m_hVoiceOver.Set(m_pVoice);
    gcCinematicInstance* instance = gcStreamedCinematic::Spawn(cinematic, nullptr, 0.0f, true);
    Step(20);
    EXPECT_EQ(instance->GetSubtitleControl(), m_pSubtitle);
    EXPECT_EQ(m_pSubtitle->GetStringRef(), m_pVoice->m_Text);
    EXPECT_EQ(packageLine->GetStringRef().GetOwner(), nullptr);
    EndAll();
    delete cinematic;

    // Declared ahead of the package that is built in it, and so destroyed after it: the package is
    // deleted by hand before the end of the test.
    cStaticMemPool scratch{"Scratch", cHostBudget(0x40000), 0};
    auto* package = static_cast<gcStreamedCinematic*>(cNewObject<gcStreamedCinematic>(&scratch, nullptr));
    gcCinematicEvent* event = AddEvent(&package->GetCinematic(), 0, "p0");
    event->m_hVoiceOver.Set(m_pVoice);
    AddEvent(&package->GetCinematic(), 1200, "p1");
    instance = gcStreamedCinematic::Spawn(&package->GetCinematic(), nullptr, 0.0f, true);
    Step(20);
    EXPECT_EQ(instance->GetSubtitleControl(), packageLine);
    EXPECT_EQ(packageLine->GetStringRef(), m_pVoice->m_Text);
    EndAll();
    // The package's dialog is closed before its control is deleted. The other dialog is left to
    // the fixture, which closes its own.
    gcUI::GetGlobal().CloseDialog(second);
    delete package;
    delete packageLine;
}

// A plain voice-over is heard in the mix from its event's step until it has played out, and the
// step that reaches the line's end stops it.
TEST_F(CinematicVoiceTest, APlainVoiceOverIsHeardFromItsStepUntilTheLinesEnd) {
    cAudioTestWorld world;
    constexpr uint32_t RATE = 44100;
    constexpr UINT FRAMES_PER_STEP = 20 * RATE / 600;
    // The line is 900 * 44100 / 600 = 66150 frames long and a step renders 20 * 44100 / 600 =
    // 1470, so the sound fills exactly 45 steps.
    const uint32_t frames = 900 * RATE / 600;
    std::vector<int16_t> tone(frames);
    // A sine with a period of about 100 frames swings through some 14 full periods in each step,
    // so every step that plays it contains a clear peak.
    for (uint32_t i = 0; i < frames; ++i) tone[i] = static_cast<int16_t>(8000.0 * std::sin(0.0628 * i));
    // Mono 16-bit samples: 2 bytes to a frame, and therefore twice the rate in bytes per second.
    const WAVEFORMATEX format{WAVE_FORMAT_PCM, 1, RATE, RATE * 2, 2, 16, 0};
    ASSERT_TRUE(m_pVoice->SetSamples(format, tone.data(), frames * 2, &m_gamePool));
    gcCinematic* cinematic = MakeCinematic({0, 1500});
    cinematic->GetEvent(0)->m_hVoiceOver.Set(m_pVoice);
    gcCinematicInstance* instance = gcStreamedCinematic::Spawn(cinematic, nullptr, 0.0f, true);
    PlatClearSoundCapture();
    // Whether each step's mix is heard: the steps render after the update that they follow.
    std::vector<bool> heard;
    for (int step = 1; step <= 60; ++step) {
        Step(20);
        eAudio::Update(cTime(20), 0, nullptr, nullptr);
        UINT before = 0, after = 0;
        PlatGetSoundCapture(&before);
        PlatRenderSound(FRAMES_PER_STEP);
        const int16_t* mix = PlatGetSoundCapture(&after);
        int peak = 0;
        // The capture is counted in frames of two samples, hence the doubled bounds, and only the
        // frames this step added are searched. Samples are widened to int before the absolute
        // value is taken.
        for (UINT i = 2 * before; i < 2 * after; ++i)
            peak = std::max(peak, std::abs(static_cast<int>(mix[i])));
        heard.push_back(peak > 100);
        // The clock reads 920 here. The samples have run out, but the line still counts as
        // speaking until the next step, which starts at its end time.
        if (step == 46) {
            EXPECT_TRUE(instance->IsSpeaking());
        }
        if (step == 47) {
            // 920 ticks: the line's end.
            EXPECT_FALSE(instance->IsSpeaking());
            EXPECT_NE(Tags().find("VOEnded"), std::string::npos);
        }
    }
    // 1.5 s is 45 steps' worth of frames from the first step's update on.
    for (int step = 1; step <= 45; ++step) EXPECT_TRUE(heard[step - 1]) << step;
    // Step 46 is checked by neither loop: it lies between the last frame of the samples and the
    // step that stops the line.
    for (int step = 47; step <= 60; ++step) EXPECT_FALSE(heard[step - 1]) << step;
    EXPECT_EQ(CinematicRuns()[1].tag, "VOStarted");
    instance->End(false);
    // The voice-over belongs to the fixture and outlives the audio world of this test, so its
    // sound data is released while that world still exists, and after the instance has ended.
    m_pVoice->ReleasePlatformData();
    delete cinematic;
}

// With a speaker and the plain flag clear, the speaker plays the line on the expression's channel;
// nothing speaks while a save game is being restored.
TEST_F(CinematicVoiceTest, ASpeakerPlaysTheLineOnItsChannel) {
    // A speaker with four sound channels, active so that it may stop them.
    auto* speakerTemplate =
        static_cast<gcEntityTemplate*>(cNewObject<gcEntityTemplate>(&m_gamePool, nullptr));
    speakerTemplate->SetName("SpeakerTemplate");
    speakerTemplate->SetGUID(cGUID(0xE7, 2));
    ASSERT_TRUE(cManager::Add(speakerTemplate));
    // One sound channel comes from each entry, giving channels 0 to 3. They are added before the
    // entity is initialized from this template.
    for (int i = 0; i < 4; ++i)
        speakerTemplate->m_SoundConfigs.Add(
            static_cast<gcEntitySoundConfig*>(cNewObject<gcEntitySoundConfig>(&m_gamePool, speakerTemplate)));
    auto* speakerEntity = static_cast<gcEntity*>(cNewObject<gcEntity>(&m_gamePool, nullptr));
    gcEntity& speaker = *speakerEntity;
    speaker.SetName("Speaker");
    speaker.SetGUID(cGUID(0xE7, 1));
    ASSERT_TRUE(cManager::Add(&speaker));
    speaker.SetTemplate(speakerTemplate);
    speaker.Initialize(&m_gamePool, false);
    speaker.Activate(true);
    gcCinematic* cinematic = MakeCinematic({0});
    gcCinematicEvent* event = cinematic->GetEvent(0);
    event->m_hVoiceOver.Set(m_pVoice);
    event->m_hSpeaker.Set(&speaker);
    auto* channel = static_cast<tValConst*>(cNewObject<tValConst>(&m_gamePool, nullptr));
    // The channel is an expression that yields a float. A value of 3 picks the last of the four
    // channels, which a default of 0 could not do by chance.
    channel->m_fValue = 3.0f;
    event->m_Channel.Set(channel);
    gcCinematicInstance* instance = gcStreamedCinematic::Spawn(cinematic, nullptr, 0.0f, true);
    Step(20);
    ASSERT_NE(speaker.GetSoundChannel(3), nullptr);
    EXPECT_EQ(speaker.GetSoundChannel(3)->GetSoundData(), m_pVoice);
    // The neighbouring channel stays empty, and the plain channel below stays at -1, so the line
    // is played once and in one place.
    EXPECT_EQ(speaker.GetSoundChannel(2)->GetSoundData(), nullptr);
    EXPECT_EQ(instance->GetSpeakerChannel(), 3);
    EXPECT_EQ(instance->GetPlainChannel(), -1);
    // The spawn had no initiator, so the script of the voice-over is run with the speaker in that
    // role.
    EXPECT_EQ(CinematicRuns()[1].initiator, &speaker);
    instance->End(false);
    EXPECT_EQ(speaker.GetSoundChannel(3)->GetSoundData(), nullptr);
    delete cinematic;
    // The speaker was activated, so it is destroyed and the active list compacted before its
    // memory is freed; otherwise the list could keep a pointer to it. The template goes last
    // because the speaker uses it.
    speaker.Destroy(cTime());
    gcEntity::CompactActiveList();
    delete speakerEntity;
    delete speakerTemplate;
}

}  // namespace
