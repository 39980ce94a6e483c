// Surfaces, surface property tables, surface sets and skins: property ids and lookups, the pair
// table fit, the records across their versions, copies and visits.
#include <gtest/gtest.h>

#include <climits>
#include <new>
#include <vector>

#include "ccore/carray.h"
#include "ccore/cstreamops.h"
#include "common/logcapture.h"
#include "common/recordfile.h"
#include "eengine/emodels/eskin.h"
#include "eengine/ephysics/esurface.h"
#include "eengine/ephysics/esurfacepropertytable.h"
#include "eengine/ephysics/esurfaceset.h"
#include "eengine/erender/egeommtl.h"
#include "eengine/erender/grouptestfactory.h"

namespace {

// eSurface is abstract, so the tests need a class of their own that can be made. CopyFrom passes
// on to the base, which lets the copy test check the base's fields.
class TestSurface : public eSurface {
public:
    void CopyFrom(const cBase* source) override { eSurface::CopyFrom(source); }
};

std::vector<cBase*> s_visited;

// ForEach takes a plain function, so the objects it meets are gathered in a static list. Returning
// true lets the visit go on; the size of the list also shows whether an object was met twice.
bool Collect(cBase*, cBase* object, uintptr_t) {
    s_visited.push_back(object);
    return true;
}

bool Visited(const cBase* object) {
    for (const cBase* v : s_visited)
        if (v == object) return true;
    return false;
}

class SurfaceTest : public cRecordFileTest {
protected:
    // References in the records are resolved through the groups of the pool's factory, so there is
    // a group for each kind of object that the tests refer to. The list of visited objects
    // outlives the fixture and is emptied here.
    void SetUp() override {
        m_pFactory = cGroupTestFactory::Install(&m_pool, cGUID(0x53524600, 1));
        ASSERT_NE(m_pFactory, nullptr);
        m_pFactory->AddGroup<eSurfaceGroup>(&m_pool);
        m_pFactory->AddGroup<eSurfaceSetGroup>(&m_pool);
        m_pFactory->AddGroup<eSurfacePropertyTableGroup>(&m_pool);
        m_pFactory->AddGroup<eSkinGroup>(&m_pool);
        m_pFactory->AddGroup<eMaterialSetGroup>(&m_pool);
        s_visited.clear();
    }
    void TearDown() override {
        // The factory is detached before it is deleted, so the pool is not left with a pointer to
        // freed memory.
        m_pool.SetFactory(nullptr);
        delete m_pFactory;
    }
    // An object in the pool, outside any group.
    template <class T>
    T* New() {
        // The memory comes from the pool's allocator and the object is built in place. A type that
        // is not deleted as a pool object, such as the array in the lookup test, has to be given
        // back to the same allocator by hand.
        void* memory = m_pool.GetAllocator()->Alloc(sizeof(T), 16, "test", __LINE__);
        return new (memory) T();
    }
    // An object in its group under a fresh GUID, so that references to it resolve.
    template <class T>
    T* Make() {
        T* object = New<T>();
        cGroup* group = m_pFactory->FindGroup(object->GetType());
        // The counter is raised first, so GUIDs start at 1 and differ within a test. EXPECT is
        // used because ASSERT returns without a value and cannot stand in a function that returns
        // a pointer.
        EXPECT_TRUE(group && group->AddObject(object, cGUID(0x53520000, ++m_nNext), false, true));
        return object;
    }
    eSurfaceProperty* Property(const char* name) {
        eSurfaceProperty* property = New<eSurfaceProperty>();
        property->SetName(name);
        return property;
    }
    // A table of properties a, b, an empty slot and c.
    eSurfacePropertyTable* Table() {
        eSurfacePropertyTable* table = Make<eSurfacePropertyTable>();
        table->AddProperty(Property("a"));
        table->AddProperty(Property("b"));
        // Going straight to the array skips the id that AddProperty would give, and that is how
        // the empty slot gets in. AssignIds then gives c its id. The slots are a = 0, b = 1, empty
        // = 2 and c = 3, which the tests below count on.
        table->m_properties.Add(nullptr);
        table->m_properties.Add(Property("c"));
        table->AssignIds();
        return table;
    }

