/*
 * Checks the platform's COM layer: creating objects by class id, apartments, reference counts and
 * failures queued by name. The suite registers cTestThing once, and each test then creates it
 * through CoCreateInstance. The object's counter member lets the tests see that no instance is
 * left behind, after a failed creation too.
 */
#include <gtest/gtest.h>

#include <thread>

#include "com/complat.h"
#include "com/objbase.h"

namespace {

constexpr CLSID CLSID_TestThing = {0x4B470001, 0x0001, 0x0001, {'K', 'G', 'T', 'E', 'S', 'T', 'C', '1'}};
constexpr IID IID_ITestThing = {0x4B470002, 0x0001, 0x0001, {'K', 'G', 'T', 'E', 'S', 'T', 'I', '1'}};

struct ITestThing : IUnknown {
    virtual int Answer() = 0;
};

// A class with one extra interface, counted among the live objects.
class cTestThing final : public ITestThing {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override {
        // Answers only its own interface; the base handles IUnknown, unknown ids and a null result
        // pointer.
        if (object && riid == IID_ITestThing) {
            *object = static_cast<ITestThing*>(this);
            AddRef();
            return S_OK;
        }
        return IUnknown::QueryInterface(riid, object);
    }
    ULONG AddRef() override { return ++m_nRefs; }
    ULONG Release() override {
        // The count is kept in a local because the member is gone once the object deletes itself.
        ULONG refs = --m_nRefs;
        if (refs == 0) delete this;
        return refs;
    }
    int Answer() override { return 42; }

private:
    // Starts at 1, the creator's own reference, so a new object needs no AddRef.
    ULONG m_nRefs = 1;
    PlatComObjectCounter m_counter;
};

IUnknown* MakeThing() { return new cTestThing; }

class ComTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { PlatComRegisterClass(CLSID_TestThing, "TestThing", &MakeThing); }
    void TearDown() override { PlatComClearFailures(); }
};

TEST_F(ComTest, CreationNeedsAnApartmentAndAnswersTheInterfaceAsked) {
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_ALL, IID_ITestThing, &object),
              CO_E_NOTINITIALIZED);
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    // A repeated call gives S_FALSE but still counts: the CoUninitialize below takes back one of
    // the two, and the apartment stays open until the end of the test.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_FALSE);
    CoUninitialize();

    ASSERT_EQ(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_INPROC_SERVER, IID_ITestThing, &object),
              S_OK);
    auto* thing = static_cast<ITestThing*>(object);
    EXPECT_EQ(thing->Answer(), 42);
    EXPECT_EQ(PlatComLiveObjectCount(), 1u);

    void* unknown = nullptr;
    EXPECT_EQ(thing->QueryInterface(IID_IUnknown, &unknown), S_OK);
    EXPECT_EQ(unknown, static_cast<IUnknown*>(thing));
    static_cast<IUnknown*>(unknown)->Release();
    const IID other = {1, 2, 3, {4}};
    EXPECT_EQ(thing->QueryInterface(other, &unknown), E_NOINTERFACE);
    EXPECT_EQ(unknown, nullptr);
    EXPECT_EQ(thing->QueryInterface(IID_ITestThing, nullptr), E_POINTER);
    EXPECT_EQ(thing->Release(), 0u);
    EXPECT_EQ(PlatComLiveObjectCount(), 0u);

    // An interface the object lacks leaves no object alive.
    EXPECT_EQ(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_ALL, other, &object), E_NOINTERFACE);
    EXPECT_EQ(PlatComLiveObjectCount(), 0u);
    EXPECT_EQ(CoCreateInstance(other, nullptr, CLSCTX_ALL, IID_IUnknown, &object), REGDB_E_CLASSNOTREG);
    // The refused call opens nothing, so one CoUninitialize is enough to finish.
    EXPECT_EQ(CoInitializeEx(nullptr, 0), RPC_E_CHANGED_MODE);
    CoUninitialize();
}

TEST_F(ComTest, ANamedFailureHitsOnceAndApartmentsArePerThread) {
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK);
    void* object = nullptr;
    PlatFailNextComCall("TestThing");
    EXPECT_EQ(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_ALL, IID_IUnknown, &object), E_FAIL);
    EXPECT_EQ(PlatComLiveObjectCount(), 0u);
    ASSERT_EQ(CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_ALL, IID_IUnknown, &object), S_OK);
    static_cast<IUnknown*>(object)->Release();
    PlatFailNextComCall("Other");
    // A queued failure waits for its own name; asking for another name leaves it in place.
    EXPECT_FALSE(PlatComTakeFailure("TestThing"));
    EXPECT_TRUE(PlatComTakeFailure("Other"));
    // The class id is already taken, so a different name does not help.
    EXPECT_FALSE(PlatComRegisterClass(CLSID_TestThing, "Again", &MakeThing));

    HRESULT elsewhere = S_OK;
    // The new thread has opened no apartment, although this one has. The join comes before the
    // result is read.
    std::thread([&] {
        void* o = nullptr;
        elsewhere = CoCreateInstance(CLSID_TestThing, nullptr, CLSCTX_ALL, IID_IUnknown, &o);
    }).join();
    EXPECT_EQ(elsewhere, CO_E_NOTINITIALIZED);
    CoUninitialize();
}

}  // namespace
