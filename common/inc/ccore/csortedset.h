#pragma once
// Red-black tree of unique items ordered by the element's less-than (through
// cCompare). Nodes come from a store chosen per set: a fixed-size allocator
// the owner initialises, one with embedded nodes, a memory pool, or the
// global heap. Erasure is the red-black delete (nodes are relinked, never
// their elements moved), so churn cannot degrade the tree, and clearing
// walks the tree in post-order through the parent links, without a stack.
// A set belongs to one thread at a time.

#include <cstdint>
#include <new>
#include <type_traits>
#include <utility>

#include "ccore/ccompare.h"
#include "ccore/csortedsetheapstore.h"
#include "ccore/csortedsetnode.h"

template <class T, class TStore = cSortedSetHeapStore<cSortedSetNode<T>>>
class cSortedSet {
public:
    using cNode = cSortedSetNode<T>;

    // Position on one element; the end iterator holds null.
    class cIterator {
    public:
        // On the first element, or on the last with bLast; at the end for an empty set.
        explicit cIterator(const cSortedSet& set, bool bLast = false)
            : m_pNode(bLast ? cSortedSet::Rightmost(set.m_pRoot) : cSortedSet::Leftmost(set.m_pRoot)) {}
        // Iterator on a node (null for the end).
        explicit cIterator(cNode* p = nullptr) : m_pNode(p) {}

        // True while the iterator is on an element.
        bool IsValid() const { return m_pNode != nullptr; }
        // The element; only while valid.
        T& Get() const { return m_pNode->m_value; }
        T& operator*() const { return m_pNode->m_value; }
        T* operator->() const { return &m_pNode->m_value; }
        // Moves to the in-order successor (the end after the last element).
        void Next() { m_pNode = cSortedSet::Successor(m_pNode); }
        // The node, null at the end.
        cNode* GetNode() const { return m_pNode; }
        bool operator==(const cIterator& other) const { return m_pNode == other.m_pNode; }

    private:
        cNode* m_pNode;
    };

    // Empty set; the store is default-constructed.
    cSortedSet() : m_pRoot(nullptr), m_nCount(0) {}
    // Clears the set, then the store's own destructor runs.
    ~cSortedSet() { Clear(); }
    cSortedSet(const cSortedSet&) = delete;
    cSortedSet& operator=(const cSortedSet&) = delete;

    // Number of elements.
    int GetSize() const { return m_nCount; }
    // The node store, for the owner to set up (Init of a fixed store, the pool of a pool store).
    TStore& GetNodeStore() { return m_store; }
    // The root node, null when empty.
    cNode* GetRoot() const { return m_pRoot; }

    // Adds elem unless an equal element is present; gives an iterator on the new element.
    // With an equal element: bReplace replaces its value and gives it, else bReturnExisting
    // gives it, else the end. An exhausted node store gives the end and changes nothing.
    // The element is moved in when given as an rvalue (owning, move-only elements).
    template <class U>
    requires std::is_same_v<std::remove_cvref_t<U>, T> cIterator Insert(U&& elem, bool bReplace = false,
                                                                        bool bReturnExisting = false) {
        return InsertImpl(std::forward<U>(elem), bReplace, bReturnExisting);
    }
    cIterator Insert(const T& elem, bool bReplace = false, bool bReturnExisting = false) {
        return InsertImpl(elem, bReplace, bReturnExisting);
    }

    // Iterator on the element equal to elem, or the end.
    cIterator Find(const T& elem) const { return cIterator(FindNode(elem)); }

    // Removes the element equal to elem, if any. The other nodes keep their elements (iterators
    // on them stay valid) and the colours are repaired, so the tree stays balanced.
    void Erase(const T& elem) {
        cNode* n = FindNode(elem);
        if (!n) return;
        Unlink(n);
        DestroyNode(n);
        --m_nCount;
    }

