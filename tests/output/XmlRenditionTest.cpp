// The page XML, the class DTD and the stylesheet of a small invoice page, against golden
// files, and what libxml2 and libxslt make of them.
#include "output/HtmlXmlGenerator.h"
#include "platform/ClassLabelName.h"
#include "platform/Paths.h"
#include "tests/common/StoredNames.h"
#include "tests/common/TestEnvironment.h"
#include "tests/output/OutputFixtures.h"

#include <QDir>
#include <QRegularExpression>
#include <gtest/gtest.h>

using namespace OutputFixtures;

namespace {

// Login under which SetUp creates the user's document folder (page XML, XSL and image paths) and
// XML-HTML folder (class DTD and CSS); the DTD's name follows the class, not the page.
const QString kLogin = "anna";

// Labels in tree order: head, body and title under ROOT; sub_title and total under head.
CClassLabelHierarchy InvoiceLabels()
{
    // One class "invoice" with five labels. Because sub_title and total hang under head, their
    // label paths start with head, which the page XML writes as nested elements, e.g.
    // <head><sub-title>.
    return ClassWithLabels(
        "invoice", {{"ROOT", "head"}, {"ROOT", "body"}, {"ROOT", "title"}, {"head", "sub_title"}, {"head", "total"}});
}

// A page of 400 x 800 image pixels: a title, a picture, a sub-title, two totals, a rule
// and an area left undefined by understanding.
void BuildInvoicePage(CLayout& layout)
{
    // The header numbers match those the image lookup in SetUp reports for scan.tif. A test that
    // disables the lookup still sees length 800, width 400, resolution 300 and format tif in the
    // XML.
    layout.SetPageNumber(1);
    layout.SetImageWidth(400);
    layout.SetImageLength(800);
    layout.SetResolution(300);
    layout.SetImageFormat("tif");
    // Levels are filled from 0 upward. AddSubBlock takes indices into the level below, so the
    // level-1 block groups both level-0 blocks.
    Add(layout, 0, Rect(10, 5, 50, 15));
    Add(layout, 0, Rect(52, 5, 90, 15));
    CBlock* line = Add(layout, 1, Rect(10, 5, 90, 15));
    line->AddSubBlock(0);
    line->AddSubBlock(1);
    Add(layout, 2, Rect(10, 5, 90, 15))->AddSubBlock(0);
    CBlock* frame1 = Add(layout, 3, Rect(10, 5, 90, 15));
    for (int sub : {7, 8, 9}) frame1->AddSubBlock(sub);
    // Add numbers each level-4 block by the current count: title 0, image 1, sub_title 2, first
    // total 3, rule 4, second total 5, loose text 6. The tests use these numbers through
    // GetBlock(4, n) and the ID attributes id3 and id5.
    Add(layout, 4, Rect(10, 5, 90, 15), kBlockText, "title", "Annual & report");
    // An image area, so the rendered page shows it as an IMG reference rather than as text.
    Add(layout, 4, Rect(10, 20, 40, 60), kBlockImage, "undefined");
    Add(layout, 4, Rect(50, 20, 90, 30), kBlockText, "sub_title", "Sub");
    Add(layout, 4, Rect(50, 35, 90, 45), kBlockText, "total", "T1");
    // The only level-4 block without a label; the rendering test expects an <HR> for it.
    Add(layout, 4, Rect(10, 65, 90, 67), kBlockHorizontalLine);
    Add(layout, 4, Rect(10, 70, 90, 80), kBlockText, "total", "T2 <net>");
    Add(layout, 4, Rect(10, 85, 90, 95), kBlockText, "undefined", "loose");
}

// Google Test builds a new fixture for each test, so every test starts from a fresh install with
// its own generator, layout and label hierarchy.
class XmlRendition : public TestEnvironment::FreshInstall {
protected:
    void SetUp() override
    {
        FreshInstall::SetUp();
        // ASSERT in SetUp stops the test before GeneratePage runs when a folder it writes into
        // cannot be made.
        ASSERT_TRUE(QDir().mkpath(Paths::UserDocDir(kLogin)));
        ASSERT_TRUE(QDir().mkpath(Paths::UserXmlHtmlDir(kLogin)));
        generator.SetUserLogin(kLogin);
        // Only URLs ending in scan.tif get an image record, with the same numbers as the layout's
        // header. Every other URL, and the test that replaces this lookup, falls back to the
        // layout's own header.
        generator.SetImageInfoLookup([](const QString& url, CPageImageInfo& info) {
            if (!url.endsWith("scan.tif")) return false;
            info = CPageImageInfo{400, 800, 300, "tif"};
            return true;
        });
        BuildInvoicePage(layout);
    }
    // Path of a file in the user's document folder, where the page's XML and XSL are written.
    QString Doc(const QString& name) const { return Paths::UserDocDir(kLogin) + "/" + name; }
    // Path of a file in the user's XML-HTML folder, where the class DTD is written.
    QString Rules(const QString& name) const { return Paths::UserXmlHtmlDir(kLogin) + "/" + name; }

