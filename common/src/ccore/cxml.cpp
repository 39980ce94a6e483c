/*
 * Reads XML text into a tree of elements and attributes, finds or creates nodes by path, and
 * writes the tree back as text. Siblings form rings, and an element may also list later siblings
 * of its own name, which speeds up indexed lookups. Names are interned in m_names, so elements can
 * be matched by pointer. Nodes and parsed text sit in blocks that are freed together by
 * DeleteTree, while a value set afterwards has its own allocation, freed by its node. A failed
 * allocation clears m_bValid and leaves what was built so far in place.
 */
#include "ccore/cxml.h"

#include <cstring>

#include "ccore/cassert.h"
#include "ccore/cfilesystem.h"
#include "ccore/clog.h"
#include "ccore/cmemallocator.h"
#include "ccore/cmempool.h"
#include "ccore/cparser.h"
#include "ccore/cstrutil.h"
#include "ccore/ctextwriter.h"

// An assertion whose reported expression is the given text.
#if defined(KG_FINAL)
#define XML_ASSERT(cond, text, msg) ((void)0)
#else
#define XML_ASSERT(cond, text, msg) cASSERT_IMPL(cond, text, msg)
#endif

namespace {

const char* const WS = cParser::WHITESPACE;
// AllocInBlock and NewBlock round sizes to 8 by hand to keep nodes at this alignment, so a change
// here has to be made there too.
constexpr uint32_t XML_NODE_ALIGN = 8;
constexpr uint32_t XML_TEXT_ALIGN = 4;
constexpr int XML_FILTER_VALUE_SIZE = 256;

static_assert(alignof(cXML::cElement) <= XML_NODE_ALIGN, "nodes need a larger alignment");

// The character an '&' stands for: one of the four entities when it follows, else the '&' itself.
char DecodeEntity(cParser& parser) {
    // The cursor is already past the '&'. In "&lt;b" the entity is consumed and '<' returned; in
    // "&copy;" nothing matches, so '&' is returned and "copy;" follows as ordinary text.
    if (parser.MatchString("quot;", nullptr, true)) return '"';
    if (parser.MatchString("amp;", nullptr, true)) return '&';
    if (parser.MatchString("lt;", nullptr, true)) return '<';
    if (parser.MatchString("gt;", nullptr, true)) return '>';
    return '&';
}

// Text up to stop (left under the cursor) or the end, entities decoded; what does not fit in
// size - 1 characters is dropped. The length stored.
int ReadText(cParser& parser, char stop, char* buffer, int size) {
    int length = 0;
    // The stop character is compared before decoding, so an entity such as &quot; can put a quote
    // into a quoted value without ending it. Reading goes on after the buffer is full, which
    // leaves the cursor at stop: with size 4, "abcdef" is stored as "abc".
    for (char c = parser.Peek(); c != stop && c != 0; c = parser.Peek()) {
        parser.GetCharacter();
        if (c == '&') c = DecodeEntity(parser);
        if (length < size - 1) buffer[length++] = c;
    }
    buffer[length] = 0;
    return length;
}

// True when stored holds exactly the first length characters of name (names are short: a plain loop).
bool SameText(const char* stored, const char* name, int length) {
    // A shorter stored name differs at its terminator, so the loop does not run past its end; a
    // longer one fails the final test.
    for (int i = 0; i < length; ++i)
        if (stored[i] != name[i]) return false;
    return stored[length] == 0;
}

void TrimTrailingWhitespace(char* text) {
    int length = cStrLength(text);
    while (length > 0 && cParser::IsCharacterInSet(text[length - 1], WS)) text[--length] = 0;
}

void WriteEscaped(cTextWriter& writer, const char* text, bool bAttribute) {
    // Escapes the characters that DecodeEntity turns back on reading. A double quote is escaped
    // only in attributes, where it would end the value. Null text writes nothing.
    for (; text && *text && !writer.IsFull(); ++text) {
        switch (*text) {
            case '&':
                writer.Append("&amp;");
                break;
            case '<':
                writer.Append("&lt;");
                break;
            case '>':
                writer.Append("&gt;");
                break;
            case '"':
                bAttribute ? writer.Append("&quot;") : writer.Append('"');
                break;
            default:
                writer.Append(*text);
                break;
        }
    }
}

void WriteElement(cTextWriter& writer, const cXML::cElement* element) {
    writer.Append('<').Append(element->GetName());
    if (const cXML::cNode* first = element->GetAttributes()) {
        const cXML::cNode* attribute = first;
        do {
            writer.Append(' ').Append(attribute->GetName()).Append("=\"");
            WriteEscaped(writer, attribute->GetValue(), true);
            writer.Append('"');
            // The ring leads back to first after the last attribute; a full writer ends the walk
            // sooner.
            attribute = attribute->GetNext();
        } while (attribute != first && !writer.IsFull());
    }
    const cXML::cElement* first = element->GetChildren();
    // Empty text is stored as a null value, so an element read from "<a></a>" is written as
    // "<a/>".
    if (first == nullptr && element->GetValue() == nullptr) {
        writer.Append("/>");
        return;
    }
    writer.Append('>');
    // The value is written ahead of the children, in the order ParseContent reads them.
    WriteEscaped(writer, element->GetValue(), false);
    for (const cXML::cNode* child = first; child && !writer.IsFull();) {
        WriteElement(writer, static_cast<const cXML::cElement*>(child));
        child = child->GetNext();
        if (child == first) break;
    }
    writer.Append("</").Append(element->GetName()).Append('>');
}

}  // namespace