    cGroupTestFactory* m_pFactory = nullptr;
    uint32_t m_nNext = 0;
};

using PropertyId = eSurfacePropertyTable::PropertyId;

TEST_F(SurfaceTest, PropertyIdsNameTheirSlotWithAnOddSerial) {
    eSurfacePropertyTable* table = Make<eSurfacePropertyTable>();
    eSurfaceProperty* first = Property("first");
    const eSurfacePropertyRef ref = table->AddProperty(first);
    EXPECT_EQ(ref.GetOwner(), table);
    EXPECT_EQ(ref.GetItem(), first);
    // Adding null gives a reference whose id is 0, the value that stands for no property.
    EXPECT_EQ(table->AddProperty(nullptr).GetItemPair().GetValue(), 0u);
    for (int i = 0; i < 40; ++i) table->AddProperty(Property("p"));
    for (int i = 0; i < table->GetNumProperties(); ++i) {
        const uint32_t id = table->GetPropertyAt(i)->m_id.GetValue();
        // The low 16 bits hold the slot and the upper ones the serial. The serial is odd, so a
        // real id is never 0, and its top bit stays clear. Slot 3 with serial 1 would be 0x10003.
        EXPECT_EQ(id & 0xFFFF, static_cast<uint32_t>(i));
        EXPECT_EQ((id >> 16) & 1, 1u) << i;
        EXPECT_EQ(id >> 31, 0u) << i;
    }
    // AssignIds gives ids only where there are none.
    const uint32_t kept = first->m_id.GetValue();
    // Slot 3 loses its id while the others keep theirs. Changing the kept ones would break the
    // references that surfaces already hold.
    table->GetPropertyAt(3)->m_id = PropertyId();
    table->AssignIds();
    EXPECT_EQ(first->m_id.GetValue(), kept);
    EXPECT_EQ(table->GetPropertyAt(3)->m_id.GetIndex(), 3);
}

TEST_F(SurfaceTest, LookupsCheckTheIdAndBothSlots) {
    eSurfacePropertyTable* table = Table();
    eSurfaceProperty* a = table->GetPropertyAt(0);
    eSurfaceProperty* b = table->GetPropertyAt(1);
    eSurfaceProperty* c = table->GetPropertyAt(3);
    // Flipping bit 17 changes the serial but leaves it odd and leaves the slot alone, so the id
    // looks well formed and fails only when compared with the one in the slot.
    const PropertyId stale(a->m_id.GetValue() ^ 0x20000);
    // Slot 9 with serial 1, in a table of four slots: the index has to be checked before the slot
    // is read.
    const PropertyId beyond(9 | 0x10000);
    // The two pointers are kept apart because GetProperty and GetReference differ on negative
    // offsets. From b at slot 1, offset -1 leads to a at slot 0: the reference finds it and
    // GetProperty does not.
    struct Case {
        PropertyId id;
        int offset;
        bool valid;
        eSurfaceProperty* property;
        eSurfaceProperty* referenced;
    } cases[] = {
        {a->m_id, 0, true, a, a},
        {a->m_id, 1, true, b, b},
        {a->m_id, 2, false, nullptr, nullptr},  // the empty slot
        {a->m_id, 3, true, c, c},
        {a->m_id, 4, false, nullptr, nullptr},
        {b->m_id, -1, true, nullptr, a},  // a negative offset finds no property but a reference
        {b->m_id, INT_MIN, false, nullptr, nullptr},
        {a->m_id, INT_MAX, false, nullptr, nullptr},
        {stale, 0, false, nullptr, nullptr},
        {beyond, 0, false, nullptr, nullptr},
        {PropertyId(), 0, false, nullptr, nullptr},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << k.id.GetValue() << " " << std::dec << k.offset);
        EXPECT_EQ(table->IsValid(k.id, k.offset), k.valid);
        EXPECT_EQ(table->GetProperty(k.id, k.offset), k.property);
        const eSurfacePropertyRef ref = table->GetReference(k.id, k.offset);
        // The reference names the table even when nothing was found; only its id is then empty. A
        // caller must look at the item and not at the owner.
        EXPECT_EQ(ref.GetOwner(), table);
        EXPECT_EQ(ref.GetItemPair(), k.referenced ? k.referenced->m_id : PropertyId());
    }
    cArray<eSurfacePropertyRef>& refs = *New<cArray<eSurfacePropertyRef>>();
    // Three references from four slots: the empty one is left out, so positions in this list are
    // not slot numbers, and c stands at 2 instead of 3.
    ASSERT_EQ(table->GetReferences(refs), 3);
    EXPECT_EQ(refs[0].GetItem(), a);
    EXPECT_EQ(refs[1].GetItem(), b);
    EXPECT_EQ(refs[2].GetItem(), c);
    // The array's own storage is released first and then the memory of the array object, since New
    // made it without an owner.
    refs.Free();
    m_pool.GetAllocator()->Free(&refs);
}

