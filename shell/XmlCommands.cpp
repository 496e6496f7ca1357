#include "shell/XmlCommands.h"

#include "layout/Layout.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "platform/TextFile.h"
#include "shell/HtmlXmlSetupDlg.h"
#include "shell/VeltraManager.h"
#include "store/ClassLabelHierarchy.h"
#include "store/UserManager.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>

namespace {

const QString kNull = QStringLiteral("NULL");
const QString kGenericClass = QStringLiteral("generic");
// The setup dialog's starting font for a skeleton (21 pixels on a 96-dpi screen).
constexpr int kSkeletonPointSize = 16;
const QString kSkeletonFace = QStringLiteral("Times New Roman");

QString CssPathFor(const QString& login, const QString& documentClass)
{
    const QString name = documentClass.isEmpty() ? kGenericClass : documentClass;
    if (!Paths::IsValidNamePart(name)) return {};
    return Paths::UserXmlHtmlDir(login) + u'/' + name + QStringLiteral(".css");
}

bool OpenWithDesktop(const QUrl& url)
{
    return QDesktopServices::openUrl(url);
}

bool RunModal(CHtmlXmlSetupDlg& dialog)
{
    return dialog.exec() == QDialog::Accepted;
}

}  // namespace

CXmlCommands& CVeltraManager::XmlCommands()
{
    if (!m_xmlCommands) m_xmlCommands = std::make_unique<CXmlCommands>(*this);
    return *m_xmlCommands;
}

void CVeltraManager::OnGenerateXml()
{
    XmlCommands().OnGenerateXml();
}

void CVeltraManager::OnSetUpXml()
{
    XmlCommands().OnSetUpXml();
}

QString CVeltraManager::GetCssPath()
{
    return XmlCommands().GetCssPath();
}

CXmlCommands::CXmlCommands(CVeltraManager& document)
    : m_document(document),
      m_openUrl(OpenWithDesktop),
      m_runSetup(RunModal)
{
}

QString CXmlCommands::GetCssPath() const
{
    const CLayout* layout = m_document.GetLayout();
    return CssPathFor(m_document.GetLogin(), layout ? layout->GetDocumentClass() : QString());
}

QString CXmlCommands::FirstPagePath(const QString& login, const QString& documentName, int pageCount)
{
    return Paths::UserDocDir(login) + u'/' + CHtmlXmlGenerator::PageBase(documentName, 1, pageCount) +
           QStringLiteral(".XML");
}

std::optional<QString> CXmlCommands::CheckedClass(const QString& login, QString& storedSpelling)
{
    const CLayout* first = m_document.GetPageCount() > 0 ? m_document.FindPageLayout(1) : nullptr;
    const QString documentClass = first ? first->GetDocumentClass() : QString();
    if (documentClass.isEmpty()) {
        ShowMessage(m_document.GetDocumentName() + QStringLiteral(" is unclassified!\nCan't Rendering as XML!\n"),
                    PromptIcon::Stop);
        return std::nullopt;
    }
    CClassLabelHierarchy classes;
    CUserManager::GetClasses(login, classes);
    for (int i = 0; i < classes.GetClassCount(); ++i) {
        if (classes.GetClass(i).compare(documentClass, Qt::CaseInsensitive) == 0) {
            storedSpelling = classes.GetClass(i);
            return documentClass;
        }
    }
    ShowMessage(QStringLiteral("Class not found in DataBase!"), PromptIcon::Stop);
    return std::nullopt;
}

void CXmlCommands::OnGenerateXml()
{
    if (!m_document.SaveModified()) return;
    m_document.SetLayoutModified(0);
    m_document.SetModifiedFlag(false);
    const QString login = m_document.GetLogin();
    m_generator.SetUserLogin(login);

    const int pageCount = m_document.GetPageCount();
    for (int number = 1; number <= pageCount; ++number) {
        if (!m_document.FindPageLayout(number)) {
            ShowMessage(QStringLiteral("Attention! Page number ") + QString::number(number) +
                            QStringLiteral(" has not layout.\n The XML document will not generate."),
                        PromptIcon::Stop);
            return;
        }
    }

    const QString documentName = m_document.GetDocumentName();
    CClassLabelHierarchy labels;
    QString documentClass;
    try {
        QString storedSpelling;
        const std::optional<QString> checked = CheckedClass(login, storedSpelling);
        if (!checked) return;
        documentClass = *checked;
        CUserManager::GetClassLabels(login, storedSpelling, labels);
    } catch (const VeltraError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
        return;
    }
    // The pages link the class's style sheet: a class that has none yet gets the skeleton the
    // setup dialog proposes, so the pages are styled from their first generation on.
    const QString cssPath = CssPathFor(login, documentClass);
    if (!cssPath.isEmpty() && !QFileInfo::exists(cssPath)) {
        try {
            WriteWholeFile(cssPath, CssSkeleton(kSkeletonPointSize, kSkeletonFace, false,
                                                labels.GetClassCount() > 0 ? labels.GetLabels(0) : QStringList()));
        } catch (const VeltraError& error) {
            ShowMessage(error.text(), PromptIcon::Stop);
        }
    }
    Problems cssProblems;
    m_generator.SetCssText(ReadWholeFile(cssPath, &cssProblems));
    ShowProblems(cssProblems);

    const QStringList pages = m_document.GetPages();
    for (int i = 0; i < pageCount; ++i) {
        if (i == 0)
            m_document.OnFirstPage();
        else
            m_document.OnNextPage();
        // The page could not be opened (its save question was cancelled).
        if (m_document.GetCurrentPageIndex() != i) return;
        const QString previous = i == 0 ? kNull : pages[i - 1];
        const QString next = i + 1 < pageCount ? pages[i + 1] : kNull;
        const CLayout* layout = m_document.GetLayout();
        if (!layout) continue;
        try {
            m_generator.GeneratePage(documentName, pageCount, layout, m_document.GetPageImage(), pages[i], previous,
                                     next, documentClass, &labels);
        } catch (const VeltraError& error) {
            ShowProblems(m_generator.GetProblems());
            ShowMessage(error.text(), PromptIcon::Stop);
            return;
        }
        ShowProblems(m_generator.GetProblems());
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
    const bool nothingLoaded = !m_document.IsLayoutPresent() && !m_document.IsImageLoaded();
    const QString login = nothingLoaded ? m_document.GetSessionLogin() : m_document.GetLogin();
    m_generator.SetUserLogin(login);
    const CLayout* layout = m_document.GetLayout();
    const QString documentClass = layout ? layout->GetDocumentClass() : QString();

    CHtmlXmlSetupDlg dialog;
    dialog.settings = m_generator.GetSettings();
    dialog.documentClass = documentClass.isEmpty() ? QStringLiteral("none") : documentClass;
    dialog.userLogin = login;
    dialog.cssFilePath = GetCssPath();
    Problems problems;
    dialog.cssText = ReadWholeFile(dialog.cssFilePath, &problems);
    ShowProblems(problems);
    if (!m_runSetup(dialog)) return;

    m_generator.SetSettings(dialog.settings);
    try {
        WriteWholeFile(dialog.cssFilePath, dialog.cssText);
    } catch (const FileError& error) {
        ShowMessage(error.text(), PromptIcon::Exclamation);
    }
}