// ---- nodes ----

cXML::cNode::cNode(int kind, const char* name)
    : m_nKind(kind), m_bOwnValue(false), m_sName(name), m_sValue(nullptr), m_pNext(this), m_pPrevious(this) {}

cXML::cNode::~cNode() {
    // Text that lies in a document block is not freed here: it goes with the block in DeleteTree.
    if (m_bOwnValue) cMemFree(m_sValue);
}

bool cXML::cNode::SetValue(const char* text) {
    return StoreValue(text, static_cast<size_t>(cStrLength(text)), cMemPool::GetPool(this));
}

bool cXML::cNode::StoreValue(const char* text, size_t length, cMemPool* pool) {
    // The old value is released before the copy is made, so text must not point into it. If the
    // allocation then fails, the node is left without a value.
    SetBlockValue(nullptr);
    if (length == 0) return true;
    cMemAllocator* allocator = pool ? pool->GetAllocator() : nullptr;
    void* copy = allocator ? allocator->Alloc(length + 1, XML_TEXT_ALIGN, cSOURCE_FILE, __LINE__) : nullptr;
    if (copy == nullptr) return false;
    memcpy(copy, text, length);
    static_cast<char*>(copy)[length] = 0;
    m_sValue = static_cast<char*>(copy);
    m_bOwnValue = true;
    return true;
}

// Takes text whose memory the document's blocks hold, or null to clear the value; the node will
// not free it.
void cXML::cNode::SetBlockValue(char* text) {
    if (m_bOwnValue) cMemFree(m_sValue);
    m_sValue = text;
    m_bOwnValue = false;
}

cXML::cElement::cElement(const char* name)
    : cNode(KIND_ELEMENT, name), m_pAttributes(nullptr), m_pChildren(nullptr), m_nSameName(0) {}

cXML::cElement::~cElement() {
    DeleteRing(m_pChildren);
    DeleteRing(m_pAttributes);
}

// The list leaves out the element itself, so index 0 is the second element of the name, the one a
// path calls [1].
cXML::cElement* cXML::cElement::GetSameName(int index) const {
    // clang-format off
    cASSERT(( index >= 0 ) && ( index < m_nSameName ));
    // clang-format on
    if (index < 0 || index >= m_nSameName) return nullptr;
    return m_sameName.GetData()[index];
}

bool cXML::cElement::AddSameName(cElement* element) {
    if (m_nSameName == m_sameName.GetSize()) {
        // The array's size is the capacity and m_nSameName the part in use. Capacity grows 4, 6,
        // 9, 13, so a long run of siblings is not copied at each addition.
        const int capacity = m_nSameName < 4 ? 4 : m_nSameName + m_nSameName / 2;
        m_sameName.SetSize(capacity, nullptr);
        if (m_sameName.GetSize() != capacity) {  // the pool had no room: the array lost its items
            // With the items gone, a count above 0 would let lookups read slots that no longer
            // hold elements.
            m_nSameName = 0;
            return false;
        }
    }
    m_sameName.GetData()[m_nSameName++] = element;
    return true;
}

cXML::cAttribute::cAttribute(const char* name) : cNode(KIND_ATTRIBUTE, name) {}

// ---- names ----

bool cXML::cName::operator<(const cName& other) const { return cStrCompare(m_sText, other.m_sText) < 0; }

int cXML::NameSlot(const char* name, int length) {
    uint32_t hash = 2166136261u;  // FNV-1a
    // The cast keeps the hash of characters above 127 the same whether char is signed or not.
    for (int i = 0; i < length; ++i) hash = (hash ^ static_cast<unsigned char>(name[i])) * 16777619u;
    return static_cast<int>((hash ^ (hash >> 15)) % NAME_CACHE_SIZE);
}