    // Removes every element, returning each node to the store.
    void Clear() {
        cNode* p = m_pRoot ? DescendToLeaf(m_pRoot) : nullptr;
        while (p) {
            cNode* parent = p->GetParent();
            cNode* next = parent;
            if (parent && parent->m_pLeft == p && parent->m_pRight) next = DescendToLeaf(parent->m_pRight);
            DestroyNode(p);
            p = next;
        }
        m_pRoot = nullptr;
        m_nCount = 0;
    }

private:
    template <class U>
    cIterator InsertImpl(U&& elem, bool bReplace, bool bReturnExisting) {
        const T& key = elem;
        cNode* parent = nullptr;
        cNode** link = &m_pRoot;
        while (cNode* p = *link) {
            parent = p;
            const int c = cCompare(key, static_cast<const T&>(p->m_value));
            if (c == 0) return OnEqual(p, std::forward<U>(elem), bReplace, bReturnExisting);
            link = c < 0 ? &p->m_pLeft : &p->m_pRight;
        }
        cNode* n = MakeNode(std::forward<U>(elem));
        if (!n) return cIterator();
        ++m_nCount;
        Attach(n, parent, link);
        Rebalance(n);
        return cIterator(n);
    }

    template <class U>
    cIterator OnEqual(cNode* p, U&& elem, bool bReplace, bool bReturnExisting) {
        if (bReplace) {
            if (__builtin_addressof(p->m_value) != __builtin_addressof(elem)) {
                p->m_value.~T();
                new (__builtin_addressof(p->m_value)) T(std::forward<U>(elem));
            }
            return cIterator(p);
        }
        return cIterator(bReturnExisting ? p : nullptr);
    }

    template <class U>
    cNode* MakeNode(U&& elem) {
        cNode* raw = m_store.Alloc();
        return raw ? new (raw) cNode(std::forward<U>(elem)) : nullptr;
    }
    void DestroyNode(cNode* p) {
        p->~cNode();
        m_store.Free(p);
    }

    cNode* FindNode(const T& elem) const {
        cNode* p = m_pRoot;
        while (p) {
            const int c = cCompare(elem, static_cast<const T&>(p->m_value));
            if (c == 0) break;
            p = c < 0 ? p->m_pLeft : p->m_pRight;
        }
        return p;
    }

    // Hangs n at link, a child slot of parent (or the root slot).
    void Attach(cNode* n, cNode* parent, cNode** link) {
        if (!parent) {
            SetRoot(n);
            return;
        }
        n->SetParent(parent);
        *link = n;
    }
    // Making a node the root clears its parent and colours it black.
    void SetRoot(cNode* n) {
        m_pRoot = n;
        if (!n) return;
        n->SetParent(nullptr);
        n->SetBlack(true);
    }
    // Puts y (null for nothing) in x's place under x's parent (or at the root).
    void Replace(cNode* x, cNode* y) {
        cNode* parent = x->GetParent();
        if (!parent) {
            SetRoot(y);
            return;
        }
        if (y) y->SetParent(parent);
        (parent->m_pLeft == x ? parent->m_pLeft : parent->m_pRight) = y;
    }
    static cNode*& Child(cNode* p, bool bRight) { return bRight ? p->m_pRight : p->m_pLeft; }
    // Rotates at x, its right child rising for bLeft, its left child otherwise.
    void Rotate(cNode* x, bool bLeft) { bLeft ? RotateLeft(x) : RotateRight(x); }

    // Takes n out of the tree: a node with two children trades places with its in-order
    // successor first; when the node that leaves its place is black, the colours are repaired.
    void Unlink(cNode* n) {
        cNode* child;
        cNode* parent;
        bool bBlackGone;
        if (!n->m_pLeft || !n->m_pRight) {
            child = n->m_pLeft ? n->m_pLeft : n->m_pRight;
            parent = n->GetParent();
            bBlackGone = n->IsBlack();
            Replace(n, child);
        } else {
            cNode* next = Leftmost(n->m_pRight);
            child = next->m_pRight;
            bBlackGone = next->IsBlack();
            if (next->GetParent() == n) {
                parent = next;
            } else {
                parent = next->GetParent();
                Replace(next, child);
                next->m_pRight = n->m_pRight;
                next->m_pRight->SetParent(next);
            }
            Replace(n, next);
            next->m_pLeft = n->m_pLeft;
            next->m_pLeft->SetParent(next);
            next->SetBlack(n->IsBlack());
        }
        if (bBlackGone) RepairErase(child, parent);
    }

