// The XML document model: building it from text, lookups, numbers and edits.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>

#include "resources/DirectoryFileSystem.h"
#include "resources/FileData.h"
#include "resources/FileSystem.h"
#include "resources/XmlAttribute.h"
#include "resources/XmlDocument.h"
#include "resources/XmlNode.h"
#include "tests/support/ProcessorTime.h"
#include "tests/support/TemporaryFolder.h"

namespace {

// Wraps the text in a FileData named "test.xml" whose size is the string's byte count, and owns
// the parsed document.
std::unique_ptr<XmlDocument> parse(const std::string& text) {
    FileData file("test.xml", text.data(), static_cast<uint32_t>(text.size()));
    return std::unique_ptr<XmlDocument>(parseXmlDocument(&file));
}

// The value of the attribute "id" of a node, for telling equal names apart.
std::string idOf(const XmlNode* node) {
    // Returns markers instead of dereferencing null, so a failed lookup prints a readable value.
    if (!node) return "(null)";
    const XmlAttribute* id = node->findAttribute("id");
    return id ? id->value() : "(no id)";
}

}  // namespace

// Entities are decoded in attribute values: &amp; gives "&" and &#65; gives "A". Attributes keep
// source order. The root has no parent and no next sibling.
TEST(XmlDocument, CopiesElementsAttributesAndLinks) {
    auto document = parse(
        "<?xml version=\"1.1\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
        "<demo a=\"1\" b=\"two &amp; three\" a2=\"&#65;\">\n"
        "  <first/>\n  <second x=\"5\"><inner/></second>\n  <third/>\n</demo>\n");
    ASSERT_NE(nullptr, document);
    EXPECT_EQ("1.1", document->version());
    EXPECT_EQ("UTF-8", document->encoding());
    EXPECT_EQ("yes", document->standalone());

    XmlNode* root = document->root();
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(XmlNodeKind::Element, root->kind());
    EXPECT_EQ("demo", root->name());
    EXPECT_EQ("", root->value());
    EXPECT_EQ(nullptr, root->parent());
    EXPECT_EQ(nullptr, root->next());
    ASSERT_EQ(3u, root->attributes().size());
    EXPECT_EQ("a", root->attributes()[0]->name());
    EXPECT_EQ("two & three", root->findAttribute("b")->value());
    EXPECT_EQ("A", root->findAttribute("a2")->value());

    ASSERT_EQ(3, root->childCount());
    const char* names[] = {"first", "second", "third"};
    for (int i = 0; i < 3; ++i) {
        XmlNode* child = root->childAt(i);
        ASSERT_NE(nullptr, child);
        EXPECT_EQ(names[i], child->name());
        EXPECT_EQ(root, child->parent());
        // For the last child, childAt(3) is null, so this one check covers both the sibling links
        // and the end of the chain.
        EXPECT_EQ(root->childAt(i + 1), child->next());
    }
    EXPECT_EQ(nullptr, root->childAt(3));
    // Indexes past either end return null rather than failing.
    EXPECT_EQ(nullptr, root->childAt(-1));
    EXPECT_EQ(root->childAt(1), root->childAt(1)->childAt(0)->parent());
    EXPECT_EQ(nullptr, root->childAt(0)->childAt(0));
}

// Text and comments become child nodes named "xml.text" and "xml.comment", and findElement matches
// those names too. CDATA becomes a Text node whose contents are kept raw, not parsed as markup.
TEST(XmlDocument, TextAndCommentAreNodes) {
    auto document = parse("<p>hello<!--note--><![CDATA[raw <b>]]></p>");
    XmlNode* p = document->root();
    ASSERT_NE(nullptr, p);
    ASSERT_EQ(3, p->childCount());
    EXPECT_EQ(XmlNodeKind::Text, p->childAt(0)->kind());
    EXPECT_EQ("xml.text", p->childAt(0)->name());
    EXPECT_EQ("hello", p->childAt(0)->value());
    EXPECT_EQ(XmlNodeKind::Comment, p->childAt(1)->kind());
    EXPECT_EQ("xml.comment", p->childAt(1)->name());
    EXPECT_EQ("note", p->childAt(1)->value());
    EXPECT_EQ(XmlNodeKind::Text, p->childAt(2)->kind());
    EXPECT_EQ("raw <b>", p->childAt(2)->value());
    EXPECT_EQ(p->childAt(0), p->findElement("xml.text"));
    EXPECT_EQ(p->childAt(1), p->findElement("xml.comment"));
}

