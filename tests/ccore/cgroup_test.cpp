/*
 * Tests groups, which keep objects in the order of adding, give them identity, owner and flags,
 * and write and read them as records. The fixture adds two groups to a factory: one for assets,
 * which have their own files and can be purged, and one for things, which have none and are kept.
 * Record tests write through these groups and read into new ones made by a second factory with its
 * own pool, so what is found there came from the record or from the objects' own files.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ccore/cmanager.h"
#include "common/logcapture.h"
#include "objecttestfixture.h"

namespace {

class Group : public ObjectModelTest {
protected:
    void SetUp() override {
        // Runs first because the two groups are added to the base fixture's m_pFactory.
        ObjectModelTest::SetUp();
        m_pAssets = m_pFactory->AddGroup<cTestAssetGroup>();
        m_pThings = m_pFactory->AddGroup<cTestThingGroup>();
    }
    // Walks the group from first to last. GetNext gives null after the last object, which ends the
    // loop.
    static std::vector<cObject*> Ring(const cGroup* group) {
        std::vector<cObject*> all;
        for (cObject* o = group->GetFirst(); o; o = group->GetNext(o)) all.push_back(o);
        return all;
    }
    static std::vector<std::string> Names(const cGroup* group) {
        std::vector<std::string> names;
        for (cObject* o = group->GetFirst(); o; o = group->GetNext(o)) names.push_back(o->GetName());
        return names;
    }
    // Tests compare this figure before and after an operation to see that the pool got its memory
    // back.
    uint32_t Used() { return m_pool.GetAllocator()->GetUsedSize(); }

    cTestAssetGroup* m_pAssets = nullptr;
    cTestThingGroup* m_pThings = nullptr;
};

TEST_F(Group, Registrations) {
    const cType* base = cType::Get(4);
    ASSERT_EQ(base, cGroup::Type());
    EXPECT_STREQ(base->GetTypeName(), "cGroup");
    EXPECT_STREQ(base->GetDisplayName(), "Group");
    EXPECT_EQ(base->GetParent(), cBase::Type());
    EXPECT_FALSE(base->CanCreate());

    const cType* type = cType::Get(TESTTYPE_ASSETGROUP);
    ASSERT_EQ(type, cTestAssetGroup::Type());
    EXPECT_STREQ(type->GetTypeName(), "cTestAssetGroup");
    EXPECT_STREQ(type->GetDisplayName(), "TestAssetGroup");
    EXPECT_EQ(type->GetParent(), cGroup::Type());
    EXPECT_TRUE(type->CanCreate());
    // The group class has no directory or extension of its own; the group's own GetDirectory,
    // checked in the next test, answers for the objects it holds.
    EXPECT_EQ(type->GetDirectory(), nullptr);
    EXPECT_EQ(type->GetExtension(), nullptr);
    EXPECT_EQ(type->GetFlags(), 8u);
    EXPECT_EQ(m_pAssets->GetType(), type);
}

TEST_F(Group, ClassRulesOfTheGroupPattern) {
    // Objects without own files live only in what refers to them: their group keeps them all.
    struct Case {
        cGroup* group;
        bool keepArgument, keep, purgeable;
        const cType* objects;
        const char *directory, *extension;
    } cases[] = {
        {m_pAssets, false, false, true, cTestAsset::Type(), "Textures", "txr"},
        {m_pFactory->AddGroup<cTestAssetGroup>(true), true, true, true, cTestAsset::Type(), "Textures",
         "txr"},
        {m_pThings, false, true, false, cTestThing::Type(), nullptr, nullptr},
    };
    // The keep byte comes from the constructor's argument for assets, but the thing group has it
    // set without being asked. Only the thing group is not purgeable.
    for (const Case& c : cases) {
        EXPECT_EQ(c.group->GetKeep(), c.keep);
        EXPECT_EQ(c.group->IsPurgeable(), c.purgeable);
        EXPECT_EQ(c.group->GetObjectType(), c.objects);
        EXPECT_STREQ(c.group->GetDirectory(), c.directory);
        EXPECT_STREQ(c.group->GetExtension(), c.extension);
    }

    // A group made by id has the default keep argument; copying takes the keep byte only.
    cBase* made = cTestAssetGroup::Type()->New(&m_pool, nullptr);
    ASSERT_NE(made, nullptr);
    auto* copy = static_cast<cTestAssetGroup*>(made);
    // Gives the source group an object, so the check of GetFirst below can show that CopyFrom
    // leaves the objects behind.
    Make<cTestAsset>(cases[1].group, cGUID(1, 1), "InKept");
    EXPECT_FALSE(copy->GetKeep());
    copy->CopyFrom(cases[1].group);
    EXPECT_TRUE(copy->GetKeep());
    EXPECT_EQ(copy->GetFirst(), nullptr);
    copy->CopyFrom(m_pThings);  // another class copies nothing
    EXPECT_TRUE(copy->GetKeep());
    delete copy;
}

TEST_F(Group, RingInOrderOfAdding) {
    cTestAsset* a = Make<cTestAsset>(m_pAssets, cGUID(1, 1), "A");
    cTestAsset* b = Make<cTestAsset>(m_pAssets, cGUID(1, 2), "B");
    cTestAsset* c = Make<cTestAsset>(m_pAssets, cGUID(1, 3), "C");
    cTestAsset* d = Make<cTestAsset>(m_pAssets, cGUID(1, 4), "D");
    EXPECT_EQ(Ring(m_pAssets), (std::vector<cObject*>{a, b, c, d}));
    // Lookup by GUID works on the same objects; an unknown GUID gives null.
    EXPECT_EQ(m_pAssets->FindObject(cGUID(1, 3)), c);
    EXPECT_EQ(m_pAssets->FindObject(cGUID(1, 5)), nullptr);
    EXPECT_EQ(m_pAssets->GetNext(d), nullptr);

    // Removal is tried at the front, in the middle, at the end, on an object already gone and on
    // the last one left, since each changes the links differently.
    m_pAssets->RemoveObject(a);  // the first moves on
    EXPECT_EQ(Ring(m_pAssets), (std::vector<cObject*>{b, c, d}));
    m_pAssets->RemoveObject(c);
    EXPECT_EQ(Ring(m_pAssets), (std::vector<cObject*>{b, d}));
    m_pAssets->RemoveObject(d);
    m_pAssets->RemoveObject(d);  // not linked: nothing
    EXPECT_EQ(Ring(m_pAssets), (std::vector<cObject*>{b}));
    m_pAssets->RemoveObject(b);
    EXPECT_EQ(m_pAssets->GetFirst(), nullptr);
    // An object outside the group has no next one, so a walk that removes its current object must
    // fetch the next one first.
    EXPECT_EQ(m_pAssets->GetNext(b), nullptr);
    // Unlinked objects still registered die cleanly.
    for (cTestAsset* o : {a, b, c, d}) delete o;
    EXPECT_EQ(m_pAssets->GetFirst(), nullptr);
}

TEST_F(Group, AddingSetsIdentityOwnerAndFlags) {
    // The flags expected follow from the two arguments and the group: the fourth case passes keep
    // as false and still gets OF_KEPT.
    struct Case {
        cGroup* group;
        bool platform, keep;
        uint16_t flags;
    } cases[] = {
        {m_pAssets, false, false, 0},
        {m_pAssets, true, false, cObject::OF_PLATFORMSPECIFIC},
        {m_pAssets, false, true, cObject::OF_KEPT},
        {m_pThings, false, false, cObject::OF_KEPT},  // the group's keep byte
    };
    uint32_t n = 0;
    for (const Case& c : cases) {
        auto* object = new cTestThing;
        // The counter runs over all cases, so the objects get the GUIDs (0x20, 1) to (0x20, 4),
        // and no two in a group are alike.
        const cGUID guid(0x20, ++n);
        ASSERT_TRUE(c.group->AddObject(object, guid, c.platform, c.keep));
        EXPECT_EQ(object->GetGUID(), guid);
        EXPECT_EQ(object->GetOwner(), c.group);
        EXPECT_EQ(object->GetFlags(), c.flags);
        EXPECT_EQ(object->GetHandle().Get(), object);
        EXPECT_EQ(c.group->FindObject(guid), object);
    }

    cLogCapture log;
    EXPECT_FALSE(m_pAssets->AddObject(nullptr, cGUID(0x20, 99), false, false));
    EXPECT_TRUE(log.Asserted("pObj != NULL"));
    // Has the GUID of the first case's object, which is still in m_pAssets, so adding it must
    // raise the duplicate assertion.
    std::unique_ptr<cTestThing> twin(new cTestThing);
    m_pAssets->AddObject(twin.get(), cGUID(0x20, 1), false, false);
    EXPECT_TRUE(log.Asserted("FindObject( guid ) == NULL"));
    // Taken out before the unique_ptr destroys it at the end of the test; this does nothing if it
    // was not linked.
    m_pAssets->RemoveObject(twin.get());
}

TEST_F(Group, AFullHandleTableLeavesTheGroupUnchanged) {
    cTestAsset* first = Make<cTestAsset>(m_pAssets, cGUID(3, 1), "First");
    std::vector<std::unique_ptr<cTestThing>> fill;
    // Runs until the manager refuses an object. The refused one is destroyed on leaving the loop,
    // while fill keeps the others alive and their handles occupied.
    for (uint32_t i = 1;; ++i) {
        std::unique_ptr<cTestThing> thing(new cTestThing);
        thing->SetGUID(cGUID(0xF111, i));
        if (!cManager::Add(thing.get())) break;
        fill.push_back(std::move(thing));
    }
    std::unique_ptr<cTestThing> late(new cTestThing);
    // Without a handle the object must not be linked either; otherwise the group would hold an
    // object that cannot be reached by handle.
    EXPECT_FALSE(m_pAssets->AddObject(late.get(), cGUID(3, 2), false, false));
    EXPECT_EQ(Ring(m_pAssets), (std::vector<cObject*>{first}));
    EXPECT_TRUE(late->GetHandle().IsNull());

    const uint32_t used = Used();
    // Here the group makes the object itself, so on failure it also has to destroy it; the pool's
    // used size shows that it did.
    EXPECT_EQ(m_pAssets->CreateObject(cTestAsset::Type(), cGUID(3, 3), &m_pool, false, false), nullptr);
    EXPECT_EQ(Used(), used);  // the object made is destroyed again
    EXPECT_EQ(Ring(m_pAssets), (std::vector<cObject*>{first}));
}

TEST_F(Group, CreateAndClone) {
    // Classes that cannot be made by id, or make no cObject, give nothing.
    EXPECT_EQ(m_pAssets->CreateObject(cObject::Type(), cGUID(4, 9), &m_pool, false, false), nullptr);
    EXPECT_EQ(m_pAssets->CreateObject(cNamed::Type(), cGUID(4, 9), &m_pool, false, false), nullptr);
    EXPECT_EQ(m_pAssets->GetFirst(), nullptr);

    cTestAsset* source = Make<cTestAsset>(m_pAssets, cGUID(4, 1), "Source", 31);
    // Three flags are set, but the clone below carries only two: OF_LOCKED stays with the source.
    source->AddFlags(cObject::OF_PLATFORMSPECIFIC | cObject::OF_KEPT | cObject::OF_LOCKED);
    cObject* clone = m_pAssets->CloneObject(source, cGUID(4, 2), &m_pool);
    ASSERT_NE(clone, nullptr);
    auto* copy = DynamicCast<cTestAsset>(clone);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->m_nValue, 31);
    EXPECT_STREQ(copy->GetName(), "Source");
    EXPECT_EQ(copy->GetFlags(), cObject::OF_PLATFORMSPECIFIC | cObject::OF_KEPT);
    // The clone has the contents and name of the source but the GUID passed in, since both live in
    // the same group.
    EXPECT_EQ(copy->GetGUID(), cGUID(4, 2));
    EXPECT_EQ(m_pAssets->CloneObject(nullptr, cGUID(4, 3), &m_pool), nullptr);
}

TEST_F(Group, DeleteAllDestroysEveryObject) {
    // Taken before the objects are made, so the last check shows that all their memory came back.
    const uint32_t used = Used();
    std::vector<cHandle> handles;
    for (uint32_t i = 1; i <= 5; ++i)
        handles.push_back(Make<cTestAsset>(m_pAssets, cGUID(5, i), "X")->GetHandle());
    EXPECT_GT(Used(), used);
    m_pAssets->DeleteAll();
    EXPECT_EQ(m_pAssets->GetFirst(), nullptr);
    // The handles outlive the objects and must give null now, not a stale pointer.
    for (const cHandle& h : handles) EXPECT_EQ(h.Get(), nullptr);
    EXPECT_EQ(Used(), used);
}

TEST_F(Group, VisitingAndMarks) {
    cTestAsset* a = Make<cTestAsset>(m_pAssets, cGUID(6, 1), "A");
    cTestAsset* b = Make<cTestAsset>(m_pAssets, cGUID(6, 2), "B");
    cTestThing* t = Make<cTestThing>(m_pThings, cGUID(6, 3), "T");
    // Marked beforehand, to show that the visitor is called for an object that already carries the
    // mark.
    b->AddFlags(0x0800);
    struct Visit {
        std::vector<std::pair<cBase*, cBase*>> calls;
    } visits;
    // The lambda captures nothing; its list arrives as an integer through the user argument and is
    // cast back here.
    auto record = [](cBase* parent, cBase* object, uintptr_t user) {
        reinterpret_cast<Visit*>(user)->calls.push_back({parent, object});
        return true;
    };
    const uintptr_t user = reinterpret_cast<uintptr_t>(&visits);
    m_pAssets->ForEach(0x0800, m_pFactory, record, user, 0);
    // The group, a (visited and marked), and b already marked: only the visitor.
    ASSERT_EQ(visits.calls.size(), 3u);
    EXPECT_EQ(visits.calls[0],
              std::make_pair(static_cast<cBase*>(m_pFactory), static_cast<cBase*>(m_pAssets)));
    EXPECT_EQ(visits.calls[1], std::make_pair(static_cast<cBase*>(m_pAssets), static_cast<cBase*>(a)));
    EXPECT_EQ(visits.calls[2], std::make_pair(static_cast<cBase*>(m_pAssets), static_cast<cBase*>(b)));
    EXPECT_TRUE(a->HasFlags(0x0800));

    // Options bit 1: a purgeable group without its keep byte leaves its objects out.
    m_pAssets->ClearMarks(0xFFFF);
    EXPECT_EQ(a->GetFlags() & cObject::OF_MARKS, 0);
    EXPECT_EQ(b->GetFlags() & cObject::OF_MARKS, 0);
    visits.calls.clear();
    // This call yields one visit, the asset group itself; the next yields two, the thing group and
    // t.
    m_pAssets->ForEach(0x1000, nullptr, record, user, 1);
    m_pThings->ForEach(0x1000, nullptr, record, user, 1);
    EXPECT_EQ(visits.calls.size(), 3u);  // two groups, and the kept group's object
    EXPECT_FALSE(a->HasFlags(0x1000));
    EXPECT_TRUE(t->HasFlags(0x1000));
}

TEST_F(Group, DeleteUnreferenced) {
    cTestAsset* used = Make<cTestAsset>(m_pAssets, cGUID(7, 1), "Used");
    Make<cTestAsset>(m_pAssets, cGUID(0x10, 0x20), "Unused");
    Make<cTestAsset>(m_pAssets, cGUID(0x30, 0x40), "Spare");
    cTestThing* thing = Make<cTestThing>(m_pThings, cGUID(7, 4), "Thing");
    // Two marks, together 0x1800, so that taking off one still leaves the other for the second
    // deletion.
    used->AddFlags(0x0800 | 0x1000);

    {
        // Report only: nothing goes, each unreferenced object is told once.
        cLogCapture log;
        // In this mode the marks stay as they are, too. The GUID parts are printed in hexadecimal,
        // padded to eight places: 0x10 and 0x20 appear as 10 and 20.
        EXPECT_TRUE(m_pAssets->DeleteUnreferenced(0x0800, true));
        EXPECT_EQ(Ring(m_pAssets).size(), 3u);
        ASSERT_EQ(log.Lines().size(), 2u);
        EXPECT_EQ(log.Lines()[0].text,
                  "Deleting unreferenced [Test Asset:Unused:      10:      20] Please report immediately!");
        EXPECT_EQ(log.Lines()[1].text,
                  "Deleting unreferenced [Test Asset:Spare:      30:      40] Please report immediately!");
        EXPECT_EQ(log.Lines()[0].level, LOG_WARNING);
        EXPECT_EQ(used->GetFlags() & cObject::OF_MARKS, 0x1800);
    }
    // Deleting takes the mark off first: what carries no other mark goes.
    EXPECT_TRUE(m_pAssets->DeleteUnreferenced(0x0800, false));
    EXPECT_EQ(Names(m_pAssets), (std::vector<std::string>{"Used"}));
    // 0x1800 without 0x0800 leaves 0x1000, which is why this object survived.
    EXPECT_EQ(used->GetFlags() & cObject::OF_MARKS, 0x1000);
    // Now its last mark is taken off and the object is destroyed, so the pointer used must not be
    // followed after this line.
    EXPECT_TRUE(m_pAssets->DeleteUnreferenced(0x1000, false));
    EXPECT_EQ(m_pAssets->GetFirst(), nullptr);

    // A kept group (and a class without own files) deletes nothing.
    cTestAssetGroup* kept = m_pFactory->AddGroup<cTestAssetGroup>(true);
    // Carries no mark at all, so only the group's keep byte protects it.
    Make<cTestAsset>(kept, cGUID(7, 5), "Kept");
    EXPECT_TRUE(kept->DeleteUnreferenced(0x0800, false));
    EXPECT_TRUE(m_pThings->DeleteUnreferenced(0x0800, false));
    EXPECT_EQ(Ring(kept).size(), 1u);
    EXPECT_EQ(m_pThings->GetFirst(), thing);
}

TEST_F(Group, RecordOfOwnFileObjects) {
    for (uint32_t i = 1; i <= 3; ++i) {
        const char* names[] = {"A", "B", "C"};
        cTestAsset* asset = Make<cTestAsset>(m_pAssets, cGUID(8, i), names[i - 1], static_cast<int>(i * 10));
        // Each asset is saved to its own file first; the group's record holds only references, and
        // reading them back needs those files.
        ASSERT_TRUE(SaveObject(asset));
    }
    const std::string path = Path("group.obj");
    WriteBlockFile(path, [&](cWriteBlock& block) { m_pAssets->Write(block.GetFile()); });

    // The group class's block (20), cGroup's version-2 block (32), then bool 1 and a 45-byte
    // reference per object, and bool 0.
    std::vector<uint8_t> bytes = Bytes(path);
    // Each block has a 12-byte header with the version 8 bytes in: 20 + 8 = 28 for the outer block
    // and 32 + 8 = 40 for the inner one. The first object's entry starts at 32 + 12 = 44.
    EXPECT_EQ(Word(bytes, 28), 1u);
    EXPECT_EQ(Word(bytes, 40), 2u);
    for (size_t i = 0; i < 3; ++i) {
        // One bool byte and a 45-byte reference make 46 bytes, so the entries start at 44, 90 and
        // 136, and the closing bool is at 182.
        const size_t at = 44 + i * 46;
        EXPECT_EQ(bytes[at], 1u);
        // The low half of this word is the type and the high half the version; the two parts of
        // the GUID follow it.
        EXPECT_EQ(Word(bytes, at + 1) & 0xFFFF, uint32_t(TESTTYPE_ASSET));
        EXPECT_EQ(Word(bytes, at + 1) >> 16, 1u);  // record version
        EXPECT_EQ(Word(bytes, at + 5), 8u);
        EXPECT_EQ(Word(bytes, at + 9), i + 1);
        EXPECT_EQ(bytes[at + 45], 1u);  // contents come from the own file
    }
    EXPECT_EQ(bytes[44 + 3 * 46], 0u);

    cTestAssetGroup* into = m_pReader->AddGroup<cTestAssetGroup>();
    cLogCapture log;
    ReadBlockFile(path, [&](cReadBlock& block) { EXPECT_TRUE(into->Read(block.GetFile(), &m_readerPool)); });
    EXPECT_EQ(Names(into), (std::vector<std::string>{"A", "B", "C"}));
    int value = 10;
    for (cObject* o : Ring(into)) {
        // Kept, although the group has no keep byte: reading a record sets the flag itself.
        EXPECT_TRUE(o->IsKept());
        EXPECT_FALSE(o->IsPlaceholder());
        EXPECT_TRUE(o->IsNetworked());
        EXPECT_EQ(static_cast<cTestAsset*>(o)->m_nValue, value);
        value += 10;
    }
    EXPECT_TRUE(log.Lines().empty());

    // Objects already in the group stay; read again, nothing is added.
    ReadBlockFile(path, [&](cReadBlock& block) { into->Read(block.GetFile(), &m_readerPool); });
    EXPECT_EQ(Ring(into).size(), 3u);
}

TEST_F(Group, RecordOfObjectsWithoutOwnFiles) {
    Make<cTestThing>(m_pThings, cGUID(9, 1), "Lamp");
    Make<cTestThing>(m_pThings, cGUID(9, 2), "Chair");
    const std::string path = Path("things.obj");
    WriteBlockFile(path, [&](cWriteBlock& block) { m_pThings->Write(block.GetFile()); });
    // 44 is the first entry's bool, and 44 + 45 = 89 is the last byte of its reference.
    EXPECT_EQ(Bytes(path)[44 + 45], 0u);  // no contents flag

    cTestThingGroup* into = m_pReader->AddGroup<cTestThingGroup>();
    cLogCapture log;
    ReadBlockFile(path, [&](cReadBlock& block) { into->Read(block.GetFile(), &m_readerPool); });
    // With neither contents nor an own file to load, reading makes placeholders that carry the
    // name with a star, so references to them still have an object.
    EXPECT_EQ(Names(into), (std::vector<std::string>{"Lamp*", "Chair*"}));
    for (cObject* o : Ring(into)) EXPECT_TRUE(o->IsPlaceholder() && o->IsKept());
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].text, "Unable to load Test Thing: [Lamp] [0x00000009, 0x00000001]");
    EXPECT_EQ(log.Lines()[1].text, "Unable to load Test Thing: [Chair] [0x00000009, 0x00000002]");
}

// A content writer's group carries the records of objects without own files behind their
// references; own-file objects in the same list still come from their files.
TEST_F(Group, WritingContentsKeepsObjectsWithoutOwnFiles) {
    Make<cTestThing>(m_pThings, cGUID(9, 1), "Lamp", 11);
    Make<cTestThing>(m_pThings, cGUID(9, 2), "Chair", 22);
    // Must be set before Write, which then puts each object's contents behind its reference.
    m_pThings->SetWritesContents(true);
    cTestAsset* asset = Make<cTestAsset>(m_pAssets, cGUID(8, 1), "A", 5);
    ASSERT_TRUE(SaveObject(asset));
    m_pAssets->SetWritesContents(true);
    const std::string path = Path("inline.obj");
    WriteBlockFile(path, [&](cWriteBlock& block) {
        // The two groups follow each other in one block, so they have to be read in this same
        // order below. The second one loads correctly only if the first read its contents to the
        // exact end.
        m_pThings->Write(block.GetFile());
        m_pAssets->Write(block.GetFile());
    });
    EXPECT_EQ(Bytes(path)[44 + 45], 1u);  // the contents flag

    cTestThingGroup* things = m_pReader->AddGroup<cTestThingGroup>();
    cTestAssetGroup* assets = m_pReader->AddGroup<cTestAssetGroup>();
    cLogCapture log;
    ReadBlockFile(path, [&](cReadBlock& block) {
        EXPECT_TRUE(things->Read(block.GetFile(), &m_readerPool));
        EXPECT_TRUE(assets->Read(block.GetFile(), &m_readerPool));
    });
    EXPECT_EQ(Names(things), (std::vector<std::string>{"Lamp", "Chair"}));
    std::vector<int> values;
    for (cObject* o : Ring(things)) {
        EXPECT_FALSE(o->IsPlaceholder());
        EXPECT_TRUE(o->IsKept() && o->IsNetworked());
        values.push_back(static_cast<cTestThing*>(o)->m_nValue);
    }
    EXPECT_EQ(values, (std::vector<int>{11, 22}));
    ASSERT_EQ(Ring(assets).size(), 1u);
    // The value 5 was saved to the asset's own file before the group was written.
    EXPECT_EQ(static_cast<cTestAsset*>(assets->GetFirst())->m_nValue, 5);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(Group, BlocksOfAnotherVersionAreSkipped) {
    // One version is wrong in each case: the outer block should be 1 and the inner one 2. The
    // warning gives the version found, then the one expected.
    struct Case {
        uint32_t outer, inner;
        const char* warning;
    } cases[] = {
        {2, 2, "Read failed for object of type: [cTestAssetGroup]. FileVersion: [2/1]"},
        {1, 1, "Read failed for object of type: [cGroup]. FileVersion: [1/2]"},
    };
    for (const Case& c : cases) {
        const std::string path = Path("version.obj");
        WriteBlockFile(path, [&](cWriteBlock& block) {
            // The inner block is declared last and so closed first, which keeps it nested within
            // the outer one.
            cWriteBlock outer(block.GetFile(), c.outer);
            cWriteBlock inner(block.GetFile(), c.inner);
            inner.WriteBool(true);
            // No valid reference follows the bool, so a reader that went on despite the version
            // would run into bad data.
            inner.WriteU32(0xFFFFFFFF);
            inner.WriteBool(false);
        });
        cTestAssetGroup* into = m_pReader->AddGroup<cTestAssetGroup>();
        cLogCapture log;
        ReadBlockFile(path, [&](cReadBlock& block) {
            EXPECT_FALSE(into->Read(block.GetFile(), &m_readerPool));
            // The refused record must be passed over completely, so that a reader can go on with
            // what follows it.
            EXPECT_EQ(block.GetBytesLeft(), 0u);
        });
        EXPECT_TRUE(log.Contains(c.warning)) << c.warning;
        EXPECT_EQ(into->GetFirst(), nullptr);
    }
}

}  // namespace
