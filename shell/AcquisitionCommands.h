// Scanning in the program: the document's acquisition commands (Acquire, Select Source,
// Acquisition Setup, and the saving of a page whose transfer has ended), the scanner that
// Create & Modify Document uses, and the program's connection with the scanners.
#pragma once

#include "platform/ScanSource.h"
#include "store/dialogs/CreateModifyDocumentDlg.h"

#include <QObject>
#include <QString>
#include <functional>
#include <memory>

class CAcquisition;
class CCommandTable;
class IDocumentEvents;

class CAcquisitionCommands : public QObject {
    Q_OBJECT
public:
    // `startFolder` names the folder the chooser of a scanned page's file starts in; `tell`
    // shows a line in the status bar.
    explicit CAcquisitionCommands(std::function<QString()> startFolder = {},
                                  std::function<void(const QString&)> tell = {}, QObject* parent = nullptr);
    ~CAcquisitionCommands() override;

    // Acquire, Select Source and Acquisition Setup, refused while the layout is corrected.
    void Register(CCommandTable& table, const IDocumentEvents& events);

    void OnAcquire();
    void OnSelectSource();
    void OnAcquisitionSetup();
    // The transferred page is written where the user says. The open document, its name and
    // the recent-file list stay as they are: the user opens the page like any other.
    void OnAcquisitionDone();

    CAcquisition& Acquisition() { return *m_acquisition; }

private:
    // Runs `work` while the scanners are looked for; a Cancel ends with a line saying what
    // `command` leaves as it was (`kept`).
    void LookForScanners(const QString& command, const QString& kept, const std::function<void()>& work);

    std::unique_ptr<CAcquisition> m_acquisition;  // the document's scanner object
    std::function<QString()> m_startFolder;
    std::function<void(const QString&)> m_tell;
};

// Create & Modify Document's scanner: a short-lived acquisition object for each call.
PageScanner ShellPageScanner();

// The source manager over SANE, installed for the program's run, and the application-wide
// event filter that offers every event to an acquisition object of its own (made on the
// first event), so the enabled source gets its events whichever window is active.
class CScannerConnection : public QObject {
    Q_OBJECT
public:
    // Installs `manager` (nullptr: the one over SANE, asking with the Select Source dialog).
    explicit CScannerConnection(std::unique_ptr<IScanSourceManager> manager = nullptr);
    ~CScannerConnection() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<IScanSourceManager> m_manager;
    std::unique_ptr<CAcquisition> m_filter;
};
