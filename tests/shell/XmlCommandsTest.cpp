// Generate XML over a stored document and Set Up Xml with its dialog: the checks before a
// rendition, the files it writes, the page it opens, and what the dialog hands back.
#include "shell/XmlCommands.h"
#include "layout/model/Layout.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "platform/TextFile.h"
#include "platform/dialogs/OkCancel.h"
#include "shell/HtmlXmlSetupDlg.h"
#include "shell/VeltraApp.h"
#include "shell/VeltraManager.h"
#include "store/ClassLabelRecords.h"
#include "store/DocumentRecords.h"
#include "store/LayoutDatabase.h"
#include "tests/common/StoredNames.h"
#include "tests/common/TestDatabase.h"
#include "tests/shell/LongWork.h"
#include "tests/shell/ScriptedStartup.h"
#include "tests/shell/TestPages.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <functional>
#include <gtest/gtest.h>

namespace {

// The user under whom every document, class, label and generated file in these tests is stored.
const QString kUser = "user1";

// Each test gets a fresh test database and a started application for kUser. Generated pages are
// recorded in m_opened instead of being opened on the desktop.
class XmlCommands : public TestEnvironment::TestDatabase {
protected:
    void SetUp() override
    {
        TestDatabase::SetUp();
        // Both folders are made before the application starts, because generation writes into them
        // and the tests read back from them.
        ASSERT_TRUE(QDir().mkpath(Paths::UserDocDir(kUser)));
        ASSERT_TRUE(QDir().mkpath(Paths::UserXmlHtmlDir(kUser)));
        m_app = std::make_unique<CVeltraApp>();
        m_app->SetStartupHooks(ScriptedStartup(kUser));
        ASSERT_TRUE(m_app->InitInstance({}));
        // Returning true reports the page as shown. One test later swaps in an opener that returns
        // false, to reach the message path.
        Xml().SetUrlOpener([this](const QUrl& url) {
            m_opened.append(url);
            return true;
        });
    }
    void TearDown() override
    {
        // The application is destroyed first, while the test database it was started against still
        // exists.
        m_app.reset();
        TestDatabase::TearDown();
    }

    CVeltraManager& Doc() { return *m_app->GetDocument(); }
    CXmlCommands& Xml() { return Doc().XmlCommands(); }

    // Adds the class under ROOT in the class hierarchy and gives it a ROOT label. Each listed
    // label is then linked beneath that ROOT label.
    void StoreClass(const QString& name, const QStringList& labels)
    {
        CGerarchiaClassiSet().AddClass(kUser, StoredName(name), StoredName("ROOT"));
        CLabelSet set;
        const qint64 root = set.AddLabel(kUser, StoredName(name), StoredName("ROOT"));
        for (const QString& label : labels)
            CGerarchiaLabelSet().AddLink(root, set.AddLabel(kUser, StoredName(name), StoredName(label)));
    }