    CHtmlXmlGenerator generator;
    CLayout layout;
    CClassLabelHierarchy labels = InvoiceLabels();
};

}  // namespace

TEST_F(XmlRendition, PageXmlDtdAndStylesheetMatchTheirGoldenFiles)
{
    // The two "NULL" arguments give no previous and no next page, so the stylesheet links no
    // neighbour pages. A return of 1 is what every test here expects from a page written in full.
    ASSERT_EQ(generator.GeneratePage("scan", 1, &layout, nullptr, Doc("scan.tif"), "NULL", "NULL",
                                     StoredName("invoice"), &labels),
              1);
    // Golden replaces @USER@ and @USERPATH@ with this folder's file URL and path and turns line
    // ends into CR LF. The comparison is then byte for byte.
    const QString user = Paths::UserDir(kLogin);
    EXPECT_EQ(ReadBytes(Doc("scan.XML")), Golden("invoice-page.XML", user));
    EXPECT_EQ(ReadBytes(Rules("invoice.DTD")), Golden("invoice.DTD", user));
    EXPECT_EQ(ReadBytes(Doc("scan.XSL")), Golden("invoice-page.XSL", user));
    // This page's areas fit the body tables without nesting, so no "too complex" problem is
    // recorded.
    EXPECT_TRUE(generator.GetProblems().empty());
}

TEST_F(XmlRendition, ThePageIsValidAgainstItsDtdAndTheStylesheetRendersItsTexts)
{
    ASSERT_EQ(generator.GeneratePage("scan", 1, &layout, nullptr, Doc("scan.tif"), "NULL", "NULL",
                                     StoredName("invoice"), &labels),
              1);
    // xmllint --valid checks the page against the DTD its DOCTYPE names; --nonet keeps it from
    // fetching anything over the network.
    ExpectValidXml(Doc("scan.XML"));

    // xsltproc takes the stylesheet first and the document second, and writes the resulting HTML
    // to standard output.
    const ToolRun html = RunTool("xsltproc", {Doc("scan.XSL"), Doc("scan.XML")});
    ASSERT_EQ(html.exitCode, 0) << html.err.toStdString();
    const QString page = QString::fromUtf8(html.out);
    // The HTML title comes from the title block's text, with its ampersand escaped again in the
    // output.
    EXPECT_TRUE(page.contains("<TITLE>Annual &amp; report</TITLE>")) << page.toStdString();
    for (const char* text : {"Annual &amp; report", "Sub", "T1", "T2 &lt;net&gt;", "loose"})
        EXPECT_TRUE(page.contains(QString::fromUtf8(text))) << text;
    // Each total shows its own paragraph only.
    EXPECT_EQ(page.count("T1"), 1);
    EXPECT_EQ(page.count("T2"), 1);
    // The image area is rendered as an image reference, not as a paragraph of text.
    EXPECT_TRUE(page.contains("<IMG SRC=\"scan_1-1j1.JPG\">")) << page.toStdString();
    EXPECT_TRUE(page.contains("<HR>"));
}