const char* cXML::Intern(const char* name) {
    if (m_pPool == nullptr) return nullptr;
    const int length = cStrLength(name);
    XML_ASSERT(length < MAX_LENGTH, "cStrLength( sString ) < MAX_LENGTH",
               "XML Node/Attribute name exceeds max length.");
    // A name that is too long is cut, so two names that agree in their first MAX_LENGTH - 1
    // characters are stored as one.
    const int kept = length < MAX_LENGTH ? length : MAX_LENGTH - 1;
    const int slot = NameSlot(name, kept);
    // The cache holds one name per slot and is only a shortcut: a name pushed out by another with
    // the same slot is still found in m_names.
    const char* cached = m_apNameCache[slot];
    if (cached && SameText(cached, name, kept)) return cached;
    cName key;
    memcpy(key.m_sText, name, static_cast<size_t>(kept));
    key.m_sText[kept] = 0;
    cNameSet::cIterator it = m_names.Insert(key, false, true);
    if (!it.IsValid()) return nullptr;
    m_apNameCache[slot] = it->m_sText;
    // Nodes keep this pointer into m_names, so an entry has to stay in place for as long as nodes
    // use it.
    return it->m_sText;
}

// Unlike Intern this stores nothing, so looking up unknown paths does not grow m_names. Null means
// that no element can carry the name.
const char* cXML::FindName(const char* name) const {
    const int length = cStrLength(name);
    if (length >= MAX_LENGTH) return nullptr;  // no stored name is that long
    const char* cached = m_apNameCache[NameSlot(name, length)];
    if (cached && SameText(cached, name, length)) return cached;
    cName key;
    memcpy(key.m_sText, name, static_cast<size_t>(length) + 1);
    cNameSet::cIterator it = m_names.Find(key);
    return it.IsValid() ? it->m_sText : nullptr;
}

// ---- the document ----

cXML::cXML()
    : m_pRoot(nullptr),
      m_bValid(true),
      m_pPool(cMemPool::GetPool(this)),
      m_pBlocks(nullptr),
      m_pBlockCursor(nullptr),
      m_pBlockEnd(nullptr),
      m_nNextBlockSize(FIRST_BLOCK_SIZE),
      m_apNameCache{} {
    XML_ASSERT(m_pPool != nullptr, "pPool != NULL", "XML document must be contained within a pool.");
    // Without a pool the object can still be used, but Intern gives null and Parse returns at
    // once, so no node is ever made.
    if (m_pPool == nullptr) m_bValid = false;
    m_names.GetNodeStore().SetPool(m_pPool, cSOURCE_FILE, __LINE__);
}

cXML::~cXML() { DeleteTree(); }

void cXML::DeleteTree() {
    // Destructors run first: the nodes lie inside the blocks, and their own values have to be
    // freed while they can still be read. m_names is kept, so names interned earlier serve the
    // next tree.
    DeleteRing(m_pRoot);
    m_pRoot = nullptr;
    while (cBlock* block = m_pBlocks) {
        m_pBlocks = block->m_pNext;
        cMemFree(block);
    }
    // Two null pointers leave no room, so the next AllocInBlock starts a new block.
    m_pBlockCursor = m_pBlockEnd = nullptr;
    m_nNextBlockSize = FIRST_BLOCK_SIZE;
}

void* cXML::AllocInBlock(size_t size) {
    // Rounded up to a multiple of 8, so 13 becomes 16 and the next piece starts aligned. Pieces
    // are not given back one by one.
    size = (size + 7) & ~size_t(7);
    if (size > static_cast<size_t>(m_pBlockEnd - m_pBlockCursor) && !NewBlock(size)) return nullptr;
    void* p = m_pBlockCursor;
    m_pBlockCursor += size;
    return p;
}

bool cXML::NewBlock(size_t size) {
    const size_t header = (sizeof(cBlock) + 7) & ~size_t(7);
    // With a next size of 256, a request of 600 and an 8-byte header, the size doubles to 1024,
    // while m_nNextBlockSize moves on only to 512.
    size_t blockSize = m_nNextBlockSize;
    while (blockSize < size + header) blockSize *= 2;
    cBlock* block = static_cast<cBlock*>(AllocNode(blockSize, m_pPool, cSOURCE_FILE, __LINE__));
    if (block == nullptr) return false;
    block->m_pNext = m_pBlocks;
    m_pBlocks = block;
    // What was left of the previous block is given up. On a failed allocation this is not reached,
    // and the old block stays in use.
    m_pBlockCursor = reinterpret_cast<char*>(block) + header;
    m_pBlockEnd = reinterpret_cast<char*>(block) + blockSize;
    // Growing sizes keep the number of allocations low for a large document.
    if (m_nNextBlockSize < MAX_BLOCK_SIZE) m_nNextBlockSize *= 2;
    return true;
}

