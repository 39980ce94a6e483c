#pragma once
// What the player sees while the game or a map loads: a small factory with groups of its own, so
// that it shows before and apart from the game's data, naming the dialog to open. At most one
// exists (gcLoadingScreen::Get); it is the factory of the pool that holds it and of that pool's
// video and audio pools.
//
// Type "gcLoadingScreen", "Loading Screen", id 399, parent cFactory, folder "LoadingScreens",
// extension "ls", flags 1. Its record is a version-2 block (1 and 2): the cFactory part, the groups
// (from version 2), the dialog reference.

#include <cstdint>

#include "ccore/cfactory.h"
#include "ccore/chandle.h"

class gcLoadingScreen : public cFactory {
public:
    static constexpr const char* TYPE_DIRECTORY = "LoadingScreens";
    static constexpr const char* TYPE_EXTENSION = "ls";
    static constexpr uint32_t TYPE_FLAGS = 0x1;
    static constexpr uint32_t VERSION = 2;
    static constexpr uint32_t OLDEST = 1;
    static constexpr int NUM_GROUPS = 20;

    static cType* Type();

    // Becomes the loading screen (asserting "s_pLoadingScreen == NULL" when one exists), the
    // factory of its pool and of the pool's video and audio pools, and makes its groups.
    explicit gcLoadingScreen(cBase* owner = nullptr);
    // Deletes the groups; no loading screen any more when this one was it.
    ~gcLoadingScreen() override;
    gcLoadingScreen(const gcLoadingScreen&) = delete;
    gcLoadingScreen& operator=(const gcLoadingScreen&) = delete;

    cType* GetType() const override;
#if !defined(KG_FINAL)
    void Write(cFile& file) const override;
#endif
    bool Read(cFile& file, cMemPool* pool) override;
    // The factory and its groups, then the dialog.
    bool ForEach(uint32_t mark, cBase* parent, cVisitFunc visitor, uintptr_t userValue,
                 uint32_t options) override;
    // Not implemented: asserts "gc_bAssertFalse" with "Not implemented" and copies nothing.
    void CopyFrom(const cBase* source) override;
    cGroup** GetGroups(int& count) const override;

    // The loading screen; null when there is none.
    static gcLoadingScreen* Get() { return s_pLoadingScreen; }

    // A dialog, held as an object of the interface's dialog class (gcUILayer).
    cHandleT<cObject> m_hDialog;

private:
    // The pools the loading screen is the factory of: its own, its video and its audio pool.
    void ForEachPool(void (*apply)(cMemPool* pool, gcLoadingScreen* screen));

    static gcLoadingScreen* s_pLoadingScreen;

    cGroup* m_apGroups[NUM_GROUPS] = {};
};