// An area's lines stay lines in the rendered page: entries of an index never run together,
// and a paragraph's last line ends with the paragraph's own break only.
TEST_F(XmlRendition, TheLinesOfAnAreaStayApartInTheRenderedPage)
{
    // Block 3 is the first total. Its text gets three CR LF separated lines, which the
    // stylesheet's lines template must keep apart.
    layout.GetBlock(4, 3)->SetText("Aachen, 12\r\nAbbe, 45\r\nBach, 7");
    ASSERT_EQ(generator.GeneratePage("scan", 1, &layout, nullptr, Doc("scan.tif"), "NULL", "NULL",
                                     StoredName("invoice"), &labels),
              1);
    const ToolRun html = RunTool("xsltproc", {Doc("scan.XSL"), Doc("scan.XML")});
    ASSERT_EQ(html.exitCode, 0) << html.err.toStdString();
    const QString page = QString::fromUtf8(html.out);
    // Each inner line ends with its own <BR>. The last line is followed only by the paragraph's
    // break before the cell closes, and the next check rules out a doubled break.
    EXPECT_TRUE(page.contains(QRegularExpression("Aachen, 12<BR>\\s*Abbe, 45<BR>\\s*Bach, 7\\s*<BR>\\s*</TD>")))
        << page.toStdString();
    EXPECT_FALSE(page.contains(QRegularExpression("Bach, 7\\s*<BR>\\s*<BR>"))) << page.toStdString();
}

TEST_F(XmlRendition, LabelsOutsideTheAsciiRangeAndQuotesInPathsStayWellFormed)
{
    // A one-label class whose label holds a non-ASCII letter. It is used both as element name and
    // as label value.
    CClassLabelHierarchy accented = ClassWithLabels("fattura", {{"ROOT", QString::fromUtf8("citt\u00e0")}});
    CLayout page;
    BuildInvoicePage(page);
    // Every labelled level-4 block gets the accented label; the unlabelled rule keeps none.
    for (int i = 0; i < page.GetBlockCount(4); ++i)
        if (!page.GetBlock(4, i)->GetLabel().isEmpty()) page.GetBlock(4, i)->SetLabel(QString::fromUtf8("citt\u00e0"));
    // The title text mixes accented letters with double quotes, which must survive inside the XML
    // and the stylesheet's head.
    page.GetBlock(4, 0)->SetText(QString::fromUtf8("Caff\u00e8 \u00e0 \"Roma\""));
    // A login with an apostrophe and an image path with a space and double quotes put quote
    // characters into the paths written into the files.
    ASSERT_TRUE(QDir().mkpath(Paths::UserDocDir("o'neil")));
    ASSERT_TRUE(QDir().mkpath(Paths::UserXmlHtmlDir("o'neil")));
    generator.SetUserLogin("o'neil");
    ASSERT_EQ(generator.GeneratePage("my scan", 1, &page, nullptr, Paths::UserDocDir("o'neil") + "/my \"scan\".tif",
                                     "NULL", "NULL", StoredName("fattura"), &accented),
              1);
    const QString xml = Paths::UserDocDir("o'neil") + "/my scan.XML";
    // The closing tag holds à as the single byte 0xE0, as in Latin-1, not as a UTF-8 pair.
    EXPECT_TRUE(ReadBytes(xml).contains("</citt\xe0>"));
    ExpectValidXml(xml);
    const ToolRun html = RunTool("xsltproc", {Paths::UserDocDir("o'neil") + "/my scan.XSL", xml});
    ASSERT_EQ(html.exitCode, 0) << html.err.toStdString();
    EXPECT_TRUE(html.out.contains("Roma")) << html.out.toStdString();
}