char* cXML::CopyToBlock(const char* text, size_t length) {
    char* copy = static_cast<char*>(AllocInBlock(length + 1));
    if (copy == nullptr) return nullptr;
    memcpy(copy, text, length);
    copy[length] = 0;
    return copy;
}

void* cXML::AllocNode(size_t size, cMemPool* pool, const char* file, int line) {
    cMemAllocator* allocator = pool ? pool->GetAllocator() : nullptr;
    return allocator ? allocator->Alloc(size, XML_NODE_ALIGN, file, line) : nullptr;
}

void cXML::LinkLast(cNode*& first, cNode* node) {
    if (first == nullptr) {
        node->m_pNext = node->m_pPrevious = node;
        first = node;
        return;
    }
    // The last node is the one before first, so appending needs no walk and keeps document order.
    cNode* last = first->m_pPrevious;
    node->m_pPrevious = last;
    node->m_pNext = first;
    last->m_pNext = node;
    first->m_pPrevious = node;
}

void cXML::Unlink(cNode*& first, cNode* node) {
    if (node->m_pNext == node) {
        first = nullptr;
    } else {
        node->m_pPrevious->m_pNext = node->m_pNext;
        node->m_pNext->m_pPrevious = node->m_pPrevious;
        // When the first node leaves, its successor becomes the head; a ring of one was emptied
        // above.
        if (first == node) first = node->m_pNext;
    }
    // The node becomes a ring of one again, ready to be linked elsewhere.
    node->m_pNext = node->m_pPrevious = node;
}

void cXML::DeleteRing(cNode* first) {
    if (first == nullptr) return;
    first->m_pPrevious->m_pNext = nullptr;  // open the ring so the walk ends
    for (cNode* node = first; node;) {
        // Read before the destructor runs, as the node must not be used afterwards.
        cNode* next = node->m_pNext;
        node->~cNode();  // the memory goes with the document's blocks
        node = next;
    }
}

// The name has to be interned already, and the caller links the element into a ring.
cXML::cElement* cXML::NewElement(const char* name) {
    void* place = AllocInBlock(sizeof(cElement));
    if (place == nullptr) {
        m_bValid = false;
        return nullptr;
    }
    return new (place) cElement(name);
}

// Adds without looking for an attribute of that name. GetAttribute looks first, but
// ParseAttributes does not: a name repeated in the text gives two attributes, and lookups return
// the earlier one.
cXML::cAttribute* cXML::NewAttribute(cElement* element, const char* name) {
    const char* interned = Intern(name);
    void* place = interned ? AllocInBlock(sizeof(cAttribute)) : nullptr;
    if (place == nullptr) {
        m_bValid = false;
        return nullptr;
    }
    cAttribute* attribute = new (place) cAttribute(interned);
    LinkLast(element->m_pAttributes, attribute);
    return attribute;
}

void cXML::AddChild(cElement* parent, cElement* child) {
    LinkLast(parent->m_pChildren, child);
    // Only the first child's list is filled here. For children b, b, c, c the first b lists the
    // second, while neither c lists the other; FindElement therefore counts c one by one.
    cElement* first = parent->GetChildren();
    // Names are interned, so equal names are one pointer.
    if (first != child && first->m_sName == child->m_sName && !first->AddSameName(child)) m_bValid = false;
}

// ---- paths ----

namespace {

// One step of a path: a name with an index or an attribute filter.
struct cPathStep {
    char m_sName[cXML::NAME_BUFFER_SIZE];
    // Counted from 0 among siblings of the same name; stays 0 when a filter is given.
    int m_nIndex;
    // The two filter texts are set only when this is true.
    bool m_bFilter;
    char m_sFilterName[cXML::MAX_LENGTH];
    char m_sFilterValue[XML_FILTER_VALUE_SIZE];
};

// Reads the step at the parser; false for an index without its closing bracket.
bool ReadPathStep(cParser& parser, cPathStep& step) {
    // In "list.item[2]@id" the first step ends at the dot; the second reads "item" and index 2,
    // leaving the cursor on '@' for GetNode. A filter is written item[@id="x"].
    const char terminator = parser.Value(step.m_sName, cXML::NAME_BUFFER_SIZE, ".@[", WS);
    step.m_nIndex = 0;
    step.m_bFilter = false;
    if (terminator != '[') return true;
    if (parser.Advance() == '@') {
        parser.GetCharacter();
        parser.Value(step.m_sFilterName, cXML::MAX_LENGTH, " \t\r\n=", WS);
        parser.SkipToCharacter("=", WS);
        parser.SkipToCharacter("\"", WS);
        // Entities are decoded here as in a document, so the filter is compared with the same form
        // of text that parsed attributes hold.
        ReadText(parser, '"', step.m_sFilterValue, XML_FILTER_VALUE_SIZE);
        parser.SkipToCharacter("]", nullptr);
        step.m_bFilter = true;
        return true;
    }
    char indexText[cXML::MAX_LENGTH];
    // A missing bracket makes the whole path fail in GetNode, even with bCreate set.
    if (parser.Value(indexText, cXML::MAX_LENGTH, "]", WS) != ']') return false;
    parser.GetCharacter();
    TrimTrailingWhitespace(indexText);
    step.m_nIndex = cStrToInt(indexText);
    return true;
}

}  // namespace

