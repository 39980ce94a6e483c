/*
 * Feeds text, files and path calls to cXML, then checks the tree through path lookups and through
 * the text written back. XmlDoc gives each document a pool of its own, because a document outside
 * a pool is invalid. Where an error is expected, a log capture is set up before the call that
 * raises it. Written text is the reader's normal form, without whitespace between elements and
 * with empty elements self-closed, so it often differs from the input.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "ccore/cmempool.h"
#include "ccore/cstaticmempool.h"
#include "ccore/cxml.h"
#include "common/logcapture.h"
#include "common/scratchdir.h"

namespace {

// The table of broken texts compares this with the whole recorded message, so it must match the
// assertion text exactly.
const char* const NAME_TOO_LONG = "XML Node/Attribute name exceeds max length.";

// A document made in a pool of its own, as the documents of the game are.
class XmlDoc {
public:
    // The document is built by placement new in memory taken from m_pool, which is what puts it
    // inside a pool. The default size is 1 << 20 = 1048576 bytes; tests of large trees or of a
    // full pool pass their own.
    explicit XmlDoc(uint32_t poolSize = 1 << 20) : m_pool("XML Test", poolSize, 0) {
        void* p = m_pool.GetAllocator()->Alloc(sizeof(cXML), alignof(cXML), cSOURCE_FILE, __LINE__);
        m_pDoc = new (p) cXML;
    }
    ~XmlDoc() {
        // Placement new needs the destructor called by hand and the memory given back separately.
        // Both happen in the body, while m_pool still exists, since members are destroyed after
        // it.
        m_pDoc->~cXML();
        cMemFree(m_pDoc);
    }
    cXML* operator->() { return m_pDoc; }
    cXML& operator*() { return *m_pDoc; }
    cMemPool& Pool() { return m_pool; }
    // The document written back; "<overflow>" when it does not fit 64 KB.
    std::string Text() {
        std::vector<char> buffer(1 << 16);
        return m_pDoc->ToString(buffer.data(), int(buffer.size())) < 0 ? "<overflow>" : buffer.data();
    }

private:
    cStaticMemPool m_pool;
    cXML* m_pDoc;
};

// Nested(2) gives <e><e></e></e>, a single chain in which each element has at most one child.
std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<e>";
    for (int i = 0; i < depth; ++i) text += "</e>";
    return text;
}

// Decoding is the same in both places but writing is not: a quote goes back as &quot; inside an
// attribute value and stays a plain quote in element text.
TEST(Xml, EntitiesRoundTripAndQuotesStayInElementText) {
    XmlDoc doc;
    doc->Parse("<root><child name=\"a&quot;b&amp;c\">say \"hi\" &amp; &lt;x&gt;</child></root>", false);
    ASSERT_TRUE(doc->IsValid());
    EXPECT_STREQ(doc->GetValue("root.child@name"), "a\"b&c");
    EXPECT_STREQ(doc->GetValue("root.child"), "say \"hi\" & <x>");
    EXPECT_EQ(doc.Text(), "<root><child name=\"a&quot;b&amp;c\">say \"hi\" &amp; &lt;x&gt;</child></root>");
}

TEST(Xml, EntityDecodingTable) {
    struct Case {
        const char* text;
        const char* value;
    };
    const Case cases[] = {
        {"&amp;lt;", "&lt;"},  // one entity per ampersand
        {"&foo; & &am", "&foo; & &am"},
        {"&gt;&gt;&quot;", ">>\""},
        {"a &lt", "a &lt"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        XmlDoc doc;
        // Each text is used twice, as attribute value and as element text, so both readers must
        // decode alike. Unknown or unfinished entities stay as written: in the last case the
        // element text a &lt runs straight into the closing tag without its semicolon.
        doc->Parse((std::string("<r v=\"") + c.text + "\">" + c.text + "</r>").c_str(), false);
        EXPECT_STREQ(doc->GetValue("r"), c.value);
        EXPECT_STREQ(doc->GetValue("r@v"), c.value);
    }
}

// Callers can tell an empty value from a missing one: an existing element or attribute without
// text gives an empty string, while a path that names nothing, or a null path, gives null.
TEST(Xml, EmptyElementsAreWrittenSelfClosing) {
    XmlDoc doc;
    doc->Parse("<root>\n  <a/>\n  <b></b>\n  <c x=\"1\" y=\"\" />\n  <d>t</d>\n</root>", false);
    EXPECT_EQ(doc.Text(), "<root><a/><b/><c x=\"1\" y=\"\"/><d>t</d></root>");
    EXPECT_STREQ(doc->GetValue("root.a"), "");  // no text: empty, not null
    EXPECT_EQ(doc->GetValue("root.missing"), nullptr);
    EXPECT_EQ(doc->GetValue("root.a@x"), nullptr);
    EXPECT_STREQ(doc->GetValue("root.c@y"), "");
    EXPECT_EQ(doc->GetValue(nullptr), nullptr);
}

TEST(Xml, IndexedPathsUseTheSameNameList) {
    XmlDoc doc;
    doc->Parse("<root><child>0</child><child>1</child><other/><child>2</child></root>", false);
    EXPECT_STREQ(doc->GetValue("root.child[2]"), "2");
    // Whitespace is skipped before a name and inside the brackets, which is why this path still
    // finds the second child.
    EXPECT_STREQ(doc->GetValue(" root.\tchild[ 1 ]"), "1");
    EXPECT_EQ(doc->GetValue("root .child[1]"), nullptr);  // whitespace after a name is part of it
    EXPECT_STREQ(doc->GetValue("root.child[0]"), "0");
    EXPECT_EQ(doc->GetValue("root.child[3]"), nullptr);
    EXPECT_EQ(doc->GetCount("root.child"), 3);
    EXPECT_EQ(doc->GetCount("root.other"), 1);
    EXPECT_EQ(doc->GetCount("root.none"), 0);
    EXPECT_EQ(doc->GetValue("root.child[1"), nullptr);  // no closing bracket
    cXML::cElement* first = doc->GetRoot()->GetChildren();
    // The list on the first element of a name holds only the later ones: three child elements give
    // a count of 2, and child[2] is entry 1 of the list.
    ASSERT_EQ(first->GetSameNameCount(), 2);
    EXPECT_STREQ(first->GetSameName(1)->GetValue(), "2");
}

// Here the list of equal names belongs to the first item, not to head, the first child. Lookup and
// creation must both find that element first, or the indexes would be off.
TEST(Xml, IndexedLookupWhenTheFirstOfTheNameIsNotTheFirstChild) {
    XmlDoc doc;
    doc->Parse("<root><head/><item>0</item><item>1</item><item>2</item></root>", false);
    EXPECT_STREQ(doc->GetValue("root.item[0]"), "0");
    EXPECT_STREQ(doc->GetValue("root.item[2]"), "2");
    EXPECT_EQ(doc->GetValue("root.item[3]"), nullptr);
    ASSERT_NE(doc->GetNode("root.item[4]", true), nullptr);  // makes items 3 and 4
    EXPECT_STREQ(doc->GetValue("root.item[1]"), "1");
    EXPECT_NE(doc->GetNode("root.item[4]", false), nullptr);
    EXPECT_EQ(doc.Text(), "<root><head/><item>0</item><item>1</item><item>2</item><item/><item/></root>");
}

TEST(Xml, CreatingAnIndexedPathMakesTheMissingElements) {
    XmlDoc doc;
    // Index 2 in an empty document makes root, list and three entries, and returns the last one.
    // The later path entry[4] finds three entries standing and adds two, which gives the count of
    // 5.
    cXML::cNode* node = doc->GetNode("root.list.entry[2]", true);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(doc->GetCount("root.list.entry"), 3);
    EXPECT_EQ(doc->GetNode("root.list.entry[2]", false), node);
    EXPECT_TRUE(doc->SetValue("root.list.entry[1]@id", "x", true));
    EXPECT_TRUE(doc->SetValue("root.list.entry[4]", "five", true));
    EXPECT_EQ(doc->GetCount("root.list.entry"), 5);
    // Without the create flag a missing node makes SetValue fail and leaves the tree alone; the
    // written text below has no such element.
    EXPECT_FALSE(doc->SetValue("root.list.nothing", "v", false));
    EXPECT_TRUE(doc->IsAttribute("root.list.entry[1]@id"));
    EXPECT_FALSE(doc->IsAttribute("root.list.entry[1]"));
    EXPECT_FALSE(doc->IsAttribute("root.list.entry[1]@other"));
    EXPECT_EQ(doc.Text(),
              "<root><list><entry/><entry id=\"x\"/><entry/><entry/><entry>five</entry></list></root>");
    EXPECT_TRUE(doc->IsValid());
}

TEST(Xml, AttributeFilters) {
    XmlDoc doc;
    doc->Parse("<stats><stat id=\"kills\" v=\"3\"/><stat id=\"a&quot;b\" v=\"4\"/></stats>", false);
    EXPECT_STREQ(doc->GetValue("stats.stat[@id=\"kills\"]@v"), "3");
    // The value in a filter is decoded like document text, so a&quot;b matches the stored a"b.
    // Spaces around the equals sign and before the closing bracket are accepted.
    EXPECT_STREQ(doc->GetValue("stats.stat[@id = \"a&quot;b\" ]@v"), "4");
    EXPECT_EQ(doc->GetNode("stats.stat[@id=\"deaths\"]", false), nullptr);
    // No stat matches, so one is made with the filter's attribute already set, and v is added to
    // it. That is why the same filter finds it on the next line.
    EXPECT_TRUE(doc->SetValue("stats.stat[@id=\"deaths\"]@v", "9", true));
    EXPECT_STREQ(doc->GetValue("stats.stat[@id=\"deaths\"]@v"), "9");
    EXPECT_EQ(doc->GetCount("stats.stat"), 3);  // filed in the first one's list
    EXPECT_STREQ(doc->GetValue("stats.stat[2]@id"), "deaths");
}

TEST(Xml, NegativeIndexAsserts) {
    cLogCapture log;
    XmlDoc doc;
    doc->Parse("<r><a/></r>", false);
    // A negative index is refused even with the create flag set: the call returns null and the
    // tree is unchanged.
    EXPECT_EQ(doc->GetNode("r.a[-1]", true), nullptr);
    EXPECT_TRUE(log.Asserted("nIndex >= 0"));
    EXPECT_EQ(doc.Text(), "<r><a/></r>");
}

TEST(Xml, SecondTopLevelElementAssertsAndBecomesASiblingOfTheRoot) {
    cLogCapture log;
    XmlDoc doc;
    EXPECT_NE(doc->GetNode("first", true), nullptr);
    // The assertion does not stop the call. The second element is made and can be found by path,
    // but m_pRoot stays the first one, and writing starts from there.
    EXPECT_NE(doc->GetNode("second.x", true), nullptr);
    EXPECT_TRUE(log.Asserted("m_pRoot == NULL"));
    EXPECT_NE(doc->GetNode("second.x", false), nullptr);
    EXPECT_EQ(doc.Text(), "<first/>");  // siblings of the root are not written
}

TEST(Xml, ToStringNeedsACharacterToSpare) {
    cLogCapture log;
    XmlDoc doc;
    doc->Parse("<a b=\"c\">d</a>", false);
    const std::string text = "<a b=\"c\">d</a>";
    const int length = int(text.size());
    std::vector<char> buffer(length + 8, 'Z');
    // The text has 14 characters. A size of 15 would hold it with its terminator and is still
    // refused; 16 is the smallest that works. On failure the buffer holds an empty string, and the
    // Z at index 15 shows that nothing was written past the given size.
    EXPECT_EQ(doc->ToString(buffer.data(), length + 1), -1);
    EXPECT_STREQ(buffer.data(), "");
    EXPECT_EQ(buffer[length + 1], 'Z');
    EXPECT_TRUE(log.Asserted("gc_bAssertFalse", "cXML:ToString Buffer overflow."));
    // Cleared so that the check for no assertions below covers only the call that succeeds.
    log.Clear();
    EXPECT_EQ(doc->ToString(buffer.data(), length + 2), length);
    EXPECT_EQ(std::string(buffer.data()), text);
    EXPECT_TRUE(log.Assertions().empty());
    EXPECT_EQ(doc->ToString(buffer.data(), 0), -1);
    EXPECT_EQ(doc->ToString(nullptr, 10), -1);
    XmlDoc empty;
    // The same rule holds for an empty document: 0 characters need a size of 2.
    EXPECT_EQ(empty->ToString(buffer.data(), 2), 0);
}

// Only text before the first child counts as the element's text, and its leading whitespace is
// dropped. A closing tag closes the open element whatever its name, so </wrong> ends root here.
TEST(Xml, TextAfterTheFirstChildAndClosingNamesHaveNoEffect) {
    XmlDoc a, b;
    a->Parse("<root>  lead text <x/> trailing <y>in y</y> more </wrong>", false);
    b->Parse("<root>lead text <x/><y>in y</y></root>", false);
    EXPECT_EQ(a.Text(), b.Text());
    EXPECT_STREQ(a->GetValue("root"), "lead text ");  // trailing whitespace of the text is kept
}

TEST(Xml, CommentsInstructionsAndCData) {
    XmlDoc doc;
    // A section replaces the text even after a child, where plain text would be ignored. It ends
    // at the first ]]> sequence, so ]]]]> leaves two brackets in the value. The tree does not
    // remember sections: their content is written back as escaped text.
    doc->Parse(
        "<?xml version=\"1.0\"?>\n<root>text<!-- a -- comment ---><?pi x?><a/>"
        "<![CDATA[<raw> & ]]]]>"
        "<b>old<![CDATA[new <b>]]></b></root>",
        false);
    ASSERT_TRUE(doc->IsValid());
    EXPECT_STREQ(doc->GetValue("root"), "<raw> & ]]");  // a section replaces the element's text
    EXPECT_STREQ(doc->GetValue("root.b"), "new <b>");
    EXPECT_EQ(doc.Text(), "<root>&lt;raw&gt; &amp; ]]<a/><b>new &lt;b&gt;</b></root>");
    XmlDoc leading;
    leading->Parse("<!-- first --><root/>", false);
    EXPECT_EQ(leading->GetRoot(), nullptr);  // only one top-level construct is read
}

TEST(Xml, LongNamesAssertAndAreCut) {
    cLogCapture log;
    XmlDoc doc;
    const std::string name(40, 'n');
    // Both names have 40 characters and are cut to 31. Paths must then use the cut name, and the
    // document remains valid, unlike after a full pool or too deep nesting.
    doc->Parse(("<root><" + name + " " + name + "=\"v\"/></root>").c_str(), false);
    EXPECT_TRUE(log.Asserted("cStrLength( sString ) < MAX_LENGTH", NAME_TOO_LONG));
    cXML::cElement* child = doc->GetRoot()->GetChildren();
    ASSERT_NE(child, nullptr);
    EXPECT_EQ(std::string(child->GetName()), name.substr(0, 31));
    EXPECT_EQ(std::string(child->GetAttributes()->GetName()), name.substr(0, 31));
    EXPECT_STREQ(doc->GetValue(("root." + name.substr(0, 31) + "@" + name.substr(0, 31)).c_str()), "v");
    EXPECT_TRUE(doc->IsValid());
}

TEST(Xml, MergeAddsTheChildrenToTheRoot) {
    cLogCapture log;
    XmlDoc doc;
    doc->Parse("<root a=\"1\"><item>0</item></root>", false);
    // Merged children join the existing list of equal names, so the count rises to 3 and item[2]
    // is the last one read.
    doc->Parse("<root><item>1</item><item>2</item><x/></root>", true);
    EXPECT_TRUE(log.Assertions().empty());
    EXPECT_EQ(doc->GetCount("root.item"), 3);
    EXPECT_STREQ(doc->GetValue("root.item[2]"), "2");
    // A different root name asserts, yet the merge goes ahead. Only the children are taken over:
    // the attribute b and the text t of the second root do not appear in the result.
    doc->Parse("<other b=\"2\">t<item>3</item></other>", true);
    EXPECT_TRUE(log.Asserted("cStrCompare( pRoot->sName, m_pRoot->sName ) == 0"));
    EXPECT_EQ(doc.Text(),
              "<root a=\"1\"><item>0</item><item>1</item><item>2</item><x/><item>3</item></root>");
    EXPECT_EQ(doc->GetCount("root.item"), 4);
    doc->Parse("<fresh/>", false);  // without merging the old tree goes
    EXPECT_EQ(doc.Text(), "<fresh/>");
}

TEST(Xml, NestingBeyondTheLimitStopsTheParse) {
    {
        XmlDoc doc;
        doc->Parse(Nested(cXML::MAX_DEPTH).c_str(), false);
        EXPECT_TRUE(doc->IsValid());
        std::string expected;
        // The innermost element is empty and so self-closed, which leaves MAX_DEPTH - 1 opening
        // and closing tags around it.
        for (int i = 1; i < cXML::MAX_DEPTH; ++i) expected += "<e>";
        expected += "<e/>";
        for (int i = 1; i < cXML::MAX_DEPTH; ++i) expected += "</e>";
        EXPECT_EQ(doc.Text(), expected);
    }
    cLogCapture log;
    XmlDoc doc;
    doc->Parse(Nested(100000).c_str(), false);  // would overflow the stack without the limit
    EXPECT_FALSE(doc->IsValid());
    EXPECT_TRUE(
        log.Contains("cXML: elements nested deeper than 256 levels; the rest is not read", LOG_ERROR));
    int depth = 0;
    // Following first children counts the whole chain. Exactly MAX_DEPTH levels were kept, so
    // stopping the parse does not throw away what was already read.
    for (cXML::cElement* e = doc->GetRoot(); e; e = e->GetChildren()) ++depth;
    EXPECT_EQ(depth, cXML::MAX_DEPTH);
}

TEST(Xml, HostileInputGivesWhatTheRulesSay) {
    // Each text parsed alone: the tree written back, one path's value (null: names nothing), and the
    // one error or assertion it raises (none when empty). The reader does not validate, so what it
    // keeps of a broken text is what its rules give, and the document stays valid.
    const std::string longName(40, 'n');
    // Some rows show the rules at work. A lone < makes an element with an empty name, written as
    // </>. In <a b c d e/> no quote follows b, so the rest of the text becomes its value and the
    // element ends with the input. Reading stops after the first top-level element, so the b after
    // the extra closing tags is not found.
    struct Case {
        std::string text;
        const char* path;
        const char* value;
        std::string written;
        std::string error;
    } cases[] = {
        {"", "a", nullptr, "", ""},
        {"text only", "a", nullptr, "", ""},
        {"<", "a", nullptr, "</>", ""},
        {"<a", "a", "", "<a/>", ""},
        {"<a b", "a@b", "", "<a b=\"\"/>", ""},
        {"<a b=\"x", "a@b", "x", "<a b=\"x\"/>", ""},
        {"<a b=\"x\"", "a@b", "x", "<a b=\"x\"/>", ""},
        {"<a><b>", "a.b", "", "<a><b/></a>", ""},
        {"<a><!--", "a", "", "<a/>", ""},
        {"<a><![CDATA[xx", "a", "xx", "<a>xx</a>", ""},
        {"<a><?x", "a", "", "<a/>", ""},
        {"<?xml", "a", nullptr, "", ""},
        {"</a>", "a", nullptr, "", ""},
        {"<a/", "a", "", "<a/>", ""},
        {"<a>&", "a", "&", "<a>&amp;</a>", ""},
        {"<a>&am", "a", "&am", "<a>&amp;am</a>", ""},
        {"<a b c d e/>", "a@b", " c d e/>", "<a b=\" c d e/&gt;\"/>", ""},
        {"<a></a></a></a><b/>", "b", nullptr, "<a/>", ""},
        {"<a><b/><b/></a>", "a.b[2]", nullptr, "<a><b/><b/></a>", ""},
        {"<a><b/></a>", "a.b[1", nullptr, "<a><b/></a>", ""},
        {"<" + longName + "/>", "nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn", "", "<nnnnnnnnnnnnnnnnnnnnnnnnnnnnnnn/>",
         NAME_TOO_LONG},
        {Nested(cXML::MAX_DEPTH + 1), "e.e", "", "<overflow>",
         "cXML: elements nested deeper than 256 levels"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        cLogCapture log;
        XmlDoc doc;
        doc->Parse(c.text.c_str(), false);
        const char* value = doc->GetValue(c.path);
        // A null here means the path must name nothing, which differs from an empty string, the
        // value of an existing node without text.
        if (c.value) {
            ASSERT_NE(value, nullptr);
            EXPECT_STREQ(value, c.value);
        } else {
            EXPECT_EQ(value, nullptr);
        }
        // In this table <overflow> only marks the row whose written text is not compared.
        if (c.written != "<overflow>") {
            EXPECT_EQ(doc.Text(), c.written);
        }
        // A prefix test: the logged depth error starts with cXML: and the assertion message does
        // not. Of the errors in this table, only the depth error clears the valid flag.
        const bool nested = c.error.rfind("cXML:", 0) == 0;
        EXPECT_EQ(doc->IsValid(), !nested);
        if (c.error.empty()) {
            EXPECT_TRUE(log.Lines().empty());
            EXPECT_TRUE(log.Assertions().empty());
        } else if (nested) {
            EXPECT_TRUE(log.Contains(c.error, LOG_ERROR));
        } else {
            ASSERT_EQ(log.Assertions().size(), 1u);
            EXPECT_EQ(log.Assertions()[0].msg, c.error);
        }
    }
}

// The bound is on elements added, not on the index. item[65539] needs 65540 items, 3 exist, so
// 65537 would be added, one more than 65536; item[65538] would add exactly 65536.
TEST(Xml, PathsThatWouldMakeTooManySiblingsAreRefused) {
    // Three items stand: index 65539 is the first that would add more than the bound.
    struct Case {
        const char* path;
        const char* error;
    } cases[] = {
        {"[222222222]", "cXML: [[222222222]] would add 222222223 elements, more than 65536; nothing made"},
        {"r.item[65539]", "cXML: [item[65539]] would add 65537 elements, more than 65536; nothing made"},
        {"r.item[2].x[99999]@v", "cXML: [x[99999]] would add 100000 elements, more than 65536; nothing made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        cLogCapture log;
        XmlDoc doc;
        doc->Parse("<r><item/><item/><item/></r>", false);
        // Taken after the parse, so the comparison at the end shows that a refused path allocates
        // nothing, not even the elements before the refused one.
        const uint32_t used = doc.Pool().GetAllocator()->GetUsedSize();
        EXPECT_FALSE(doc->SetValue(c.path, "v", true));
        EXPECT_EQ(doc->GetNode(c.path, true), nullptr);
        // SetValue and GetNode each report the refusal once, hence two equal lines.
        EXPECT_EQ(log.Count(c.error), 2);
        EXPECT_EQ(log.Lines().size(), 2u);
        EXPECT_TRUE(log.Assertions().empty());
        EXPECT_TRUE(doc->IsValid());
        EXPECT_EQ(doc.Text(), "<r><item/><item/><item/></r>");  // nothing made
        EXPECT_EQ(doc.Pool().GetAllocator()->GetUsedSize(), used);
    }
    // Below the bound the missing siblings are made as before.
    XmlDoc doc(8 << 20);
    EXPECT_TRUE(doc->SetValue("r.item[4999]", "last", true));
    EXPECT_EQ(doc->GetCount("r.item"), 5000);
}

// Unlike long names, long values are cut without an assertion, to TEXT_BUFFER_SIZE - 1 characters.
// Cutting the attribute does not disturb the element text read after it.
TEST(Xml, LongTextIsCutWithoutReport) {
    cLogCapture log;
    XmlDoc doc(4 << 20);
    const std::string text(40000, 't');
    doc->Parse(("<r v=\"" + text + "\">" + text + "</r>").c_str(), false);
    EXPECT_EQ(std::string(doc->GetValue("r")), text.substr(0, cXML::TEXT_BUFFER_SIZE - 1));
    EXPECT_EQ(std::string(doc->GetValue("r@v")), text.substr(0, cXML::TEXT_BUFFER_SIZE - 1));
    EXPECT_TRUE(log.Assertions().empty());
}

TEST(Xml, NodeValuesLiveInThePool) {
    XmlDoc doc;
    cXML::cNode* node = doc->GetNode("a@b", true);
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->SetValue("text"));
    EXPECT_EQ(cMemPool::GetPool(node), &doc.Pool());
    EXPECT_EQ(cMemPool::GetPool(node->GetValue()), &doc.Pool());
    EXPECT_TRUE(node->SetValue(""));
    // An empty value is stored as null on the node, while the document's GetValue turns it into an
    // empty string. Null therefore means no text on a node but no such node for a path.
    EXPECT_EQ(node->GetValue(), nullptr);
    EXPECT_STREQ(doc->GetValue("a@b"), "");
}

TEST(Xml, FullPoolClearsTheValidFlag) {
    cLogCapture log;
    // 16 KB cannot hold 2000 items with attribute and text, so allocation fails during the parse.
    // The document must report this through its flag.
    XmlDoc doc(16 << 10);
    std::string text = "<r>";
    for (int i = 0; i < 2000; ++i) text += "<item v=\"" + std::to_string(i) + "\">some text</item>";
    text += "</r>";
    doc->Parse(text.c_str(), false);
    EXPECT_FALSE(doc->IsValid());
    // The result is not checked; writing the partly built tree only has to finish.
    doc.Text();
}

TEST(Xml, MissingFileClearsTheValidFlag) {
    cLogCapture log;
    XmlDoc doc;
    doc->Parse("<keep/>", false);
    // The log shows the path with a backslash although it is passed with a slash. The failed load
    // clears the valid flag but leaves the earlier tree in place.
    doc->LoadFile("no_such_dir/no_such_file.xml", true);
    EXPECT_FALSE(doc->IsValid());
    EXPECT_TRUE(log.Contains("cBufferedFile::Failed to open [no_such_dir\\no_such_file.xml]"));
    EXPECT_EQ(doc.Text(), "<keep/>");  // nothing parsed, nothing lost
}

TEST(Xml, DocumentOutsideEveryPoolIsInvalid) {
    cLogCapture log;
    cStaticMemPool keepRingAlive("XML Ring", 4096, 0);
    // The document below lives on the stack, outside this pool. Parsing and creating a path then
    // make nothing, and the root stays null.
    cXML doc;
    EXPECT_TRUE(log.Asserted("pPool != NULL", "XML document must be contained within a pool."));
    EXPECT_FALSE(doc.IsValid());
    doc.Parse("<a/>", false);
    EXPECT_EQ(doc.GetNode("a.b", true), nullptr);
    EXPECT_EQ(doc.GetRoot(), nullptr);
}

std::vector<uint8_t> Utf16(const std::string& text) {
    // Little-endian text: the mark FF FE, then two bytes for each character, low byte first. The
    // cast keeps E9 as U+00E9 where char is signed.
    std::vector<uint8_t> bytes = {0xFF, 0xFE};
    for (char c : text) {
        bytes.push_back(static_cast<uint8_t>(c));
        bytes.push_back(0);
    }
    return bytes;
}

TEST(XmlFile, Utf16WithByteOrderMarkReadsLikeEightBitText) {
    cScratchDir dir;
    const std::string text = "<root a=\"x&quot;\">\n  <item>caf\xE9</item>\n</root>";
    std::vector<uint8_t> wide = Utf16(text);
    wide.push_back('!');  // an odd byte at the end is no whole unit
    const std::string widePath = dir.Write("wide.xml", wide);
    const std::string narrowPath = dir.Write("narrow.xml", std::vector<uint8_t>(text.begin(), text.end()));
    XmlDoc a, b;
    a->LoadFile(widePath.c_str(), false);
    b->LoadFile(narrowPath.c_str(), false);
    EXPECT_TRUE(a->IsValid());
    EXPECT_TRUE(b->IsValid());
    EXPECT_EQ(a.Text(), "<root a=\"x&quot;\"><item>caf\xE9</item></root>");
    EXPECT_EQ(a.Text(), b.Text());
    // Characters above 255 keep their low byte.
    std::vector<uint8_t> high = Utf16("<r>x</r>");
    // Bytes 0 and 1 are the mark and <, r and > fill 2 to 7, so x sits at 8 and 9. The unit
    // becomes 0x0141, whose low byte 0x41 is the letter A.
    high[8] = 'A';
    high[9] = 0x01;  // U+0141 where the x was
    XmlDoc c;
    c->LoadFile(dir.Write("high.xml", high).c_str(), false);
    EXPECT_STREQ(c->GetValue("r"), "A");
}

TEST(XmlFile, LoadMergesIntoTheRoot) {
    cScratchDir dir;
    const std::string more = "<root><b/></root>";
    XmlDoc doc;
    doc->Parse("<root><a/></root>", false);
    doc->LoadFile(dir.Write("more.xml", std::vector<uint8_t>(more.begin(), more.end())).c_str(), true);
    EXPECT_EQ(doc.Text(), "<root><a/><b/></root>");
    const std::string empty;
    doc->LoadFile(dir.Write("empty.xml", {}).c_str(), false);  // an empty file: an empty document
    EXPECT_EQ(doc->GetRoot(), nullptr);
    EXPECT_TRUE(doc->IsValid());
}

TEST(XmlFile, FilesTooLargeForTheirTerminatorAreRefused) {
    cLogCapture log;
    cScratchDir dir;
    const std::string path = dir / "huge.xml";
    // The file is created empty first, because truncate changes the size of an existing file and
    // does not make one.
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    // The size is 4294967280, 16 below 2 to the power of 32, so it still fits in 32 bits. The load
    // must refuse it with an error and clear the valid flag.
    ASSERT_EQ(truncate(path.c_str(), 0xFFFFFFF0ll), 0);  // sparse: no disk space is used
    XmlDoc doc;
    doc->LoadFile(path.c_str(), false);
    EXPECT_FALSE(doc->IsValid());
    EXPECT_TRUE(log.Contains("cXML: [" + path + "] is too large to read (4294967280 bytes)", LOG_ERROR));
}

}  // namespace
