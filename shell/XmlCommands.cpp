/*
 * Runs the Generate XML and Set Up Xml commands over the page state, navigation, user and file
 * interfaces the constructor receives. Generate XML saves the document and checks that every page
 * has a layout and that the class is stored. It then visits each page in turn and feeds the layout
 * to the generator, whose output goes into a file batch. The batch is committed only on the last
 * page. Set Up Xml loads the generator settings and the class style sheet into a dialog and writes
 * both back on OK. The URL opener and dialog runner are function members so they can be replaced
 * through the setters.
 */
#include "shell/XmlCommands.h"

#include "layout/model/Layout.h"
#include "platform/Errors.h"
#include "platform/FileBatch.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "platform/TextFile.h"
#include "shell/CommandIds.h"
#include "shell/CommandRules.h"
#include "shell/CommandTable.h"
#include "shell/DocumentFile.h"
#include "shell/DocumentNavigation.h"
#include "shell/DocumentUser.h"
#include "shell/HtmlXmlSetupDlg.h"
#include "shell/ProgressWindow.h"
#include "store/ClassLabelHierarchy.h"
#include "store/UserManager.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QScopeGuard>

namespace {

const QString kNull = QStringLiteral("NULL");
const QString kGenericClass = QStringLiteral("generic");
// The setup dialog's starting font for a skeleton (21 pixels on a 96-dpi screen).
constexpr int kSkeletonPointSize = 16;
const QString kSkeletonFace = QStringLiteral("Times New Roman");

// Uses "generic" when there is no class. It returns an empty path when the name cannot be part of
// a file name, and the callers then skip or fail on it.
QString CssPathFor(const QString& login, const std::optional<ClassLabelName>& documentClass)
{
    const QString name = documentClass ? documentClass->Stored() : kGenericClass;
    if (!Paths::IsValidNamePart(name)) return {};
    return Paths::UserXmlHtmlDir(login) + u'/' + name + QStringLiteral(".css");
}

// The default URL opener; SetUrlOpener can replace it.
bool OpenWithDesktop(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

// The default dialog runner; SetSetupRunner can replace it.
bool RunModal(CHtmlXmlSetupDlg& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

CXmlCommands::CXmlCommands(CPageState& page, CDocumentNavigation& navigation, const CDocumentUser& user,
                           IDocumentFile& file, IDocumentEvents& events)
    : m_page(page),
      m_navigation(navigation),
      m_user(user),
      m_file(file),
      m_events(events),
      m_openUrl(OpenWithDesktop),
      m_runSetup(RunModal)
{
}

void CXmlCommands::Register(CCommandTable& table)
{
    using CommandRules::Keys;
    table.Add({Cmd::GenerateXml, "&Generate XML", Keys("Alt+G"), "Generate the XML rendition of the page",
               [this] { OnGenerateXml(); },
               [this] { return CommandRules::HasLayout(m_page) && !CommandRules::Correcting(m_events); }});
    table.Add({Cmd::SetUpXml, "Set Up &Xml", Keys("Alt+F5"), "XML rendition settings", [this] { OnSetUpXml(); }});
}

QString CXmlCommands::GetCssPath() const
{
    const CLayout* layout = m_page.Layout();
    return CssPathFor(m_user.Login(), ClassLabelName::FromStoreIfAny(layout ? layout->GetDocumentClass() : QString()));
}

QString CXmlCommands::FirstPagePath(const QString& login, const QString& documentName, int pageCount)
{
    return Paths::UserDocDir(login) + u'/' + CHtmlXmlGenerator::PageBase(documentName, 1, pageCount) +
           QStringLiteral(".XML");
}

std::optional<CXmlCommands::CheckedClassNames> CXmlCommands::CheckedClass(const QString& login)
{
    // The class comes from page 1's layout; a document with no pages counts as unclassified.
    const CLayout* first = m_navigation.GetPageCount() > 0 ? m_navigation.FindPageLayout(1) : nullptr;
    const QString documentClass = first ? first->GetDocumentClass() : QString();
    if (documentClass.isEmpty()) {
        ShowMessage(m_navigation.GetDocumentName() + QStringLiteral(" is unclassified!\nCan't Rendering as XML!\n"),
                    PromptIcon::Stop);
        return std::nullopt;
    }
    CClassLabelHierarchy classes;
    CUserManager::GetClasses(login, classes);
    QList<ClassLabelName> stored;
    for (int i = 0; i < classes.GetClassCount(); ++i) stored.append(classes.ClassName(i));
    const ClassLabelName inLayout = ClassLabelName::FromStore(documentClass);
    // The two names are kept apart: the layout's spelling names the files, and the stored one is
    // used to look up labels.
    if (const std::optional<ClassLabelName> found = inLayout.FoundIn(stored))
        return CheckedClassNames{inLayout, *found};
    ShowMessage(QStringLiteral("Class not found in DataBase!"), PromptIcon::Stop);
    return std::nullopt;
}

void CXmlCommands::OnGenerateXml()
{
    // If saving the changes does not go through, nothing is generated.
    if (!m_file.SaveModified()) return;
    m_page.SetLayoutModified(false);
    m_events.StateChanged();
    m_file.SetModifiedFlag(false);
    const QString login = m_user.Login();
    m_generator.SetUserLogin(login);

    const int pageCount = m_navigation.GetPageCount();
    // Every page is checked before any is rendered, so a page without a layout stops the command
    // before files are touched.
    for (int number = 1; number <= pageCount; ++number) {
        if (!m_navigation.FindPageLayout(number)) {
            ShowMessage(QStringLiteral("Attention! Page number ") + QString::number(number) +
                            QStringLiteral(" has not layout.\n The XML document will not generate."),
                        PromptIcon::Stop);
            return;
        }
    }

    const QString documentName = m_navigation.GetDocumentName();
    CClassLabelHierarchy labels;
    std::optional<CheckedClassNames> checked;
    try {
        checked = CheckedClass(login);
        if (!checked) return;
        CUserManager::GetClassLabels(login, checked->stored, labels);
    } catch (const VeltraError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
        return;
    }
    // Every file of the rendition is held until the last page is made and written only then,
    // so a Cancel or a failure on any page leaves the files of an earlier rendition as they were.
    CFileBatch files;
    m_generator.SetOutput(&files);
    // Detaches the batch on every return, since it is a local that dies with this call.
    const auto unhold = qScopeGuard([this] { m_generator.SetOutput(nullptr); });
    // The pages link the class's style sheet: a class that has none yet gets the skeleton the
    // setup dialog proposes, so the pages are styled from their first generation on.
    const ClassLabelName& documentClass = checked->inLayout;
    const QString cssPath = CssPathFor(login, documentClass);
    // A skeleton is made only for a valid path with no file yet. It goes into the batch, so it is
    // written only when the pages are.
    if (!cssPath.isEmpty() && !QFileInfo::exists(cssPath)) {
        // Each label's cells at the size its text has on the pages, a heading above the body.
        std::vector<const CLayout*> layouts;
        for (int number = 1; number <= pageCount; ++number) layouts.push_back(m_navigation.FindPageLayout(number));
        const QString skeleton =
            CssSkeleton(kSkeletonPointSize, kSkeletonFace, false,
                        labels.GetClassCount() > 0 ? labels.LabelNames(0) : QList<ClassLabelName>(), documentClass,
                        LabelPointSizes(layouts, kSkeletonLabelPoints));
        files.Put(cssPath, skeleton.toUtf8());
        m_generator.SetCssText(skeleton);
    } else {
        Problems cssProblems;
        m_generator.SetCssText(ReadWholeFile(cssPath, &cssProblems));
        ShowProblems(cssProblems);
    }

    const QStringList pages = m_navigation.GetPages();
    bool written = false;
    for (int i = 0; i < pageCount; ++i) {
        // Navigation loads each page into m_page, so the layout and image are read afresh after
        // each step.
        if (i == 0)
            m_navigation.FirstPage();
        else
            m_navigation.NextPage();
        // The page could not be opened (its save question was cancelled).
        if (m_navigation.GetCurrentPageIndex() != i) return;
        // The neighbours are the page names before and after, or NULL at the ends. For example,
        // with 3 pages, page 2 links to pages[0] and pages[2].
        const QString previous = i == 0 ? kNull : pages[i - 1];
        const QString next = i + 1 < pageCount ? pages[i + 1] : kNull;
        const CLayout* layout = m_page.Layout();
        CPageImage* image = m_page.Image();
        const bool last = i + 1 == pageCount;
        WorkEnd end = WorkEnd::Done;
        try {
            end = RunLongWork(QStringLiteral("Generate XML"), [&](IProgress& progress) {
                progress.SetText(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pageCount));
                if (layout)
                    m_generator.GeneratePage(documentName, pageCount, layout, image, pages[i], previous, next,
                                             documentClass, &labels);
                // The batch is committed only after the last page, and not if Cancel was requested
                // by then.
                if (!last || progress.CancelRequested()) return;
                progress.SetText(QStringLiteral("Writing the files"));
                files.Commit();
                written = true;
            });
        } catch (const VeltraError& error) {
            ShowProblems(m_generator.GetProblems());
            ShowMessage(error.text(), PromptIcon::Stop);
            return;
        }
        // Cancelled: nothing of the rendition is written (a Cancel pressed once the files
        // are written comes too late to keep them out).
        if (end == WorkEnd::Cancelled && !written) return;
        if (layout) ShowProblems(m_generator.GetProblems());
    }

    // Without a program for XML pages on the desktop nothing would show; the user is told
    // where the rendition lies instead of being left with no sign of it.
    const QString firstPage = FirstPagePath(login, documentName, pageCount);
    if (!m_openUrl(QUrl::fromLocalFile(firstPage)))
        ShowMessage(QStringLiteral("The XML pages were written, but no program could be started to show ") +
                        QDir::toNativeSeparators(firstPage) + u'.',
                    PromptIcon::Information);
}

void CXmlCommands::OnSetUpXml()
{
    const bool nothingLoaded = !m_page.Layout() && !m_page.Image();
    // With nothing loaded, the session's login picks the settings and style sheet.
    const QString login = nothingLoaded ? m_user.SessionLogin() : m_user.Login();
    m_generator.SetUserLogin(login);
    const CLayout* layout = m_page.Layout();

    HtmlXmlSetup setup;
    setup.settings = m_generator.GetSettings();
    setup.documentClass = ClassLabelName::FromStoreIfAny(layout ? layout->GetDocumentClass() : QString());
    setup.userLogin = login;
    setup.cssFilePath = GetCssPath();
    Problems problems;
    setup.cssText = ReadWholeFile(setup.cssFilePath, &problems);
    ShowProblems(problems);
    CHtmlXmlSetupDlg dialog(setup);
    if (!m_runSetup(dialog)) return;

    m_generator.SetSettings(dialog.GetSettings());
    try {
        // The settings are kept even when the style sheet cannot be written; the failure is only
        // reported.
        WriteWholeFile(setup.cssFilePath, dialog.GetCssText());
    } catch (const FileError& error) {
        ShowMessage(error.text(), PromptIcon::Exclamation);
    }
}
