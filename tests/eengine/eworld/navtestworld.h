#pragma once
// Test helper for the navigation suites: a pool whose factory holds the nav mesh, path and point
// groups, so that objects made there have handles and their references resolve; meshes built with
// the project's builder; records written by hand to a scratch file.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>

#include <vector>
#include "ccore/cfactory.h"
#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/cmemallocator.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cstreamops.h"
#include "ccore/ctype.h"
#include "ccore/cwriteblock.h"
#include "common/scratchdir.h"
#include "common/testtypeids.h"
#include "eengine/eworld/enavmesh.h"
#include "eengine/eworld/enavposition.h"
#include "eengine/eworld/epath.h"
#include "eengine/eworld/epoint.h"
#include "enavmeshbuilder.h"

class cNavTestFactory : public cFactory {
public:
    static cType* Type() {
        static cType* s_pType = cType::Register("cNavTestFactory", "Nav Test Factory", TESTTYPE_NAV_FIRST,
                                                cFactory::Type(), nullptr, nullptr, nullptr, 0);
        return s_pType;
    }
    cType* GetType() const override { return Type(); }
    explicit cNavTestFactory(cMemPool* pool) : cFactory(nullptr) {
        m_apGroups[0] = New<eNavMeshGroup>(pool);
        m_apGroups[1] = New<ePathGroup>(pool);
        m_apGroups[2] = New<ePointGroup>(pool);
    }
    ~cNavTestFactory() override { DeleteGroups(); }
    void CopyFrom(const cBase*) override {}
    cGroup** GetGroups(int& count) const override {
        count = 3;
        return const_cast<cGroup**>(m_apGroups);
    }

private:
    template <class G>
    G* New(cMemPool* pool) {
        void* memory =
            pool->GetAllocator()->Alloc(sizeof(G), alignof(G) > 4 ? alignof(G) : 4, "test", __LINE__);
        return new (memory) G(this, true);
    }
    cGroup* m_apGroups[3] = {};
};

// A pool with its factory; objects made here are registered and named.
class cNavTestWorld {
public:
    explicit cNavTestWorld(const char* name = "NavTest") : m_pool(name, 0x400000, 0) {
        void* memory = m_pool.GetAllocator()->Alloc(sizeof(cNavTestFactory), 16, "test", __LINE__);
        m_pFactory = new (memory) cNavTestFactory(&m_pool);
        m_pFactory->SetGUID(cGUID(0x4E415654, ++s_nWorlds));
        m_pool.SetFactory(m_pFactory);
    }
    ~cNavTestWorld() {
        m_pool.SetFactory(nullptr);
        delete m_pFactory;
    }
    cNavTestWorld(const cNavTestWorld&) = delete;
    cNavTestWorld& operator=(const cNavTestWorld&) = delete;

    template <class T>
    T* Make(const char* name, uint32_t id = 0) {
        const cGUID guid(0x4E000000u | static_cast<uint32_t>(s_nWorlds), id ? id : ++m_nNext);
        T* object = static_cast<T*>(
            m_pFactory->FindGroup(T::Type())->CreateObject(T::Type(), guid, &m_pool, false, true));
        if (object) object->SetName(name);
        return object;
    }
    // A mesh built from the input; null when the builder refuses it.
    eNavMesh* Mesh(const char* name, const eNavMeshBuilder::Input& input,
                   const mVector3& origin = mVector3(0.0f, 0.0f, 0.0f)) {
        eNavMesh* mesh = Make<eNavMesh>(name);
        return mesh && eNavMeshBuilder::Build(*mesh, input, origin) ? mesh : nullptr;
    }
    cMemPool* Pool() { return &m_pool; }

private:
    static inline int s_nWorlds = 0;
    cStaticMemPool m_pool;
    cNavTestFactory* m_pFactory = nullptr;
    uint32_t m_nNext = 0;
};

// A scratch object file holding what the writer puts in it.
class cNavScratchFile {
public:
    explicit cNavScratchFile(const char* name = "nav.obj") : m_path(m_dir / name) {}

    void Write(const std::function<void(cFile&)>& writer) {
        cFile file;
        ASSERT_TRUE(file.Create(m_path.c_str()));
        writer(file);
        file.Close();
    }
    // Reads one object's record from the file; the object's Read result.
    bool Read(cBase& object, cMemPool* pool) {
        cFile file;
        if (!file.Open(m_path.c_str())) return false;
        const bool ok = object.Read(file, pool);
        file.Close();
        return ok;
    }
    std::string Bytes() const {
        FILE* f = std::fopen(m_path.c_str(), "rb");
        std::string out;
        if (!f) return out;
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), f)) > 0) out.append(buffer, n);
        std::fclose(f);
        return out;
    }

private:
    cScratchDir m_dir;
    std::string m_path;
};

// The floor the point-location and routing suites share: 16 x 8 unit cells less one, 254
// triangles, with heights that vary across it.
// The floor is centred on the offset (the mesh's origin, say).
inline eNavMeshBuilder::Input NavTestFloor(bool sloped = true,
                                           const mVector3& offset = mVector3(0.0f, 0.0f, 0.0f)) {
    eNavMeshBuilder::Input input = eNavMeshBuilder::Grid(mVector3(-8.0f, -4.0f, 0.0f), 16, 8, 1.0f,
                                                         [](int x, int y) { return x == 15 && y == 7; });
    for (mVector3& v : input.m_verts) {
        if (sloped) v.z = 0.125f * v.x + 0.0625f * ((static_cast<int>(v.y) * 7 + 23) % 5);
        v += offset;
    }
    return input;
}

// The mesh's record, laid out by hand: everything after the cObject part.
struct HandRecord {
    std::vector<uint8_t> tris;  // 8 bytes each
    std::vector<int16_t> verts;
    std::vector<uint8_t> table;
    const eNavMesh* target = nullptr;
    std::vector<uint8_t> portal;  // edge, source, destination
    uint32_t triCount = 0, vertCount = 0, version = 3;

    void Write(cFile& file, const eNavMesh& named) const {
        cWriteBlock block(file, version);
        named.cObject::Write(file);
        block.WriteU32(triCount);
        block.WriteRaw(static_cast<int>(tris.size()), tris.data());
        block.WriteU32(vertCount);
        for (int16_t v : verts) block.WriteS16(v);
        block.WriteU32(static_cast<uint32_t>(table.size()));
        block.WriteRaw(static_cast<int>(table.size()), table.data());
        const float box[9] = {0, 0, 0, 1, 1, 0, 5, 6, 7};  // bounds, then origin
        for (float f : box) block.WriteFloat(f);
        block.WriteU32(portal.empty() ? 0u : 1u);
        if (!portal.empty()) {
            cHandleT<eNavMesh> h(target);
            block << h;
            for (uint8_t b : portal) block.WriteU8(b);
        }
        block.End();
    }
};

// Two triangles over the unit square with a portal on edge 2 of triangle 0.
inline HandRecord TwoTriangles(const eNavMesh* target) {
    HandRecord r;
    r.triCount = 2;
    r.tris = {0, 1, 2, 255, 255, 1, 0x01 | 0x20, 255, 0, 2, 3, 0, 255, 255, 0, 255};
    r.vertCount = 4;
    r.verts = {0, 0, 0, 128, 0, 0, 128, 128, 0, 0, 128, 0};
    // ceil(2 * 2 * 2 / 8) = 1 byte: (0, 1) at bit 2 and (1, 0) at bit 4, both edge 2.
    r.table = {0x02 << 2 | 0x02 << 4};
    r.target = target;
    r.portal = {2, 0, 1};
    return r;
}
