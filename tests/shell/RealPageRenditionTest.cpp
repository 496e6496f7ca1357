// The XML rendition of a real page analysed by Analyze Layout with the installation's default
// decision tree and read by the OCR engine over Tesseract: the page's class and the labels of
// its areas are given here as classification and understanding would leave them. The XML
// must be valid against its DTD, the stylesheet must apply and show the text read, and every
// picture it shows must be cropped.
#include "tests/output/OutputFixtures.h"
#include "tests/shell/ShellFixture.h"
#include "tests/store/ModalScript.h"

#include "classifier/DefaultTree.h"
#include "layout/dialogs/SpreadFactorDlg.h"
#include "layout/model/Layout.h"
#include "output/OcrDriver.h"
#include "output/OcrEngineLoader.h"
#include "shell/CommandIds.h"
#include "shell/OcrCommands.h"
#include "shell/XmlCommands.h"
#include "tests/common/SharedDefaultTree.h"
#include "tests/common/StoredNames.h"

#include <QFile>
#include <QRegularExpression>

namespace {

class RealPageRendition : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        SetEngineLibraryPath(QStringLiteral(VELTRA_OCR_ENGINE));
    }
    void TearDown() override
    {
        ShellFixture::TearDown();
        SetEngineLibraryPath({});
    }
    // The installation's default tree, learnt from the blocks the project ships, as the
    // user's tree.
    void InstallClassifier(const QString& login)
    {
        ASSERT_TRUE(TestEnvironment::InstallSharedDefaultTree());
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
    script.Then([](QDialog& d) {
        QMetaObject::invokeMethod(d.findChild<QPushButton*>(QString::number(CSpreadFactorDlg::kIdOk)), "click");
    });
    ASSERT_TRUE(Commands().Run(Cmd::AnalyzeLayout));
    ASSERT_EQ(Doc().Page().IsLayoutPresent(), 1) << m_prompt.texts().join("|").toStdString();
    CLayout& layout = *Doc().Page().Layout();
    ASSERT_GT(layout.GetBlockCount(4), 1);

    // Classified as an article and understood: the first area is a figure, the first text
    // area after it the title, the other text areas the body. OCR reads title and body.
    layout.SetDocumentClass("article");
    layout.SetPageNumber(1);
    const CClassLabelHierarchy labels =
        OutputFixtures::ClassWithLabels("article", {{"ROOT", "title"}, {"ROOT", "body"}, {"ROOT", "figure"}});
    bool titled = false;
    for (int i = 0; i < layout.GetBlockCount(4); ++i) {
        CBlock* area = layout.GetBlock(4, i);
        int text = 0, other = 0;
        for (int b = 0; b < layout.GetBlockCount(0); ++b) {
            const CBlock* basic = layout.GetBlock(0, b);
            if (!basic->IsInside(area->GetLeft(), area->GetTop(), area->GetRight(), area->GetBottom())) continue;
            (basic->GetType() == kBlockText ? text : other) += 1;
        }
        if (text > other && i > 0) {
            area->SetLabel(titled ? "body" : "title");
            titled = true;
        } else if (area->GetType() != kBlockHorizontalLine) {
            area->SetLabel("figure");
        }
    }
    COcrDriver& ocr = Doc().OcrCommands().Driver();
    ASSERT_EQ(ocr.IsEngineLoaded(), 1);
    ocr.ClearLabels();
    ocr.AddLabel(StoredName("title"));
    ocr.AddLabel(StoredName("body"));
    ASSERT_EQ(ocr.RecognizeLayout(&layout, Doc().Page().Image()), 1);
    EXPECT_TRUE(ocr.TakeProblems().empty());

    int textAreas = 0, pictures = 0;
    QString word;
    for (int i = 0; i < layout.GetBlockCount(4); ++i) {
        const CBlock* area = layout.GetBlock(4, i);
        if (!area->GetText().isEmpty()) {
            ++textAreas;
            if (word.isEmpty()) word = QRegularExpression("[A-Za-z]{5,}").match(area->GetText()).captured(0);
        } else if (area->GetType() != kBlockHorizontalLine) {
            ++pictures;
        }
    }
    ASSERT_GT(textAreas, 0);
    ASSERT_GT(pictures, 0);
    ASSERT_FALSE(word.isEmpty());

    CHtmlXmlGenerator& generator = Doc().XmlCommands().Generator();
    generator.SetUserLogin("root");
    // The page is not stored: its image header stands in for an image record.
    generator.SetImageInfoLookup([](const QString&, CPageImageInfo&) { return false; });
    ASSERT_EQ(
        generator.GeneratePage("scan", 1, &layout, Doc().Page().Image(), page, "NULL", "NULL", StoredName("article"), &labels), 1);
    const QString doc = Paths::UserDocDir("root");
    OutputFixtures::ExpectValidXml(doc + "/scan.XML");
    const OutputFixtures::ToolRun html = OutputFixtures::RunTool("xsltproc", {doc + "/scan.XSL", doc + "/scan.XML"});
    ASSERT_EQ(html.exitCode, 0) << html.err.toStdString();
    EXPECT_TRUE(html.out.contains(word.toUtf8())) << word.toStdString() << "\n" << html.out.left(3000).toStdString();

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
