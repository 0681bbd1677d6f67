// The streamed reading of an XML collection file gives for every element node
// exactly what the document tree gives for it: each document below is read
// both ways and every value of every node compared; refused documents come
// back refused with their reason.
#include "exchange/xml/XmlNodes.h"

#include <QBuffer>
#include <QDomDocument>
#include <gtest/gtest.h>
#include <iterator>

namespace {

// The values as the document tree gives them.
QDomElement childAt(const QDomElement &node, const QString &path)
{
    QDomElement e = node;
    for (const QString &name : path.split(u'/')) {
        e = e.firstChildElement(name);
        if (e.isNull())
            break;
    }
    return e;
}

QList<QDomElement> childrenAt(const QDomElement &node, const QString &path)
{
    QList<QDomElement> level{node};
    for (const QString &name : path.split(u'/')) {
        QList<QDomElement> next;
        for (const QDomElement &e : level)
            for (QDomElement c = e.firstChildElement(name); !c.isNull(); c = c.nextSiblingElement(name))
                next << c;
        level = next;
    }
    return level;
}

struct TPathField {
    TXMLField Field;
    const char *Path;
};

const TPathField SingleFields[] = {
    {xfID, "ID"},
    {xfType, "Type"},
    {xfOrdinal, "Ordinal"},
    {xfTitle, "Title"},
    {xfQuestion, "Content/Question"},
    {xfAnswer, "Content/Answer"},
    {xfLearningData, "LearningData"},
    {xfLastRepetition, "LearningData/LastRepetition"},
    {xfInterval, "LearningData/Interval"},
    {xfLapses, "LearningData/Lapses"},
    {xfRepetitions, "LearningData/Repetitions"},
    {xfAFactor, "LearningData/AFactor"},
    {xfUFactor, "LearningData/UFactor"},
    {xfRepHist, "LearningData/RepHist"},
};

const TPathField MediaFields[] = {
    {xfImageURL, "Content/Image/URL"},     {xfImageName, "Content/Image/Name"},
    {xfImageAnswer, "Content/Image/Answer"}, {xfSoundURL, "Content/Sound/URL"},
    {xfSoundText, "Content/Sound/Text"},   {xfSoundName, "Content/Sound/Name"},
    {xfSoundAnswer, "Content/Sound/Answer"},
};

// Reads the document both ways and compares every value of every node;
// returns the number of nodes.
int ExpectSameAsTree(const QByteArray &xml)
{
    QDomDocument doc;
    EXPECT_TRUE(bool(doc.setContent(xml))) << xml.constData();
    const QDomNodeList list = doc.elementsByTagName(QStringLiteral("QuorvalenElement"));
    QBuffer buffer;
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    TXMLNodes nodes;
    EXPECT_EQ(nodes.Read(buffer, 1000), xrRead);
    EXPECT_EQ(nodes.Count(), list.count());
    for (int i = 0; i < list.count() && i < nodes.Count(); ++i) {
        SCOPED_TRACE(i);
        const QDomElement node = list.at(i).toElement();
        for (const TPathField &f : SingleFields) {
            const QDomElement e = childAt(node, QString::fromLatin1(f.Path));
            EXPECT_EQ(nodes.Has(i, f.Field), !e.isNull()) << f.Path;
            if (f.Field != xfLearningData)
                EXPECT_EQ(nodes.Text(i, f.Field), e.text()) << f.Path;
        }
        for (const TPathField &f : MediaFields) {
            const QList<QDomElement> all = childrenAt(node, QString::fromLatin1(f.Path));
            for (int k = 0; k < 2; ++k) {
                EXPECT_EQ(nodes.Has(i, f.Field, k), k < all.size()) << f.Path << k;
                EXPECT_EQ(nodes.Text(i, f.Field, k), k < all.size() ? all[k].text() : QString()) << f.Path << k;
            }
        }
        EXPECT_EQ(nodes.HasChildNode(i), !node.firstChildElement(QStringLiteral("QuorvalenElement")).isNull());
        const QDomElement parentId = node.parentNode().toElement().firstChildElement(QStringLiteral("ID"));
        EXPECT_EQ(nodes.ParentHasID(i), !parentId.isNull());
        EXPECT_EQ(nodes.ParentID(i), parentId.text());
        bool ok = false;
        const int id = node.firstChildElement(QStringLiteral("ID")).text().trimmed().toInt(&ok);
        // The whole text is kept where the import reports it.
        if (!ok || id < 0)
            EXPECT_EQ(nodes.Text(i, xfText), node.text());
        else
            EXPECT_FALSE(nodes.Has(i, xfText));
    }
    return nodes.Count();
}

TEST(XmlNodes, EveryValueOfEveryNodeIsWhatTheDocumentTreeGives)
{
    const char *documents[] = {
        // An export: the root with its title, an item with texts, media and
        // learning data.
        "<?xml version=\"1.0\"?><QuorvalenCollection><Count>2</Count><QuorvalenElement><ID>1</ID>"
        "<Title>Root</Title><Type>Topic</Type><QuorvalenElement><ID>7</ID><Type>Item</Type><Ordinal>3.5</Ordinal>"
        "<Content><Question>What &amp; why &lt;b&gt;?</Question><Answer>Because</Answer>"
        "<Image><URL>[SecondaryStorage]\\7\\a.png</URL><Name>a</Name><Answer>T</Answer></Image>"
        "<Sound><Text>said</Text><URL>s.mp3</URL><Name>s</Name></Sound></Content>"
        "<LearningData><Interval>5</Interval><Repetitions>2</Repetitions><Lapses>0</Lapses>"
        "<LastRepetition>01.02.2020</LastRepetition><AFactor>3.000</AFactor><UFactor>2.000</UFactor>"
        "<RepHist>a&lt;br&gt;b</RepHist></LearningData></QuorvalenElement></QuorvalenElement></QuorvalenCollection>",
        // Marked-up texts, CDATA, comments, processing instructions, white
        // space between elements and inside texts.
        "<QuorvalenCollection>\n  <QuorvalenElement>\n    <ID> 3 </ID>\n    <Type>Item</Type>\n"
        "    <Content>\n      <Question>Q <b>bold</b> and <i>it<u>al</u></i>!</Question>\n"
        "      <Answer><![CDATA[<p>raw & text</p>]]> tail<!-- not text --> more<?pi data?></Answer>\n"
        "    </Content>\n    <Title>   </Title>\n  </QuorvalenElement>\n</QuorvalenCollection>",
        // The ancestor form: a node's own Type and Content after its
        // children; a second Type, Content and LearningData are not read.
        "<QuorvalenCollection><QuorvalenElement><ID>1</ID><Title>R</Title><Type>Topic</Type>"
        "<QuorvalenElement><ID>4</ID><Title>Anc</Title><Type>Topic</Type>"
        "<QuorvalenElement><ID>9</ID><Type>Item</Type><Content><Question>Leaf</Question></Content></QuorvalenElement>"
        "<Type>Item</Type><Content><Answer>first</Answer></Content><Content><Question>second</Question>"
        "<Image><URL>i1</URL></Image></Content><LearningData><Interval>1</Interval></LearningData>"
        "<LearningData><Repetitions>4</Repetitions></LearningData></QuorvalenElement></QuorvalenElement>"
        "</QuorvalenCollection>",
        // Media lists longer than two, spread over several Contents and Images.
        "<QuorvalenCollection><QuorvalenElement><ID>2</ID><Content><Image><URL>a</URL><URL>b</URL></Image>"
        "<Image><URL>c</URL><Name>n1</Name></Image></Content><Content><Image><Name>n2</Name><Name>n3</Name></Image>"
        "<Sound><Answer>T</Answer></Sound><Sound><Answer>F</Answer><Answer>T</Answer></Sound></Content>"
        "</QuorvalenElement></QuorvalenCollection>",
        // Missing and unusable IDs (the whole text is kept), an ID that comes
        // after the children, IDs nested in IDs.
        "<QuorvalenCollection><QuorvalenElement><Type>Topic</Type><Title>no id</Title>"
        "<QuorvalenElement><ID>x7</ID><Content><Question>inner</Question></Content></QuorvalenElement>"
        "<QuorvalenElement><ID>-4</ID></QuorvalenElement></QuorvalenElement>"
        "<QuorvalenElement><QuorvalenElement><ID>5</ID></QuorvalenElement><ID>12</ID></QuorvalenElement>"
        "<QuorvalenElement><ID>8<ID>9</ID></ID><Title>nested</Title></QuorvalenElement></QuorvalenCollection>",
        // Nodes inside other elements: the parent's first ID wherever it
        // stands, a parent without one, prefixed names.
        "<Wrap><Group><QuorvalenElement><ID>1</ID></QuorvalenElement><ID>77</ID><ID>78</ID></Group>"
        "<Box><QuorvalenElement><ID>2</ID><Content><QuorvalenElement><ID>3</ID></QuorvalenElement></Content>"
        "</QuorvalenElement></Box><x:QuorvalenElement><ID>4</ID></x:QuorvalenElement>"
        "<QuorvalenElement><x:ID>5</x:ID><ID>6</ID></QuorvalenElement></Wrap>",
        // The document element is a node.
        "<QuorvalenElement><ID>1</ID><Type>Item</Type><Content><Question>alone</Question></Content></QuorvalenElement>",
        // No nodes at all.
        "<QuorvalenCollection><Count>0</Count></QuorvalenCollection>",
    };
    // Every document but the last has nodes to compare.
    const size_t last = std::size(documents) - 1;
    for (size_t k = 0; k <= last; ++k) {
        SCOPED_TRACE(documents[k]);
        const int count = ExpectSameAsTree(QByteArray(documents[k]));
        if (k < last)
            EXPECT_GT(count, 0);
        else
            EXPECT_EQ(count, 0);
    }
}

TEST(XmlNodes, RefusedDocumentsKeepNothing)
{
    const struct {
        const char *Xml;
        int Depth;
        TXMLReadResult Result;
    } cases[] = {
        {"<QuorvalenCollection><QuorvalenElement><ID>1</ID></QuorvalenCollection>", 10, xrMalformed},
        {"<?xml version=\"1.0\"?><!DOCTYPE q [<!ENTITY a \"aaa\">]><QuorvalenCollection><QuorvalenElement>"
         "<ID>1</ID><Title>&a;</Title></QuorvalenElement></QuorvalenCollection>",
         10, xrEntities},
        {"<QuorvalenCollection><QuorvalenElement><ID>1</ID><Title>&undeclared;</Title></QuorvalenElement>"
         "</QuorvalenCollection>",
         10, xrMalformed},
        // The document element is level 1; ID lies at level 4 below two
        // nodes.
        {"<QuorvalenCollection><QuorvalenElement><QuorvalenElement><ID>1</ID></QuorvalenElement></QuorvalenElement>"
         "</QuorvalenCollection>",
         3, xrTooDeep},
        {"<QuorvalenCollection><QuorvalenElement><QuorvalenElement><ID>1</ID></QuorvalenElement></QuorvalenElement>"
         "</QuorvalenCollection>",
         4, xrRead},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.Xml);
        QBuffer buffer;
        buffer.setData(c.Xml);
        buffer.open(QIODevice::ReadOnly);
        TXMLNodes nodes;
        EXPECT_EQ(nodes.Read(buffer, c.Depth), c.Result);
        EXPECT_EQ(nodes.Count(), c.Result == xrRead ? 2 : 0);
    }
}

