// Animation configurations, their sets and the two animation event classes: records, lookups,
// names, copies and visits.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "ccore/cbitstream.h"
#include "ccore/cnewobject.h"
#include "common/logcapture.h"
#include "common/recordfile.h"
#include "eengine/eaudio/esounddatamap.h"
#include "eengine/emodels/eanimation.h"
#include "eengine/erender/grouptestfactory.h"
#include "gcgamecore/gcentity/gcanimationevent.h"
#include "gcgamecore/gcentity/gcanimationevents.h"
#include "gcgamecore/gcentity/gcentityanimationconfig.h"
#include "gcgamecore/gcentity/gcentityanimationconfigset.h"
#include "gcgamecore/gcscript/gcenumeration.h"
#include "gcgamecore/gcscript/gcenumerationentry.h"
#include "gcgamecore/gcscript/scripttestnodes.h"
#include "support/typetablecheck.h"

namespace {

// The entities' start-up registers the four classes, each as its row.
TEST(AnimationConfigTypes, StartupRegistersTheRows) {
    // Type ids go into a set so that each expected row can be checked for registration before its
    // type is fetched; a missing id ends the test there instead of passing an unregistered type to
    // the comparison.
    std::set<int> registered;
    for (const cType* type : cScanTypes().m_registered) registered.insert(type->GetTypeId());
    for (int id : {176, 177, 377, 419}) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(registered.count(id));
        EXPECT_EQ(cCompareTypeRecord(*cFindTypeRow(id), cType::Get(id)), "");
    }
}

// A probe whose editor line is long: what a script's first line is cut from. Made in memory only,
// so it keeps the probe's type.
class tLongProbe : public tDoProbe {
public:
    using tDoProbe::tDoProbe;
    // The 100 characters must stay at least as many as gcAnimationEvent::NAME_LENGTH and fewer
    // than the 128-byte buffer of the name test, so that the cut seen there comes from the name
    // limit and not from the buffer.
    void Describe(cTextWriter& text) const override { text.Append(std::string(100, 'x').c_str()); }
};

// Fixture that builds configurations and sets in memory. Objects come from two sources with
// different lifetimes: Make creates loose objects, which TearDown deletes when they have no owner,
// while MakeIn creates named resources inside one of the three groups of the factory. Handles in
// the loose objects point at those resources.
class AnimationConfigTest : public cRecordFileTest {
protected:
    // The factory has to be installed on the pool before groups are added to it. A fatal failure
    // here makes gtest skip the test body, so tests can use the three groups without checking
    // them.
    void SetUp() override {
        m_pFactory = cGroupTestFactory::Install(&m_pool, cGUID(0xAC0, 1));
        ASSERT_NE(m_pFactory, nullptr);
        m_pAnimations = m_pFactory->AddGroup<eAnimationGroup>(&m_pool);
        m_pSounds = m_pFactory->AddGroup<eSoundDataGroup>(&m_pool);
        m_pNames = m_pFactory->AddGroup<gcEnumerationGroup>(&m_pool);
    }
    // Loose objects go first, while the groups holding the animations, sounds and enumerations
    // they refer to still exist. The pool is then detached from the factory, so that it isn't left
    // pointing at a deleted one.
    void TearDown() override {
        for (cBase* object : m_made) delete object;
        m_pool.SetFactory(nullptr);
        delete m_pFactory;
    }

