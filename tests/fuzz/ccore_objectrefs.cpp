// Fuzz target: object references and group records over hostile bytes. The input, behind a valid
// header, is written to a scratch file and read into a test factory as a group record of a class
// without own files or with them, as a factory's group list, as a run of references, or as a
// localized reference list; the first input byte chooses, and its top bit makes the file stripped.
// Or the input describes the references of a well-formed group record, which is then damaged in
// one byte.
// Own files of two assets that refer to each other lie under the data root, so references also
// load and nest. Invariants: every object in the groups is registered under its handle with a
// terminated name, and emptying the groups gives back every byte of the pool.
// Runs in CI: 2000

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "../ccore/objecttestclasses.h"
#include "ccore/ccoretypes.h"
#include "ccore/cfile.h"
#include "ccore/cfilesystem.h"
#include "ccore/clog.h"
#include "ccore/creadblock.h"
#include "ccore/cstaticmempool.h"
#include "fuzzinput.h"

namespace {

void Quiet(uint32_t, int, const char*) {}

struct cWorld {
    cWorld() {
        root = FuzzScratchDir("objectrefs");
        input = root + "/input.obj";
        cFileSystem::SetDataRoot(root.c_str());
        factory = NewTestFactory(&pool, cGUID(0xF022, 1));
        things = factory->AddGroup<cTestThingGroup>();
        assets = factory->AddGroup<cTestAssetGroup>();
        extras = factory->AddGroup<cTestExtraGroup>();
        SaveLinkedAssets();
        baseline = pool.GetAllocator()->GetUsedSize();
    }
    // Assets (1, 1) and (2, 2), each referring to the other, saved to their own files.
    void SaveLinkedAssets() {
        auto* a = static_cast<cTestAsset*>(
            assets->CreateObject(cTestAsset::Type(), cGUID(1, 1), &pool, false, false));
        auto* b = static_cast<cTestAsset*>(
            assets->CreateObject(cTestAsset::Type(), cGUID(2, 2), &pool, false, false));
        a->SetName("Left");
        b->SetName("Right");
        a->m_hRef.Set(b);
        b->m_hRef.Set(a);
        for (cTestAsset* asset : {a, b}) {
            asset->SetDirty();
            asset->Save();
        }
        assets->DeleteAll();
    }
    void Empty() {
        int count = 0;
        cGroup** groups = factory->GetGroups(count);
        for (int i = 0; i < count; ++i) groups[i]->DeleteAll();
    }
    static bool Sound(const cGroup* group) {
        for (cObject* o = group->GetFirst(); o; o = group->GetNext(o)) {
            if (o->GetHandle().Get() != o || o->GetOwner() != group) return false;
            if (!std::memchr(o->GetName(), 0, cName::MAX_LENGTH)) return false;
        }
        return true;
    }