cXML::cNode* cXML::GetNode(const char* path, bool bCreate) {
    // A path starts with the name of the top-level element, since current is null for the first
    // step. With bCreate each missing step is made on the way, and those already made stay if a
    // later step fails. An empty path gives null.
    if (path == nullptr) return nullptr;
    cParser parser(path, false);
    cElement* current = nullptr;
    cPathStep step;
    while (parser.Peek() != 0) {
        if (!ReadPathStep(parser, step)) return nullptr;
        current =
            GetElement(current, step.m_sName, step.m_nIndex, step.m_bFilter ? step.m_sFilterName : nullptr,
                       step.m_bFilter ? step.m_sFilterValue : nullptr, bCreate);
        if (current == nullptr) return nullptr;
        // An attribute ends the path: its name runs to the end of the text.
        if (parser.Peek() == '@') {
            parser.GetCharacter();
            char attributeName[MAX_LENGTH];
            parser.Value(attributeName, MAX_LENGTH, nullptr, WS);
            return GetAttribute(current, attributeName, bCreate);
        }
        if (parser.SkipToCharacter(".", nullptr) == 0) break;
    }
    return current;
}

cXML::cElement* cXML::GetElement(cElement* parent, const char* name, int index, const char* filterName,
                                 const char* filterValue, bool bCreate) {
    XML_ASSERT(index >= 0, "nIndex >= 0", nullptr);
    if (index < 0) return nullptr;
    cElement* anchor = nullptr;
    int found = 0;
    // No element carries a name that was never stored.
    if (const char* interned = FindName(name)) {
        cNode* first = parent ? parent->m_pChildren : m_pRoot;
        cElement* element = FindElement(first, interned, index, filterName, filterValue, anchor, found);
        if (element) return element;
    }
    if (!bCreate) return nullptr;
    // For index 5 with 2 elements found, 4 are made, indices 2 to 5, and the last is the one asked
    // for. With a filter GetNode passes index 0, so one is made.
    const int count = filterName ? index + 1 : index - found + 1;
    if (count > MAX_NEW_SIBLINGS) {
        // A hostile path would fill the pool one element at a time.
        cLogError("cXML: [%s[%i]] would add %i elements, more than %i; nothing made", name, index, count,
                  MAX_NEW_SIBLINGS);
        return nullptr;
    }
    cElement* last = CreateElements(parent, name, count, anchor);
    // The new element gets the attribute the filter asked for, so the same path finds it next
    // time.
    if (last && filterName) {
        cAttribute* attribute = NewAttribute(last, filterName);
        if (attribute &&
            !attribute->StoreValue(filterValue, static_cast<size_t>(cStrLength(filterValue)), m_pPool))
            m_bValid = false;
    }
    return last;
}

// When nothing matches, anchor and found tell GetElement what to add: anchor is the first element
// of the name, whose list new siblings join, and found is how many exist. With a filter found is
// left alone.
cXML::cElement* cXML::FindElement(cNode* first, const char* interned, int index, const char* filterName,
                                  const char* filterValue, cElement*& anchor, int& found) {
    if (first == nullptr) return nullptr;
    bool bAllNamed = true;  // every candidate so far carries the name
    cNode* node = first;
    do {
        cElement* element = static_cast<cElement*>(node);
        // Moved on before the tests, because continue jumps straight to the loop condition.
        node = node->m_pNext;
        if (element->m_sName != interned) {
            bAllNamed = false;
            continue;
        }
        if (filterName) {
            cAttribute* attribute = GetAttribute(element, filterName, false);
            if (attribute && cStrCompare(attribute->GetValue(), filterValue) == 0) return element;
            if (!anchor) anchor = element;
            continue;
        }
        if (found == index) return element;
        if (!anchor) {
            anchor = element;
            // The first child's list holds every later sibling of its name.
            if (bAllNamed) {
                // Index 0 was returned above, so index is at least 1 here: index 2 is list item 1.
                // The rest of the ring need not be walked.
                if (index - 1 < element->m_nSameName) return element->m_sameName.GetData()[index - 1];
                // The listed siblings plus the anchor itself.
                found = element->m_nSameName + 1;
                return nullptr;
            }
        }
        ++found;  // an anchor that is not the first child has no full list: count on
    } while (node != first);
    return nullptr;
}