    // The classic delete repair: x (possibly null) under parent is one black short.
    void RepairErase(cNode* x, cNode* parent) {
        while (x != m_pRoot && !IsRed(x)) {
            const bool bLeft = parent->m_pLeft == x;
            cNode* sibling = Child(parent, bLeft);
            if (IsRed(sibling)) {
                sibling->SetBlack(true);
                parent->SetBlack(false);
                Rotate(parent, bLeft);
                sibling = Child(parent, bLeft);
            }
            if (!IsRed(sibling->m_pLeft) && !IsRed(sibling->m_pRight)) {
                sibling->SetBlack(false);
                x = parent;
                parent = x->GetParent();
                continue;
            }
            if (!IsRed(Child(sibling, bLeft))) {
                Child(sibling, !bLeft)->SetBlack(true);
                sibling->SetBlack(false);
                Rotate(sibling, !bLeft);
                sibling = Child(parent, bLeft);
            }
            sibling->SetBlack(parent->IsBlack());
            parent->SetBlack(true);
            Child(sibling, bLeft)->SetBlack(true);
            Rotate(parent, bLeft);
            x = m_pRoot;
        }
        if (x) x->SetBlack(true);
    }
    void RotateLeft(cNode* x) {
        cNode* y = x->m_pRight;
        x->m_pRight = y->m_pLeft;
        if (y->m_pLeft) y->m_pLeft->SetParent(x);
        Replace(x, y);
        y->m_pLeft = x;
        x->SetParent(y);
    }
    void RotateRight(cNode* x) {
        cNode* y = x->m_pLeft;
        x->m_pLeft = y->m_pRight;
        if (y->m_pRight) y->m_pRight->SetParent(x);
        Replace(x, y);
        y->m_pRight = x;
        x->SetParent(y);
    }

    static bool IsRed(const cNode* p) { return p && !p->IsBlack(); }

    // The classic insert repair after adding the red node n.
    void Rebalance(cNode* n) {
        cNode* parent;
        while ((parent = n->GetParent()) && !parent->IsBlack()) {
            cNode* grand = parent->GetParent();  // a red parent is never the root
            const bool bLeft = grand->m_pLeft == parent;
            cNode* uncle = bLeft ? grand->m_pRight : grand->m_pLeft;
            if (IsRed(uncle)) {
                parent->SetBlack(true);
                uncle->SetBlack(true);
                grand->SetBlack(false);
                n = grand;
                continue;
            }
            if (n == (bLeft ? parent->m_pRight : parent->m_pLeft)) {
                bLeft ? RotateLeft(parent) : RotateRight(parent);
                n = parent;
                parent = n->GetParent();
            }
            parent->SetBlack(true);
            grand->SetBlack(false);
            bLeft ? RotateRight(grand) : RotateLeft(grand);
        }
        m_pRoot->SetBlack(true);
    }

    static cNode* Leftmost(cNode* p) {
        while (p && p->m_pLeft) p = p->m_pLeft;
        return p;
    }
    static cNode* Rightmost(cNode* p) {
        while (p && p->m_pRight) p = p->m_pRight;
        return p;
    }
    static cNode* Successor(cNode* p) {
        if (!p) return nullptr;
        if (p->m_pRight) return Leftmost(p->m_pRight);
        cNode* parent = p->GetParent();
        while (parent && parent->m_pRight == p) {
            p = parent;
            parent = p->GetParent();
        }
        return parent;
    }
    // The first node of a post-order walk of p's subtree: left when possible, else right.
    static cNode* DescendToLeaf(cNode* p) {
        for (;;) {
            if (p->m_pLeft) {
                p = p->m_pLeft;
            } else if (p->m_pRight) {
                p = p->m_pRight;
            } else {
                return p;
            }
        }
    }

    cNode* m_pRoot;
    int32_t m_nCount;
    TStore m_store;
};