// A construct that is neither element, text nor comment still counts as a child, with kind Other
// and an empty name and value.
TEST(XmlDocument, OtherConstructsStayNamelessNodes) {
    auto document = parse("<a><!ELEMENT thing ANY><b/></a>");
    XmlNode* a = document->root();
    ASSERT_NE(nullptr, a);
    ASSERT_EQ(2, a->childCount());
    EXPECT_EQ(XmlNodeKind::Other, a->childAt(0)->kind());
    EXPECT_EQ("", a->childAt(0)->name());
    EXPECT_EQ("", a->childAt(0)->value());
    EXPECT_EQ("b", a->childAt(1)->name());
}

// Without a declaration the version defaults to "1.0". A declaration that lacks version gives an
// empty version, not the default. A declaration after a comment is not read as one, so "2.0" is
// ignored.
TEST(XmlDocument, DeclarationValuesAndDefaults) {
    const struct {
        const char* text;
        const char* version;
        const char* encoding;
        const char* standalone;
    } cases[] = {
        {"<a/>", "1.0", "", ""},
        {"<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><a/>", "1.0", "ISO-8859-1", ""},
        {"<?xml encoding=\"UTF-8\"?><a/>", "", "UTF-8", ""},
        {"<!-- first --><?xml version=\"2.0\"?><a/>", "1.0", "", ""},
    };
    for (const auto& c : cases) {
        auto document = parse(c.text);
        ASSERT_NE(nullptr, document->root()) << c.text;
        EXPECT_EQ(c.version, document->version()) << c.text;
        EXPECT_EQ(c.encoding, document->encoding()) << c.text;
        EXPECT_EQ(c.standalone, document->standalone()) << c.text;
    }
}

// Text without an element still yields a document, and only root() is null. Null input to
// parseXmlDocument gives no document at all.
TEST(XmlDocument, TextWithoutRootElementGivesNullRoot) {
    for (const char* text : {"", "   \n", "just words", "<!-- only a comment -->",
                             "<?xml version=\"1.0\"?>", "</closing>", "<<<"}) {
        auto document = parse(text);
        ASSERT_NE(nullptr, document) << text;
        EXPECT_EQ(nullptr, document->root()) << text;
    }
    // A NUL inside the bytes ends the text; what came before still counts.
    const char withNul[] = "<a x=\"1\"/>\0<b/>";
    // Subtracting 1 drops only the literal's final NUL, so the stated size includes the inner NUL
    // and "<b/>". Parsing still stops at the inner NUL.
    FileData file("nul.xml", withNul, sizeof withNul - 1);
    std::unique_ptr<XmlDocument> document(parseXmlDocument(&file));
    ASSERT_NE(nullptr, document->root());
    EXPECT_EQ("a", document->root()->name());
    EXPECT_EQ(nullptr, parseXmlDocument(nullptr));
}

TEST(XmlDocument, TextEndingInsideAUtf8SequenceIsReadSafely) {
    // Inputs the fuzzer found: a multi-byte lead byte as the last byte makes the
    // parser step over a lone terminating NUL. Whether AddressSanitizer sees
    // the stray read depends on the heap bytes behind the text, so this case
    // guards against the fault coming back rather than proving its absence.
    for (const char* text :
         {"<?xml version=\"1.0\"?><a x=\"*1\"><b>t<!-><c/>g/a\xD6",
          "<?xml\xE9n><\xBC>\xE8<a ><\xE0><j><bt><a>>=\xE2<", "<?xml?><a>\xF0", "<a>\xE2"}) {
        auto document = parse(text);
        ASSERT_NE(nullptr, document) << text;
    }
    // Multi-byte names and values come back byte for byte as written.
    auto document = parse("<caf\xC3\xA9 n=\"\xC3\xA9t\xC3\xA9\"/>");
    ASSERT_NE(nullptr, document->root());
    EXPECT_EQ("caf\xC3\xA9", document->root()->name());
    EXPECT_EQ("\xC3\xA9t\xC3\xA9", document->root()->findAttribute("n")->value());
}