    // A stored document of `count` pages; the listed pages get a layout of one basic block
    // and one labelled frame2 area with text, page 1 carrying the class, or the blocks `fill`
    // adds.
    void StoreDocument(const QString& name, int count, const QList<int>& withLayout, const QString& cls,
                       const std::function<void(CLayout&)>& fill = {})
    {
        // The document record comes first; each page then gets a test image file, a page record
        // and an image record.
        CDocumentoSet(db()).AddDocument(kUser, name, count);
        QStringList pages;
        for (int i = 1; i <= count; ++i) {
            const QString path = MakeTestPage(driveRoot(), QStringLiteral("%1%2.png").arg(name).arg(i));
            pages.append(path);
            const qint64 id = CPaginaSet(db()).AddPage(kUser, name, path, i);
            CImmaginePaginaSet(db()).AddImage(path, 0, 0, 0, QString(), path);
            // Pages not listed in withLayout keep their page and image records but get no layout,
            // which is how the "has not layout" case is built.
            if (!withLayout.contains(i)) continue;
            CLayout layout;
            layout.SetUserName(kUser);
            layout.SetDocumentName(name);
            layout.SetPageNumber(i);
            layout.SetPageCount(count);
            layout.SetImageWidth(160);
            layout.SetImageLength(120);
            layout.SetDocumentClass(cls);
            // With fill given, the caller's blocks are the whole layout: the default loop below
            // breaks on its first pass.
            if (fill) fill(layout);
            for (int level : {0, 1, 2, 3, 4}) {
                if (fill) break;
                // By default each of levels 0 to 4 holds one block with the same rectangle. Only
                // the level-4 block gets the title label and the text "Page i".
                auto block = std::make_unique<CBlock>(0, 2, 5, 25, 10, kBlockText);
                if (level == 4) {
                    block->AddLabel("title");
                    block->SetText(QStringLiteral("Page %1").arg(i));
                }
                layout.SetBlock(level, 0, std::move(block));
                // The count is set after each block so the layout reports exactly one block per
                // level.
                layout.SetBlockCount(level, 1);
            }
            // Save must report 1 for the page, or the test stops here.
            ASSERT_EQ(CLayoutStore(db()).Save(layout, id), 1);
        }
        // Opened the way the document opens a stored document.
        auto layouts = std::make_unique<std::vector<std::unique_ptr<CLayout>>>();
        for (int i = 1; i <= count; ++i) {
            if (!withLayout.contains(i)) continue;
            auto layout = std::make_unique<CLayout>();
            layout->SetUserName(kUser);
            layout->SetDocumentName(name);
            layout->SetPageNumber(i);
            layout->SetPageCount(count);
            // Load fills the layout found by user, document and page number, which is why those
            // three are set first.
            ASSERT_EQ(CLayoutStore(db()).Load(*layout), 1);
            layouts->push_back(std::move(layout));
        }
        // The document opens at page index 0 with the image paths made above.
        Doc().Navigation().SetDocument(name, pages, 0);
        Doc().Navigation().SetPageLayouts(std::move(layouts));
    }

    QString DocFile(const QString& name) const { return Paths::UserDocDir(kUser) + "/" + name; }

    // Captures the message boxes the code shows; texts() lists their texts and Queue supplies
    // answers.
    ScopedScriptedPrompt m_prompt;
    std::unique_ptr<CVeltraApp> m_app;
    QList<QUrl> m_opened;
};

}  // namespace