TEST_F(SurfaceTest, AGoneTableOrAReplacedPropertyResolvesToNothing) {
    eSurfacePropertyTable* table = Table();
    TestSurface* surface = Make<TestSurface>();
    surface->SetProperty(eSurfacePropertyRef(table, table->GetPropertyAt(3)->m_id));
    EXPECT_EQ(surface->GetPropertyTable(), table);
    EXPECT_EQ(surface->GetPropertyIndex(), 3);
    // The slot is given to another property with a fresh id.
    table->m_properties.SetAt(3, Property("d"));
    table->AssignIds();
    EXPECT_EQ(surface->GetPropertyIndex(), -1);
    EXPECT_EQ(surface->GetProperty().GetItem(), nullptr);
    surface->SetProperty(eSurfacePropertyRef(table, table->GetPropertyAt(1)->m_id));
    // The surface refers to its table without keeping it alive. After the delete, its lookups
    // report nothing instead of reaching into freed memory.
    delete table;
    EXPECT_EQ(surface->GetPropertyTable(), nullptr);
    EXPECT_EQ(surface->GetPropertyIndex(), -1);
    EXPECT_EQ(surface->GetProperty().GetItem(), nullptr);
    EXPECT_FALSE(surface->GetProperty().HasItem());
}

// ASSERT needs a function that returns void, and it leaves only this helper: after a null pair the
// calling test goes on with its next check.
void ExpectDefaultPair(const eSurfacePairRecord* pair) {
    ASSERT_NE(pair, nullptr);
    EXPECT_FLOAT_EQ(pair->m_fRestitution, 0.3f);
    EXPECT_FLOAT_EQ(pair->m_fFriction, 0.5f);
    EXPECT_FLOAT_EQ(pair->m_fRollingFriction, 0.1f);
    EXPECT_FLOAT_EQ(pair->m_fMinLeverArm, 0.01f);
}