cXML::cElement* cXML::CreateElements(cElement* parent, const char* name, int count, cElement* anchor) {
    const char* interned = Intern(name);
    cElement* last = nullptr;
    for (int i = 0; i < count; ++i) {
        cElement* element = interned ? NewElement(interned) : nullptr;
        if (element == nullptr) {
            m_bValid = false;
            return nullptr;
        }
        // With no element of the name yet, the first one made takes the list for those after it.
        if (anchor == nullptr) {
            anchor = element;
        } else if (!anchor->AddSameName(element)) {
            // Not linked into a ring yet, so running the destructor is enough; its memory stays in
            // the block until DeleteTree. Elements made by earlier rounds remain.
            element->~cElement();
            m_bValid = false;
            return nullptr;
        }
        if (parent) {
            LinkLast(parent->m_pChildren, element);
        } else {
            LinkTopLevel(element);
        }
        last = element;
    }
    return last;
}

void cXML::LinkTopLevel(cElement* element) {
    XML_ASSERT(m_pRoot == nullptr, "m_pRoot == NULL", nullptr);
    // LinkLast needs a reference to a cNode pointer, which m_pRoot, a cElement pointer, cannot
    // give; the head goes through a local and back.
    cNode* first = m_pRoot;
    LinkLast(first, element);
    m_pRoot = static_cast<cElement*>(first);
}

cXML::cAttribute* cXML::GetAttribute(cElement* element, const char* name, bool bCreate) {
    if (element == nullptr) return nullptr;
    if (cNode* first = element->m_pAttributes) {
        cNode* node = first;
        do {
            // Compared as text because callers pass names that have not been interned.
            if (cStrCompare(node->m_sName, name) == 0) return static_cast<cAttribute*>(node);
            node = node->m_pNext;
        } while (node != first);
    }
    return bCreate ? NewAttribute(element, name) : nullptr;
}

bool cXML::SetValue(const char* path, const char* text, bool bCreate) {
    cNode* node = GetNode(path, bCreate);
    if (node == nullptr) return false;
    if (node->StoreValue(text, static_cast<size_t>(cStrLength(text)), m_pPool)) return true;
    // Only a failed copy marks the document here; a path that is simply not found returns false
    // and changes nothing.
    m_bValid = false;
    return false;
}

const char* cXML::GetValue(const char* path) {
    cNode* node = GetNode(path, false);
    if (node == nullptr) return nullptr;
    // Null is kept for a path that finds no node; a node without a value still gives a string.
    return node->m_sValue ? node->m_sValue : "";
}

int cXML::GetCount(const char* path) {
    cNode* node = GetNode(path, false);
    // An attribute or a missing node counts as 0. Three b elements at the head of their parent
    // give 1 plus the 2 in the first one's list.
    if (node == nullptr || node->m_nKind != KIND_ELEMENT) return 0;
    return 1 + static_cast<cElement*>(node)->m_nSameName;
}

bool cXML::IsAttribute(const char* path) {
    cNode* node = GetNode(path, false);
    return node != nullptr && node->m_nKind == KIND_ATTRIBUTE;
}

// ---- reading ----

struct cXML::cParseState {
    explicit cParseState(const char* text) : m_parser(text, false) {}
    cParser m_parser;
    // Number of open elements around the cursor, compared with MAX_DEPTH because ParseElement and
    // ParseContent call each other for each level.
    int m_nDepth = 0;
    bool m_bStop = false;  // nothing more is read: the text ended, or the parse failed
    // One pair of buffers serves the whole parse instead of a pair for each level of recursion, so
    // their contents have to be interned or copied before the next name or child is read.
    char m_sName[NAME_BUFFER_SIZE];
    char m_sText[TEXT_BUFFER_SIZE];
};