    template <class T>
    T* Make(cBase* owner = nullptr) {
        // Only an object without an owner is recorded for TearDown. One made with an owner has to
        // be handed to a member of that owner, as MakeFullConfig does, because nothing in the
        // fixture deletes it.
        T* object = static_cast<T*>(cNewObject<T>(&m_pool, owner));
        if (!owner) m_made.push_back(object);
        return object;
    }
    template <class T>
    T* MakeIn(cGroup* group, const char* name) {
        // The counter goes up before use and is shared by all groups, so resources get (0xAC1, 1),
        // (0xAC1, 2) and so on, and no two in a test have the same GUID. The factory's own GUID
        // has another first part and can't collide with them.
        auto* object =
            static_cast<T*>(group->CreateObject(T::Type(), cGUID(0xAC1, ++m_nGuid), &m_pool, false, false));
        object->SetName(name);
        return object;
    }
    // Entries are named by position: a call with n = 3 gives E0, E1 and E2. With n = 0 the
    // enumeration exists but is empty.
    gcEnumeration* MakeEnumeration(int n, const char* name) {
        gcEnumeration* names = MakeIn<gcEnumeration>(m_pNames, name);
        for (int i = 0; i < n; ++i) AddEntry(names);
        return names;
    }
    gcEnumerationEntryRef AddEntry(gcEnumeration* names) {
        auto* entry = static_cast<gcEnumerationEntry*>(cNewObject<gcEnumerationEntry>(&m_pool, names));
        // The name is taken from the count before the entry is added, which makes the number in
        // the name equal to the entry's index.
        entry->SetName(("E" + std::to_string(names->GetNumEntries())).c_str());
        gcEnumerationEntryRef ref;
        // AddEntry fills in the reference that the caller gets back; tests that only need the
        // enumeration to grow ignore it.
        names->AddEntry(entry, ref);
        return ref;
    }
    // A probe action tagged tag appended to the event.
    void AddProbe(gcEvent& event, char tag) {
        // The probe is created with the event as its owner and then appended to that same event's
        // list, so ownership and position agree.
        auto* probe = static_cast<tDoProbe*>(cNewObject<tDoProbe>(&m_pool, &event));
        probe->m_nTag = tag;
        event.GetList().Append(probe);
    }
    // A tag of 0 leaves the script empty, which gives a timed event that has a time but runs
    // nothing.
    gcAnimationEvent* MakeTimedEvent(cBase* owner, int ticks, char tag) {
        auto* event = Make<gcAnimationEvent>(owner);
        // Times are in ticks, 600 to the second: the 750 ticks used in the text test are shown as
        // 1.25s, and 300 ticks are half a second.
        event->m_Time = cTime(ticks);
        if (tag) AddProbe(event->m_Event, tag);
        return event;
    }
    // A configuration with an animation, two sounds, flags, events, timed events and a sound slot.
    gcEntityAnimationConfig* MakeFullConfig(cBase* owner = nullptr) {
        // Every member gets a value that differs from that of a new configuration, so a member
        // dropped by a write, read or copy shows up in ExpectSameConfig. Parts the configuration
        // holds itself are created with it as owner; the animation and sounds live in their groups
        // and are only referred to.
        auto* config = Make<gcEntityAnimationConfig>(owner);
        config->m_hAnimation = MakeIn<eAnimation>(m_pAnimations, "Walk");
        config->m_Sounds.Add(cHandleT<eSoundData>(MakeIn<eSoundDataMap>(m_pSounds, "Step")));
        config->m_Sounds.Add(cHandleT<eSoundData>(MakeIn<eSoundDataMap>(m_pSounds, "Scuff")));
        config->m_nFlags =
            gcEntityAnimationConfig::EACF_COMPLETE_AT_END | gcEntityAnimationConfig::EACF_KEEP_HEADING;
        auto* events = Make<gcAnimationEvents>(config);
        AddProbe(events->m_OnCompleted, 'C');
        config->m_Events.Set(events);
        config->m_TimedEvents.Add(MakeTimedEvent(config, 300, 'T'));
        // The gap between two real events checks that empty positions survive a round trip and a
        // copy, and that the events behind them keep their index.
        config->m_TimedEvents.Add(nullptr);
        config->m_TimedEvents.Add(MakeTimedEvent(config, 1200, 0));
        auto* slot = static_cast<tValConst*>(cNewObject<tValConst>(&m_pool, config));
        slot->m_fValue = 2.0f;
        config->m_SoundSlot.Set(slot);
        return config;
    }
    // What a probe of the event is tagged, or 0.
    static char FirstTag(const gcEvent& event) {
        // Only the first action is looked at. An empty script and one that starts with something
        // other than a probe both give 0, so two empty scripts compare as equal.
        const auto* probe = DynamicCast<tDoProbe>(event.GetList().GetFirst());
        return probe ? static_cast<char>(probe->m_nTag) : 0;
    }
    // The configuration's content, equal for a faithful copy or read.
    void ExpectSameConfig(const gcEntityAnimationConfig& a, const gcEntityAnimationConfig& b) {
        // Referenced resources must be the very same objects in both configurations, while owned
        // parts must be separate objects that belong to b. The ASSERT checks guard the accesses
        // that follow them; when one fails it leaves this helper only, and the calling test goes
        // on.
        EXPECT_EQ(a.m_hAnimation.Get(), b.m_hAnimation.Get());
        ASSERT_EQ(a.m_Sounds.GetSize(), b.m_Sounds.GetSize());
        for (int i = 0; i < a.m_Sounds.GetSize(); ++i) EXPECT_EQ(a.m_Sounds[i].Get(), b.m_Sounds[i].Get());
        EXPECT_EQ(a.m_nFlags, b.m_nFlags);
        // Either both configurations have an events object or neither has. Only after this is it
        // enough to test one side before using both.
        ASSERT_EQ(a.m_Events.Get() == nullptr, b.m_Events.Get() == nullptr);
        if (a.m_Events.Get()) {
            EXPECT_NE(a.m_Events.Get(), b.m_Events.Get());
            EXPECT_EQ(FirstTag(a.m_Events.Get()->m_OnCompleted), FirstTag(b.m_Events.Get()->m_OnCompleted));
            // This holds for content from MakeFullConfig, which fills the completed script alone.
            // A source with a started script would fail here even if it were copied faithfully.
            EXPECT_TRUE(b.m_Events.Get()->m_OnStarted.IsEmpty());
            EXPECT_EQ(b.m_Events.Get()->GetOwner(), &b);
        }
        ASSERT_EQ(a.m_TimedEvents.GetSize(), b.m_TimedEvents.GetSize());
        for (int i = 0; i < a.m_TimedEvents.GetSize(); ++i) {
            const gcAnimationEvent* x = a.m_TimedEvents.GetAt(i);
            const gcAnimationEvent* y = b.m_TimedEvents.GetAt(i);
            // An empty position must be empty on both sides, so the continue below never hides an
            // event that was lost or added.
            ASSERT_EQ(x == nullptr, y == nullptr) << i;
            if (!x) continue;
            EXPECT_NE(x, y);
            EXPECT_EQ(x->m_Time.GetTicks(), y->m_Time.GetTicks());
            EXPECT_EQ(FirstTag(x->m_Event), FirstTag(y->m_Event));
            EXPECT_EQ(y->GetOwner(), &b);
        }
        // The cast makes a slot of another class count as missing, so the next check fails both
        // for a lost slot and for one that came back as the wrong type.
        const auto* slot = DynamicCast<tValConst>(b.m_SoundSlot.Get());
        ASSERT_EQ(a.m_SoundSlot.Get() == nullptr, slot == nullptr);
        if (slot) {
            EXPECT_EQ(slot->m_fValue, DynamicCast<tValConst>(a.m_SoundSlot.Get())->m_fValue);
        }
    }