TEST_F(XmlRendition, TypographicQuotesOfTheOcrTextReachThePageAndItsRendering)
{
    // Curly quotes and a typographic apostrophe as an OCR engine delivers them.
    layout.GetBlock(4, 0)->SetText(QString::fromUtf8("\u201cWe didn\u2019t\u201d"));
    ASSERT_EQ(generator.GeneratePage("scan", 1, &layout, nullptr, Doc("scan.tif"), "NULL", "NULL",
                                     StoredName("invoice"), &labels),
              1);
    // The page XML carries them as decimal character references.
    EXPECT_TRUE(ReadBytes(Doc("scan.XML")).contains("&#8220;We didn&#8217;t&#8221;"));
    ExpectValidXml(Doc("scan.XML"));
    const ToolRun html = RunTool("xsltproc", {Doc("scan.XSL"), Doc("scan.XML")});
    ASSERT_EQ(html.exitCode, 0) << html.err.toStdString();
    // xsltproc writes what its output encoding lacks as references again.
    const QString page = QString::fromUtf8(html.out);
    EXPECT_TRUE(page.contains(QString::fromUtf8("We didn\u2019t")) || page.contains("We didn&#8217;t"))
        << page.toStdString();
}

TEST_F(XmlRendition, ElementChainsCarryTheBlockNumberOnlyForLabelsUsedTwice)
{
    // A lookup that never finds a record, so GeneratePage has only the layout's header to describe
    // the image.
    CHtmlXmlGenerator::ImageInfoLookup none = [](const QString&, CPageImageInfo&) { return false; };
    generator.SetImageInfoLookup(none);
    ASSERT_EQ(generator.GeneratePage("scan", 1, &layout, nullptr, Doc("scan.tif"), "NULL", "NULL",
                                     StoredName("invoice"), &labels),
              1);
    const QByteArray xml = ReadBytes(Doc("scan.XML"));
    // sub_title is used by one block only: its element is written with a hyphen and without an ID.
    EXPECT_TRUE(xml.contains("<head>\r\n<sub-title>\r\n<paragraph>Sub\r\n</paragraph></sub-title>\r\n</head>\r\n"));
    // The two totals share a label, so each carries an ID built from its block number, 3 and 5.
    EXPECT_TRUE(xml.contains("<head>\r\n<total ID=\"id3\"><paragraph>T1"));
    EXPECT_TRUE(xml.contains("<head>\r\n<total ID=\"id5\"><paragraph>T2 &lt;net&gt;"));
    // Without an image record the layout's image header stands in.
    EXPECT_TRUE(xml.contains("length=\"800\"    width=\"400\"        formatimage=\"tif\"       resolution=\"300\""));
}

TEST(XmlDtd, LabelEnumerationEndsWithUndefinedUnlessTheClassHasIt)
{
    const CClassLabelHierarchy plain = ClassWithLabels("letter", {{"ROOT", "title"}, {"ROOT", "body"}});
    const QString dtd = CHtmlXmlGenerator::DtdText(StoredName("letter"), &plain);
    // The logical structure allows the class's labels in tree order, any number of times.
    EXPECT_TRUE(dtd.contains("<!ELEMENT logic-structure     (title|body)*>\r\n"));
    // The label attribute's enumeration gets "undefined" appended, which is also its default.
    EXPECT_TRUE(dtd.contains("label\t(title|body|undefined) \"undefined\" >"));

    // The class already has "Undefined"; no second undefined value is appended, and its own
    // spelling becomes the default.
    const CClassLabelHierarchy own =
        ClassWithLabels("letter", {{"ROOT", "title"}, {"ROOT", "body"}, {"ROOT", "Undefined"}});
    // The default is one of the enumerated values, as a valid DTD needs.
    EXPECT_TRUE(CHtmlXmlGenerator::DtdText(StoredName("letter"), &own)
                    .contains("label\t(title|body|Undefined) \"Undefined\" >"));

    // A class without labels still declares a logical structure the page can have.
    const CClassLabelHierarchy bare = ClassWithLabels("memo", {});
    // With no labels, the logical structure is declared EMPTY and the enumeration holds only
    // "undefined".
    const QString empty = CHtmlXmlGenerator::DtdText(StoredName("memo"), &bare);
    EXPECT_TRUE(empty.contains("<!ELEMENT logic-structure     EMPTY>\r\n"));
    EXPECT_TRUE(empty.contains("label\t(undefined) \"undefined\" >"));
}