void cXML::Parse(const char* text, bool bMerge) {
    // The old tree goes before anything is read, so it is lost even when the new text holds no
    // element.
    if (!bMerge) DeleteTree();
    if (m_pPool == nullptr) {
        m_bValid = false;
        return;
    }
    cParseState state(text);
    cParser& parser = state.m_parser;
    if (parser.MatchString("<?", WS, true)) parser.MatchString("?>", nullptr, false);
    cElement* element = ParseElement(state, nullptr);
    if (element == nullptr) return;
    if (m_pRoot == nullptr) {
        m_pRoot = element;
    } else {
        MergeRoot(element);
    }
}

// Moves the children of a second root under the existing one. Children are appended, not combined
// by name: b merged with b and c gives b, b, c. The second root's own attributes and value are
// dropped.
void cXML::MergeRoot(cElement* element) {
    XML_ASSERT(cStrCompare(element->m_sName, m_pRoot->m_sName) == 0,
               "cStrCompare( pRoot->sName, m_pRoot->sName ) == 0", nullptr);
    while (cNode* node = element->m_pChildren) {
        cElement* child = static_cast<cElement*>(node);
        // A node has a single pair of links, so it has to leave its old ring before it joins
        // another. Unlinking the last child sets the pointer to null and ends the loop.
        Unlink(element->m_pChildren, child);
        // The lists are filed again by AddChild against the root's children.
        child->m_sameName.Free();
        child->m_nSameName = 0;
        AddChild(m_pRoot, child);
    }
    // Only the destructor runs: the element's memory belongs to a block that now also holds nodes
    // of the kept tree.
    element->~cElement();
}

cXML::cElement* cXML::ParseElement(cParseState& state, cElement* parent) {
    cParser& parser = state.m_parser;
    if (state.m_bStop) return nullptr;
    if (parser.SkipToCharacter("<", WS) == 0) {
        state.m_bStop = true;
        return nullptr;
    }
    // The cursor stays on the slash, which ends the loop in ParseContent. Null is also returned
    // for markup and at the end of the text; m_bStop tells the last case apart.
    if (parser.Peek() == '/') return nullptr;  // the parent's closing tag
    if (ParseMarkup(state, parent)) return nullptr;
    if (state.m_nDepth >= MAX_DEPTH) {
        cLogError("cXML: elements nested deeper than %i levels; the rest is not read", MAX_DEPTH);
        m_bValid = false;
        state.m_bStop = true;
        return nullptr;
    }
    parser.Value(state.m_sName, NAME_BUFFER_SIZE, " \t\r\n/>", WS);
    parser.SkipCharacters(WS);
    // Interned before ParseAttributes reuses the name buffer.
    const char* name = Intern(state.m_sName);
    cElement* element = name ? NewElement(name) : nullptr;
    if (element == nullptr) {
        m_bValid = false;
        state.m_bStop = true;
        return nullptr;
    }
    ParseAttributes(state, element);
    // Looked at before the skip below moves past it: "<a/>" has no content to read.
    const bool bSelfClosing = parser.Peek() == '/';
    parser.SkipToCharacter(">", nullptr);
    if (!bSelfClosing) {
        ++state.m_nDepth;
        ParseContent(state, element);
        --state.m_nDepth;
    }
    return element;
}

// True means the markup was consumed and no element comes of it; ParseContent then goes on with
// what follows.
bool cXML::ParseMarkup(cParseState& state, cElement* parent) {
    cParser& parser = state.m_parser;
    if (parser.Peek() != '!' && parser.Peek() != '?') return false;  // most tags: no literal to try
    if (parser.MatchString("!--", nullptr, true)) {
        // A comment without its end swallows the rest of the text, so parsing stops.
        if (!parser.MatchString("-->", nullptr, false)) state.m_bStop = true;
        return true;
    }
    if (parser.MatchString("![CDATA[", nullptr, true)) {
        parser.Value(state.m_sText, TEXT_BUFFER_SIZE, cParser::cLiteral("]]>"), nullptr);
        // Takes the place of the text stored before, so "<a>x<![CDATA[y]]></a>" leaves "y". No
        // entities are decoded.
        if (parent) StoreText(parent, state.m_sText, cStrLength(state.m_sText));
        return true;
    }
    if (parser.MatchString("?", nullptr, true)) {
        if (!parser.MatchString("?>", nullptr, false)) state.m_bStop = true;
        return true;
    }
    return false;
}

void cXML::ParseAttributes(cParseState& state, cElement* element) {
    cParser& parser = state.m_parser;
    for (char c = parser.Peek(); c != '/' && c != '>' && c != 0 && !state.m_bStop; c = parser.Peek()) {
        parser.Value(state.m_sName, NAME_BUFFER_SIZE, " \t\r\n=", WS);
        parser.SkipToCharacter("=", nullptr);
        parser.SkipToCharacter("\"", nullptr);
        // Name and value use separate buffers, since both are needed until the attribute is made.
        const int length = ReadText(parser, '"', state.m_sText, TEXT_BUFFER_SIZE);
        cAttribute* attribute = NewAttribute(element, state.m_sName);
        if (attribute == nullptr) {
            state.m_bStop = true;
            return;
        }
        StoreText(attribute, state.m_sText, length);
        parser.SkipToCharacter("\"", nullptr);
        parser.SkipCharacters(WS);
    }
}

