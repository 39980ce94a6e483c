#pragma once
// Test helper: objects made in a pool (as objects with arrays must live) and deleted with the
// helper, newest first.

#include <algorithm>
#include <vector>

#include "ccore/cbase.h"
#include "ccore/cmempool.h"
#include "ccore/cnewobject.h"

class cPooledObjects {
public:
    explicit cPooledObjects(cMemPool& pool) : m_pool(pool) {}
    ~cPooledObjects() {
        for (auto it = m_objects.rbegin(); it != m_objects.rend(); ++it) delete *it;
    }
    cPooledObjects(const cPooledObjects&) = delete;
    cPooledObjects& operator=(const cPooledObjects&) = delete;

    template <class T>
    T* New(cBase* owner = nullptr) {
        T* object = static_cast<T*>(cNewObject<T>(&m_pool, owner));
        m_objects.push_back(object);
        return object;
    }
    // Deletes the object (made elsewhere in the pool) with the others.
    void Adopt(cBase* object) { m_objects.push_back(object); }
    // Deletes the object now.
    void Delete(cBase* object) {
        m_objects.erase(std::remove(m_objects.begin(), m_objects.end(), object), m_objects.end());
        delete object;
    }

private:
    cMemPool& m_pool;
    std::vector<cBase*> m_objects;
};
