/*
 * Builds the default document dialogs and the handlers of the stored-document commands. Each
 * default dialog runs modally over the active window and turns an accepted choice into a
 * ChosenDocument. The commands' rules read the page state and the view mode, while the handlers go
 * through the user, the dialogs, the file and the navigation. Opening asks about the page on
 * screen before anything changes, and Save Layout clears the modified mark only after the store
 * reports success.
 */
#include "shell/DocumentCommands.h"

#include "layout/dialogs/LayoutInfoDlg.h"
#include "layout/model/Layout.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/PromptService.h"
#include "shell/AcquisitionCommands.h"
#include "shell/CommandIds.h"
#include "shell/CommandRules.h"
#include "shell/CommandTable.h"
#include "shell/DocumentFile.h"
#include "shell/DocumentNavigation.h"
#include "shell/DocumentUser.h"
#include "shell/DocumentWindow.h"
#include "shell/ProgressWindow.h"
#include "store/DocumentRecords.h"
#include "store/LayoutDatabase.h"
#include "store/dialogs/CreateModifyDocumentDlg.h"
#include "store/dialogs/DocumentSelectDlgs.h"

#include <QApplication>
#include <QFile>

namespace {

// Database errors are shown as a stop message, and the command ends.
void ReportDatabaseError(const VeltraError& error)
{
    ShowMessage(error.text(), PromptIcon::Stop);
}

}  // namespace