    // A set over the enumeration with a configuration (of animation name) at each listed position.
    gcEntityAnimationConfigSet* MakeSet(gcEnumeration* names, std::vector<const char*> animations) {
        // The size follows the list of animations and not the enumeration, so a test can build a
        // set that is shorter than its names. A null in the list leaves that position empty.
        auto* set = Make<gcEntityAnimationConfigSet>();
        set->m_hNames = names;
        set->SetSize(static_cast<int>(animations.size()));
        for (int i = 0; i < set->GetSize(); ++i) {
            if (!animations[i]) continue;
            // The set is the owner, so the configuration isn't recorded for TearDown and goes with
            // the set.
            auto* config = Make<gcEntityAnimationConfig>(set);
            config->m_hAnimation = MakeIn<eAnimation>(m_pAnimations, animations[i]);
            set->m_Elements.SetAt(i, config);
        }
        return set;
    }

    cGroupTestFactory* m_pFactory = nullptr;
    cGroup* m_pAnimations = nullptr;
    cGroup* m_pSounds = nullptr;
    cGroup* m_pNames = nullptr;
    // Last number used for a resource GUID; MakeIn raises it before each use.
    uint32_t m_nGuid = 0;
    // Objects without an owner, in order of creation, deleted by TearDown.
    std::vector<cBase*> m_made;
};

// A list of sets as a controller template holds it: an array in the pool.
struct tSetList {
    // The array is built by placement in memory of the pool's allocator, because the destructor
    // finds the pool again from the array's address alone. An array on the stack would belong to
    // no pool.
    explicit tSetList(cMemPool* pool) {
        void* memory =
            pool->GetAllocator()->Alloc(sizeof(cBaseArray<gcEntityAnimationConfigSet>), 16, "test", __LINE__);
        m_pSets = new (memory) cBaseArray<gcEntityAnimationConfigSet>(nullptr);
    }
    // The sets stay the test's.
    ~tSetList() {
        // The order matters: the list's storage is released first, then the array is destroyed by
        // an explicit call, as placement new requires, and last its own memory goes back to the
        // allocator it came from. Since a tSetList is local to a test body, this happens before
        // TearDown deletes the sets.
        m_pSets->Free();
        m_pSets->~cBaseArray();
        cMemPool::GetPool(m_pSets)->GetAllocator()->Free(m_pSets);
    }
    cBaseArray<gcEntityAnimationConfigSet>* m_pSets;
};

// Each class is written and read back into a fresh object, so whatever matches afterwards must
// have come from the file.
TEST_F(AnimationConfigTest, EachClassRoundTripsItsVersion) {
    gcEntityAnimationConfig* config = MakeFullConfig();
    WriteFile("config", [&](cFile& file) { config->Write(file); });
    auto* loaded = Make<gcEntityAnimationConfig>();
    ASSERT_TRUE(ReadFile("config", *loaded));
    ExpectSameConfig(*config, *loaded);

    gcAnimationEvent* timed = MakeTimedEvent(nullptr, 450, 'Q');
    WriteFile("event", [&](cFile& file) { timed->Write(file); });
    auto* event = Make<gcAnimationEvent>();
    ASSERT_TRUE(ReadFile("event", *event));
    EXPECT_EQ(event->m_Time.GetTicks(), 450);
    EXPECT_EQ(FirstTag(event->m_Event), 'Q');

    auto* events = Make<gcAnimationEvents>();
    // Each of the four scripts gets its own tag, so two scripts read in swapped order are noticed,
    // not just a missing one.
    AddProbe(events->m_OnStarted, 'S');
    AddProbe(events->m_OnUpdated, 'U');
    AddProbe(events->m_OnCompleted, 'C');
    AddProbe(events->m_OnStopped, 'X');
    WriteFile("events", [&](cFile& file) { events->Write(file); });
    auto* readEvents = Make<gcAnimationEvents>();
    ASSERT_TRUE(ReadFile("events", *readEvents));
    EXPECT_EQ(FirstTag(readEvents->m_OnStarted), 'S');
    EXPECT_EQ(FirstTag(readEvents->m_OnUpdated), 'U');
    EXPECT_EQ(FirstTag(readEvents->m_OnCompleted), 'C');
    EXPECT_EQ(FirstTag(readEvents->m_OnStopped), 'X');

    // The middle position is empty on purpose: it must come back as null, with Run still at index
    // 2 and not moved up to 1.
    gcEntityAnimationConfigSet* set = MakeSet(MakeEnumeration(3, "Moves"), {"Idle", nullptr, "Run"});
    WriteFile("set", [&](cFile& file) { set->Write(file); });
    auto* readSet = Make<gcEntityAnimationConfigSet>();
    ASSERT_TRUE(ReadFile("set", *readSet));
    EXPECT_EQ(readSet->m_hNames.Get(), set->m_hNames.Get());
    ASSERT_EQ(readSet->GetSize(), 3);
    EXPECT_EQ(readSet->GetAt(1), nullptr);
    for (int i : {0, 2}) {
        ASSERT_NE(readSet->GetAt(i), nullptr);
        EXPECT_EQ(readSet->GetAt(i)->m_hAnimation.Get(), set->GetAt(i)->m_hAnimation.Get());
        // A configuration read from the file must belong to the set that read it, as one placed
        // there by MakeSet does.
        EXPECT_EQ(readSet->GetAt(i)->GetOwner(), readSet);
    }
}