TEST(XmlDocument, MalformedTextKeepsWhatWasParsed) {
    // Parse errors are not reported: the model holds the tree the parser built
    // before it stopped, and only the first top-level element becomes root.
    for (const char* text : {"<a><b>text", "<a><b></c></a>", "<a><b/></a><c/>"}) {
        auto document = parse(text);
        ASSERT_NE(nullptr, document->root()) << text;
        EXPECT_EQ("a", document->root()->name()) << text;
        ASSERT_EQ(1, document->root()->childCount()) << text;
        // In "<a><b/></a><c/>" the second top-level element is dropped.
        EXPECT_EQ("b", document->root()->childAt(0)->name()) << text;
    }
}

// An empty string means the text has no problem. Otherwise it is the phrase naming the first one
// found.
std::string describe(const std::string& text) {
    return describeXmlTextProblem(reinterpret_cast<const uint8_t*>(text.data()), text.size());
}

// Builds count distinct attributes, so only their number can trip a check. For example, 3 gives `
// a0="0" a1="1" a2="2"`.
std::string attributes(int count) {
    std::string text;
    for (int i = 0; i < count; ++i)
        text += " a" + std::to_string(i) + "=\"" + std::to_string(i) + "\"";
    return text;
}

// What keeps text from the parser: nesting deeper than its stack allows, an
// element with so many attributes that the parser's time (the square of
// their number) runs away, and, named for the messages, a repeated attribute.
TEST(XmlTextProblem, NamesWhatKeepsTheTextFromTheParser) {
    // 257 unclosed tags are one more than the depth limit of 256.
    std::string deep;
    for (int i = 0; i < 257; ++i) deep += "<a>";
    // 64 attributes pass and 65 fail, which pins the boundary. The 100-attribute case shows that
    // the message names the offending element, not the root. Repeats are caught across spaces,
    // tabs and either quote style, but the same attribute on two separate elements is no repeat.
    const struct {
        std::string text;
        const char* problem;
    } cases[] = {
        {"<demo><screen x=\"1\" y=\"2\"/></demo>", ""},
        {"<a" + attributes(64) + "/>", ""},
        {"<a" + attributes(65) + "/>", "has more than 64 attributes on <a>"},
        {"<a><screen" + attributes(100) + ">", "has more than 64 attributes on <screen>"},
        {"<screen x=\"640\" y=\"1\" x=\"800\"/>", "repeats the attribute \"x\" on <screen>"},
        {"<s x = '1' x\t=\"2\"/>", "repeats the attribute \"x\" on <s>"},
        // Quoted values, comments, CDATA and text hold no attributes.
        {"<a x=\"a=b=c\" y='x=1 x=2'/>", ""},
        {"<a><!-- x=1 x=2 --><![CDATA[ x=1 x=2 ]]> x=1 x=2 </a>", ""},
        {"<a x=\"1\"/><a x=\"1\"/>", ""},
        {"<a = = = = x=\"1\"/>", ""},  // refused by the parser, not here
        {deep, "nests elements deeper than 256"},
    };
    // The cut to 80 characters keeps failure messages short for the deep and long inputs.
    for (const auto& c : cases) EXPECT_EQ(c.problem, describe(c.text)) << c.text.substr(0, 80);

    // The model of text with too many attributes on one element is empty,
    // like that of text nested too deep; 64 are parsed as usual.
    EXPECT_EQ(nullptr, parse("<a" + attributes(65) + "/>")->root());
    // At the limit all 64 are kept, the last one included.
    auto document = parse("<a" + attributes(64) + "/>");
    ASSERT_NE(nullptr, document->root());
    EXPECT_EQ("63", document->root()->findAttribute("a63")->value());
}

