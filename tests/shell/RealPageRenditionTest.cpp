// The XML rendition of a real page analysed by Analyze Layout with the user's decision tree:
// the page's class, the labels of its areas and their text are given here as the
// classification, understanding and OCR steps would leave them. The XML must be valid
// against its DTD, the stylesheet must apply, and every picture it shows must be cropped.
#include "tests/output/OutputFixtures.h"
#include "tests/shell/ShellFixture.h"
#include "tests/store/ModalScript.h"

#include "classifier/DefaultTree.h"
#include "layout/Layout.h"
#include "shell/CommandIds.h"
#include "shell/XmlCommands.h"

#include <QFile>
#include <QRegularExpression>

namespace {

class RealPageRendition : public ShellFixture {
protected:
    // The installation's default tree, learnt from the blocks the project ships, as the
    // user's tree.
    void InstallClassifier(const QString& login)
    {
        Installation::Report report;
        Installation::LearnDefaultTree(TestEnvironment::SourceDir() + "/data/blocks", report);
        ASSERT_TRUE(QFile::exists(Paths::DefaultTreeFile())) << report.created.join("\n").toStdString();
        ASSERT_TRUE(QDir().mkpath(Paths::UserRulesDir(login)));
        ASSERT_TRUE(QFile::copy(Paths::DefaultTreeFile(), Paths::UserTreeFile(login)));
    }
};

TEST_F(RealPageRendition, AnAnalysedPageRendersAsValidXmlWithItsPicturesCropped)
{
    const QString source = TestEnvironment::RealPagesDir() + "/unlv/8087_054.3B.tif";
    ASSERT_TRUE(QFile::exists(source)) << "missing fixture " << source.toStdString();
    const QString page = driveRoot() + "/8087_054.3B.tif";
    ASSERT_TRUE(QFile::copy(source, page));
    InstallClassifier("root");
    ASSERT_TRUE(QDir().mkpath(Paths::UserXmlHtmlDir("root")));
    ASSERT_TRUE(Start("root", "s3cret", {page}));
    ModalScript script;
    script.Then([](QDialog& d) { QMetaObject::invokeMethod(d.findChild<QPushButton*>("1057"), "click"); });
    ASSERT_TRUE(Commands().Run(Cmd::AnalyzeLayout));
    ASSERT_EQ(Doc().IsLayoutPresent(), 1) << prompt_.texts().join("|").toStdString();
    CLayout& layout = *Doc().GetLayout();
    ASSERT_GT(layout.GetBlockCount(4), 1);

    // Classified as an article; the first text area is its title, the others its body,
    // read as two lines each, but for the first area, which stays a picture.
    layout.SetDocumentClass("article");
    layout.SetPageNumber(1);
    const CClassLabelHierarchy labels =
        OutputFixtures::ClassWithLabels("article", {{"ROOT", "title"}, {"ROOT", "body"}});
    int textAreas = 0, pictures = 0;
    for (int i = 0; i < layout.GetBlockCount(4); ++i) {
        CBlock* area = layout.GetBlock(4, i);
        // Read as text where most of the area's basic blocks are text, as OCR would.
        int text = 0, other = 0;
        for (int b = 0; b < layout.GetBlockCount(0); ++b) {
            const CBlock* basic = layout.GetBlock(0, b);
            if (!basic->IsInside(area->GetLeft(), area->GetTop(), area->GetRight(), area->GetBottom())) continue;
            (basic->GetType() == kBlockText ? text : other) += 1;
        }
        if (text > other && i > 0) {
            area->SetLabel(textAreas == 0 ? "title" : "body");
            area->SetText(QStringLiteral("Area %1 & <more>\r\nsecond line of %1").arg(i));
            ++textAreas;
        } else if (area->GetType() != kBlockHorizontalLine) {
            ++pictures;
        }
    }
    ASSERT_GT(textAreas, 1);
    ASSERT_GT(pictures, 0);

    CHtmlXmlGenerator& generator = Doc().XmlCommands().Generator();
    generator.SetUserLogin("root");
    // The page is not stored: its image header stands in for an image record.
    generator.SetImageInfoLookup([](const QString&, CPageImageInfo&) { return false; });
    ASSERT_EQ(
        generator.GeneratePage("scan", 1, &layout, Doc().GetPageImage(), page, "NULL", "NULL", "article", &labels), 1);
    const QString doc = Paths::UserDocDir("root");
    OutputFixtures::ExpectValidXml(doc + "/scan.XML");
    const OutputFixtures::ToolRun html = OutputFixtures::RunTool("xsltproc", {doc + "/scan.XSL", doc + "/scan.XML"});
    ASSERT_EQ(html.exitCode, 0) << html.err.toStdString();
    EXPECT_TRUE(html.out.contains("second line of")) << html.out.left(2000).toStdString();
    EXPECT_TRUE(html.out.contains("&amp; &lt;more&gt;"));

    // Every picture the stylesheet shows has its crop beside the page.
    const QString xsl = QString::fromUtf8(OutputFixtures::ReadBytes(doc + "/scan.XSL"));
    int shown = 0;
    for (const QRegularExpressionMatch& m : QRegularExpression("<IMG SRC=\"([^\"]+)\"/>").globalMatch(xsl)) {
        EXPECT_TRUE(QFile::exists(doc + "/" + m.captured(1))) << m.captured(1).toStdString();
        ++shown;
    }
    EXPECT_EQ(shown, pictures);
}

}  // namespace