// An events object whose four scripts are empty is written as none: reading it empties the
// pointer that held one.
TEST_F(AnimationConfigTest, EmptyEventsAreWrittenAsNone) {
    auto* config = Make<gcEntityAnimationConfig>();
    config->m_Events.Set(Make<gcAnimationEvents>(config));
    WriteFile("config", [&](cFile& file) { config->Write(file); });
    auto* loaded = Make<gcEntityAnimationConfig>();
    // The target starts with an events object of its own, so a null afterwards proves that reading
    // cleared the pointer and didn't merely leave it alone.
    loaded->m_Events.Set(Make<gcAnimationEvents>(loaded));
    ASSERT_TRUE(ReadFile("config", *loaded));
    EXPECT_EQ(loaded->m_Events.Get(), nullptr);
}

// A set stored with fewer configurations than its enumeration has entries comes back with one
// position per entry, the stored ones kept.
TEST_F(AnimationConfigTest, ASetIsFittedToItsEnumerationAfterReading) {
    gcEnumeration* names = MakeEnumeration(2, "Moves");
    gcEntityAnimationConfigSet* set = MakeSet(names, {"Idle", "Walk"});
    WriteFile("set", [&](cFile& file) { set->Write(file); });
    // The enumeration grows after the set was written: the file holds two configurations, but by
    // the time it is read the same enumeration has four entries.
    AddEntry(names);
    AddEntry(names);
    auto* loaded = Make<gcEntityAnimationConfigSet>();
    ASSERT_TRUE(ReadFile("set", *loaded));
    ASSERT_EQ(loaded->GetSize(), 4);
    EXPECT_STREQ(loaded->GetAt(1)->m_hAnimation.GetName(), "Walk");
    EXPECT_EQ(loaded->GetAt(2), nullptr);
    EXPECT_EQ(loaded->GetAt(3), nullptr);
}

// Other versions are refused with the class, the stored version and the oldest read; the reader
// ends behind the block.
TEST_F(AnimationConfigTest, OtherVersionsFailAndTheFileGoesOn) {
    // One refused read: the object that tries it, the version stored in the block and the end of
    // the expected log line. In that text the stored version stands before the slash, so [4/5] is
    // a block of version 4.
    struct Case {
        cBase* object;
        uint32_t version;
        const char* message;
    };
    const Case cases[] = {
        {Make<gcEntityAnimationConfig>(), 4, "[gcEntityAnimationConfig]. FileVersion: [4/5]"},
        {Make<gcEntityAnimationConfig>(), 6, "[gcEntityAnimationConfig]. FileVersion: [6/5]"},
        {Make<gcEntityAnimationConfigSet>(), 2, "[gcEntityAnimationConfigSet]. FileVersion: [2/1]"},
        {Make<gcAnimationEvent>(), 2, "[gcAnimationEvent]. FileVersion: [2/1]"},
        {Make<gcAnimationEvents>(), 2, "[gcAnimationEvents]. FileVersion: [2/1]"},
    };
    // Versions on both sides of the configuration's 5 are tried, which shows that a newer block is
    // refused just like an older one.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        WriteFile("bad", [&](cFile& file) {
            cWriteBlock block(file, c.version);
            // The content is never interpreted, since the version is rejected first; it only gives
            // the block something that the reader has to pass over.
            block.WriteU32(0x12345678);
            block.End();
        });
        cLogCapture log;
        EXPECT_FALSE(ReadFile("bad", *c.object));
        EXPECT_TRUE(log.Contains(std::string("Read failed for object of type: ") + c.message));
    }
}

