#pragma once
// A small in-memory XML document: a tree of elements with attributes, read from text or a file,
// queried and built through dotted paths, and written back as compact text.
//
// Paths: steps separated by '.', each an element name with an optional index ("item[2]", 0 the
// first) or attribute filter ("item[@id=\"7\"]"); the first step names the root; a final "@name"
// names an attribute of the last element. Whitespace before a step, '=', the quote and ']' is
// skipped; whitespace after a name is part of it. An index counts the children of that name: the
// first child's same-name list answers directly when the first of the name is the first child,
// otherwise the siblings are counted.
//
// The reader covers what such documents use: elements, double-quoted attributes, element text, the
// entities &quot; &amp; &lt; &gt;, comments, processing instructions and CDATA. It does not validate:
// closing-tag names are not compared and text after an element's first child is dropped. Input from
// outside may be hostile: elements nested deeper than MAX_DEPTH end the parse.
//
// All memory comes from the pool that holds the document; names are interned so that equal names
// share one copy. Any failure clears the valid flag, which nothing sets again.

#include <cstddef>
#include <cstdint>

#include "ccore/carray.h"
#include "ccore/csortedset.h"
#include "ccore/csortedsetpoolstore.h"

class cMemPool;

class cXML {
public:
    static constexpr int MAX_LENGTH = 32;  // a name: 31 characters and the terminator
    static constexpr int MAX_DEPTH = 256;  // element nesting the reader accepts
    // Siblings that one path step may make; a larger index is refused with an error.
    static constexpr int MAX_NEW_SIBLINGS = 65536;
    static constexpr int NAME_BUFFER_SIZE = 80;
    static constexpr int TEXT_BUFFER_SIZE = 32768;
    enum eKind : int { KIND_ELEMENT = 0, KIND_ATTRIBUTE = 1 };

    // A node of the tree: an element or an attribute, in a circular ring of siblings.
    class cNode {
    public:
        virtual ~cNode();
        cNode(const cNode&) = delete;
        cNode& operator=(const cNode&) = delete;

        // Frees the old text and keeps a pool copy of a non-empty text; false when that copy fails.
        bool SetValue(const char* text);
        // The text, null when empty.
        const char* GetValue() const { return m_sValue; }
        // The interned name.
        const char* GetName() const { return m_sName; }
        int GetKind() const { return m_nKind; }
        // The next and previous siblings (the node itself when alone).
        cNode* GetNext() const { return m_pNext; }
        cNode* GetPrevious() const { return m_pPrevious; }

        // Nodes are made in the document's blocks and go with them: deleting one only destroys it.
        static void* operator new(size_t, void* place) noexcept { return place; }
        static void operator delete(void*) {}

    protected:
        cNode(int kind, const char* name);

    private:
        friend class cXML;
        // Keeps a copy of text in the pool; frees the old text if it was the node's own.
        bool StoreValue(const char* text, size_t length, cMemPool* pool);
        // Points the node at a text in the document's blocks.
        void SetBlockValue(char* text);

        int m_nKind;
        bool m_bOwnValue;  // the text is a pool block of its own, not part of the document's blocks
        const char* m_sName;
        char* m_sValue;
        cNode* m_pNext;
        cNode* m_pPrevious;
    };

    // An element: attributes, child elements, and the list of later siblings of its name.
    class cElement : public cNode {
    public:
        explicit cElement(const char* name);
        // Deletes the children, the attributes and the same-name list (not the siblings in it).
        ~cElement() override;

        // The first attribute and first child, null when there are none.
        cNode* GetAttributes() const { return m_pAttributes; }
        cElement* GetChildren() const { return static_cast<cElement*>(m_pChildren); }
        // Later siblings that carry this element's name, in the order they were filed.
        int GetSameNameCount() const { return m_nSameName; }
        cElement* GetSameName(int index) const;

    private:
        friend class cXML;
        bool AddSameName(cElement* element);

        cNode* m_pAttributes;
        cNode* m_pChildren;
        // Grown with spare room, so a long run of same-name children costs no copy per child.
        cArray<cElement*> m_sameName;
        int m_nSameName;
    };

    class cAttribute : public cNode {
    public:
        explicit cAttribute(const char* name);
    };

    // An empty document in the pool that holds it; valid.
    cXML();
    // Deletes the tree, then the names.
    ~cXML();
    cXML(const cXML&) = delete;
    cXML& operator=(const cXML&) = delete;