TEST_F(SurfaceTest, ThePairTableFitsThePropertiesAndKeepsItsRecords) {
    eSurfacePropertyTable* table = Make<eSurfacePropertyTable>();
    for (const char* name : {"a", "b", "c"}) table->AddProperty(Property(name));
    table->Initialize(&m_pool, false);
    ASSERT_EQ(table->m_pairs.GetSize(), 3);
    for (int i = 0; i < 3; ++i) {
        // The table is triangular, as a pair has no order: three properties give rows of 3, 2 and
        // 1, six records in all.
        ASSERT_EQ(table->m_pairs[i].GetSize(), 3 - i);
        for (int j = 0; j < 3 - i; ++j) ExpectDefaultPair(&table->m_pairs[i][j]);
    }
    // Row i holds the pairs (i, j >= i) at column j - i; either order names the same record.
    EXPECT_EQ(table->GetPair(2, 0), &table->m_pairs[0][2]);
    EXPECT_EQ(table->GetPair(0, 2), &table->m_pairs[0][2]);
    EXPECT_EQ(table->GetPair(1, 1), &table->m_pairs[1][0]);
    EXPECT_EQ(table->GetPair(2, 2), &table->m_pairs[2][0]);
    EXPECT_EQ(table->GetPair(-1, 0), nullptr);
    EXPECT_EQ(table->GetPair(0, 3), nullptr);
    EXPECT_EQ(table->GetPair(3, 3), nullptr);
    // This value marks a record, so that the refit below can be seen to keep it and not to set it
    // back to the default friction of 0.5.
    table->GetPair(0, 2)->m_fFriction = 0.9f;
    // A fourth property: the records stay, the new ones are defaults.
    table->AddProperty(Property("d"));
    table->Initialize(&m_pool, false);
    ASSERT_EQ(table->m_pairs.GetSize(), 4);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(table->m_pairs[i].GetSize(), 4 - i);
    EXPECT_FLOAT_EQ(table->GetPair(2, 0)->m_fFriction, 0.9f);
    ExpectDefaultPair(table->GetPair(0, 3));
    ExpectDefaultPair(table->GetPair(3, 3));
    // The right number of rows, one of them short: left as it is, and the missing record is none.
    table->m_pairs[2].SetSize(0, eSurfacePairRecord());
    table->Initialize(&m_pool, false);
    EXPECT_EQ(table->m_pairs[2].GetSize(), 0);
    EXPECT_EQ(table->GetPair(2, 2), nullptr);
    EXPECT_EQ(table->GetPair(3, 2), nullptr);
}

TEST_F(SurfaceTest, PropertyTableRecords) {
    eSurfacePropertyTable* source = Table();
    source->Initialize(&m_pool, false);
    source->GetPair(1, 3)->m_fMinLeverArm = 0.25f;
    eSurfacePropertyTable* older = Make<eSurfacePropertyTable>();
    older->AddProperty(Property("x"));
    older->AddProperty(Property("y"));
    // Three records follow one another in a single file and are read back in the same order from
    // one open file, so each read has to stop exactly where its block ends.
    WriteFile("spt.bin", [&](cFile& file) {
        source->Write(file);
        // Version 1: the same fields; its pair table is empty and gets fitted.
        cWriteBlock one(file, 1);
        older->cObject::Write(file);
        older->m_properties.Write(one);
        one.WriteU32(0);
        one.End();
        // This block is empty apart from its version, so the refusal must come from the version
        // number and not from a missing field.
        cWriteBlock three(file, 3);
        three.End();
    });
    eSurfacePropertyTable* read = Make<eSurfacePropertyTable>();
    eSurfacePropertyTable* fitted = Make<eSurfacePropertyTable>();
    eSurfacePropertyTable* refused = Make<eSurfacePropertyTable>();
    cLogCapture log;
    {
        cFile file;
        ASSERT_TRUE(file.Open(PathOf("spt.bin").c_str()));
        EXPECT_TRUE(read->Read(file, &m_pool));
        EXPECT_TRUE(fitted->Read(file, &m_pool));
        EXPECT_FALSE(refused->Read(file, &m_pool));
    }
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eSurfacePropertyTable]. FileVersion: [3/1]"));
    ASSERT_EQ(read->GetNumProperties(), 4);
    // The empty slot is stored as well. Were it dropped, c would move to slot 2 and its stored id
    // would no longer fit its place.
    EXPECT_EQ(read->GetPropertyAt(2), nullptr);
    EXPECT_STREQ(read->GetPropertyAt(3)->GetName(), "c");
    EXPECT_EQ(read->GetPropertyAt(3)->m_id, source->GetPropertyAt(3)->m_id);
    EXPECT_EQ(read->GetPropertyAt(0)->GetOwner(), read);
    EXPECT_FLOAT_EQ(read->GetPair(3, 1)->m_fMinLeverArm, 0.25f);
    // The older record held two properties and no pairs, and the read fitted the rows to 2 and 1.
    ASSERT_EQ(fitted->m_pairs.GetSize(), 2);
    EXPECT_EQ(fitted->m_pairs[1].GetSize(), 1);
    ExpectDefaultPair(fitted->GetPair(0, 1));
    // A copy owns its own properties and records.
    eSurfacePropertyTable* copy = Make<eSurfacePropertyTable>();
    copy->CopyFrom(read);
    ASSERT_EQ(copy->GetNumProperties(), 4);
    // The copy makes properties of its own but keeps their ids, so an id taken from the first
    // table also finds its property in the copy.
    EXPECT_NE(copy->GetPropertyAt(0), read->GetPropertyAt(0));
    EXPECT_EQ(copy->GetPropertyAt(0)->GetOwner(), copy);
    EXPECT_EQ(copy->GetPropertyAt(1)->m_id, read->GetPropertyAt(1)->m_id);
    EXPECT_STREQ(copy->GetPropertyAt(1)->GetName(), "b");
    EXPECT_NE(copy->GetPair(1, 3), read->GetPair(1, 3));
    EXPECT_FLOAT_EQ(copy->GetPair(1, 3)->m_fMinLeverArm, 0.25f);
    // The table visits its properties.
    read->ForEach(0, nullptr, &Collect, 0, 0);
    EXPECT_TRUE(Visited(read));
    EXPECT_TRUE(Visited(read->GetPropertyAt(3)));
}