// A megabyte of attributes on one element (what the parser would take
// minutes over) is looked at and refused at once: sixteen times the text
// takes about sixteen times the work, where the parser's square would take
// 256 times.
TEST(XmlTextProblem, TakesTimeInProportionToTheText) {
    // Each row builds its text for a size, so the same shape can be measured at 1 and 16 times its
    // length.
    const struct {
        const char* what;
        std::function<std::string(int)> text;  // for a size from 1 to 16
        const char* problem;
    } rows[] = {
        {"attributes", [](int size) { return "<a" + attributes(5000 * size) + "/>"; },
         "has more than 64 attributes on <a>"},
        {"spaces and equals signs",
         [](int size) {
             // "<a b" is followed by 62500 × size spaces and 6250 × size "= " pairs. At size 16
             // that is 1,000,000 spaces plus 200,000 bytes of pairs, which clears the one-megabyte
             // assertion. This shape reports no problem.
             std::string spaced = "<a b" + std::string(size_t(62500) * size, ' ');
             for (int i = 0; i < 6250 * size; ++i) spaced += "= ";
             return spaced;
         },
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        const std::string small = row.text(1), large = row.text(16);
        ASSERT_GT(large.size(), 1000000u);
        auto look = [&](const std::string& text) {
            return leastProcessorSeconds([&] {
                EXPECT_EQ(row.problem, describe(text));
                // The parser runs only on text expected to be refused, to show that its model is
                // empty. Parsing the accepted shape is left out of the timing.
                if (*row.problem) {
                    EXPECT_EQ(nullptr, parse(text)->root());
                }
            });
        };
        const double smallSeconds = look(small), largeSeconds = look(large);
        // 64 is four times the linear ratio of 16 and a quarter of the quadratic 256. Linear work
        // with some timing noise passes, while square-law work fails.
        EXPECT_LT(largeSeconds, 64 * smallSeconds)
            << smallSeconds << " s for " << small.size() << " bytes, " << largeSeconds << " s for "
            << large.size();
    }
}

// Direct children are checked first, so the direct "c" beats the one nested in b. Then subtrees
// are searched in child order, so "d" in b comes before "d" in e. The search never returns the
// node itself, and names must match case exactly.
TEST(XmlNode, FindElementPrefersDirectChildrenThenSearchesSubtreesInOrder) {
    auto document = parse(
        "<a>"
        "  <b id=\"b\"><c id=\"deep\"/><d id=\"in-b\"/></b>"
        "  <c id=\"direct\"/>"
        "  <e id=\"e\"><d id=\"in-e\"/><x id=\"x-in-e\"/></e>"
        "  <x id=\"outer-x\"><y/></x>"
        "</a>");
    XmlNode* a = document->root();
    ASSERT_NE(nullptr, a);
    EXPECT_EQ("direct", idOf(a->findElement("c")));
    EXPECT_EQ("in-b", idOf(a->findElement("d")));
    EXPECT_EQ("outer-x", idOf(a->findElement("x")));
    EXPECT_EQ("(null)", idOf(a->findElement("a")));  // never the node itself
    EXPECT_EQ("(null)", idOf(a->findElement("C")));  // case counts
    EXPECT_EQ("(null)", idOf(a->findElement("missing")));
    XmlNode* outerX = a->findElement("x");
    // outerX's subtree holds no other x, but its child y is found.
    EXPECT_EQ(nullptr, outerX->findElement("x"));
    EXPECT_NE(nullptr, outerX->findElement("y"));
}

// Lookup is by exact name, so "x" does not match "xx", "X" or the empty name. The first attribute
// added under a name wins. The returned attribute can be edited in place.
TEST(XmlNode, FindAttributeIsExactAndFirstWins) {
    XmlNode node;
    node.addAttribute(new XmlAttribute("x", "lower"));
    node.addAttribute(new XmlAttribute("xx", "double"));
    node.addAttribute(new XmlAttribute("x", "second"));
    EXPECT_EQ("lower", node.findAttribute("x")->value());
    EXPECT_EQ(nullptr, node.findAttribute("X"));
    EXPECT_EQ(nullptr, node.findAttribute(""));
    EXPECT_EQ("double", node.findAttribute("xx")->value());
    node.findAttribute("x")->setValue("changed");
    EXPECT_EQ("changed", node.findAttribute("x")->value());
}

// asInt reads like atoi and asFloat like atof: leading space and a sign are accepted, and reading
// stops at the first character that does not fit. Values past the int range are expected to clamp
// to its limits.
TEST(XmlAttribute, NumbersConvertLikeTheCLibrary) {
    const struct {
        const char* text;
        int asInt;
        double asFloat;
    } cases[] = {
        {"12abc", 12, 12},
        {"abc", 0, 0},
        {" -3", -3, -3},
        {"1e3", 1, 1000},
        {"", 0, 0},
        {"+7", 7, 7},
        {"\t\n 42 ", 42, 42},
        {"3.75", 3, 3.75},
        {"-0.5", 0, -0.5},
        {".25", 0, 0.25},
        {"1,5", 1, 1},
        {"- 4", 0, 0},
        {"0x10", 0, 16},  // atof reads hexadecimal, atoi stops at the x
        {"99999999999", 2147483647, 99999999999.0},
        {"-99999999999", -2147483647 - 1, -99999999999.0},
    };
    for (const auto& c : cases) {
        XmlAttribute attribute("n", c.text);
        EXPECT_EQ(c.asInt, attribute.asInt()) << '"' << c.text << '"';
        EXPECT_DOUBLE_EQ(c.asFloat, attribute.asFloat()) << '"' << c.text << '"';
    }
}

// A fresh node is an Other with no name and no children. The enum values Element 2, Comment 3 and
// Text 4 are fixed by these checks.
TEST(XmlNode, DefaultsAndEdits) {
    XmlNode node;
    EXPECT_EQ(XmlNodeKind::Other, node.kind());
    EXPECT_EQ("", node.name());
    EXPECT_EQ(0, node.childCount());
    EXPECT_EQ(nullptr, node.childAt(0));
    node.setName("speed");
    node.setValue("fast");
    node.setKind(XmlNodeKind::Text);
    EXPECT_EQ("speed", node.name());
    EXPECT_EQ("fast", node.value());
    EXPECT_EQ(static_cast<int32_t>(XmlNodeKind::Text), 4);
    EXPECT_EQ(static_cast<int32_t>(XmlNodeKind::Comment), 3);
    EXPECT_EQ(static_cast<int32_t>(XmlNodeKind::Element), 2);
}

// createChild appends an Element that childAt and findElement can see. It sets no parent or next
// link, and the former last child's next stays null, so walking the next links misses it. addChild
// likewise leaves parent unset.
TEST(XmlNode, CreateChildAppendsAnUnlinkedElement) {
    auto document = parse("<vars><a/><b/></vars>");
    XmlNode* vars = document->root();
    XmlNode* last = vars->childAt(1);
    XmlNode* speed = vars->createChild("speed");
    ASSERT_NE(nullptr, speed);
    EXPECT_EQ(3, vars->childCount());
    EXPECT_EQ(speed, vars->childAt(2));
    EXPECT_EQ(XmlNodeKind::Element, speed->kind());
    EXPECT_EQ("speed", speed->name());
    EXPECT_EQ("", speed->value());
    EXPECT_EQ(nullptr, speed->parent());
    EXPECT_EQ(nullptr, speed->next());
    EXPECT_EQ(nullptr, last->next());
    EXPECT_EQ(speed, vars->findElement("speed"));

    speed->addAttribute(new XmlAttribute("value", "2.5"));
    EXPECT_FLOAT_EQ(2.5f, static_cast<float>(speed->findAttribute("value")->asFloat()));

    auto* added = new XmlNode;
    vars->addChild(added);
    EXPECT_EQ(added, vars->childAt(3));
    EXPECT_EQ(nullptr, added->parent());
}

// loadXmlDocument reads by name through whatever file system setCurrentFileSystem installed. A
// missing name gives null and one line on stderr. Resetting to nullptr at the end keeps the
// current file system from pointing at files after it is destroyed.
TEST(XmlDocument, LoadByNameReadsThroughTheCurrentFileSystem) {
    TemporaryFolder folder;
    folder.write("demo.xml", "<demo><init/></demo>");
    DirectoryFileSystem files(folder.path());
    setCurrentFileSystem(&files);

    std::unique_ptr<XmlDocument> document(loadXmlDocument("demo.xml"));
    ASSERT_NE(nullptr, document);
    ASSERT_NE(nullptr, document->root());
    EXPECT_NE(nullptr, document->root()->findElement("init"));

    testing::internal::CaptureStderr();
    EXPECT_EQ(nullptr, loadXmlDocument("absent.xml"));
    EXPECT_EQ("xml: cannot read \"absent.xml\"\n", testing::internal::GetCapturedStderr());
    setCurrentFileSystem(nullptr);
}
