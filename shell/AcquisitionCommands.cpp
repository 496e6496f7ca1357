/*
 * Connects the scanning code to the program's commands and event loop. CAcquisitionCommands owns
 * one CAcquisition whose receiver is itself, and runs Acquire and Select Source inside long work
 * while the scanners are looked for. When the page-ready callback is posted, it asks for a file
 * name and then saves or frees the page. ShellPageScanner offers the same steps through
 * short-lived objects, which works because the acquisition state is shared. CScannerConnection
 * installs the source manager and an application-wide event filter that routes events through a
 * CAcquisition; on destruction it ends any scan, drops the page and uninstalls its manager.
 */
#include "shell/AcquisitionCommands.h"

#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "platform/SaneSource.h"
#include "platform/dialogs/SelectSourceDlg.h"
#include "shell/Acquisition.h"
#include "shell/AcquisitionSetupDlg.h"
#include "shell/CommandIds.h"
#include "shell/CommandRules.h"
#include "shell/CommandTable.h"
#include "shell/InterfaceThread.h"
#include "shell/ProgressWindow.h"

#include <QApplication>
#include <QFileInfo>

namespace {

const QString kSaveCaption = QStringLiteral("Insert tif name for acquiring document");
const QString kSaveFilter = QStringLiteral("Tif files(*.tif)");

}  // namespace

CAcquisitionCommands::CAcquisitionCommands(std::function<QString()> startFolder,
                                           std::function<void(const QString&)> tell, QObject* parent)
    : QObject(parent),
      m_acquisition(std::make_unique<CAcquisition>(this, [this] { OnAcquisitionDone(); })),
      m_startFolder(std::move(startFolder)),
      m_tell(std::move(tell))
{
}

CAcquisitionCommands::~CAcquisitionCommands() = default;

void CAcquisitionCommands::Register(CCommandTable& table, const IDocumentEvents& events)
{
    // Captures events by reference, so the document events object must outlive the command table's
    // use of this rule.
    auto notCorrecting = [&events] { return !CommandRules::Correcting(events); };
    table.Add(
        {Cmd::Acquire, "&Acquire...", {}, "Acquire a page from the scanner", [this] { OnAcquire(); }, notCorrecting});
    table.Add({Cmd::SelectSource,
               "&Select Source...",
               {},
               "Choose the scanner",
               [this] { OnSelectSource(); },
               notCorrecting});
    table.Add({Cmd::AcquisitionSetup,
               "Acquisition Set&up...",
               {},
               "Scanner settings",
               [this] { OnAcquisitionSetup(); },
               notCorrecting});
}

namespace {

// Finding the scanners may take seconds: it runs on the worker while the window says so.
const QString kLookingForScanners = QStringLiteral("Looking for scanners...");

}  // namespace

void CAcquisitionCommands::LookForScanners(const QString& command, const QString& kept,
                                           const std::function<void()>& work)
{
    const WorkEnd end = RunLongWork(kLookingForScanners, [&](IProgress&) { work(); });
    // Only a cancelled search is reported, and only when a status-bar callback was given; failures
    // have already shown their own message.
    if (end == WorkEnd::Cancelled && m_tell)
        m_tell(QStringLiteral("%1 cancelled while looking for scanners: %2").arg(command, kept));
}

void CAcquisitionCommands::OnAcquire()
{
    LookForScanners(QStringLiteral("Acquire"), QStringLiteral("nothing was scanned."),
                    [this] { m_acquisition->Acquire(); });
}

void CAcquisitionCommands::OnSelectSource()
{
    LookForScanners(QStringLiteral("Select Source"), QStringLiteral("the scanner chosen before stays chosen."),
                    [this] { m_acquisition->SelectSource(); });
}

void CAcquisitionCommands::OnAcquisitionSetup()
{
    // Seeded from the shared settings, so the dialog shows what Acquire will use; a rejected
    // dialog changes nothing.
    CAcquisitionSetupDlg dialog(
        {m_acquisition->GetPixelType(), m_acquisition->GetShowUI(), m_acquisition->GetForce300()},
        QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return;
    const CAcquisitionSetupDlg::Settings chosen = dialog.GetSettings();
    m_acquisition->SetPixelType(chosen.pixelType);
    m_acquisition->SetShowUI(chosen.showUI);
    m_acquisition->SetForce300(chosen.force300);
}

void CAcquisitionCommands::OnAcquisitionDone()
{
    const auto chosen = Prompt().SaveFileName(kSaveCaption, m_startFolder ? m_startFolder() : QString(), kSaveFilter);
    // A cancelled chooser frees the page, so HasDib is false for the next scan.
    if (!chosen) {
        m_acquisition->FreeDib();
        return;
    }
    QString path = *chosen;
    // A name without a suffix gets .tif: "page" becomes "page.tif", while "page.png" is kept as
    // typed.
    if (QFileInfo(path).suffix().isEmpty()) path += QStringLiteral(".tif");
    // A failed save has already shown its own message, and the page is freed either way.
    if (m_acquisition->SaveDibAsTiff(path) == 1)
        Prompt().MessageBox(QStringLiteral("The document has been scanned and saved"), kAppCaption, PromptIcon::None,
                            PromptButtons::Ok);
}

PageScanner ShellPageScanner()
{
    PageScanner scanner;
    scanner.start = [](QObject* receiver, std::function<void()> pageReady) {
        int enabled = 0;
        // The temporary CAcquisition is destroyed when the work ends, but Acquire has copied the
        // receiver and callback into the shared state, so the page still reaches pageReady. A
        // cancelled search leaves enabled at 0.
        RunLongWork(kLookingForScanners,
                    [&](IProgress&) { enabled = CAcquisition(receiver, std::move(pageReady)).Acquire(); });
        return enabled == 1;
    };
    // Each call makes a fresh object: the page lives in the shared state, not in any one object.
    scanner.save = [](const QString& path) { return CAcquisition().SaveDibAsTiff(path) == 1; };
    scanner.free = [] { CAcquisition().FreeDib(); };
    return scanner;
}

CScannerConnection::CScannerConnection(std::unique_ptr<IScanSourceManager> manager) : m_manager(std::move(manager))
{
    if (!m_manager) {
        // The user chooses on the interface thread, whichever thread looked for the scanners.
        m_manager = CreateSaneSourceManager(
            [chooser = DialogScanSourceChooser()](const QList<ScanSourceIdentity>& sources, int current) {
                return OnInterfaceThread([&] { return chooser(sources, current); });
            });
    }
    SetScanSourceManager(m_manager.get());
    // Filtering at application level lets the source's events be seen whatever object they are
    // sent to.
    if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

CScannerConnection::~CScannerConnection()
{
    if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
    // A scan under way ends with the program; its page, if any, goes too.
    if (CAcquisition::IsSourceEnabled()) CAcquisition().CloseAll();
    CAcquisition().FreeDib();
    // Uninstalled only if it is still this connection's manager, so a manager installed later is
    // left in place.
    if (ScanSourceManager() == m_manager.get()) SetScanSourceManager(nullptr);
}

bool CScannerConnection::eventFilter(QObject* watched, QEvent* event)
{
    if (!m_filter) m_filter = std::make_unique<CAcquisition>();
    // A false from ProcessEvent means the source took the event; returning true stops Qt from
    // delivering it further.
    if (!m_filter->ProcessEvent(event)) return true;
    return QObject::eventFilter(watched, event);
}
