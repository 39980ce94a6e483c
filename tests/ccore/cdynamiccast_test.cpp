/*
 * Tests the casts and copies that rest on the type records of classes. DynamicCast asks the target
 * class for its record and passes an object whose class is the same or derived from it; CopyFrom
 * and TypedCopy go by the same relation to decide whether a source can be copied. cTestProbe
 * counts requests for its record, which shows how often a cast asks.
 */
#include <gtest/gtest.h>

#include "ccore/cdynamiccast.h"
#include "ccore/cnamed.h"
#include "testobjects.h"

namespace {

// A class whose type accessor counts its calls, to show that a null argument never asks for it.
int s_nProbeTypeCalls = 0;

class cTestProbe : public cTestRoot {
public:
    static cType* Type() {
        ++s_nProbeTypeCalls;
        // Runs once: the static local keeps later calls from registering the class again, though
        // they still count.
        static cType* s_pType = cType::Register("cTestProbe", "Probe", TESTTYPE_PROBE, cTestRoot::Type(),
                                                nullptr, nullptr, nullptr, 0);
        return s_pType;
    }
    // Reads the member and not Type(), so an object asked for its class does not raise the
    // counter.
    cType* GetType() const override { return s_pType; }
    explicit cTestProbe(cBase* owner = nullptr) : cTestRoot(owner) {}

    static inline cType* s_pType = nullptr;
};

TEST(DynamicCast, NullGivesNullWithoutTheTypeRecord) {
    cBase* none = nullptr;
    const cBase* constNone = nullptr;
    s_nProbeTypeCalls = 0;
    EXPECT_EQ(DynamicCast<cTestProbe>(none), nullptr);
    EXPECT_EQ(DynamicCast<cTestProbe>(constNone), nullptr);
    EXPECT_EQ(s_nProbeTypeCalls, 0);
    EXPECT_EQ(DynamicCast<cTestLeaf>(none), nullptr);
    EXPECT_EQ(DynamicCast<cBase>(none), nullptr);

    // Fill the member before a probe is cast, as GetType would return null until then, and reset
    // the counter afterwards because this call raises it.
    cTestProbe::s_pType = cTestProbe::Type();
    cTestProbe probe;
    cBase* some = &probe;
    s_nProbeTypeCalls = 0;
    EXPECT_EQ(DynamicCast<cTestProbe>(some), &probe);
    EXPECT_EQ(s_nProbeTypeCalls, 1);
}

TEST(DynamicCast, DerivedObjectsPassBaseAndSiblingsDoNot) {
    cTestLeaf leaf;
    cTestMid mid;
    cTestSibling sibling;
    cNamed named;
    cBase* objects[] = {&leaf, &mid, &sibling, &named};

    cBase* asBase = &leaf;
    EXPECT_EQ(DynamicCast<cTestLeaf>(asBase), &leaf);
    EXPECT_EQ(DynamicCast<cTestMid>(asBase), static_cast<cTestMid*>(&leaf));
    EXPECT_EQ(DynamicCast<cTestRoot>(asBase), static_cast<cTestRoot*>(&leaf));
    EXPECT_EQ(DynamicCast<cTestLeaf>(static_cast<cBase*>(&mid)), nullptr);
    EXPECT_EQ(DynamicCast<cTestMid>(static_cast<cBase*>(&sibling)), nullptr);
    EXPECT_EQ(DynamicCast<cTestSibling>(static_cast<cTestRoot*>(&mid)), nullptr);
    EXPECT_EQ(DynamicCast<cTestRoot>(static_cast<cBase*>(&named)), nullptr);
    EXPECT_EQ(DynamicCast<cNamed>(static_cast<cBase*>(&named)), &named);
    for (cBase* object : objects) EXPECT_EQ(DynamicCast<cBase>(object), object);

    const cBase* constLeaf = &leaf;
    const cTestMid* constMid = DynamicCast<cTestMid>(constLeaf);
    EXPECT_EQ(constMid, static_cast<const cTestMid*>(&leaf));
}

TEST(DynamicCast, TypedCopyCopiesOnlyFromItsOwnClass) {
    cTestMid target;
    target.m_nValue = 1;
    target.m_nMid = 2;

    cTestLeaf leaf;  // derived: its cTestMid part is copied
    leaf.m_nValue = 10;
    leaf.m_nMid = 20;
    target.CopyFrom(&leaf);
    EXPECT_EQ(target.m_nValue, 10);
    EXPECT_EQ(target.m_nMid, 20);

    cTestSibling sibling;
    sibling.m_nValue = 99;
    target.CopyFrom(&sibling);
    target.CopyFrom(nullptr);
    cTestRoot root;
    root.m_nValue = 98;
    // A cTestRoot has no m_nMid to copy, so a source of the base class is refused as a whole and
    // m_nValue keeps 10 too.
    EXPECT_FALSE(TypedCopy(target, &root));
    EXPECT_EQ(target.m_nValue, 10);
    EXPECT_EQ(target.m_nMid, 20);
    EXPECT_TRUE(TypedCopy(target, &target));
}

}  // namespace
