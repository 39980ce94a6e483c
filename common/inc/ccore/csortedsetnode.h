#pragma once
// A node of a red-black sorted set: the element first, then the parent's
// address with the colour in bit 0 (1 black, 0 red), then the children.
// Setting the parent keeps the colour and setting the colour keeps the parent.

#include <cstdint>
#include <type_traits>
#include <utility>

template <class T>
class cSortedSetNode {
public:
    // A blank node for an owner's node array of a fixed store; the store writes over
    // free nodes, so such arrays only hold elements that need no destructor.
    cSortedSetNode() : m_value(), m_nParentColour(0), m_pLeft(nullptr), m_pRight(nullptr) {
        static_assert(std::is_trivially_destructible_v<T>,
                      "node arrays hold trivially destructible elements");
    }
    // A red node with no parent and no children, its value made from value.
    template <class U>
    explicit cSortedSetNode(U&& value)
        : m_value(std::forward<U>(value)), m_nParentColour(0), m_pLeft(nullptr), m_pRight(nullptr) {}
    cSortedSetNode(const cSortedSetNode&) = delete;
    cSortedSetNode& operator=(const cSortedSetNode&) = delete;

    // The parent, null for the root.
    cSortedSetNode* GetParent() const {
        return reinterpret_cast<cSortedSetNode*>(m_nParentColour & ~uintptr_t(1));
    }
    // Sets the parent, keeping the colour.
    void SetParent(cSortedSetNode* p) {
        m_nParentColour = reinterpret_cast<uintptr_t>(p) | (m_nParentColour & 1);
    }
    // True for a black node.
    bool IsBlack() const { return (m_nParentColour & 1) != 0; }
    // Sets the colour, keeping the parent.
    void SetBlack(bool bBlack) { m_nParentColour = (m_nParentColour & ~uintptr_t(1)) | uintptr_t(bBlack); }

    T m_value;
    uintptr_t m_nParentColour;
    cSortedSetNode* m_pLeft;
    cSortedSetNode* m_pRight;
};
