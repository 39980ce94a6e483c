#pragma once
// Test helper for heightmap drawing: the video layer of the model-material tests with a scratch
// data root, height files written there, templates built from them with a standard material on
// every tile, and instances.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "ccore/cfilesystem.h"
#include "eengine/emodels/eheightmap.h"
#include "eengine/emodels/eheightmap_pc.h"
#include "eengine/emodels/eheightmaptemplate.h"
#include "eengine/erender/estandardheightmapmtl.h"
#include "eengine/erender/modelmtltestkit.h"

class cHeightmapDrawTest : public cModelMtlTest {
protected:
    void SetUp() override {
        cModelMtlTest::SetUp();
        m_sOldRoot = cFileSystem::GetDataRoot();
        cFileSystem::SetDataRoot(Path("data").c_str());
        std::filesystem::create_directories(Path("data/Heightmaps"));
        m_mapPool.AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &m_mapVideoPool);
        m_pMaterial = Make<eStandardHeightmapMtl>();
    }
    void TearDown() override {
        cFileSystem::SetDataRoot(m_sOldRoot.c_str());
        cModelMtlTest::TearDown();
    }

    // n x n samples, row after row from the file's top, sample (column, row) = height(column, row).
    void WriteHeightFile(const char* name, int n, const std::function<float(int, int)>& height,
                         int bytes = -1) {
        std::vector<float> samples(size_t(n) * n);
        for (int r = 0; r < n; ++r)
            for (int c = 0; c < n; ++c) samples[size_t(r) * n + c] = height(c, r);
        FILE* file =
            std::fopen(Path(("data/Heightmaps/" + std::string(name) + ".raw").c_str()).c_str(), "wb");
        ASSERT_NE(file, nullptr);
        const size_t size = bytes < 0 ? samples.size() * 4 : size_t(bytes);
        std::vector<uint8_t> raw(size, 0);
        std::memcpy(raw.data(), samples.data(), std::min(size, samples.size() * 4));
        std::fwrite(raw.data(), 1, raw.size(), file);
        std::fclose(file);
    }
    // A template of the window (samples a side from the origin) of the named file, every tile drawn
    // with the standard material; not loaded yet.
    eHeightmapTemplate* Template(const char* name, int samples, int x0 = 0, int y0 = 0,
                                 float spacing = 1.0f) {
        eHeightmapTemplate* t = MakeInMapPool<eHeightmapTemplate>();
        t->m_dataName = cName(name);
        t->m_nSamples = uint32_t(samples);
        t->m_nTiles = uint32_t((samples - 1) / 4);
        t->m_nPlatformA = uint32_t(x0);
        t->m_nPlatformB = uint32_t(y0);
        t->m_fSpacing = spacing;
        t->m_tiles.SetSize(int(t->m_nTiles * t->m_nTiles), eHeightmapTile());
        for (int i = 0; i < t->m_tiles.GetSize(); ++i) t->m_tiles[i].hMaterial = m_pMaterial;
        return t;
    }
    eHeightmapTemplate* Loaded(const char* name, int samples, int x0 = 0, int y0 = 0, float spacing = 1.0f) {
        eHeightmapTemplate* t = Template(name, samples, x0, y0, spacing);
        t->LoadHeightFile();
        return t;
    }
    // An object of the maps' pool (large enough for their vertices), with a GUID and a handle.
    template <class T>
    T* MakeInMapPool() {
        T* object = new (m_mapPool.GetAllocator()->Alloc(sizeof(T), alignof(T), "test", __LINE__)) T;
        object->SetGUID(cGUID(0x48E1D000, ++m_nNext));
        cManager::Add(object);
        m_objects.push_back(object);
        return object;
    }
    // A geom of the maps' pool, destroyed after the test.
    eHeightmap* Geom() {
        eHeightmap* geom =
            new (m_mapPool.GetAllocator()->Alloc(sizeof(eHeightmap), alignof(eHeightmap), "test", __LINE__))
                eHeightmap;
        m_objects.push_back(geom);
        return geom;
    }
    eHeightmap* Instance(eHeightmapTemplate* t) {
        eHeightmap* geom = Geom();
        geom->SetTemplate(t->GetHandle(), true);
        geom->Initialize(&m_pool, true);
        return geom;
    }

    cStaticMemPool m_mapPool{"HeightmapTest", 0x100000, 0};
    cStaticMemPool m_mapVideoPool{"HeightmapTestVideo", 0x800000, 0};
    std::string m_sOldRoot;
    eStandardHeightmapMtl* m_pMaterial = nullptr;
};