void cXML::ParseContent(cParseState& state, cElement* element) {
    cParser& parser = state.m_parser;
    // Leading white space is dropped and trailing white space kept: "<a> x </a>" gives "x " with
    // its last space. Content of white space alone gives no value.
    parser.SkipCharacters(WS);
    // Stored before any child is parsed, because children read their text into the same buffer.
    StoreText(element, state.m_sText, ReadText(parser, '<', state.m_sText, TEXT_BUFFER_SIZE));
    while (!state.m_bStop && parser.Peek() != 0 && parser.Peek() != '/') {
        // The child comes back complete with its own children. Null after a comment or CDATA lets
        // the loop go on.
        if (cElement* child = ParseElement(state, element)) AddChild(element, child);
    }
    parser.SkipToCharacter(">", nullptr);  // the closing tag; its name is not compared
}

void cXML::StoreText(cNode* node, const char* text, int length) {
    char* copy = length > 0 ? CopyToBlock(text, static_cast<size_t>(length)) : nullptr;
    // Running out of memory costs the node its value and marks the document, but parsing
    // continues.
    if (length > 0 && copy == nullptr) m_bValid = false;
    node->SetBlockValue(copy);
}

// ---- writing ----

int cXML::ToString(char* buffer, int size) const {
    if (buffer != nullptr && size > 0) {
        cTextWriter writer(buffer, size);
        writer.Append("");
        if (m_pRoot) WriteElement(writer, m_pRoot);
        // The length without the terminator.
        if (!writer.IsFull()) return static_cast<int>(writer.GetCursor() - buffer);
        // An overflow leaves no half-written document in the buffer; callers tell it by the -1.
        buffer[0] = 0;
    }
    cASSERTFALSE("cXML:ToString Buffer overflow.");
    return -1;
}

// ---- files ----

namespace {

// Largest file the reader takes: its size and the terminator must fit one allocation request.
constexpr uint32_t XML_MAX_FILE_SIZE = 0x7FFFFFFEu;

// UTF-16 little-endian text after its byte-order mark, narrowed in place to the low byte of each
// unit (characters above 255 lose their high byte); the narrow length.
uint32_t NarrowUTF16(char* text, uint32_t size) {
    uint32_t length = 0;
    // The bytes FF FE 41 00 42 00 become "AB" with length 2. The write position stays behind the
    // read position, so working in place is sound, and an odd last byte is ignored.
    for (uint32_t i = 2; i + 1 < size; i += 2) text[length++] = text[i];
    return length;
}

}  // namespace

void cXML::LoadFile(const char* path, bool bMerge) {
    cFileSystemFile* file = cFileSystem::Open(path);
    if (file == nullptr) {
        // A file that cannot be opened leaves the present tree alone, since only Parse deletes it.
        m_bValid = false;
        return;
    }
    const uint32_t size = cFileSystem::GetSize(file);
    cMemAllocator* allocator = m_pPool ? m_pPool->GetAllocator() : nullptr;
    char* text = nullptr;
    if (size > XML_MAX_FILE_SIZE) {
        cLogError("cXML: [%s] is too large to read (%u bytes)", path, size);
    } else if (allocator) {
        // One byte more than the file, for the terminator the parser stops at.
        text = static_cast<char*>(allocator->Alloc(size + 1, XML_TEXT_ALIGN, cSOURCE_FILE, __LINE__));
    }
    if (text == nullptr) {
        cFileSystem::Close(file);
        m_bValid = false;
        return;
    }
    const uint32_t read = cFileSystem::Read(file, text, size);
    XML_ASSERT(read == size, "nRead == nSize", nullptr);
    cFileSystem::Close(file);
    // The count actually read is used from here on, so a short read never exposes unset bytes to
    // the parser.
    uint32_t length = read;
    if (length >= 2 && static_cast<uint8_t>(text[0]) == 0xFF && static_cast<uint8_t>(text[1]) == 0xFE)
        length = NarrowUTF16(text, length);
    text[length] = 0;
    Parse(text, bMerge);
    // The tree keeps no pointer into this buffer: names were interned and values copied to blocks.
    cMemFree(text);
}

#undef XML_ASSERT
