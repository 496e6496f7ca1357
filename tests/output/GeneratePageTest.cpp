// The page driver: which files a page gives, its title, its picture crops and the margins.
#include "layout/image/PageImage.h"
#include "output/HtmlXmlGenerator.h"
#include "platform/Paths.h"
#include "tests/common/StoredNames.h"
#include "tests/common/TestEnvironment.h"
#include "tests/output/OutputFixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <gtest/gtest.h>

using namespace OutputFixtures;

namespace {

// Every test writes for this login, and the paths checked inside the written XML, such as
// /Users/anna/Doc/scan.XSL, follow from it.
const QString kLogin = "anna";

// Each test starts from a 400 x 400 layout of page 1 with one small area on each of levels 0 to 3;
// these alone make the generator write nothing, so each test adds its own level-4 areas.
class GeneratePage : public TestEnvironment::FreshInstall {
protected:
    void SetUp() override
    {
        FreshInstall::SetUp();
        ASSERT_TRUE(QDir().mkpath(Paths::UserDocDir(kLogin)));
        ASSERT_TRUE(QDir().mkpath(Paths::UserXmlHtmlDir(kLogin)));
        generator.SetUserLogin(kLogin);
        generator.SetImageInfoLookup([](const QString&, CPageImageInfo&) { return false; });
        layout.SetPageNumber(1);
        layout.SetImageWidth(400);
        layout.SetImageLength(400);
        Add(layout, 0, Rect(0, 0, 10, 10));
        Add(layout, 1, Rect(0, 0, 10, 10));
        Add(layout, 2, Rect(0, 0, 10, 10));
        Add(layout, 3, Rect(0, 0, 10, 10));
    }
    QString Doc(const QString& name) const { return Paths::UserDocDir(kLogin) + "/" + name; }
    QString Rules(const QString& name) const { return Paths::UserXmlHtmlDir(kLogin) + "/" + name; }
    int Generate(const QString& document, int pageCount, CPageImage* image = nullptr)
    {
        // Writes the page of a document of pageCount pages with the labels of class letter; image,
        // when given, is the page the pictures are cropped from.
        return generator.GeneratePage(document, pageCount, &layout, image, Doc(document + ".tif"), "NULL", "NULL",
                                      StoredName("letter"), &labels);
    }
    QString Title() const
    {
        // The text between the first <TITLE> and </TITLE> of the page's XSL; 7 is the length of
        // "<TITLE>".
        const QString xsl = QString::fromUtf8(ReadBytes(Doc("scan.XSL")));
        const qsizetype start = xsl.indexOf("<TITLE>") + 7;
        return xsl.mid(start, xsl.indexOf("</TITLE>") - start);
    }

    CHtmlXmlGenerator generator;
    CLayout layout;
    // Two labels, title and body, under ROOT: title areas name the page and body areas are
    // ordinary content.
    CClassLabelHierarchy labels = ClassWithLabels("letter", {{"ROOT", "title"}, {"ROOT", "body"}});
};

}  // namespace

TEST_F(GeneratePage, APageWithoutAreasWritesNothing)
{
    EXPECT_EQ(Generate("scan", 1), 0);
    // Returning 0 leaves both folders empty, not even a DTD.
    EXPECT_TRUE(QDir(Paths::UserDocDir(kLogin)).isEmpty());
    EXPECT_TRUE(QDir(Paths::UserXmlHtmlDir(kLogin)).isEmpty());
}

TEST_F(GeneratePage, OnePageDocumentsUseTheDocumentNameAndOnlyPageOneWritesTheDtd)
{
    Add(layout, 4, Rect(0, 0, 50, 10), kBlockText, "body", "text");
    // A one-page document takes the bare document name, and page 1 also writes the class DTD into
    // the rules folder.
    EXPECT_EQ(Generate("scan", 1), 1);
    EXPECT_TRUE(QFile::exists(Doc("scan.XML")));
    EXPECT_TRUE(QFile::exists(Doc("scan.XSL")));
    EXPECT_TRUE(QFile::exists(Rules("letter.DTD")));
    EXPECT_TRUE(ReadBytes(Doc("scan.XML")).contains("/Users/anna/Doc/scan.XSL\" type=\"text/xsl\"?>"));
    EXPECT_TRUE(ReadBytes(Doc("scan.XML")).contains("/Users/anna/Rules/Xml-html/letter.DTD\">"));

    // With the DTD removed, its absence after page 3 shows that page 3 does not write it again;
    // page 3 of 5 is named scan_3-5.
    QFile::remove(Rules("letter.DTD"));
    layout.SetPageNumber(3);
    EXPECT_EQ(Generate("scan", 5), 1);
    EXPECT_TRUE(QFile::exists(Doc("scan_3-5.XML")));
    EXPECT_TRUE(QFile::exists(Doc("scan_3-5.XSL")));
    EXPECT_FALSE(QFile::exists(Rules("letter.DTD")));
}