// An old surface block as its version holds it: mask 0x6, flags 0x1, colour 0xFF102030, the
// property (table, id) and the parameters 2, 3, 4, 5, with version 13's bool.
void WriteOldSurface(cFile& file, uint32_t version, const TestSurface& object,
                     const eSurfacePropertyRef& property, bool localConveyor) {
    cWriteBlock block(file, version);
    object.cObject::Write(file);
    block.WriteU32(0x6);
    block.WriteU32(0x1);
    if (version == 6)
        for (int i = 0; i < 4; ++i) block.WriteFloat(-1.0f);
    block.WriteU32(0xFF102030);
    if (version == 10 || version == 11)
        for (int i = 0; i < 3; ++i) block.WriteFloat(-1.0f);
    if (version >= 12) block << property;
    if (version >= 11)
        for (float f : {2.0f, 3.0f, 4.0f, 5.0f}) block.WriteFloat(f);
    if (version == 13) block.WriteBool(localConveyor);
    block.End();
}

TEST_F(SurfaceTest, SurfaceRecordsAcrossVersions) {
    eSurfacePropertyTable* table = Table();
    const eSurfacePropertyRef property(table, table->GetPropertyAt(1)->m_id);
    TestSurface* source = Make<TestSurface>();
    source->SetName("stone");
    // One row per version, with what its record can supply. Where a row says false, the surface
    // must keep its defaults: multiplier 1, fall speed factor 5, no conveyor and no property.
    struct Case {
        uint32_t version;
        bool hasParams, hasProperty;
    } cases[] = {{6, false, false}, {9, false, false}, {10, false, false},
                 {11, true, false}, {12, true, true},  {13, true, true}};
    WriteFile("srf.bin", [&](cFile& file) {
        for (const Case& k : cases) WriteOldSurface(file, k.version, *source, property, true);
        WriteOldSurface(file, 13, *source, property, false);
        // One version below the accepted range and one above it, both without content. They are
        // last in the file, and each refused read must still get past its block for the next one
        // to work.
        for (uint32_t version : {5u, 15u}) {
            cWriteBlock bad(file, version);
            bad.End();
        }
    });
    cLogCapture log;
    cFile file;
    ASSERT_TRUE(file.Open(PathOf("srf.bin").c_str()));
    std::vector<TestSurface*> read;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.version);
        TestSurface* surface = Make<TestSurface>();
        read.push_back(surface);
        ASSERT_TRUE(surface->Read(file, &m_pool));
        EXPECT_STREQ(surface->GetName(), "stone");
        EXPECT_EQ(surface->GetCollisionMask().Get(), 0x6u);
        // Version 13 keeps the conveyor switch as a separate bool, and the read turns it into flag
        // 0x20: 0x1 | 0x20 = 0x21. The record with false, read after the loop, stays at 0x1.
        EXPECT_EQ(surface->GetFlags(), k.version == 13 ? 0x21u : 0x1u);
        EXPECT_EQ(surface->GetColor().GetPacked(), 0xFF102030u);
        EXPECT_EQ(surface->GetPropertyIndex(), k.hasProperty ? 1 : -1);
        EXPECT_FLOAT_EQ(surface->GetGravityMultiplier(), k.hasParams ? 2.0f : 1.0f);
        EXPECT_FLOAT_EQ(surface->GetMinFallSpeedFactor(), k.hasParams ? 3.0f : 5.0f);
        EXPECT_FLOAT_EQ(surface->GetConveyorHeading(), k.hasParams ? 4.0f : 0.0f);
        EXPECT_FLOAT_EQ(surface->GetConveyorSpeed(), k.hasParams ? 5.0f : 0.0f);
    }
    TestSurface* unflagged = Make<TestSurface>();
    EXPECT_TRUE(unflagged->Read(file, &m_pool));
    EXPECT_EQ(unflagged->GetFlags(), 0x1u);
    TestSurface* refused = Make<TestSurface>();
    EXPECT_FALSE(refused->Read(file, &m_pool));
    EXPECT_FALSE(refused->Read(file, &m_pool));
    file.Close();
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eSurface]. FileVersion: [5/6]"));
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eSurface]. FileVersion: [15/6]"));

    // The version-13 surface is written as version 14, the flag kept only as its bit.
    TestSurface* thirteen = read.back();
    WriteFile("srf14.bin", [&](cFile& out) { thirteen->Write(out); });
    {
        cFile in;
        ASSERT_TRUE(in.Open(PathOf("srf14.bin").c_str()));
        // Opening the block by hand shows the version stored in the file, which the surface's own
        // Read would not reveal.
        cReadBlock block(in, eSurface::VERSION, true);
        EXPECT_EQ(block.GetVersion(), 14u);
    }
    TestSurface* back = Make<TestSurface>();
    ASSERT_TRUE(ReadFile("srf14.bin", *back));
    EXPECT_EQ(back->GetFlags(), 0x21u);
    EXPECT_EQ(back->GetProperty(), thirteen->GetProperty());
    EXPECT_FLOAT_EQ(back->GetConveyorSpeed(), 5.0f);
    // A copy takes every surface field; the visit reaches the property's table.
    TestSurface* copy = Make<TestSurface>();
    copy->CopyFrom(back);
    EXPECT_EQ(copy->GetFlags(), 0x21u);
    EXPECT_EQ(copy->GetCollisionMask().Get(), 0x6u);
    EXPECT_EQ(copy->GetPropertyTable(), table);
    EXPECT_EQ(copy->GetColor().GetPacked(), 0xFF102030u);
    copy->ForEach(0, nullptr, &Collect, 0, 0);
    EXPECT_TRUE(Visited(copy));
    EXPECT_TRUE(Visited(table));
}