TEST_F(XmlCommands, EveryPageIsRenderedFromItsStoredLayoutAndTheFirstPageOpens)
{
    StoreClass("invoice", {"title"});
    StoreDocument("report", 3, {1, 2, 3}, "invoice");
    // A class style sheet that exists before the rendition; the test later checks that it is left
    // unchanged.
    WriteWholeFile(Paths::UserXmlHtmlDir(kUser) + "/invoice.css", "TD.title {text-align: center}\r\n");
    Xml().OnGenerateXml();

    EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join("|").toStdString();
    // A page of a multi-page document is named as document_page-count, each with its own XML and
    // XSL files.
    for (const char* page : {"report_1-3", "report_2-3", "report_3-3"}) {
        EXPECT_TRUE(QFile::exists(DocFile(QString(page) + ".XML"))) << page;
        EXPECT_TRUE(QFile::exists(DocFile(QString(page) + ".XSL"))) << page;
    }
    // The DTD is named after the class and written to the user's XML/HTML folder, not next to the
    // pages.
    EXPECT_TRUE(QFile::exists(Paths::UserXmlHtmlDir(kUser) + "/invoice.DTD"));
    // Only the first page is handed to the opener, even though all three pages were written.
    EXPECT_EQ(m_opened, QList<QUrl>{QUrl::fromLocalFile(DocFile("report_1-3.XML"))});
    // Navigation ends on index 2, the third page.
    EXPECT_EQ(Doc().Navigation().GetCurrentPageIndex(), 2);
    // The stored class's labels and the class style sheet took part: the title is centred.
    const QString xml = ReadWholeFile(DocFile("report_2-3.XML"));
    // The labelled block's text appears inside an element named after its label, with CRLF line
    // ends.
    EXPECT_TRUE(xml.contains("<title>\r\n<paragraph>Page 2\r\n</paragraph></title>")) << xml.toStdString();
    EXPECT_TRUE(ReadWholeFile(DocFile("report_2-3.XSL")).contains("invoice//title/paragraph"));

    // A class written in another letter case than the user's own is the same class.
    StoreClass("MEMO", {});
    // The class is stored as MEMO while the page says Memo, yet no message is shown.
    StoreDocument("memo", 1, {1}, "Memo");
    Xml().OnGenerateXml();
    EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join("|").toStdString();
    EXPECT_EQ(m_opened.last(), QUrl::fromLocalFile(DocFile("memo.XML")));
    // A one-page document's file has no page suffix, which gives memo.XML.
    EXPECT_EQ(CXmlCommands::FirstPagePath(kUser, "memo", 1), DocFile("memo.XML"));
    // The class had no style sheet: the one the page links is written, the skeleton of the
    // setup dialog's starting font; a class's own style sheet is left as it is.
    const QString memoCss = Paths::UserXmlHtmlDir(kUser) + "/Memo.css";
    // The new style sheet takes the page's spelling, Memo. It is the skeleton at 16 points, not
    // bold, and has no label rules because MEMO was stored without labels.
    EXPECT_EQ(ReadWholeFile(memoCss), CssSkeleton(16, "Times New Roman", false, {}));
    // The XSL links the style sheet by its file URL.
    EXPECT_TRUE(ReadWholeFile(DocFile("memo.XSL")).contains(QUrl::fromLocalFile(memoCss).toString()))
        << ReadWholeFile(DocFile("memo.XSL")).toStdString();
    EXPECT_EQ(ReadWholeFile(Paths::UserXmlHtmlDir(kUser) + "/invoice.css"), "TD.title {text-align: center}\r\n");

    // No program on the desktop shows XML pages: the user learns where the page lies.
    Xml().SetUrlOpener([](const QUrl&) { return false; });
    // With the opener refusing, a single message names the first page's path in native separators.
    Xml().OnGenerateXml();
    ASSERT_EQ(m_prompt.texts().size(), 1);
    EXPECT_TRUE(m_prompt.texts().first().contains(QDir::toNativeSeparators(DocFile("memo.XML"))))
        << m_prompt.texts().first().toStdString();
}

// A class's first style sheet sets each label's cells at the size its text has on the
// pages: a heading whose lines are twice as tall as the body's gets twice the body's size.
TEST_F(XmlCommands, ANewClassSheetSizesEachLabelAsItsLinesAreOnThePages)
{
    // The class has three labels, but only heading and body get areas on the page.
    StoreClass("book", {"heading", "body", "footer"});
    StoreDocument("chapter", 1, {1}, "book", [](CLayout& layout) {
        const auto add = [&layout](int level, int left, int top, int right, int bottom, const QString& label = {}) {
            auto block = std::make_unique<CBlock>(0, left, top, right, bottom, kBlockText);
            if (!label.isEmpty()) {
                block->AddLabel(label);
                block->SetText(label);
            }
            const int n = layout.GetBlockCount(level);
            layout.SetBlock(level, n, std::move(block));
            layout.SetBlockCount(level, n + 1);
        };
        // A single level-0 block covers the heading's line.
        add(0, 2, 4, 38, 12);
        add(1, 2, 4, 38, 12);                                      // the heading's line: 8 high
        for (int top : {40, 46, 52}) add(1, 2, top, 38, top + 4);  // the body's lines: 4 high
        // The heading area spans rows 2 to 14 and holds the level-1 line from 4 to 12, which is 8
        // high. The body area spans rows 38 to 58 and holds three lines, each 4 high.
        add(4, 2, 2, 38, 14, "heading");
        add(4, 2, 38, 38, 58, "body");
    });
    Xml().OnGenerateXml();
    EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join("|").toStdString();
    const QString css = ReadWholeFile(Paths::UserXmlHtmlDir(kUser) + "/book.css");
    // The heading's lines are twice the body's height, so its size is twice the body's: 20pt
    // against 10pt.
    EXPECT_TRUE(css.contains("TD.heading {font-size: 20pt;}")) << css.toStdString();
    EXPECT_TRUE(css.contains("TD.body {font-size: 10pt;}")) << css.toStdString();
    // A label no area of the pages has keeps the skeleton's size.
    EXPECT_TRUE(css.contains("TD.footer {font-size: 10pt;}")) << css.toStdString();
}

