// Scanning a page: the acquisition object opens the chosen scanner source through the source
// manager (platform/ScanSource.h), sets native transfer, the pixel type and 300 dpi, enables
// the source and, when the source's event says the page is ready, takes it and hands the end
// of the transfer to whoever started the acquisition. The page is then written as an
// uncompressed one-bit TIFF file (SaveDibAsTiff) or dropped (FreeDib).
//
// The connection state (source, enabled flag, transferred page, settings) is one for the
// whole program and shared by every CAcquisition object. Acquire and SelectSource, which wait
// for the scanners to be found, may run on the worker of a long command; their messages are
// put to the user on the interface thread. The event path runs on the interface thread.
#pragma once

#include "platform/ScanSource.h"

#include <QByteArray>
#include <QPointer>
#include <QString>
#include <functional>

class QEvent;
class QObject;

class CAcquisition {
public:
    // `receiver` is told through `onDone` (on the user-interface thread, after the event that
    // brought the page has been handled) that a page has been transferred; it then saves or
    // frees it. When the receiver is gone by then, the page is freed.
    explicit CAcquisition(QObject* receiver = nullptr, std::function<void()> onDone = {});
    virtual ~CAcquisition();

    // Opens, configures and enables the default source: 1 when enabled (the page arrives
    // later through ProcessEvent), 0 after the failure was shown.
    int Acquire();
    // The source manager's choice of source: 1 unless it failed (a cancelled choice is 1).
    int SelectSource();
    // The event filter: true when the event is not the source's (the caller handles it as
    // usual), false when the source took it.
    bool ProcessEvent(QEvent* event);
    // Checks the transferred page, reduces it to one bit and writes the TIFF file at `path`;
    // 1 when written, 0 when refused or not written (after the message). Frees the page always.
    int SaveDibAsTiff(const QString& path);
    void FreeDib();
    // Whether a transferred page waits to be saved or freed.
    static bool HasDib();

    int GetShowUI() const;
    void SetShowUI(int showUI);
    int GetForce300() const;
    void SetForce300(int force300);
    // 0 no forcing, 1 black and white, 2 grey scale.
    int GetPixelType() const;
    void SetPixelType(int pixelType);

    // Whether a source is enabled now (a page is being scanned).
    static bool IsSourceEnabled();
    // Disables and closes the source, then the source manager (each when the one before
    // succeeded); a scan under way is cancelled.
    void CloseAll();

private:
    bool OpenSourceManager();
    bool CloseSourceManager();
    bool GetDefaultSource();
    bool UserSelectSource();
    bool OpenSource();
    bool CloseSource();
    bool EnableSource();
    bool DisableSource();
    bool SetCapability(ScanCapability capability, int value);
    void TransferImage();
    void EndTransfer();

    // The user-interface record handed to the source when it is enabled.
    struct UserInterface {
        int showUI = 0;
        int modalUI = 0;
    } m_ui;
    QPointer<QObject> m_receiver;
    std::function<void()> m_onDone;
};

// The file written for a scanned page: the 178-byte header of a little-endian TIFF with one
// uncompressed strip of one-bit rows at 300 dpi (1 = white), for a page of width x height
// pixels (each below 65536).
QByteArray ScanTiffHeader(int width, int height);
