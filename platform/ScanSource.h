// The scanner source manager: the few operations the acquisition object needs to choose a
// scanner, open and configure it, scan one page and take the scanned image. The program
// installs the manager over SANE (platform/SaneSource.h); tests install a fake.
//
// Every operation answers a code the way the scanner standard's source manager does; the
// acquisition object judges each call by it. The scan itself runs on a worker thread: once
// the page has been read, the manager posts a `ScanSourceEvent` to the application, and the
// acquisition object's event filter hands it back through `ProcessEvent`, which answers the
// message "transfer ready" (or "close request"); `NativeTransfer` then gives the page.
#pragma once

#include <QEvent>
#include <QList>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

enum class ScanCode {
    Success,
    Failure,
    Cancel,      // the user or the source cancelled
    XferDone,    // a transfer delivered its image
    NotDsEvent,  // the event is not the source's
    DsEvent      // the source took the event
};

// What the source asks for through its event.
enum class ScanMessage {
    Null,
    XferReady,  // a page is ready to be transferred
    CloseDsReq  // the source wants to be closed
};

enum class ScanCapability {
    XferMech,     // value 0: native transfer
    PixelType,    // value 0: black and white, 1: grey scale
    XResolution,  // value in dots per inch
    YResolution
};

namespace ScanValue {
inline constexpr int XferNative = 0;
inline constexpr int PixelBlackWhite = 0;
inline constexpr int PixelGray = 1;
}  // namespace ScanValue

struct ScanSourceIdentity {
    QString name;         // the source's name at the source manager; "" for none
    QString productName;  // what the user is shown
};

// A scanned page as the source hands it over. Rows are stored top row first, each padded
// to a multiple of 4 bytes (`RowBytes`). Pixels:
// - 1 bit: most significant bit leftmost, 1 = white, 0 = black (whatever the device's own
//   convention was);
// - 8 bits: one grey byte, 0 = black, 255 = white;
// - 24 bits: three bytes in the order blue, green, red.
// A source may deliver other depths (16, 48, ...); the acquisition refuses them.
struct ScanImage {
    int width = 0;
    int height = 0;
    int bitsPerPixel = 0;
    int compression = 0;  // 0: none
    int xPelsPerMeter = 0;
    int yPelsPerMeter = 0;
    std::vector<std::uint8_t> bits;

    // Bytes of one stored row: (bits per pixel x width + 31) / 32 x 4; 0 for nonsense sizes.
    static std::int64_t RowBytes(int bitsPerPixel, int width);
    // Pixels per metre for a resolution in dots per inch, rounded (300 dpi: 11811).
    static int PelsPerMeter(double dpi);
};

// The event a source posts to the application when it wants attention.
class ScanSourceEvent : public QEvent {
public:
    ScanSourceEvent(ScanMessage message, std::uint64_t session);
    static QEvent::Type EventType();
    ScanMessage message() const { return m_message; }
    // Which enabling of a source posted it, so a late event of an earlier scan is not taken
    // for the current one.
    std::uint64_t session() const { return m_session; }

private:
    ScanMessage m_message;
    std::uint64_t m_session;
};
// Posts the event to the application object (thread-safe; nothing without an application).
void PostScanSourceEvent(ScanMessage message, std::uint64_t session);

class IScanSourceManager {
public:
    virtual ~IScanSourceManager() = default;

    virtual ScanCode OpenManager() = 0;
    virtual ScanCode CloseManager() = 0;
    // The source the user chose last, else the first one found; Failure when there is none.
    virtual ScanCode GetDefaultSource(ScanSourceIdentity& source) = 0;
    // The user chooses among the sources; Cancel when the user cancels (the source is then
    // unchanged), Failure when there is nothing to choose from.
    virtual ScanCode UserSelectSource(ScanSourceIdentity& source) = 0;
    // An empty name opens the first source found.
    virtual ScanCode OpenSource(ScanSourceIdentity& source) = 0;
    virtual ScanCode CloseSource(const ScanSourceIdentity& source) = 0;
    virtual ScanCode SetCapability(ScanCapability capability, int value) = 0;
    // Starts reading a page; the end of the reading is posted as a ScanSourceEvent, which a
    // quick source may post before this returns.
    virtual ScanCode EnableSource(bool showUI) = 0;
    // Stops a reading still under way.
    virtual ScanCode DisableSource() = 0;
    // DsEvent with the source's message when the event is the enabled source's, else NotDsEvent.
    virtual ScanCode ProcessEvent(const QEvent& event, ScanMessage& message) = 0;
    // XferDone with the page; Cancel or Failure when the reading was cancelled or failed.
    virtual ScanCode NativeTransfer(std::unique_ptr<ScanImage>& image) = 0;
    // Ends the transfer of one page; `pending` becomes the number of pages the source still
    // holds for this acquisition.
    virtual ScanCode EndTransfer(int& pending) = 0;
    // Drops every page still pending.
    virtual ScanCode ResetTransfers() = 0;
    // Why the latest operation failed, in words, when the manager knows more than its code
    // says (a scanner that stopped answering, the device's own error); else empty.
    virtual QString Problem() const { return {}; }
};

// The manager in force, or nullptr when none is installed (then every scanner operation fails).
IScanSourceManager* ScanSourceManager();
// Installs a manager (not owned); nullptr removes it.
void SetScanSourceManager(IScanSourceManager* manager);

// How the user chooses a source: the index of the chosen one in `sources`, or nothing for
// Cancel. `current` is the index of the source chosen last, or -1.
using ScanSourceChooser = std::function<std::optional<int>(const QList<ScanSourceIdentity>& sources, int current)>;