TEST(XmlDtd, LabelPathRunsFromTheTopAncestorAndStopsAtUnknownOrLoopingParents)
{
    // A chain a, b, c_d under ROOT, and x and y, each naming the other as parent.
    const CClassLabelHierarchy labels =
        ClassWithLabels("c", {{"ROOT", "a"}, {"a", "b"}, {"b", "c_d"}, {"x", "y"}, {"y", "x"}});
    // The path is listed from the top ancestor down to the label itself.
    EXPECT_EQ(CHtmlXmlGenerator::GetLabelPath(StoredName("c_d"), &labels), StoredNames({"a", "b", "c_d"}));
    EXPECT_EQ(CHtmlXmlGenerator::GetLabelPath(StoredName("a"), &labels), StoredNames({"a"}));
    // A label the class does not have yields a path of itself alone.
    EXPECT_EQ(CHtmlXmlGenerator::GetLabelPath(StoredName("unknown"), &labels), StoredNames({"unknown"}));
    // For the looping pair the call returns, and its path still ends with the label asked for.
    EXPECT_EQ(CHtmlXmlGenerator::GetLabelPath(StoredName("y"), &labels).last(), StoredName("y"));
}

TEST_F(XmlRendition, ALabelWithSubLabelsMayLabelSeveralAreasAndStayValid)
{
    // head has a sub-label, so two areas labelled head and one labelled sub make head repeat with
    // a child element under it.
    const CClassLabelHierarchy nested = ClassWithLabels("memo", {{"ROOT", "head"}, {"head", "sub"}});
    CLayout page;
    page.SetPageNumber(1);
    page.SetImageWidth(400);
    page.SetImageLength(400);
    // One block on each of levels 0 to 3 gives the level-4 areas a frame to stand in.
    for (int level = 0; level < 4; ++level) Add(page, level, Rect(0, 0, 90, 90));
    Add(page, 4, Rect(0, 0, 90, 20), kBlockText, "head", "one");
    Add(page, 4, Rect(0, 30, 90, 50), kBlockText, "head", "two");
    Add(page, 4, Rect(0, 60, 90, 90), kBlockText, "sub", "three");
    ASSERT_EQ(
        generator.GeneratePage("memo", 1, &page, nullptr, Doc("memo.tif"), "NULL", "NULL", StoredName("memo"), &nested),
        1);
    // The second head area, block 1, is written with ID id1 because its label is used twice.
    EXPECT_TRUE(ReadBytes(Doc("memo.XML")).contains("<head ID=\"id1\"><paragraph>two"));
    ExpectValidXml(Doc("memo.XML"));
}