    // Reads text; without bMerge the old tree goes first, with it the children of the text's root
    // join the root. Failures clear the valid flag.
    void Parse(const char* text, bool bMerge);
    // Parse of a file of 8-bit text or UTF-16 little-endian text with its byte-order mark; a file
    // that cannot be read clears the valid flag.
    void LoadFile(const char* path, bool bMerge);
    // Writes the root element into the buffer; the characters written, or -1 with an empty buffer
    // when they do not fit with a character to spare.
    int ToString(char* buffer, int size) const;

    // The element or attribute the path names, made when missing with bCreate; else null.
    cNode* GetNode(const char* path, bool bCreate);
    // Child index of parent (null: the top level) with the name, or the first whose attribute
    // filterName (when not null) has the text filterValue; made when missing with bCreate, together
    // with the siblings of the name before it. An index that would make more than MAX_NEW_SIBLINGS
    // logs "cXML: [name[index]] would add %i elements, more than %i; nothing made" and gives null.
    cElement* GetElement(cElement* parent, const char* name, int index, const char* filterName,
                         const char* filterValue, bool bCreate);
    // The element's attribute of the name, made when missing with bCreate; null for a null element.
    cAttribute* GetAttribute(cElement* element, const char* name, bool bCreate);
    // Stores text in the node of the path; false when there is none or storing failed (the latter
    // clears the valid flag).
    bool SetValue(const char* path, const char* text, bool bCreate);
    // The node's text, "" for a node without one, null when the path names nothing.
    const char* GetValue(const char* path);
    // For an element 1 + its same-name list; 0 for an attribute or nothing.
    int GetCount(const char* path);
    // True when the path names an existing attribute.
    bool IsAttribute(const char* path);
    // Appends child to parent's children and files it in the first child's same-name list when it
    // carries that name.
    void AddChild(cElement* parent, cElement* child);
    // Memory for a node from the pool's allocator; null when there is none.
    static void* AllocNode(size_t size, cMemPool* pool, const char* file, int line);

    // False once anything failed.
    bool IsValid() const { return m_bValid; }
    // The root element, null for an empty document.
    cElement* GetRoot() const { return m_pRoot; }
    // The pool that holds the document.
    cMemPool* GetPool() const { return m_pPool; }

private:
    struct cName {
        char m_sText[MAX_LENGTH];
        bool operator<(const cName& other) const;
    };
    // Name nodes come from the document's pool.
    using cNameSet = cSortedSet<cName, cSortedSetPoolStore<cSortedSetNode<cName>>>;
    struct cParseState;
    // Node memory is carved from blocks taken from the pool, so building a tree costs few pool calls;
    // the blocks go back when the tree is deleted.
    struct cBlock {
        cBlock* m_pNext;
    };
    static constexpr size_t FIRST_BLOCK_SIZE = 1024;
    static constexpr size_t MAX_BLOCK_SIZE = 64 * 1024;
    // Recently interned names by a hash, so that the names of a document are mostly found without a
    // walk of the set.
    static constexpr int NAME_CACHE_SIZE = 32;
    static int NameSlot(const char* name, int length);

    // size bytes, 8-aligned, from the document's blocks; null when the pool has no room.
    void* AllocInBlock(size_t size);
    bool NewBlock(size_t size);
    void DeleteTree();
    char* CopyToBlock(const char* text, size_t length);

    // Ring helpers: append at the end, take out, destroy every node.
    static void LinkLast(cNode*& first, cNode* node);
    static void Unlink(cNode*& first, cNode* node);
    static void DeleteRing(cNode* first);

    const char* Intern(const char* name);
    const char* FindName(const char* name) const;
    cElement* NewElement(const char* name);
    cAttribute* NewAttribute(cElement* element, const char* name);
    // The index-th element of the name in the ring at first (or the first that passes the filter);
    // else null, with the first of the name as anchor and the number of the name found so far.
    cElement* FindElement(cNode* first, const char* interned, int index, const char* filterName,
                          const char* filterValue, cElement*& anchor, int& found);
    cElement* CreateElements(cElement* parent, const char* name, int count, cElement* anchor);
    void LinkTopLevel(cElement* element);
    void MergeRoot(cElement* element);

    cElement* ParseElement(cParseState& state, cElement* parent);
    bool ParseMarkup(cParseState& state, cElement* parent);
    void ParseAttributes(cParseState& state, cElement* element);
    void ParseContent(cParseState& state, cElement* element);
    void StoreText(cNode* node, const char* text, int length);

    cElement* m_pRoot;
    bool m_bValid;
    cMemPool* m_pPool;
    cBlock* m_pBlocks;
    char* m_pBlockCursor;
    char* m_pBlockEnd;
    size_t m_nNextBlockSize;
    cNameSet m_names;
    const char* m_apNameCache[NAME_CACHE_SIZE];
};