// Counts from the file are checked against the bytes the block holds: a corrupt sound, timed
// event or set count fails the read without allocating, and the file goes on.
TEST_F(AnimationConfigTest, CorruptCountsFailTheRead) {
    struct Case {
        const char* name;
        const char* message;
        bool set;
        uint32_t soundCount;
        uint32_t timedCount;
    };
    // The first message shows the count in decimal: 0x3FFFFFFF is 1073741823. In each case the
    // block ends shortly after the bad count, so it can't hold that many elements.
    const Case cases[] = {
        {"sounds", "Corrupt array count [1073741823]", false, 0x3FFFFFFF, 0},
        {"timed events", "Array count [1000]", false, 0, 1000},
        {"set", "Array count [50000]", true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("corrupt", [&](cFile& file) {
            if (c.set) {
                cWriteBlock block(file, 1);
                // The qualified call writes only the base class part, so the element count can
                // follow by hand: 50000 elements are announced and none are stored.
                Make<gcEntityAnimationConfigSet>()->gcNamedSet::Write(file);
                block.WriteU32(50000);
                block.End();
                return;
            }
            // The version and the order of the fields must match what a configuration reads,
            // because the read has to get as far as the count under test. For the timed events
            // case the sound count is 0, which lets the reader pass on to the 1000.
            cWriteBlock block(file, 5);
            block.WriteInt(-1);  // no animation
            block.WriteU32(c.soundCount);
            block.WriteInt(0);   // flags
            block.WriteInt(-1);  // no events
            block.WriteU32(c.timedCount);
            block.WriteInt(-1);  // no sound slot
            block.End();
        });
        cLogCapture log;
        cBase* object = c.set ? static_cast<cBase*>(Make<gcEntityAnimationConfigSet>())
                              : static_cast<cBase*>(Make<gcEntityAnimationConfig>());
        EXPECT_FALSE(ReadFile("corrupt", *object));
        EXPECT_TRUE(log.Contains(c.message));
        // After the failed read the lists must be empty, not sized to the count that was refused.
        if (auto* config = DynamicCast<gcEntityAnimationConfig>(object)) {
            EXPECT_EQ(config->m_Sounds.GetSize(), 0);
            EXPECT_EQ(config->m_TimedEvents.GetSize(), 0);
        } else {
            EXPECT_EQ(static_cast<gcEntityAnimationConfigSet*>(object)->GetSize(), 0);
        }
    }
}

TEST_F(AnimationConfigTest, LookupsByEntryAndBack) {
    gcEnumeration* moves = MakeEnumeration(3, "Moves");
    gcEnumeration* hits = MakeEnumeration(3, "Hits");
    gcEnumeration* unused = MakeEnumeration(1, "Unused");
    gcEntityAnimationConfigSet* first = MakeSet(moves, {"Idle", "Walk", "Run"});
    gcEntityAnimationConfigSet* second = MakeSet(hits, {"Flinch", nullptr});  // shorter than its names
    tSetList list(&m_pool);
    cBaseArray<gcEntityAnimationConfigSet>& sets = *list.m_pSets;
    // Position 1 is left without a set, so the searches below have to step over a gap to reach the
    // second set at index 2.
    sets.SetSize(3);
    sets[0] = first;
    sets[2] = second;

    EXPECT_EQ(gcEntityAnimationConfigSet::FindSet(sets, hits), 2);
    EXPECT_EQ(gcEntityAnimationConfigSet::FindSet(sets, unused), -1);
    // A null enumeration finds nothing; it must not be matched with the empty position in the
    // list.
    EXPECT_EQ(gcEntityAnimationConfigSet::FindSet(sets, nullptr), -1);

    // Find goes from the entry to its enumeration, then to the set made for that enumeration, and
    // takes the configuration at the entry's index.
    EXPECT_EQ(gcEntityAnimationConfigSet::Find(sets, moves->GetEntry(1)), first->GetAt(1));
    EXPECT_EQ(gcEntityAnimationConfigSet::Find(sets, hits->GetEntry(0)), second->GetAt(0));
    EXPECT_EQ(gcEntityAnimationConfigSet::Find(sets, hits->GetEntry(1)), nullptr);    // empty position
    EXPECT_EQ(gcEntityAnimationConfigSet::Find(sets, hits->GetEntry(2)), nullptr);    // past the set
    EXPECT_EQ(gcEntityAnimationConfigSet::Find(sets, unused->GetEntry(0)), nullptr);  // no set
    // The first set does have a configuration at index 0, so this would return Idle if only the
    // index were compared and not the enumeration.
    EXPECT_EQ(first->Find(hits->GetEntry(0)), nullptr);  // another enumeration's entry
    EXPECT_EQ(first->Find(gcEnumerationEntryRef()), nullptr);

    // The same configuration listed twice: the first set and entry holding it.
    gcEntityAnimationConfig* run = first->GetAt(2);
    second->m_Elements[1] = run;
    // Both outputs start at 7, which is no valid index here, so a call that leaves them unwritten
    // can't pass by chance.
    int set = 7;
    int entry = 7;
    EXPECT_TRUE(gcEntityAnimationConfigSet::FindIndex(sets, run, set, entry));
    EXPECT_EQ(set, 0);
    EXPECT_EQ(entry, 2);
    EXPECT_TRUE(gcEntityAnimationConfigSet::FindIndex(sets, second->GetAt(0), set, entry));
    EXPECT_EQ(set, 2);
    EXPECT_EQ(entry, 0);
    second->m_Elements[1] = nullptr;  // the second listing owns nothing

    auto* stranger = Make<gcEntityAnimationConfig>();
    EXPECT_FALSE(gcEntityAnimationConfigSet::FindIndex(sets, stranger, set, entry));
    // A failed search overwrites the indexes of the earlier hit with -1.
    EXPECT_EQ(set, -1);
    EXPECT_EQ(entry, -1);
    // Null is refused although the second set has an empty position again, so an empty position
    // never counts as holding it.
    EXPECT_FALSE(gcEntityAnimationConfigSet::FindIndex(sets, nullptr, set, entry));
}

TEST_F(AnimationConfigTest, NamesAndTimedEventTexts) {
    char text[128];
    auto* config = Make<gcEntityAnimationConfig>();
    // Three cases give three texts: no animation, an animation whose name is empty, and a named
    // one.
    config->GetName(text, sizeof(text));
    EXPECT_STREQ(text, "<none>");
    config->m_hAnimation = MakeIn<eAnimation>(m_pAnimations, "");
    config->GetName(text, sizeof(text));
    EXPECT_STREQ(text, "( Unnamed )");
    config->m_hAnimation = MakeIn<eAnimation>(m_pAnimations, "Jump");
    config->GetName(text, sizeof(text));
    EXPECT_STREQ(text, "Jump");

    config->m_TimedEvents.Add(MakeTimedEvent(config, 750, 0));
    config->m_TimedEvents.Add(nullptr);
    config->DescribeTimedEvent(0, text, sizeof(text));
    EXPECT_STREQ(text, "Time: 1.25s");
    // Index 1 is an empty position, 2 lies just past the two events and -1 before them; the three
    // give the same text.
    for (int index : {1, 2, -1}) {
        config->DescribeTimedEvent(index, text, sizeof(text));
        EXPECT_STREQ(text, "<none>") << index;
    }

    gcAnimationEvent* event = config->m_TimedEvents.GetAt(0);
    event->GetName(text, sizeof(text));
    EXPECT_STREQ(text, "<empty>");
    AddProbe(event->m_Event, 'A');
    event->GetName(text, sizeof(text));
    EXPECT_STREQ(text, "Probe A");
    // The name comes from the script's first line, so the short probe has to go before the long
    // one is appended.
    event->m_Event.GetList().Clear();
    event->m_Event.GetList().Append(new (
        m_pool.GetAllocator()->Alloc(sizeof(tLongProbe), 16, "test", __LINE__)) tLongProbe(&event->m_Event));
    event->GetName(text, sizeof(text));
    // The buffer would have room for all 100 characters, so the cut is made by NAME_LENGTH. With a
    // size of 10 the buffer is the tighter limit and leaves nine characters and the terminator.
    EXPECT_EQ(std::string(text), std::string(gcAnimationEvent::NAME_LENGTH, 'x'));
    event->GetName(text, 10);
    EXPECT_EQ(std::string(text), std::string(9, 'x'));
}

TEST_F(AnimationConfigTest, CopiesCloneAndVisitsGoInDeclaredOrder) {
    gcEntityAnimationConfig* config = MakeFullConfig();
    auto* copy = Make<gcEntityAnimationConfig>();
    copy->CopyFrom(config);
    ExpectSameConfig(*config, *copy);
    // The slot is cloned rather than shared, and the clone belongs to the copy.
    EXPECT_NE(copy->m_SoundSlot.Get(), config->m_SoundSlot.Get());
    EXPECT_EQ(copy->m_SoundSlot.Get()->GetOwner(), copy);

    gcEntityAnimationConfigSet* set = MakeSet(MakeEnumeration(2, "Moves"), {"Idle", "Walk"});
    auto* setCopy = Make<gcEntityAnimationConfigSet>();
    setCopy->CopyFrom(set);
    ASSERT_EQ(setCopy->GetSize(), 2);
    // The enumeration is shared between the sets, while the configurations are cloned.
    EXPECT_EQ(setCopy->m_hNames.Get(), set->m_hNames.Get());
    EXPECT_NE(setCopy->GetAt(1), set->GetAt(1));
    EXPECT_STREQ(setCopy->GetAt(1)->m_hAnimation.GetName(), "Walk");

    // The vector is static because the visitor lambdas capture nothing and can only reach a
    // variable of static storage. It outlives the test body, hence the clear before each visit.
    static std::vector<cBase*> s_visited;
    s_visited.clear();
    config->ForEach(
        0, nullptr,
        [](cBase*, cBase* object, uintptr_t) {
            s_visited.push_back(object);
            return true;
        },
        0, 0);
    // Gives the place of the first visit, or the number of visits if the object was never reached;
    // the ASSERT_LT below relies on that to report a missing object.
    auto at = [](const cBase* object) {
        return std::find(s_visited.begin(), s_visited.end(), object) - s_visited.begin();
    };
    // Only the relative order is checked, so other objects may be visited in between. The sound
    // slot comes before the events even though MakeFullConfig sets it last, and the empty timed
    // event at index 1 has no visit to look for.
    const std::vector<const cBase*> order = {
        config,
        config->m_hAnimation.Get(),
        config->m_Sounds[0].Get(),
        config->m_Sounds[1].Get(),
        config->m_SoundSlot.Get(),
        config->m_Events.Get(),
        &config->m_Events.Get()->m_OnStarted,
        &config->m_Events.Get()->m_OnStopped,
        config->m_TimedEvents.GetAt(0),
        &config->m_TimedEvents.GetAt(0)->m_Event,
        config->m_TimedEvents.GetAt(2),
    };
    for (size_t i = 0; i < order.size(); ++i) {
        ASSERT_LT(at(order[i]), static_cast<long>(s_visited.size())) << i;
        if (i > 0) {
            EXPECT_LT(at(order[i - 1]), at(order[i])) << i;
        }
    }

    s_visited.clear();
    set->ForEach(
        0, nullptr,
        [](cBase*, cBase* object, uintptr_t) {
            s_visited.push_back(object);
            return true;
        },
        0, 0);
    EXPECT_LT(at(set->m_hNames.Get()), at(set->GetAt(0)));
    EXPECT_LT(at(set->GetAt(0)), at(set->GetAt(1)));
}

// Configurations travel as a found bit, a 5-bit set index and a 6-bit entry index. One beyond those
// widths goes as not found, with a report, rather than as wrapped indexes that name another one;
// indexes that name nothing here read as null.
TEST_F(AnimationConfigTest, NetworkIndexesNameOnlyWhatTheyCanCarry) {
    tSetList list(&m_pool);
    cBaseArray<gcEntityAnimationConfigSet>& sets = *list.m_pSets;
    // Five bits carry set indexes 0 to 31 and six bits entry indexes 0 to 63. A list of 33 sets
    // and a set of 65 positions each go exactly one beyond, so index 32 and index 64 are the first
    // that don't fit; cut to their width, both would turn into 0.
    sets.SetSize(33);
    gcEntityAnimationConfigSet* second = MakeSet(MakeEnumeration(2, "Moves"), {"Idle", "Walk"});
    gcEntityAnimationConfigSet* wide = MakeSet(MakeEnumeration(0, "Wide"), {});
    wide->SetSize(65);
    for (int entry : {3, 64}) wide->m_Elements.SetAt(entry, Make<gcEntityAnimationConfig>(wide));
    wide->GetAt(64)->m_hAnimation = MakeIn<eAnimation>(m_pAnimations, "Far");
    gcEntityAnimationConfigSet* last = MakeSet(MakeEnumeration(1, "Last"), {"Beyond"});
    sets[1] = second;
    sets[2] = wide;
    sets[32] = last;

    // One transfer: what is sent, in which form, how many bits it takes, what is read back and the
    // expected report, if there is one. A found reference in the long form takes 1 + 5 + 6 = 12
    // bits, and a missing one only the found bit.
    struct Case {
        const char* name;
        const gcEntityAnimationConfig* config;
        bool shortForm;
        int bits;
        const gcEntityAnimationConfig* read;
        const char* report;
    };
    auto* stranger = Make<gcEntityAnimationConfig>();
    const Case cases[] = {
        {"found", second->GetAt(1), false, 12, second->GetAt(1), nullptr},
        {"short form", second->GetAt(1), true, 5, second->GetAt(1), nullptr},
        {"entry 3 of set 2", wide->GetAt(3), false, 12, wide->GetAt(3), nullptr},
        {"held by no set", stranger, false, 1, nullptr, nullptr},
        {"none", nullptr, false, 1, nullptr, nullptr},
        {"entry 64", wide->GetAt(64), false, 1, nullptr,
         "[Far] at set [2] entry [64] lies beyond the [32] sets and [64] entries that a network reference "
         "names; sent as none."},
        {"set 32", last->GetAt(0), false, 1, nullptr, "[Beyond] at set [32] entry [0] lies beyond"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uint8_t bytes[16] = {};
        cBitStreamWriter writer(bytes, sizeof(bytes));
        cLogCapture log;
        // The transfer succeeds even when the reference doesn't fit, since sending none is a valid
        // result and only the log tells of it.
        EXPECT_TRUE(gcEntityAnimationConfigSet::TransferIndex(writer, sets, c.config, c.shortForm));
        EXPECT_EQ(writer.GetOffset(), c.bits);
        // Without an expected report the search is for the words common to such reports, and they
        // must be absent. The capture is new for each case, so earlier reports don't count.
        EXPECT_EQ(log.Contains(c.report ? c.report : "lies beyond"), c.report != nullptr);
        writer.Flush();
        cBitStreamReader reader(bytes, writer.GetNumBytes());
        EXPECT_EQ(gcEntityAnimationConfigSet::ReadIndex(reader, sets, c.shortForm), c.read);
        // The reader must use up exactly the bits that were written, or whatever follows in a
        // stream would be read from the wrong place. It has to be told the same form as the
        // writer.
        EXPECT_EQ(reader.GetOffset(), c.bits);
    }

    // From another machine: a set past the list, an empty list position, an entry past the set.
    for (auto [set, entry] :
         {std::pair{20u, 0u}, std::pair{0u, 0u}, std::pair{1u, 5u}, std::pair{31u, 63u}}) {
        SCOPED_TRACE(set * 100 + entry);
        uint8_t bytes[4] = {};
        cBitStreamWriter writer(bytes, sizeof(bytes));
        // The bits are written by hand in the long form, so they can name positions that hold no
        // configuration, such as entry 5 of set 1, which has two.
        writer.TransferBool(true);
        writer.TransferU(set, 5);
        writer.TransferU(entry, 6);
        writer.Flush();
        cBitStreamReader reader(bytes, sizeof(bytes));
        EXPECT_EQ(gcEntityAnimationConfigSet::ReadIndex(reader, sets), nullptr);
    }
}

// Timed events on a looping 2 s animation stepped a frame of 20 ticks at a time: each fires once a
// loop, in the frame whose step covers its time; a step across the end fires the events at the
// start that the wrapped part covers, unless the animation does not loop.
TEST_F(AnimationConfigTest, TimedEventsFireOncePerLoopAndAcrossTheWrap) {
    auto* animation = MakeIn<eAnimation>(m_pAnimations, "Loop");
    animation->m_length = cTime(1200);
    auto* config = Make<gcEntityAnimationConfig>();
    config->m_hAnimation = animation;
    config->m_TimedEvents.Add(MakeTimedEvent(config, 300, 'H'));
    config->m_TimedEvents.Add(nullptr);
    // Tick 12 lies inside the first frame, which makes this the event that a step across the end
    // has to pick up. The one at 1500 lies behind the animation's 1200 ticks and so never fires
    // while it loops.
    config->m_TimedEvents.Add(MakeTimedEvent(config, 12, 'W'));
    config->m_TimedEvents.Add(MakeTimedEvent(config, 1500, 'X'));
    gcEventParams params;
    // Joins the tags of the probes run since the last call and empties the shared record, so each
    // call reports only what is new.
    auto runs = [] {
        std::string text;
        for (const std::string& run : ProbeRuns()) text += run;
        ProbeRuns().clear();
        return text;
    };
    ProbeRuns().clear();
    std::string perFrame;
    // 180 frames of 20 ticks are 3600 ticks, three loops of 60 frames each.
    for (int frame = 0; frame < 180; ++frame) {
        config->RaiseTimedEvents(*animation, cTime(frame * 20 % 1200), cTime(20), params);
        const std::string fired = runs();
        if (!fired.empty()) perFrame += std::to_string(frame) + fired + " ";
    }
    // A step includes its start but not its end: the event at 300 fires in frame 15, which covers
    // 300 to 320, and not in frame 14, which ends at 300. Both events then repeat every 60 frames.
    EXPECT_EQ(perFrame, "0W 15H 60W 75H 120W 135H ");

    // The step ends at 1230, which wraps to 30, so the part after the wrap covers the event at 12
    // but not the one at 300.
    config->RaiseTimedEvents(*animation, cTime(1170), cTime(60), params);  // 1.95 s to 2.05 s
    EXPECT_EQ(runs(), "W");
    animation->m_bLooping = false;
    config->RaiseTimedEvents(*animation, cTime(1170), cTime(60), params);
    EXPECT_EQ(runs(), "");
    // Without looping the step runs from 290 to 1590 and isn't cut at the length of 1200, so the
    // event at 1500 fires too. The one at 12 lies before the start.
    config->RaiseTimedEvents(*animation, cTime(290), cTime(1300), params);
    EXPECT_EQ(runs(), "HX");
}

// A non-looping play completes at its full length with EACF_COMPLETE_AT_END, one default blend of
// 80 ticks earlier without it, and never before its start.
TEST_F(AnimationConfigTest, CompletionComesOneBlendBeforeTheEndUnlessAskedForTheEnd) {
    auto* animation = MakeIn<eAnimation>(m_pAnimations, "Once");
    animation->m_length = cTime(1200);
    animation->m_bLooping = false;
    auto* config = Make<gcEntityAnimationConfig>();
    // A configuration without an animation completes at 0.
    EXPECT_EQ(config->GetCompletionTime().GetTicks(), 0);
    config->m_hAnimation = animation;
    // Both ends of the step count: completion at 1120 is reported for 1120 to 1120, but no longer
    // for a step that starts at 1121. A length of 50 would give 50 - 80 = -30, which is raised to
    // 0, so a step from -20 to -1 ends too early to complete.
    const struct {
        int32_t flags;
        int length;
        int last;
        int now;
        int completion;
        bool completes;
    } cases[] = {
        {0, 1200, 1100, 1130, 1120, true},
        {gcEntityAnimationConfig::EACF_COMPLETE_AT_END, 1200, 1100, 1130, 1200, false},
        {gcEntityAnimationConfig::EACF_COMPLETE_AT_END, 1200, 1190, 1200, 1200, true},
        {0, 1200, 1120, 1120, 1120, true},
        {0, 1200, 1121, 1200, 1120, false},
        {0, 50, 0, 10, 0, true},
        {0, 50, -20, -1, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.last * 10000 + c.now);
        // The same configuration and animation serve all cases, so each one has to set both the
        // flags and the length.
        config->m_nFlags = c.flags;
        animation->m_length = cTime(c.length);
        EXPECT_EQ(config->GetCompletionTime().GetTicks(), c.completion);
        EXPECT_EQ(config->CompletesBetween(cTime(c.last), cTime(c.now)), c.completes);
    }
}

}  // namespace