TEST_F(SurfaceTest, ANewSurfaceHasTheDefaults) {
    TestSurface* surface = Make<TestSurface>();
    EXPECT_EQ(surface->GetCollisionMask().Get(), 1u);
    EXPECT_EQ(surface->GetFlags(), 0u);
    EXPECT_EQ(surface->GetColor().GetPacked(), 0xFFA0A0A0u);
    EXPECT_EQ(surface->GetPropertyTable(), nullptr);
    EXPECT_EQ(surface->GetPropertyIndex(), -1);
    EXPECT_FALSE(eSurface::Type()->CanCreate()) << "abstract: the game's class is the one made";
    // -1 names every category; masks meet on a shared bit.
    surface->SetCollisionMask(-1);
    EXPECT_EQ(surface->GetCollisionMask().Get(), 0xFFFFFFFFu);
    // 0x6 and 0x2 share bit 0x2, while 0x6 & 0x9 is 0, so the second pair does not meet.
    EXPECT_TRUE(eCollisionMask(0x6).Overlaps(0x2));
    EXPECT_FALSE(eCollisionMask(0x6).Overlaps(0x9));
}

TEST_F(SurfaceTest, SurfaceSetsNameSurfacesByColliderIndex) {
    TestSurface* first = Make<TestSurface>();
    TestSurface* second = Make<TestSurface>();
    eSurfaceSet* source = Make<eSurfaceSet>();
    source->m_surfaces.Add(first);
    // The empty handle holds its place in the list. Surfaces are found by position, so dropping it
    // would give the second surface the index 1 instead of 2.
    source->m_surfaces.Add(cHandleT<eSurface>());
    source->m_surfaces.Add(second);
    WriteFile("ss.bin", [&](cFile& file) { source->Write(file); });
    eSurfaceSet* read = Make<eSurfaceSet>();
    ASSERT_TRUE(ReadFile("ss.bin", *read));
    ASSERT_EQ(read->GetNumSurfaces(), 3);
    EXPECT_EQ(read->GetSurface(0), first);
    EXPECT_EQ(read->GetSurface(1), nullptr);
    EXPECT_EQ(read->GetSurface(2), second);
    EXPECT_EQ(read->GetSurface(3), nullptr);
    EXPECT_EQ(read->GetSurface(-1), nullptr);
    // A gone surface is neither found nor visited.
    delete first;
    EXPECT_EQ(read->GetSurface(0), nullptr);
    read->ForEach(0, nullptr, &Collect, 0, 0);
    EXPECT_TRUE(Visited(read));
    EXPECT_TRUE(Visited(second));
    // Two objects, the set itself and the second surface: the empty handle and the deleted surface
    // must not reach the callback, not even as null.
    EXPECT_EQ(s_visited.size(), 2u);
}

