#pragma once
// The seed inputs of the fuzz targets, written by the classes' own Write: an object's record is
// written to a real object file, then cut into the form its target reads back (the file behind its
// header for targets that write the header themselves, or the outer block's version and content for
// those that write the block around the input). kg_fuzzseeds <corpus folder> [target...] writes every
// registered target's seeds into <corpus folder>/<target>.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <type_traits>
#include <vector>

#include "ccore/cnamed.h"
#include "ccore/cnewobject.h"
#include "ccore/cstaticmempool.h"
#include "fuzz/fuzzobjectkinds.h"

class cBase;
class cFile;

using cSeedBytes = std::vector<uint8_t>;

// One target's corpus folder; a failed write is remembered and fails the tool.
class cSeedFolder {
public:
    explicit cSeedFolder(std::string folder) : m_folder(std::move(folder)) {}
    void Add(const std::string& name, const cSeedBytes& bytes);
    bool IsOk() const { return m_bOk; }
    int GetCount() const { return m_nCount; }

private:
    std::string m_folder;
    bool m_bOk = true;
    int m_nCount = 0;
};

// The pool the seeds' objects are made in (objects with arrays must live in one), and an object of
// T made there.
cStaticMemPool& SeedPool();
template <class T>
T* SeedMake(cBase* owner = nullptr) {
    return static_cast<T*>(cNewObject<T>(&SeedPool(), owner));
}

// A scratch object file: the whole file as written by the function.
template <class F>
cSeedBytes WrittenFile(F&& write);
cSeedBytes WrittenFileOf(void (*write)(cFile&, const void*), const void* user);

// The object file the object's Write makes, header and end magic included.
cSeedBytes ObjectFile(const cBase& object);
// The object file without its 8-byte header: what the targets put behind a header of their own.
cSeedBytes ObjectBody(const cBase& object);
// The object's outer block: its version, and its content between the block header and the end magic.
struct cSeedBlock {
    uint32_t version = 0;
    cSeedBytes content;
};
cSeedBlock OuterBlock(const cBase& object);

// The bytes, then the rest.
cSeedBytes Join(std::initializer_list<uint8_t> head, const cSeedBytes& rest);
cSeedBytes Join(const cSeedBytes& head, const cSeedBytes& rest);

// The registry of targets, filled by FUZZ_SEEDS at start-up.
using cSeedFunc = void (*)(cSeedFolder&);
struct cSeedTarget {
    const char* name;
    cSeedFunc write;
};
std::vector<cSeedTarget>& SeedTargets();
struct cSeedRegistration {
    cSeedRegistration(const char* name, cSeedFunc write) { SeedTargets().push_back({name, write}); }
};
#define FUZZ_SEEDS(target)                                                             \
    static void FuzzSeeds_##target(cSeedFolder& seeds);                                \
    static const cSeedRegistration s_fuzzSeeds_##target(#target, &FuzzSeeds_##target); \
    static void FuzzSeeds_##target(cSeedFolder& seeds)

template <class F>
cSeedBytes WrittenFile(F&& write) {
    using T = std::remove_reference_t<F>;
    return WrittenFileOf([](cFile& file, const void* user) { (*static_cast<const T*>(user))(file); }, &write);
}

// One seed of each class of the kinds as made, named "Seed" where it has a name: the kind's byte,
// then the object's body.
template <class Kinds>
void AddEachKindAsMade(cSeedFolder& seeds) {
    FuzzForEachKind<Kinds>([&seeds]<class T>(size_t kind) {
        T* object = SeedMake<T>();
        if constexpr (std::is_base_of_v<cNamed, T>) object->SetName("Seed");
        seeds.Add(std::to_string(kind) + "_" + object->GetType()->GetTypeName(),
                  Join({uint8_t(kind)}, ObjectBody(*object)));
        delete object;
    });
}