// Control codes that XML 1.0 cannot carry (here a form feed, an escape, a start-of-heading),
// levels without blocks and labels the page's class does not have: the page stays valid
// against its DTD and the stylesheet well formed.
TEST_F(XmlRendition, ControlCodesEmptyLevelsAndForeignLabelsStayValid)
{
    // The level-0 block's label "stamp" is not among the invoice class's labels.
    CLayout page;
    page.SetPageNumber(1);
    page.SetImageWidth(400);
    page.SetImageLength(400);
    Add(page, 0, Rect(0, 0, 90, 20), kBlockText, "stamp");
    Add(page, 3, Rect(0, 0, 90, 90));  // no lines and no sets of lines
    // Form feed and start-of-heading in the title.
    Add(page, 4, Rect(0, 0, 90, 20), kBlockText, "title", QString::fromLatin1("Annual\freport\x01"));
    // An escape, a tab and a CR LF break in the total.
    Add(page, 4, Rect(0, 30, 90, 50), kBlockText, "total", QString::fromLatin1("T1\x1b\tnet\r\nT2"));
    // A vertical tab in the stamp's text.
    Add(page, 4, Rect(0, 60, 90, 90), kBlockText, "stamp", QString::fromLatin1("Paid\x0b"));
    ASSERT_EQ(generator.GeneratePage("scan", 1, &page, nullptr, Doc("scan.tif"), "NULL", "NULL", StoredName("invoice"),
                                     &labels),
              1);
    ExpectValidXml(Doc("scan.XML"));
    const QByteArray xml = ReadBytes(Doc("scan.XML"));
    // The page still holds an empty line element numbered 0.
    EXPECT_TRUE(xml.contains("<line\t\t\tnumL=\"0\">\r\n</line>")) << xml.toStdString();
    // A label the class lacks is never written as a label attribute.
    EXPECT_EQ(xml.count("label=\"stamp\""), 0) << xml.toStdString();

    const ToolRun xsl = RunTool("xmllint", {"--noout", Doc("scan.XSL")});
    EXPECT_EQ(xsl.exitCode, 0) << xsl.err.toStdString();
    const ToolRun html = RunTool("xsltproc", {Doc("scan.XSL"), Doc("scan.XML")});
    ASSERT_EQ(html.exitCode, 0) << html.err.toStdString();
    const QString rendered = QString::fromUtf8(html.out);
    // The rendered title keeps the letters and has a space where each control code stood: "Annual
    // report ".
    EXPECT_TRUE(rendered.contains("<TITLE>Annual report </TITLE>")) << rendered.toStdString();
    for (const char* text : {"T1", "net", "T2", "Paid"}) EXPECT_TRUE(rendered.contains(text)) << text;

    // A class whose own "Undefined" stands for blocks without a label of the class.
    const CClassLabelHierarchy own = ClassWithLabels("memo", {{"ROOT", "title"}, {"ROOT", "Undefined"}});
    // The same page rendered under a class that has its own "Undefined".
    ASSERT_EQ(
        generator.GeneratePage("memo", 1, &page, nullptr, Doc("memo.tif"), "NULL", "NULL", StoredName("memo"), &own),
        1);
    ExpectValidXml(Doc("memo.XML"));
    // Blocks whose labels the memo class lacks are written with the class's own "Undefined"
    // spelling.
    EXPECT_TRUE(ReadBytes(Doc("memo.XML")).contains("label=\"Undefined\""));
}

TEST_F(XmlRendition, CharactersXmlCannotCarryLeaveThePageAndItsStylesheetWellFormed)
{
    // Non-characters, a lone half of a pair and control codes, in the title (the XSL's head
    // and the XML) and in the class's CSS text embedded in the stylesheet.
    const QString hostile = QString("A") + QChar(0xFFFE) + "B" + QChar(0xFFFF) + "C" + QChar(0xD800) + "D" +
                            QChar(0xDC00) + "E" + QChar(0x01) + "F" + QChar(0x1F) + "G";
    // Block 0 is the title, so the characters reach both the XSL's TITLE and the page XML.
    layout.GetBlock(4, 0)->SetText(hostile);
    // Settings are copied from the generator so that only the embedding of the CSS changes.
    CHtmlXmlSettings settings = generator.GetSettings();
    settings.embeddedStyleSheet = 1;
    generator.SetSettings(settings);
    // The same characters inside the CSS text, which is embedded in the stylesheet's STYLE
    // element.
    generator.SetCssText("TD.title {font-size: 10pt;} /* " + hostile + " */");
    ASSERT_EQ(generator.GeneratePage("scan", 1, &layout, nullptr, Doc("scan.tif"), "NULL", "NULL",
                                     StoredName("invoice"), &labels),
              1);
    ExpectValidXml(Doc("scan.XML"));
    const ToolRun xsl = RunTool("xmllint", {"--noout", Doc("scan.XSL")});
    EXPECT_EQ(xsl.exitCode, 0) << xsl.err.toStdString();
    EXPECT_TRUE(xsl.err.isEmpty()) << xsl.err.toStdString();
    // Each of the six bad characters between the seven letters becomes one space: A B C D E F G.
    EXPECT_TRUE(ReadBytes(Doc("scan.XSL")).contains("<TITLE>A B C D E F G</TITLE>"));
}