TEST_F(XmlCommands, ACancelOnAnyPageLeavesEveryFileAsTheEarlierRenditionLeftIt)
{
    StoreClass("invoice", {"title"});
    StoreDocument("report", 3, {1, 2, 3}, "invoice");
    // Files from an earlier rendition are stubbed with "earlier", to show that a cancel neither
    // overwrites nor deletes them.
    const QStringList earlier = {DocFile("report_1-3.XML"), DocFile("report_3-3.XSL"),
                                 Paths::UserXmlHtmlDir(kUser) + "/invoice.DTD"};
    for (const QString& file : earlier) WriteWholeFile(file, "earlier");
    for (const int cancelledPage : {1, 2, 3}) {
        // Counts the progress windows titled "Generate XML" and clicks Cancel on the
        // cancelledPage-th one.
        int page = 0;
        SetLongWorkShownHook([&](CProgressWindow& window) {
            if (window.Text() == "Generate XML" && ++page == cancelledPage) longwork::CancelButton(window)->click();
        });
        Xml().OnGenerateXml();
        // The hook is cleared so the next generation in the loop starts from a count of zero.
        SetLongWorkShownHook({});
        // An exact match shows that no further Generate XML window appeared after the cancel.
        EXPECT_EQ(page, cancelledPage);
        for (const QString& file : earlier) EXPECT_EQ(ReadWholeFile(file), "earlier") << cancelledPage;
        // Page 2's XML never existed before, and a cancel on any page, even a later one, leaves it
        // unwritten.
        EXPECT_FALSE(QFile::exists(DocFile("report_2-3.XML"))) << cancelledPage;
        // Nor is the class's new style sheet written.
        EXPECT_FALSE(QFile::exists(Paths::UserXmlHtmlDir(kUser) + "/invoice.css")) << cancelledPage;
        EXPECT_TRUE(m_opened.isEmpty());
        EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join("|").toStdString();
    }
}

TEST_F(XmlCommands, NothingIsRenderedForAPageWithoutLayoutOrADocumentWithoutAKnownClass)
{
    struct Case {
        const char* name;
        int pages;
        QList<int> withLayout;
        const char* storedClass;
        const char* pageClass;
        QString message;
    };
    // The three failures are a page without a layout, an empty page class, and a page class that
    // was never stored.
    const QList<Case> cases = {
        {"gap",
         3,
         {1, 3},
         "letter",
         "letter",
         "Attention! Page number 2 has not layout.\n The XML document will not generate."},
        {"plain", 1, {1}, "letter", "", "plain is unclassified!\nCan't Rendering as XML!\n"},
        {"stray", 1, {1}, "letter", "memo", "Class not found in DataBase!"},
    };
    for (const Case& c : cases) {
        // Each case stores the class letter again before its own document is stored.
        StoreClass(c.storedClass, {"title"});
        StoreDocument(c.name, c.pages, c.withLayout, c.pageClass);
        // Cleared after storing, so only the messages from generation are compared.
        m_prompt.Clear();
        Xml().OnGenerateXml();
        EXPECT_EQ(m_prompt.texts(), QStringList{c.message}) << c.name;
        // Each failure shows its message with the Stop icon.
        EXPECT_EQ(m_prompt.shown().back().icon, PromptIcon::Stop);
        EXPECT_TRUE(m_opened.isEmpty()) << c.name;
    }
    // None of the failed cases leaves an XML or XSL file in the user's document folder.
    EXPECT_TRUE(QDir(Paths::UserDocDir(kUser)).entryList({"*.XML", "*.XSL"}).isEmpty());
}