DocumentDialogs DefaultDocumentDialogs()
{
    DocumentDialogs dialogs;
    // Own documents: the pages come from the dialog, and openWhenDone stays false.
    dialogs.openOwn = [](const QString& login) -> std::optional<ChosenDocument> {
        COpenDocumentDlg dialog(login, QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return ChosenDocument{dialog.GetDocumentName(), login, dialog.GetPageImages(), false};
    };
    dialogs.openOfClass = [](const QString& login,
                             const ClassLabelName& documentClass) -> std::optional<ChosenDocument> {
        // The same dialog as openOwn, limited to the given document class.
        COpenDocumentDlg dialog(login, QApplication::activeWindow(), documentClass);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return ChosenDocument{dialog.GetDocumentName(), login, dialog.GetPageImages(), false};
    };
    dialogs.selectAny = [](const QString& loggedIn) -> std::optional<ChosenDocument> {
        CSelectUserDocumentDlg dialog(loggedIn, QApplication::activeWindow());
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        // The owner comes from the dialog and the page list is left empty; OnFileOpen reads it
        // from the database.
        return ChosenDocument{dialog.GetDocumentName(), dialog.GetUserLogin(), {}, false};
    };
    dialogs.createModify = [](const QString& login) -> std::optional<ChosenDocument> {
        CCreateModifyDocumentDlg dialog(login, QApplication::activeWindow());
        // The shell's page scanner and long-work runner are handed to the dialog.
        dialog.SetPageScanner(ShellPageScanner());
        dialog.SetLongWork(ShellLongWork());
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        // openWhenDone decides whether Create & Modify opens the document afterwards.
        return ChosenDocument{dialog.GetDocumentName(), login, dialog.GetPages(), dialog.GetOpenWhenDone()};
    };
    return dialogs;
}

CDocumentCommands::CDocumentCommands(CPageState& page, CDocumentNavigation& navigation, CDocumentUser& user,
                                     const DocumentDialogs& dialogs, IDocumentFile& file, IDocumentEvents& events,
                                     CDocumentWindowLink& window)
    : m_page(page),
      m_navigation(navigation),
      m_user(user),
      m_dialogs(dialogs),
      m_file(file),
      m_events(events),
      m_window(window)
{
}

void CDocumentCommands::Register(CCommandTable& table)
{
    using CommandRules::HasImage;
    using CommandRules::HasLayout;
    using CommandRules::Keys;
    // The rules hold references to these, so the page state and the events must outlive the table.
    const CPageState& page = m_page;
    const IDocumentEvents& events = m_events;
    table.Add(
        {Cmd::FileOpen, "&OpenDocument...", Keys("Ctrl+I"), "Open an existing document", [this] { OnFileOpen(); }});
    table.Add({Cmd::SaveLayout,
               "Save &Layout",
               {},
               "Save the layout of the page",
               [this] { OnSaveLayout(); },
               [&page] { return HasLayout(page) && page.LayoutModified(); }});
    table.Add({Cmd::CreateModifyDocument,
               "Create && &Modify Document",
               {},
               "Create or change a stored document",
               [this] { OnCreateModifyDocument(); },
               [&page, &events] { return !HasImage(page) && !HasLayout(page) && !CommandRules::Correcting(events); }});
    table.Add({Cmd::LayoutInfo, "Layout In&fo", Keys("Ctrl+Y"), "Information on the layout", [this] { OnLayoutInfo(); },
               [&page, &events] {
                   const ViewMode mode = events.GetViewMode();
                   // Unlike the skew and block-editing modes, the correction mode leaves Layout
                   // Info enabled.
                   return HasLayout(page) && mode != ViewMode::Skew && mode != ViewMode::EditBasicBlocks;
               }});
}

void CDocumentCommands::OnFileOpen()
{
    std::optional<ChosenDocument> chosen;
    const bool administrator = m_user.IsAdministrator();
    if (administrator) {
        m_page.SetReturnOnClick(false);
        if (m_dialogs.selectAny) chosen = m_dialogs.selectAny(m_user.SessionLogin());
        if (!chosen) return;
        try {
            // The dialog's pages are replaced by the list the database holds for the chosen owner
            // and document.
            chosen->pages.clear();
            CPaginaSet(Db::ThreadConnection()).ListPageImages(chosen->user, chosen->name, chosen->pages);
        } catch (const VeltraError& error) {
            ReportDatabaseError(error);
            // A database failure opens nothing.
            return;
        }
    } else {
        if (m_dialogs.openOwn) chosen = m_dialogs.openOwn(m_user.Login());
        if (!chosen) return;
    }
    // The question is about the page on screen, saved under the login it was opened with.
    if (!m_file.SaveModified()) return;
    // An administrator then works as the document's owner.
    if (administrator) m_user.SetLogin(chosen->user);
    m_navigation.Open(chosen->name, chosen->pages);
}

// ---- Save Layout and Layout Info ------------------------------------------------------

bool CDocumentCommands::IsLayoutStorable()
{
    CLayout* layout = m_page.Layout();
    if (!layout) return false;
    try {
        // The layout is storable only when the database has a page row for it.
        return CLayoutStore(Db::ThreadConnection()).HasPageRow(*layout);
    } catch (const VeltraError&) {
        // A database that cannot be asked now: the save itself says what fails.
        return true;
    }
}

void CDocumentCommands::OnSaveLayout()
{
    CLayout* current = m_page.Layout();
    if (!current) return;
    if (!IsLayoutStorable()) {
        ShowMessage(QStringLiteral("A layout is saved with a page of a document. This page image is not a page of a "
                                   "document, so its layout was not saved.\n\nTo keep a layout of this image, add the "
                                   "image to a document with Create & Modify Document (File menu), open that document "
                                   "with OpenDocument (File menu) and analyse the page there."),
                    PromptIcon::Information);
        return;
    }
    // The layout is stored with the image it was made from: a changed page (a rotation)
    // is kept in a file of its own first, and the stored image records the layout's size.
    if (m_page.Image()) {
        // A changed image that cannot be kept ends the save before the database is touched.
        if (m_file.IsModified() && !m_file.KeepChangedPage()) return;
        // The layout takes the file's current path.
        current->SetFileName(m_file.GetPathName());
    }
    try {
        // A failed write keeps the modified mark and the stored copy as they were.
        Status saved;
        Problems problems;
        // The store's answer, not the window's, says whether the layout was kept: a Cancel
        // pressed after the commit comes too late to undo it.
        RunLongWork(QStringLiteral("Saving the layout"), [&](IProgress& progress) {
            CLayoutStore store(Db::ThreadConnection(), &progress);
            // Resave runs inside the long-work window with its progress; the store's problems are
            // collected there and shown after the window closes.
            saved = store.Resave(*current);
            problems = store.TakeProblems();
        });
        // Cancelled: the stored layout as it was, the page still not saved, nothing to tell.
        if (saved.cancelled()) return;
        ShowProblems(problems);
        // A failed save returns here, so the modified mark stays set.
        if (!ShowIfFailed(saved)) return;
    } catch (const VeltraError& error) {
        ReportDatabaseError(error);
        return;
    }
    // Only after a successful save does the navigation get the layout and the modified mark drop.
    m_navigation.KeepSavedLayout(*current);
    m_page.SetLayoutModified(false);
    m_events.StateChanged();
    m_window.ShowStatusMessage(
        QStringLiteral("Layout saved: page %1 of %2.").arg(current->GetPageNumber()).arg(current->GetDocumentName()));
}

void CDocumentCommands::OnLayoutInfo()
{
    if (CLayout* layout = m_page.Layout()) ShowLayoutInfo(*layout);
}

// ---- Create & Modify Document -----------------------------------------------------------

void CDocumentCommands::OnCreateModifyDocument()
{
    std::optional<ChosenDocument> chosen;
    if (m_dialogs.createModify) chosen = m_dialogs.createModify(m_user.Login());
    // Nothing opens on Cancel, or when "Open Document when done" was not chosen.
    if (!chosen || !chosen->openWhenDone) return;
    // Opening the document replaces the page on screen: its changes are asked about first.
    if (!m_file.SaveModified()) return;
    // The chosen pages come from the dialog, in page order.
    m_navigation.Open(chosen->name, chosen->pages);
}