TEST_F(XmlRendition, LabelsNamedLikeThePagesElementsTheirClassOrEachOtherKeepThePageValid)
{
    // Stored before such names were refused: each set is a class and its labels as
    // (parent, label) pairs.
    struct Set {
        QString className;
        QList<QPair<QString, QString>> labels;
    };
    std::vector<Set> sets;
    // Twelve labels named like elements the page or stylesheet writes, each paired with an
    // ordinary label "date".
    for (const char* element : {"image", "line", "paragraph", "block", "frame1", "frame2", "setofline", "basic-block",
                                "blocklevels", "TAB", "logic-structure", "geometric-structure"})
        sets.push_back({"memo", {{"ROOT", element}, {"ROOT", "date"}}});
    // A label named like its class.
    sets.push_back({"memo", {{"ROOT", "memo"}, {"ROOT", "date"}}});
    // Two labels that differ only by underscore and hyphen, the same substitution that writes
    // sub_title as sub-title.
    sets.push_back({"memo", {{"ROOT", "a_b"}, {"ROOT", "a-b"}}});
    // The same pair with a third label, a-b-2, added.
    sets.push_back({"memo", {{"ROOT", "a_b"}, {"ROOT", "a-b"}, {"ROOT", "a-b-2"}}});
    // Element-like names nested under one another.
    sets.push_back({"memo", {{"ROOT", "line"}, {"line", "image"}, {"line", "paragraph"}}});
    // A class named like an element, with a label of the same name and a suffixed one.
    sets.push_back({"image", {{"ROOT", "image"}, {"ROOT", "image_2"}}});
    // 12 element sets plus 5 more; the count keeps the list from shrinking unnoticed.
    ASSERT_EQ(sets.size(), 17u);

    for (const Set& set : sets) {
        const CClassLabelHierarchy hostile = ClassWithLabels(set.className, set.labels);
        CLayout page;
        page.SetPageNumber(1);
        page.SetImageWidth(400);
        page.SetImageLength(800);
        page.SetResolution(300);
        page.SetImageFormat("tif");
        Add(page, 0, Rect(10, 5, 90, 15));
        QStringList texts;
        // One area per label, 20 units apart (i = 2 spans 60 to 70), each with its own text.
        for (qsizetype i = 0; i < set.labels.size(); ++i) {
            texts << QString("text%1x").arg(i);
            Add(page, 4, Rect(10, 20 + 20 * int(i), 90, 30 + 20 * int(i)), kBlockText, set.labels[i].second,
                texts.last());
        }
        // Names the class and its labels in failure messages.
        const std::string what =
            (set.className + ": " + ClassLabelName::StoredOf(hostile.LabelNames(0)).join(' ')).toStdString();
        ASSERT_EQ(generator.GeneratePage("scan", 1, &page, nullptr, Doc("scan.tif"), "NULL", "NULL",
                                         StoredName(set.className), &hostile),
                  1)
            << what;
        // ExpectValidXml's failures are otherwise reported without saying which set failed.
        SCOPED_TRACE(what);
        ExpectValidXml(Doc("scan.XML"));
        // The stylesheet finds every label's paragraph in the page: one text each.
        const ToolRun html = RunTool("xsltproc", {Doc("scan.XSL"), Doc("scan.XML")});
        ASSERT_EQ(html.exitCode, 0) << html.err.toStdString();
        // Each text appears exactly once, so no label's selector misses its paragraph or picks up
        // another's.
        for (const QString& text : texts) EXPECT_EQ(html.out.count(text.toUtf8()), 1) << text.toStdString();
        // The CSS skeleton's classes are the CLASS attributes of the stylesheet's cells.
        const QString css = CssSkeleton(12, "Arial", false, hostile.LabelNames(0), StoredName(set.className));
        const QString xsl = QString::fromUtf8(ReadBytes(Doc("scan.XSL")));
        // For every label element, the CSS skeleton needs a TD rule and the stylesheet needs a
        // cell of that CLASS, so the styles apply.
        for (const QString& element : ClassLabelName::LabelElements(StoredName(set.className), hostile.LabelNames(0))) {
            EXPECT_TRUE(css.contains("TD." + element + " {")) << element.toStdString();
            EXPECT_TRUE(xsl.contains("CLASS=\"" + element + "\"")) << element.toStdString();
        }
    }
}