    std::string root, input;
    cStaticMemPool pool{"FuzzObjectRefs", 0x80000, 0};
    cTestFactory* factory = nullptr;
    cTestThingGroup* things = nullptr;
    cTestAssetGroup* assets = nullptr;
    cTestExtraGroup* extras = nullptr;
    uint32_t baseline = 0;
};

bool WriteInput(const std::string& path, const uint8_t* data, size_t size, bool stripped) {
    return WriteFuzzObjectFile(path, data, size, stripped);
}

// A well-formed group record whose references the input describes, 6 bytes each: class, version
// and contents bits, GUID, load size, inline contents, and then one byte of the file damaged.
bool WriteStructured(const std::string& path, const uint8_t* data, size_t size, bool stripped) {
    static const int16_t TYPES[] = {TESTTYPE_THING,
                                    TESTTYPE_ASSET,
                                    TESTTYPE_ASSETCHILD,
                                    TESTTYPE_EXTRA,
                                    TESTTYPE_LOOSE,
                                    TESTTYPE_NEVERREGISTERED,
                                    -1,
                                    0};
    cFile file;
    if (!file.Create(path.c_str())) return false;
    {
        cWriteBlock outer(file, 1);
        cWriteBlock group(file, 2);
        for (size_t i = 0; i + 6 <= size && i < 6 * 24; i += 6) {
            const uint8_t* recipe = data + i;
            const int16_t type = TYPES[recipe[0] & 7];
            group.WriteBool(true);
            group.WriteS16(type);
            const int16_t version = type < 0 ? -1 : (recipe[1] & 1) ? 0 : 1;
            group.WriteS16(version);
            if (type < 0) continue;
            group.WriteGUID(cGUID(recipe[2] & 3, (recipe[2] >> 2) & 3));
            if (version > 0) group.WriteU32(recipe[3] * 16u);
            if (!stripped) group.WriteName(cName("Fuzz"));
            group.WriteBool(recipe[1] & 2);
            if (recipe[1] & 4) {
                cTestThing contents;
                contents.SetName("Inline");
                contents.m_nValue = recipe[4];
                contents.Write(file);
            }
        }
        group.WriteBool(false);
    }
    file.Close();
    FILE* f = std::fopen(path.c_str(), "r+b");
    if (!f) return false;
    if (stripped) {
        const uint32_t magic = cFile::MAGICNUMBER_FILE_ALTERNATE;
        std::fwrite(&magic, 4, 1, f);
    }
    if (size >= 2) {
        std::fseek(f, 0, SEEK_END);
        const long length = std::ftell(f);
        const long at = 8 + (data[size - 2] * 7L) % (length > 8 ? length - 8 : 1);
        uint8_t byte = 0;
        std::fseek(f, at, SEEK_SET);
        if (std::fread(&byte, 1, 1, f) == 1) {
            byte ^= data[size - 1];
            std::fseek(f, at, SEEK_SET);
            std::fwrite(&byte, 1, 1, f);
        }
    }
    std::fclose(f);
    return true;
}

void ReadInput(cWorld& world, cFile& file, uint8_t ops) {
    cMemPool* pool = &world.pool;
    switch (ops & 3) {
        case 0:
            world.things->Read(file, pool);
            break;
        case 1:
            world.assets->Read(file, pool);
            break;
        case 2: {
            cReadBlock block(file, 1, true);
            world.factory->ReadGroups(block, pool);
            block.End();
            break;
        }
        default: {
            if (ops & 4) {
                cGroup::ReadLocalizedRefs(file, pool);
                break;
            }
            cReadBlock block(file, 1, true);
            for (int i = 0; i < 32 && block.GetBytesLeft() > 0; ++i) {
                cHandle handle;
                handle.Read(block, pool);
            }
            block.End();
            break;
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool s_bReady = (cLogSetOutput(Quiet), cCoreRegisterTypes(), RegisterObjectTestTypes(), true);
    static cWorld* s_pWorld = new cWorld;  // outlives every input; never torn down
    (void)s_bReady;
    if (size < 1) return 0;
    cWorld& world = *s_pWorld;
    // A structured record is a group's record.
    const uint8_t ops = (data[0] & 0x08) ? static_cast<uint8_t>(data[0] & 0x89) : data[0];
    const bool stripped = (ops & 0x80) != 0;
    if (ops & 0x08) {
        if (!WriteStructured(world.input, data + 1, size - 1, stripped)) return 0;
    } else if (!WriteInput(world.input, data + 1, size - 1, stripped)) {
        return 0;
    }
    {
        cFile file;
        if (!file.Open(world.input.c_str())) std::abort();
        ReadInput(world, file, ops);
        file.Close(true);
    }
    if (!cWorld::Sound(world.things) || !cWorld::Sound(world.assets) || !cWorld::Sound(world.extras))
        std::abort();
    world.Empty();
    if (world.pool.GetAllocator()->GetUsedSize() != world.baseline) std::abort();
    return 0;
}