TEST_F(XmlCommands, SetUpShowsTheGenericSheetWithoutLayoutAndOkKeepsSettingsAndSheet)
{
    std::optional<CHtmlXmlSettings> shown;
    bool marginsEnabled = true;
    // The runner stands in for running the dialog modally. It shows the dialog, checks its fields,
    // edits them, clicks OK and reports whether the dialog was accepted.
    Xml().SetSetupRunner([&](CHtmlXmlSetupDlg& dialog) {
        dialog.show();
        shown = dialog.GetSettings();
        // With no document open, the class reads "none" and the sheet offered is generic.css.
        EXPECT_EQ(dialog.findChild<QLineEdit*>(CHtmlXmlSetupDlg::kIdClass)->text(), "none");
        EXPECT_EQ(dialog.findChild<QLineEdit*>(CHtmlXmlSetupDlg::kIdLogin)->text(), kUser);
        EXPECT_EQ(dialog.findChild<QLineEdit*>(CHtmlXmlSetupDlg::kIdCssFile)->text(),
                  Paths::UserXmlHtmlDir(kUser) + "/generic.css");
        EXPECT_EQ(dialog.findChild<QPlainTextEdit*>(CHtmlXmlSetupDlg::kIdCss)->toPlainText(), "BR {font-size: 10pt;}");
        // The margin fields are read here; they are expected to be disabled because there is no
        // layout.
        marginsEnabled = dialog.findChild<QLineEdit*>(CHtmlXmlSetupDlg::kIdLeft)->isEnabled();
        dialog.findChild<QLineEdit*>(CHtmlXmlSetupDlg::kIdLeft)->setText("12");
        dialog.findChild<QLineEdit*>(CHtmlXmlSetupDlg::kIdPixelsPerBreak)->setText("10");
        dialog.findChild<QCheckBox*>(CHtmlXmlSetupDlg::kIdEmbedded)->setChecked(true);
        dialog.findChild<QPlainTextEdit*>(CHtmlXmlSetupDlg::kIdCss)->setPlainText("TD {font: 9pt Arial;}");
        dialog.findChild<QPushButton*>(kOkButtonId)->click();
        return dialog.result() == QDialog::Accepted;
    });
    // Written after the runner is set but before the command runs, so the dialog opens with this
    // text.
    WriteWholeFile(Paths::UserXmlHtmlDir(kUser) + "/generic.css", "BR {font-size: 10pt;}");
    Xml().OnSetUpXml();

    ASSERT_TRUE(shown);
    // The dialog opens with default settings.
    EXPECT_EQ(*shown, CHtmlXmlSettings{});
    EXPECT_FALSE(marginsEnabled);
    CHtmlXmlSettings expected;
    expected.leftMargin = 12;
    expected.pixelsPerBreak = 10;
    expected.embeddedStyleSheet = 1;
    EXPECT_EQ(Xml().Generator().GetSettings(), expected);
    // OK also writes the edited CSS back to the file that was shown.
    EXPECT_EQ(ReadWholeFile(Paths::UserXmlHtmlDir(kUser) + "/generic.css"), "TD {font: 9pt Arial;}");

    // The box opens with the generator's choice; Cancel changes nothing.
    Xml().SetSetupRunner([](CHtmlXmlSetupDlg& dialog) {
        dialog.show();
        EXPECT_TRUE(dialog.findChild<QCheckBox*>(CHtmlXmlSetupDlg::kIdEmbedded)->isChecked());
        dialog.findChild<QPlainTextEdit*>(CHtmlXmlSetupDlg::kIdCss)->setPlainText("lost");
        return false;
    });
    // Because the dialog was not accepted, neither the settings nor the file are changed.
    Xml().OnSetUpXml();
    EXPECT_EQ(Xml().Generator().GetSettings(), expected);
    EXPECT_EQ(ReadWholeFile(Paths::UserXmlHtmlDir(kUser) + "/generic.css"), "TD {font: 9pt Arial;}");
}