TEST_F(GeneratePage, AreasWithoutTextBecomeRulesOrPicturesCroppedFromThePage)
{
    Add(layout, 4, Rect(10, 10, 90, 20), kBlockText, "body", "text");
    Add(layout, 4, Rect(10, 30, 60, 60), kBlockImage, "body");
    Add(layout, 4, Rect(10, 70, 90, 72), kBlockHorizontalLine, "body");
    Add(layout, 4, Rect(70, 30, 100, 60), kBlockText, "body");  // text type, but no text: a picture
    // The page image has the layout's 400 x 400 size and is loaded from a real file, so crops come
    // from it.
    QImage page(400, 400, QImage::Format_Mono);
    page.fill(1);
    const QString pagePath = driveRoot() + "/page.png";
    ASSERT_TRUE(page.save(pagePath, "PNG"));
    CPageImage image;
    ASSERT_TRUE(image.Load(pagePath).ok());

    EXPECT_EQ(Generate("scan", 1, &image), 1);
    // Crops are numbered by area in the order added: area 0 is text and area 2 a rule, so neither
    // gets a JPG.
    EXPECT_FALSE(QFile::exists(Doc("scan_1-1j0.JPG")));
    EXPECT_FALSE(QFile::exists(Doc("scan_1-1j2.JPG")));
    // (36, 119) .. (244, 241): the area scaled by 4 and widened, 208 x 122 pixels reduced by 3.5.
    QImageReader crop(Doc("scan_1-1j1.JPG"));
    // 59 and 34 are 208 and 122 divided by 3.5 with the fraction dropped.
    EXPECT_EQ(crop.size(), QSize(59, 34));
    // The area at the page's right edge, widened beyond it, is still cropped.
    EXPECT_TRUE(QImageReader(Doc("scan_1-1j3.JPG")).canRead());

    const QByteArray xsl = ReadBytes(Doc("scan.XSL"));
    // The picture's cell holds its image and the rule's cell holds a horizontal rule.
    EXPECT_TRUE(xsl.contains(">\r\n<IMG SRC=\"scan_1-1j1.JPG\"/></TD>"));
    EXPECT_TRUE(xsl.contains(">\r\n<HR/></TD>"));
    // Rules and pictures lose their label: no class on their cells, no logical element.
    EXPECT_EQ(xsl.count("CLASS=\"body\""), 1);
    EXPECT_EQ(ReadBytes(Doc("scan.XML")).count("<body"), 1);
    EXPECT_TRUE(ReadBytes(Doc("scan.XML")).contains("label=\"body\"/>"));

    // Without a page image the references stay and no crop is written.
    EXPECT_EQ(generator.GeneratePage("other", 1, &layout, nullptr, Doc("other.tif"), "NULL", "NULL", StoredName("letter"), &labels),
              1);
    // The image reference for area 3 is written even though no crop file exists.
    EXPECT_TRUE(ReadBytes(Doc("other.XSL")).contains("<IMG SRC=\"other_1-1j3.JPG\"/>"));
    EXPECT_FALSE(QFile::exists(Doc("other_1-1j3.JPG")));
}

TEST_F(GeneratePage, TheLastTitleAreaNamesThePage)
{
    Add(layout, 4, Rect(0, 0, 50, 10), kBlockText, "body", "text");
    EXPECT_EQ(Generate("scan", 1), 1);
    // Without a title area the title is "Document " and the document name.
    EXPECT_EQ(Title(), "Document scan");

    Add(layout, 4, Rect(0, 20, 50, 30), kBlockText, "title", "Annual report");
    Add(layout, 4, Rect(0, 40, 50, 50), kBlockText, "title", "Second <title>");
    EXPECT_EQ(Generate("scan", 1), 1);
    // Of two title areas the later one wins, and its < and > are escaped.
    EXPECT_EQ(Title(), "Second &lt;title&gt;");
}

TEST_F(GeneratePage, UserMarginsMoveTheAreasAndWidenThePage)
{
    // The leftmost area starts at 30 and the topmost at 40; margins 10 and 5 give shifts of 20 and
    // 35.
    Add(layout, 4, Rect(30, 60, 50, 70), kBlockImage);
    Add(layout, 4, Rect(40, 40, 90, 50), kBlockImage);
    CHtmlXmlSettings settings;
    settings.userMargins = 1;
    settings.leftMargin = 10;
    settings.rightMargin = 20;
    settings.topMargin = 5;
    generator.SetSettings(settings);
    EXPECT_EQ(Generate("scan", 1), 1);
    // Moved 20 left and 35 up, sorted by top.
    ASSERT_EQ(generator.GetBlocks().size(), 2u);
    // (40, 40, 90, 50) moved by 20 and 35 is (20, 5, 70, 15) and comes first, its top 40 being
    // above 60.
    EXPECT_EQ(generator.GetBlocks()[0].GetRect(), Rect(20, 5, 70, 15));
    EXPECT_EQ(generator.GetBlocks()[1].GetRect(), Rect(10, 25, 30, 35));
    // The page width is the left and right margins plus the span of the areas, from left 30 to
    // right 90: 10 + 20 + 60 = 90.
    EXPECT_EQ(generator.GetPageWidth(), 10 + 20 + 90 - 30);
    // The geometric structure keeps the layout's own coordinates.
    EXPECT_TRUE(ReadBytes(Doc("scan.XML")).contains("top=\"240\"    bottom=\"280\"\t\tleft=\"120\"\t\tright=\"200\""));
}