TEST(XmlNodes, NestedTextsLieOnceInMemory)
{
    // Each of 500 nested nodes reads its Title, whose text holds every node
    // below it: the document tree would give each node the whole rest of
    // the text; the read form keeps the characters once.
    const int levels = 500;
    const QByteArray words(2000, 'w');
    QByteArray xml = "<QuorvalenCollection>";
    for (int i = 0; i < levels; ++i)
        xml += "<QuorvalenElement><ID>" + QByteArray::number(i + 1) + "</ID><Title>" + words;
    for (int i = 0; i < levels; ++i)
        xml += "</Title></QuorvalenElement>";
    xml += "</QuorvalenCollection>";
    QBuffer buffer;
    buffer.setData(xml);
    buffer.open(QIODevice::ReadOnly);
    TXMLNodes nodes;
    ASSERT_EQ(nodes.Read(buffer, 2 * levels + 2), xrRead);
    ASSERT_EQ(nodes.Count(), levels);
    // The outermost title: its words, then the ID and words of every node
    // below it.
    QString outer = QString::fromLatin1(words);
    for (int i = 2; i <= levels; ++i)
        outer += QString::number(i) + QString::fromLatin1(words);
    EXPECT_EQ(nodes.Text(0, xfTitle), outer);
    EXPECT_EQ(nodes.Text(levels - 1, xfTitle), QString::fromLatin1(words));
    EXPECT_LT(nodes.MemoryUsed(), int64_t(xml.size()) * 4);
}

} // namespace