TEST_F(XmlCommands, SetupDialogRefusesValuesOutOfRangeInTheOrderOfItsFields)
{
    // Checks the dialog's own validation of its fields when accept is called.
    CHtmlXmlSetupDlg dialog(HtmlXmlSetup{});
    dialog.show();
    for (const auto& [id, value, message] :
         {std::tuple{CHtmlXmlSetupDlg::kIdPixelsPerBreak, "0", "Please enter an integer between 1 and 100."},
          std::tuple{CHtmlXmlSetupDlg::kIdPixelsPerBreak, "101", "Please enter an integer between 1 and 100."},
          std::tuple{CHtmlXmlSetupDlg::kIdCentreTolerance, "-1", "Please enter an integer between 0 and 100."}}) {
        // Pixels per break is reset to a valid 8 each round, so only the field under test is out
        // of range.
        dialog.findChild<QLineEdit*>(CHtmlXmlSetupDlg::kIdPixelsPerBreak)->setText("8");
        dialog.findChild<QLineEdit*>(id)->setText(value);
        m_prompt.Clear();
        // A rejected accept shows exactly one message, and the dialog stays open.
        dialog.accept();
        EXPECT_EQ(m_prompt.texts(), QStringList{message}) << id << value;
        EXPECT_TRUE(dialog.isVisible());
        // Zero is valid for the centre tolerance. For pixels per break it is invalid, but the next
        // round resets that field first.
        dialog.findChild<QLineEdit*>(id)->setText("0");
    }
    // Both fields are now at their lower bounds, 1 and 0, and the dialog accepts.
    dialog.findChild<QLineEdit*>(CHtmlXmlSetupDlg::kIdPixelsPerBreak)->setText("1");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.GetSettings().centringTolerance, 0);
}

TEST_F(XmlCommands, SkeletonComesFromTheChosenFontAndTheClassLabelsOrStaysOnCancel)
{
    HtmlXmlSetup setup;
    setup.documentClass = ClassLabelName::FromStore("invoice");
    setup.userLogin = kUser;
    setup.cssText = "old";
    CHtmlXmlSetupDlg dialog(setup);
    // The class is stored only after the dialog is built, yet its labels still appear in the
    // skeleton made later.
    StoreClass("invoice", {"title", "sub_title"});
    std::optional<QFont> answer;
    QFont offered;
    // The chooser records the font it was offered and returns answer; an empty answer acts as a
    // cancelled font choice.
    dialog.SetFontChooser([&](const QFont& initial) {
        offered = initial;
        return answer;
    });
    dialog.show();
    // With no font chosen, the CSS text stays "old". The font offered is Times New Roman at 21
    // pixels.
    dialog.OnGenerateCssSkeleton();
    EXPECT_EQ(offered.family(), "Times New Roman");
    EXPECT_EQ(offered.pixelSize(), 21);
    auto* css = dialog.findChild<QPlainTextEdit*>(CHtmlXmlSetupDlg::kIdCss);
    // The editor holds LF line ends while CssSkeleton uses CRLF, so the text is converted before
    // it is compared.
    const auto cssText = [&] { return css->toPlainText().replace("\n", "\r\n"); };
    EXPECT_EQ(css->toPlainText(), "old");

    QFont arial("Arial");
    arial.setPointSize(12);
    arial.setWeight(QFont::Bold);
    answer = arial;
    dialog.OnGenerateCssSkeleton();
    // The skeleton uses the chosen size, family and weight, and adds a rule for each of the
    // class's two labels.
    EXPECT_EQ(cssText(), CssSkeleton(12, "Arial", true, StoredNames({"title", "sub_title"})));

    // A page of no class has no labels to style.
    setup.documentClass.reset();
    CHtmlXmlSetupDlg unclassified(setup);
    unclassified.SetFontChooser([&](const QFont&) { return answer; });
    EXPECT_EQ(unclassified.findChild<QLineEdit*>(CHtmlXmlSetupDlg::kIdClass)->text(), "none");
    unclassified.OnGenerateCssSkeleton();
    EXPECT_EQ(unclassified.findChild<QPlainTextEdit*>(CHtmlXmlSetupDlg::kIdCss)->toPlainText(),
              CssSkeleton(12, "Arial", true, {}).replace("\r\n", "\n"));

    // Load CSS replaces the text with the chosen file's.
    WriteWholeFile(driveRoot() + "/chosen.css", "TD.x {}");
    // The queued answer stands for the path picked in Load CSS's file prompt.
    m_prompt.Queue(driveRoot() + "/chosen.css");
    dialog.OnLoadCss();
    EXPECT_EQ(css->toPlainText(), "TD.x {}");
}
