#pragma once
// Objects written as a pack loads them: each in its own file under the folder, in its class's
// directory and named for its GUID ("<folder>/<directory>/<guid>.<extension>"). The writer owns
// the objects it makes (in a pool whose video child takes materials' state blocks) and keeps them
// known by handle until it goes, so that the records it writes reference one another.

#include <sys/stat.h>

#include <new>
#include <string>
#include <vector>

#include "ccore/cfile.h"
#include "ccore/cguid.h"
#include "ccore/cmanager.h"
#include "ccore/cobject.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cwriteblock.h"
#include "eengine/erender/etexturemap.h"
#include "eengine/erender/evideo.h"
#include "etexturewriter.h"

#if !defined(KG_FINAL)
class cObjectFileWriter {
public:
    cObjectFileWriter(const std::string& folder, const char* poolName)
        : m_folder(folder), m_pool(poolName, 0x100000, 0), m_videoPool(poolName, 0x40000, 0) {
        m_pool.AddChild(cGUID(eVideo::VIDEO_POOL_ID_FIRST, eVideo::VIDEO_POOL_ID_SECOND), &m_videoPool);
    }
    ~cObjectFileWriter() {
        // Each leaves the manager as it goes.
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) {
            (*it)->~cObject();
            m_pool.GetAllocator()->Free(*it);
        }
    }
    cObjectFileWriter(const cObjectFileWriter&) = delete;
    cObjectFileWriter& operator=(const cObjectFileWriter&) = delete;

    // A T of the GUID and name, known by handle while the writer lives.
    template <class T>
    T* Make(const cGUID& guid, const std::string& name) {
        T* object = new (m_pool.GetAllocator()->Alloc(sizeof(T), alignof(T), __FILE__, __LINE__)) T();
        object->SetGUID(guid);
        object->SetName(name.c_str());
        cManager::Add(object);
        m_objects.push_back(object);
        return object;
    }
    // The object's own file, as a load reads it: one outer block holding the object-file header and
    // the record; false with the reason in error.
    bool Write(cObject& object, std::string* error) {
        return WriteWith(object, error, [&](cFile& file) { object.Write(file); });
    }
    // The map's record with the image's texels.
    bool WriteTexture(eTextureMap& map, const eImageRGBA& image, std::string* error) {
        return WriteWith(map, error, [&](cFile& file) { eWriteTextureMap(file, map, image); });
    }
    // "<folder>/<directory>/<guid>.<extension>" of the object.
    std::string PathOf(const cObject& object) const {
        char guid[32];
        object.GetGUID().Format(guid, sizeof(guid));
        const cType* type = object.GetType();
        return m_folder + "/" + type->GetDirectory() + "/" + guid + "." + type->GetExtension();
    }

private:
    static constexpr uint32_t OUTER_VERSION = 1;

    template <class F>
    bool WriteWith(cObject& object, std::string* error, F&& write) {
        mkdir(m_folder.c_str(), 0755);
        mkdir((m_folder + "/" + object.GetType()->GetDirectory()).c_str(), 0755);
        const std::string path = PathOf(object);
        cFile file;
        if (!file.Create(path.c_str())) {
            *error = "cannot write " + path;
            return false;
        }
        cWriteBlock outer(file, OUTER_VERSION);
        object.WriteFileHeader(file);
        write(file);
        outer.End();
        file.Close();
        return true;
    }

    std::string m_folder;
    cStaticMemPool m_pool;
    cStaticMemPool m_videoPool;
    std::vector<cObject*> m_objects;
};
#endif
