/*
 * Tests how a factory owns groups of objects: finding and creating objects by class and GUID,
 * storing groups in a file block, sweeping what nothing references and indexing localized objects.
 * The fixture gives two factories with a pool apiece. m_pFactory starts with an asset group and a
 * thing group, while m_pReader starts empty, so a test adds the groups it needs there. Factories
 * that a test makes itself get their own pool and are deleted before that pool leaves scope. The
 * used bytes of a pool show whether memory came back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ccore/cfixedstring.h"
#include "common/logcapture.h"
#include "objecttestfixture.h"

namespace {

class Factory : public ObjectModelTest {
protected:
    void SetUp() override {
        ObjectModelTest::SetUp();
        // Order matters: assets become slot 0 and things slot 1, and the tests of FindGroup and
        // ReadGroups count on these places.
        m_pAssets = m_pFactory->AddGroup<cTestAssetGroup>();
        m_pThings = m_pFactory->AddGroup<cTestThingGroup>();
    }
    uint32_t Used() { return m_pool.GetAllocator()->GetUsedSize(); }
    static std::vector<std::string> Names(const cGroup* group) {
        std::vector<std::string> names;
        for (cObject* o = group->GetFirst(); o; o = group->GetNext(o)) names.push_back(o->GetName());
        return names;
    }
    // The factory's groups written into one block of a file.
    void WriteGroupsFile(const std::string& path, const cFactory* factory) {
        WriteBlockFile(path, [&](cWriteBlock& block) { factory->WriteGroups(block); });
    }
    void ReadGroupsFile(const std::string& path, cFactory* factory, cMemPool* pool) {
        // ReadGroups reports success even when it skips groups; the skipped ones show in the log.
        ReadBlockFile(path, [&](cReadBlock& block) { EXPECT_TRUE(factory->ReadGroups(block, pool)); });
    }

    cTestAssetGroup* m_pAssets = nullptr;
    cTestThingGroup* m_pThings = nullptr;
};

TEST_F(Factory, RegistrationAndDefaults) {
    const cType* type = cType::Get(5);
    ASSERT_EQ(type, cFactory::Type());
    EXPECT_STREQ(type->GetTypeName(), "cFactory");
    EXPECT_STREQ(type->GetDisplayName(), "Factory");
    EXPECT_EQ(type->GetParent(), cObject::Type());
    EXPECT_FALSE(type->CanCreate());
    EXPECT_EQ(m_pFactory->GetOptions(), 0x1u);
    EXPECT_EQ(m_pFactory->GetMark(), 0x0800u);
    EXPECT_FALSE(m_pFactory->UsesParentFactory());
    int count = -1;
    // The qualified call runs cFactory's own version; count starts at -1 to show that it is set to
    // 0 along with the null result.
    EXPECT_EQ(m_pReader->cFactory::GetChildFactories(count), nullptr);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(m_pFactory->GetParentFactory(), nullptr);

    // The factory's pool takes its name.
    m_pFactory->SetName("Level01");
    EXPECT_STREQ(m_pool.GetName(), "Level01");
}

TEST_F(Factory, FindingGroupsAndObjects) {
    cStaticMemPool regionPool("Region", 0x10000, 0);
    cTestFactory* region = NewTestFactory(&regionPool, cGUID(0xFAC, 3), m_pFactory);
    cTestThingGroup* regionThings = region->AddGroup<cTestThingGroup>();
    cTestAsset* rock = Make<cTestAsset>(m_pAssets, cGUID(1, 1), "Rock");
    Make<cTestThing>(m_pThings, cGUID(1, 2), "Parent's");
    // The same GUID as the parent's thing, so the lookup below shows which factory is asked first.
    cTestThing* own = Make<cTestThing>(regionThings, cGUID(1, 2), "Region's");

    EXPECT_EQ(region->GetParentFactory(), m_pFactory);
    EXPECT_EQ(m_pFactory->FindGroup(cTestAsset::Type()), m_pAssets);
    EXPECT_EQ(m_pFactory->FindGroup(cTestAssetChild::Type()), m_pAssets);  // a subclass
    EXPECT_EQ(m_pFactory->FindGroup(cTestLoose::Type()), nullptr);
    EXPECT_EQ(m_pFactory->FindGroup(nullptr), nullptr);
    EXPECT_EQ(region->FindGroup(cTestAsset::Type()), nullptr);
    // The last argument decides whether the search goes on to the parent factory when the region
    // has no match.
    EXPECT_EQ(region->FindObject(cTestAsset::Type(), cGUID(1, 1), false), nullptr);
    EXPECT_EQ(region->FindObject(cTestAsset::Type(), cGUID(1, 1), true), rock);
    EXPECT_EQ(region->FindObject(cTestThing::Type(), cGUID(1, 2), true), own);  // its own first
    EXPECT_EQ(region->FindObject(cTestThing::Type(), cGUID(1, 9), true), nullptr);

    // With this set FindGroup falls back to the parent for a class the region has no group for,
    // while the region's own thing group still wins.
    region->m_bUsesParent = true;
    EXPECT_EQ(region->FindGroup(cTestAsset::Type()), m_pAssets);
    EXPECT_EQ(region->FindGroup(cTestThing::Type()), regionThings);

    // In array order, the first group that holds the class.
    cTestAssetGroup* second = m_pFactory->AddGroup<cTestAssetGroup>();
    EXPECT_EQ(m_pFactory->FindGroup(cTestAsset::Type()), m_pAssets);
    EXPECT_NE(second, m_pAssets);
    delete region;
}

TEST_F(Factory, CreatingObjects) {
    cTestAsset* saved = Make<cTestAsset>(m_pAssets, cGUID(2, 1), "Saved", 8);
    ASSERT_TRUE(SaveObject(saved));
    cTestAssetGroup* assets = m_pReader->AddGroup<cTestAssetGroup>();
    cTestThingGroup* things = m_pReader->AddGroup<cTestThingGroup>();

    cLogCapture log;
    // A load size of 0 reserves nothing, and with no file given the object's own file is read; the
    // last argument sets the kept flag.
    cObject* loaded = m_pReader->CreateObject(cTestAsset::Type(), cGUID(2, 1), 0, nullptr, true);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->GetOwner(), assets);
    EXPECT_STREQ(loaded->GetName(), "Saved");
    EXPECT_FALSE(loaded->IsPlaceholder());
    EXPECT_TRUE(loaded->IsNetworked());
    EXPECT_TRUE(loaded->IsKept());

    // A missing own file leaves a placeholder; so does a class without own files given no file.
    cObject* missing = m_pReader->CreateObject(cTestAsset::Type(), cGUID(2, 2), 0, nullptr, false);
    ASSERT_NE(missing, nullptr);
    EXPECT_TRUE(missing->IsPlaceholder());
    EXPECT_TRUE(missing->IsNetworked());
    cObject* unread = m_pReader->CreateObject(cTestThing::Type(), cGUID(2, 3), 0, nullptr, false);
    ASSERT_NE(unread, nullptr);
    EXPECT_EQ(unread->GetOwner(), things);
    EXPECT_TRUE(unread->IsPlaceholder());
    EXPECT_TRUE(log.Assertions().empty());

    EXPECT_EQ(m_pReader->CreateObject(cTestLoose::Type(), cGUID(2, 4), 0, nullptr, false), nullptr);
    EXPECT_EQ(m_pReader->CreatePlaceholder(cTestLoose::Type(), cGUID(2, 4), false, 0, false), nullptr);

    // A placeholder is made without reading; the caller flags it.
    cObject* stub = m_pReader->CreatePlaceholder(cTestAsset::Type(), cGUID(2, 5), true, 0, true);
    ASSERT_NE(stub, nullptr);
    // Exact equality: the two true arguments become these two flags and no other flag is set.
    EXPECT_EQ(stub->GetFlags(), cObject::OF_PLATFORMSPECIFIC | cObject::OF_KEPT);
    EXPECT_STREQ(stub->GetName(), "");

    // A copy under a new GUID in the group for the source's class.
    cObject* copy = m_pReader->AddObject(saved, cGUID(2, 6));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetOwner(), assets);
    EXPECT_EQ(static_cast<cTestAsset*>(copy)->m_nValue, 8);
    cTestLoose loose;
    EXPECT_EQ(m_pReader->AddObject(&loose, cGUID(2, 7)), nullptr);
    EXPECT_EQ(m_pReader->AddObject(nullptr, cGUID(2, 7)), nullptr);
}

TEST_F(Factory, ALoadReservesWhatTheLastOneTook) {
    const cGUID guid(3, 1);
    ASSERT_TRUE(SaveObject(Make<cTestAsset>(m_pAssets, guid, "Sized")));
    // Empties the group so that the used size is measured without the object, and the calls below
    // have to load it from its file.
    m_pAssets->DeleteAll();
    const uint32_t before = Used();

    cObject* first = m_pFactory->CreateObject(cTestAsset::Type(), guid, 0, nullptr, false);
    ASSERT_NE(first, nullptr);
    const uint32_t size = first->GetLoadSize();
    EXPECT_GT(size, 0u);
    EXPECT_EQ(Used() - before, size);  // counted: ordinary allocations
    m_pAssets->DeleteAll();
    EXPECT_EQ(Used(), before);

    cObject* second = m_pFactory->CreateObject(cTestAsset::Type(), guid, size, nullptr, false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->GetLoadSize(), size);
    // The single block costs 12 bytes on top of the size, where the separate allocations above
    // came to exactly size.
    EXPECT_EQ(Used() - before, size + 12);  // one block
    m_pAssets->DeleteAll();
    EXPECT_EQ(Used(), before);  // the block goes with its object
}

TEST_F(Factory, ALoadSizeTooSmallForTheObjectLosesNothing) {
    // A stale or damaged load size: the object does not fit the block reserved for it.
    const cGUID guid(3, 2);
    ASSERT_TRUE(SaveObject(Make<cTestAsset>(m_pAssets, guid, "Grown")));
    m_pAssets->DeleteAll();
    const uint32_t before = Used();
    // 16 bytes are too few, so the load has to go on with ordinary allocations instead of ending
    // in a placeholder.
    cObject* object = m_pFactory->CreateObject(cTestAsset::Type(), guid, 16, nullptr, false);
    ASSERT_NE(object, nullptr);
    EXPECT_FALSE(object->IsPlaceholder());
    // The growth equals the new load size exactly, so the reserved 16 bytes are not left behind
    // uncounted.
    EXPECT_EQ(Used() - before, object->GetLoadSize());  // counted afresh
    m_pAssets->DeleteAll();
    EXPECT_EQ(Used(), before);
}

TEST_F(Factory, WrittenGroupsBySlot) {
    cTestFactory* writer = m_pReader;
    cTestAssetGroup* a = writer->AddGroup<cTestAssetGroup>();
    // An empty slot is stored as a single zero byte, which keeps the later groups at their places.
    writer->AddEmptySlot();
    cTestThingGroup* b = writer->AddGroup<cTestThingGroup>();
    Make<cTestAsset>(a, cGUID(4, 1), "A");
    Make<cTestThing>(b, cGUID(4, 2), "B");
    const std::string path = Path("groups.obj");
    WriteGroupsFile(path, writer);

    std::vector<uint8_t> bytes = Bytes(path);
    // Content starts at byte 20 with the slot count, then a presence byte at 24 and the group's
    // type at 25. That ends at 29, so the group's own block starts at the next multiple of 4,
    // which is 32.
    EXPECT_EQ(Word(bytes, 20), 3u);
    EXPECT_EQ(bytes[24], 1u);
    EXPECT_EQ(Word(bytes, 25), uint32_t(TESTTYPE_ASSETGROUP));
    EXPECT_EQ(Word(bytes, 32), cWriteBlock::MAGICNUMBER_BEGIN);
    // The nested block's header gives the file offset of its end marker, 4 bytes long; the next
    // slot follows right behind it.
    const uint32_t end = Word(bytes, 36);
    ASSERT_LT(end + 14, bytes.size());
    EXPECT_EQ(bytes[end + 4], 0u);
    EXPECT_EQ(bytes[end + 5], 1u);
    EXPECT_EQ(Word(bytes, end + 6), uint32_t(TESTTYPE_THINGGROUP));
    // With end = 100 the third slot's type ends at 110, and (110 + 3) & ~3 gives 112 for the next
    // block.
    EXPECT_EQ(Word(bytes, (end + 10 + 3) & ~3u), cWriteBlock::MAGICNUMBER_BEGIN);
}

TEST_F(Factory, ReadingGroupsSkipsWhatNoLongerFits) {
    // Saved [X, A, B]; the reader has [A, B].
    cTestFactory* writer = m_pReader;
    cTestExtraGroup* x = writer->AddGroup<cTestExtraGroup>();
    cTestAssetGroup* a = writer->AddGroup<cTestAssetGroup>();
    cTestThingGroup* b = writer->AddGroup<cTestThingGroup>();
    Make<cTestExtra>(x, cGUID(5, 1), "X");
    ASSERT_TRUE(SaveObject(Make<cTestAsset>(a, cGUID(5, 2), "A")));
    Make<cTestThing>(b, cGUID(5, 3), "B");
    const std::string path = Path("groups.obj");
    WriteGroupsFile(path, writer);

    Make<cTestAsset>(m_pAssets, cGUID(5, 9), "Old");
    cLogCapture log;
    ReadGroupsFile(path, m_pFactory, &m_pool);
    // X finds no group of its class and is skipped without using up a place, so A and B land one
    // slot lower than they were saved.
    EXPECT_EQ(log.Count("Read failed for previously saved group.  Group has been skipped."), 1);
    EXPECT_EQ(Names(m_pAssets), std::vector<std::string>{"A"});  // what was there went first
    EXPECT_EQ(Names(m_pThings), std::vector<std::string>{"B*"});
    EXPECT_TRUE(m_pAssets->GetFirst()->IsKept());

    // A stripped file keeps what the groups hold; a group of another pool is not read into.
    Strip(path);
    ReadGroupsFile(path, m_pFactory, &m_readerPool);
    // All three saved groups are refused this time, which takes the count from 1 to 4; a refused
    // group is not emptied first, so A remains.
    EXPECT_EQ(log.Count("Read failed for previously saved group.  Group has been skipped."), 4);
    EXPECT_EQ(Names(m_pAssets), std::vector<std::string>{"A"});
}

TEST_F(Factory, ReadingGroupsStopsAtTheBlocksEnd) {
    // A count far beyond what the block holds, and a slot beyond the array.
    const std::string path = Path("count.obj");
    WriteBlockFile(path, [&](cWriteBlock& block) {
        // The loop over slots has to end with the block's data; going by the count it would run
        // over four billion times.
        block.WriteU32(0xFFFFFFF0);
        block.WriteBool(false);
        block.WriteBool(false);
        // Two empty slots have used up both places of m_pFactory, so this group is skipped
        // although a group of its class exists at slot 1.
        block.WriteBool(true);
        block.WriteInt(TESTTYPE_THINGGROUP);
        cTestThingGroup group(nullptr, false);
        group.Write(block.GetFile());
    });
    cLogCapture log;
    ReadGroupsFile(path, m_pFactory, &m_pool);
    EXPECT_EQ(log.Count("Read failed for previously saved group.  Group has been skipped."), 1);
}

TEST_F(Factory, CollectingObjects) {
    cStaticMemPool regionPool("Region", 0x10000, 0);
    cTestFactory* region = NewTestFactory(&regionPool, cGUID(0xFAC, 3), m_pFactory);
    cTestAssetGroup* regionAssets = region->AddGroup<cTestAssetGroup>();
    cObject* p1 = Make<cTestAsset>(m_pAssets, cGUID(6, 1), "P1");
    cObject* p2 = Make<cTestAssetChild>(m_pAssets, cGUID(6, 2), "P2");
    cObject* r1 = Make<cTestAsset>(regionAssets, cGUID(6, 3), "R1");

    // p2 is in the list beforehand: CollectObjects appends behind count and leaves out what is
    // already there, with the parent's objects before the region's.
    cObject* found[8] = {p2};
    int count = 1;
    region->CollectObjects(cTestAsset::Type(), found, count);
    EXPECT_EQ(std::vector<cObject*>(found, found + count), (std::vector<cObject*>{p2, p1, r1}));

    count = 0;
    region->CollectObjects(cTestAssetChild::Type(), found, count);
    EXPECT_EQ(std::vector<cObject*>(found, found + count), std::vector<cObject*>{p2});

    // A region drawing on its parent's group does not list the parent's objects twice.
    cStaticMemPool emptyPool("Empty", 0x10000, 0);
    cTestFactory* bare = NewTestFactory(&emptyPool, cGUID(0xFAC, 4), m_pFactory);
    bare->m_bUsesParent = true;
    count = 0;
    bare->CollectObjects(cTestAsset::Type(), found, count);
    EXPECT_EQ(std::vector<cObject*>(found, found + count), (std::vector<cObject*>{p1, p2}));
    delete bare;
    delete region;
}

TEST_F(Factory, DeleteUnreferencedSweepsWhatNothingReaches) {
    cTestThing* root = Make<cTestThing>(m_pThings, cGUID(7, 1), "Root");  // kept: no own files
    cTestAsset* near = Make<cTestAsset>(m_pAssets, cGUID(7, 2), "Near");
    cTestAsset* far = Make<cTestAsset>(m_pAssets, cGUID(7, 3), "Far");
    Make<cTestAsset>(m_pAssets, cGUID(7, 4), "Lost");
    // Root holds Near and Near holds Far, so Far survives only through a chain of two references;
    // nothing points to Lost.
    root->m_hRef.Set(near);
    near->m_hRef.Set(far);
    {
        cLogCapture log;
        // Passing true reports without deleting: Lost is logged once and stays in its group. The
        // first call with false below deletes it without a log line.
        EXPECT_TRUE(m_pFactory->DeleteUnreferenced(true));
        EXPECT_EQ(Names(m_pAssets), (std::vector<std::string>{"Near", "Far", "Lost"}));
        EXPECT_EQ(
            log.Count("Deleting unreferenced [Test Asset:Lost:       7:       4] Please report immediately!"),
            1);
        EXPECT_EQ(log.Count("Deleting unreferenced"), 1);
    }

    // Child factories are marked and swept with their parent.
    cStaticMemPool regionPool("Region", 0x10000, 0);
    cTestFactory* region = NewTestFactory(&regionPool, cGUID(0xFAC, 3), m_pFactory);
    cTestAssetGroup* regionAssets = region->AddGroup<cTestAssetGroup>();
    cTestThingGroup* regionThings = region->AddGroup<cTestThingGroup>();
    m_pFactory->AddChild(region);
    Make<cTestAsset>(regionAssets, cGUID(7, 5), "RegionLost");
    cTestAsset* regionUsed = Make<cTestAsset>(regionAssets, cGUID(7, 6), "RegionUsed");
    Make<cTestThing>(regionThings, cGUID(7, 7), "RegionRoot")->m_hRef.Set(regionUsed);

    cLogCapture log;
    EXPECT_TRUE(m_pFactory->DeleteUnreferenced(false));
    EXPECT_EQ(Names(m_pAssets), (std::vector<std::string>{"Near", "Far"}));
    EXPECT_EQ(Names(m_pThings), std::vector<std::string>{"Root"});
    EXPECT_EQ(Names(regionAssets), std::vector<std::string>{"RegionUsed"});
    EXPECT_EQ(log.Count("Deleting unreferenced"), 0);

    // Cut the chain: what hung on it goes with the next sweep.
    root->m_hRef.Clear();
    // Far is still referenced by Near, but Near is no longer reached from Root, so both go in one
    // sweep.
    EXPECT_TRUE(m_pFactory->DeleteUnreferenced(false));
    EXPECT_EQ(m_pAssets->GetFirst(), nullptr);
    delete region;
}

TEST_F(Factory, PoolMembershipByMarks) {
    cTestAsset* object = Make<cTestAsset>(m_pAssets, cGUID(8, 1), "Marked");
    // The part is not allocated from a pool; it counts as contained through its owner's marks.
    cNamed part(object);
    struct Case {
        const void* p;
        const cMemPool* pool;
        uint16_t flags;
        // The object's mark bits have to equal this value: 0x1800 does not match 0x0800 although
        // it includes that bit, and 0 matches nothing. Either a match of marks or the given pool
        // is enough.
        uint32_t marks;
        bool contained;
    } cases[] = {
        {object, nullptr, 0x0800, 0x0800, true},
        {object, nullptr, 0x1800, 0x0800, false},
        {object, nullptr, 0x1800, 0x1800, true},
        {&part, nullptr, 0x0800, 0x0800, true},
        {object, nullptr, 0x0000, 0x0800, false},
        {object, nullptr, 0x0800, 0, false},
        {object, &m_pool, 0x0000, 0, true},
        {object, &m_readerPool, 0x0000, 0, false},
        {object, &m_readerPool, 0x0800, 0x0800, true},
        {nullptr, &m_pool, 0x0800, 0x0800, false},
    };
    for (const Case& c : cases) {
        object->RemoveFlags(cObject::OF_MARKS);
        object->AddFlags(c.flags);
        EXPECT_EQ(cMemPool::Contains(c.p, c.pool, c.marks), c.contained)
            << std::hex << c.flags << " " << c.marks;
    }
}

TEST_F(Factory, LocalizedIndex) {
    cTestThing* root = Make<cTestThing>(m_pThings, cGUID(9, 1), "Root");
    cTestAsset* local = Make<cTestAsset>(m_pAssets, cGUID(9, 2), "Local");
    cTestAsset* external = Make<cTestAsset>(m_pAssets, cGUID(9, 3), "External");
    cTestAsset* plain = Make<cTestAsset>(m_pAssets, cGUID(9, 4), "Plain");
    cTestAsset* stray = Make<cTestAsset>(m_pAssets, cGUID(9, 5), "Stray");
    for (cTestAsset* a : {local, external, plain}) ASSERT_TRUE(SaveObject(a));
    local->AddFlags(cObject::OF_LOCALIZED);
    stray->AddFlags(cObject::OF_LOCALIZED);
    external->AddFlags(cObject::OF_EXTERNAL);
    // The chain from Root keeps three assets alive through the sweep; Stray hangs on nothing.
    root->m_hRef.Set(local);
    local->m_hRef.Set(external);
    external->m_hRef.Set(plain);

    ASSERT_TRUE(m_pFactory->SaveLocalizedIndex());
    EXPECT_EQ(m_pAssets->FindObject(cGUID(9, 5)), nullptr);  // unreferenced: swept first
    cFixedString path;
    cObject::BuildLocalizedPath(path, cTestFactory::Type(), m_pFactory->GetGUID());
    std::vector<uint8_t> bytes = Bytes(path.c_str());
    ASSERT_FALSE(bytes.empty());
    // Local and External are indexed, Plain is not, as it has neither flag.
    EXPECT_EQ(Word(bytes, 16), 2u);

    // A factory of the same GUID reads the index when it loads: each object gets the flag 0x0080.
    m_pReader->SetGUID(m_pFactory->GetGUID());
    cTestAssetGroup* assets = m_pReader->AddGroup<cTestAssetGroup>();
    cLogCapture log;
    // Load returns false for the absent own file, yet the index has been read by then.
    EXPECT_FALSE(m_pReader->Load());  // the factory has no own file
    EXPECT_EQ(Names(assets), (std::vector<std::string>{"Local", "External"}));
    for (cObject* o = assets->GetFirst(); o; o = assets->GetNext(o)) {
        EXPECT_TRUE(o->IsLocalized());
        EXPECT_FALSE(o->IsPlaceholder());
    }

    // No index for the language: nothing happens.
    cStaticMemPool otherPool("Other", 0x10000, 0);
    cTestFactory* other = NewTestFactory(&otherPool, cGUID(0xFAC, 9));
    EXPECT_TRUE(other->LoadLocalizedIndex());
    delete other;
}

TEST_F(Factory, DeleteGroupsDestroysEverything) {
    // A handle does not keep its object alive; it turns null once the object is destroyed.
    const cHandle handle = Make<cTestAsset>(m_pAssets, cGUID(0xA, 1), "Gone")->GetHandle();
    m_pFactory->DeleteGroups();
    EXPECT_EQ(handle.Get(), nullptr);
    int count = 0;
    cGroup** groups = m_pFactory->GetGroups(count);
    // The array keeps its length and the entries become null, so a walk over the groups has to
    // test for null.
    ASSERT_EQ(count, 2);
    EXPECT_EQ(groups[0], nullptr);
    EXPECT_EQ(groups[1], nullptr);
    EXPECT_EQ(m_pFactory->FindGroup(cTestAsset::Type()), nullptr);
}

TEST_F(Factory, OwnRecord) {
    m_pFactory->SetName("Written");
    const std::string path = Path("factory.obj");
    WriteBlockFile(path, [&](cWriteBlock& block) { m_pFactory->Write(block.GetFile()); });
    ReadBlockFile(path,
                  [&](cReadBlock& block) { EXPECT_TRUE(m_pReader->Read(block.GetFile(), &m_readerPool)); });
    EXPECT_STREQ(m_pReader->GetName(), "Written");
    EXPECT_STREQ(m_readerPool.GetName(), "Written");

    // A block of version 2 with no content, so the version number alone has to cause the refusal.
    WriteBlockFile(path, [&](cWriteBlock& block) { cWriteBlock newer(block.GetFile(), 2); });
    cLogCapture log;
    ReadBlockFile(path,
                  [&](cReadBlock& block) { EXPECT_FALSE(m_pReader->Read(block.GetFile(), &m_readerPool)); });
    EXPECT_TRUE(log.Contains("Read failed for object of type: [cFactory]. FileVersion: [2/1]"));
}

}  // namespace