TEST_F(SurfaceTest, SkinsHoldTheirListsByReference) {
    eGeomMtlSet* looks[2] = {Make<eGeomMtlSet>(), Make<eGeomMtlSet>()};
    eSkin* source = Make<eSkin>();
    for (eGeomMtlSet* set : looks) source->m_materialSets.Add(set);
    eSurfaceSet* surfaces = Make<eSurfaceSet>();
    TestSurface* surface = Make<TestSurface>();
    surfaces->m_surfaces.Add(surface);
    WriteFile("skn.bin", [&](cFile& file) {
        source->Write(file);
        // An empty block of version 2 follows the good record, so the second read fails on the
        // version alone.
        cWriteBlock two(file, 2);
        two.End();
    });
    eSkin* read = Make<eSkin>();
    eSkin* refused = Make<eSkin>();
    cLogCapture log;
    {
        cFile file;
        ASSERT_TRUE(file.Open(PathOf("skn.bin").c_str()));
        ASSERT_TRUE(read->Read(file, &m_pool));
        EXPECT_FALSE(refused->Read(file, &m_pool));
    }
    EXPECT_TRUE(log.Contains("Read failed for object of type: [eSkin]. FileVersion: [2/1]"));
    ASSERT_EQ(read->GetNumMaterialSets(), 2);
    EXPECT_EQ(read->GetMaterialSet(1), looks[1]);
    EXPECT_EQ(read->GetNumSurfaceSets(), 0);
    EXPECT_EQ(read->GetSurfaceSet(0), nullptr);
    EXPECT_EQ(read->GetMaterialSet(2), nullptr);
    // A copy names the same sets.
    read->m_surfaceSets.Add(surfaces);
    eSkin* copy = Make<eSkin>();
    copy->CopyFrom(read);
    EXPECT_EQ(copy->GetMaterialSet(0), looks[0]);
    EXPECT_EQ(copy->GetSurfaceSet(0), surfaces);
    EXPECT_EQ(copy->GetSurfaceSet(0)->GetSurface(0), surface);
    // The visit reaches the sets that resolve, and through the surface set its surfaces.
    delete looks[0];
    EXPECT_EQ(copy->GetMaterialSet(0), nullptr);
    copy->ForEach(0, nullptr, &Collect, 0, 0);
    EXPECT_TRUE(Visited(copy));
    EXPECT_TRUE(Visited(looks[1]));
    EXPECT_TRUE(Visited(surfaces));
    EXPECT_TRUE(Visited(surface));
    // The four are the skin, the remaining material set, the surface set and its surface. The
    // exact number shows that nothing was visited twice and that the deleted set was left out.
    EXPECT_EQ(s_visited.size(), 4u);
}

}  // namespace
