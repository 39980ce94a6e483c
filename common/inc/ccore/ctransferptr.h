#pragma once
// An owning pointer without an owner that moves its object on every copy, for owned objects that
// travel by value through containers: the copy takes the object and the source becomes null, so
// exactly one pointer owns it and it is deleted once. Sets order these pointers by address.

#include <cstdint>

template <class T>
class cTransferPtr {
public:
    // Owns p (null: nothing).
    explicit cTransferPtr(T* p = nullptr) : m_p(p) {}
    // Takes the source's object; the source becomes null.
    cTransferPtr(cTransferPtr& source) : m_p(source.m_p) { source.m_p = nullptr; }
    cTransferPtr(cTransferPtr&& source) : m_p(source.m_p) { source.m_p = nullptr; }
    // Deletes the object.
    ~cTransferPtr() {
        delete m_p;
        m_p = nullptr;
    }

    // Deletes this pointer's object unless the source holds the same one, then takes the source's
    // object; the source becomes null and its object is never deleted. Itself changes nothing.
    cTransferPtr& operator=(cTransferPtr& source) {
        if (&source == this) return *this;
        if (m_p && m_p != source.m_p) delete m_p;
        m_p = source.m_p;
        source.m_p = nullptr;
        return *this;
    }
    cTransferPtr& operator=(cTransferPtr&& source) { return *this = source; }

    // The object; null when there is none.
    T* Get() const { return m_p; }
    // Orders by the objects' addresses (a total order, as std::less gives for pointers).
    bool operator<(const cTransferPtr& other) const {
        return reinterpret_cast<uintptr_t>(m_p) < reinterpret_cast<uintptr_t>(other.m_p);
    }

private:
    T* m_p;
};
