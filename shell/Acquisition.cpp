/*
 * Drives one scan at a time through the installed scan source manager. Acquire opens the manager
 * and the default source, sets transfer, pixel type and resolution, and enables the source. The
 * application's events then pass through ProcessEvent, which on a ready page runs TransferImage
 * and EndTransfer and posts the starter's callback. All connection data lives in one
 * function-local static ConnectionState, so every CAcquisition object, however short-lived, works
 * on the same source, settings, flag and page. SaveDibAsTiff then reduces that page to one bit per
 * pixel and writes it after the header built by ScanTiffHeader, or FreeDib drops it.
 */
#include "shell/Acquisition.h"

#include "platform/Image.h"
#include "platform/Progress.h"
#include "platform/PromptService.h"
#include "shell/InterfaceThread.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QSaveFile>
#include <atomic>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// `sourceEnabled` while the source is being enabled: it may already have posted its event.
constexpr int kEnabling = 2;

// The connection with the source manager, one for the program.
struct ConnectionState {
    // Cleared by each CAcquisition constructor and filled by GetDefaultSource or UserSelectSource
    // before OpenSource uses it.
    ScanSourceIdentity source;
    // Set by the worker that enables the source, read by the event filter on the interface thread.
    std::atomic<int> sourceEnabled{0};
    // Guards the moves into and out of kEnabling, and the source's events held meanwhile.
    std::mutex enabling;
    // Source events swallowed by ProcessEvent while sourceEnabled was kEnabling, each with its
    // session; EnableSource posts them again and empties the list.
    std::vector<std::pair<ScanMessage, std::uint64_t>> early;
    std::unique_ptr<ScanImage> image;  // the transferred page
    // The manager's verdict on the latest event. ProcessEvent resets it to NotDsEvent on entry and
    // turns a Failure into NotDsEvent, so only an event the manager recognised is swallowed.
    ScanCode eventCode = ScanCode::NotDsEvent;
    // The setup's settings, read by Acquire: showUI is copied into the user-interface record,
    // force300 is acted on only when 1, and pixelType only when 1 or 2.
    int showUI = 1;
    int force300 = 1;
    int pixelType = 1;
    // Who started the acquisition under way.
    QPointer<QObject> receiver;
    // Copied from the starting object by Acquire and cleared by CloseAll or a failed enabling, so
    // a page is delivered only to the acquisition that asked for it.
    std::function<void()> onDone;
};

// A function-local static built on first use, so the state exists before any CAcquisition and is
// the same object for all of them.
ConnectionState& State()
{
    static ConnectionState state;
    return state;
}

const QString kErrorCaption = QStringLiteral("Veltra++ Error");
const QString kWarningCaption = QStringLiteral("Veltra++ Warning");

// Shown on the interface thread, whichever thread talks with the scanner; a user who
// cancelled the work is told nothing more of it.
void Tell(const QString& text, const QString& caption, PromptIcon icon)
{
    if (ThreadWorkCancelled()) return;
    OnInterfaceThread([&] { Prompt().MessageBox(text, caption, icon, PromptButtons::Ok); });
}

void Error(const QString& text)
{
    Tell(text, kErrorCaption, PromptIcon::Stop);
}

void Warning(const QString& text)
{
    Tell(text, kWarningCaption, PromptIcon::Exclamation);
}

// The transfer's own messages carry no icon.
void Plain(const QString& text, const QString& caption)
{
    Tell(text, caption, PromptIcon::None);
}

bool Succeeded(ScanCode code)
{
    return code == ScanCode::Success;
}

// Runs one manager operation; with no manager installed the result is Failure without any call,
// which every caller treats as a failed step.
ScanCode Call(const std::function<ScanCode(IScanSourceManager&)>& call)
{
    IScanSourceManager* manager = ScanSourceManager();
    return manager ? call(*manager) : ScanCode::Failure;
}

// The message, followed by why the manager's latest operation failed when it knows.
QString WithCause(const QString& text)
{
    IScanSourceManager* manager = ScanSourceManager();
    const QString cause = manager ? manager->Problem() : QString();
    // Example: the text "Failed to enable Source" with a cause "busy" gives two lines; an empty
    // cause leaves the text unchanged.
    return cause.isEmpty() ? text : text + QLatin1Char('\n') + cause;
}

// The system's text, and why when no scanner is there at all: the usual cause on a machine
// without one, which the text alone does not tell.
QString WithScannerCause(const QString& text)
{
    ScanSourceIdentity probe;
    // Only a probe that ends in Failure adds the hint; any other code, Cancel included, returns
    // the text as it is. The probe fills a local identity, leaving the shared source untouched.
    if (Call([&probe](IScanSourceManager& m) { return m.GetDefaultSource(probe); }) != ScanCode::Failure) return text;
    return text + QStringLiteral("\n\nNo scanner was found: connect one and check that SANE lists it "
                                 "(scanimage -L).");
}

constexpr int kResolution = 300;
// 300 dots per inch in pixels per metre (300 / 0.0254, rounded), the value SaveDibAsTiff expects
// in the page's own header.
constexpr int kPelsPerMeter300 = 11811;
// 8 bytes of file header, a 2-byte entry count, 13 entries of 12 bytes, a 4-byte directory end and
// the 8-byte resolution rational: 8 + 2 + 156 + 4 + 8 = 178.
constexpr int kHeaderSize = 178;

// Writes the low 16 bits little-endian, matching the "II" byte order the header declares; higher
// bits of value are dropped.
void PutShort(QByteArray& bytes, int at, int value)
{
    bytes[at] = char(value & 0xFF);
    bytes[at + 1] = char((value >> 8) & 0xFF);
}

void PutLong(QByteArray& bytes, int at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i) bytes[at + i] = char((value >> (8 * i)) & 0xFF);
}

}  // namespace

QByteArray ScanTiffHeader(int width, int height)
{
    enum Type {
        Short = 3,
        Long = 4,
        Rational = 5
    };
    struct Entry {
        int tag;
        Type type;
        std::uint32_t value;
    };
    // Bytes of one packed one-bit row, rounded up: a width of 2480 gives 310, a width of 10 gives
    // 2.
    const std::uint32_t rowBytes = std::uint32_t(width + 7) / 8;
    // Kept in ascending tag order, as a TIFF directory requires; the thirteen entries match the
    // count written at offset 8.
    const Entry entries[] = {
        {255, Short, 1},                                // full-resolution image
        {256, Short, std::uint32_t(width)},             //
        {257, Short, std::uint32_t(height)},            //
        {258, Short, 1},                                // bits per sample
        {259, Short, 1},                                // no compression
        {262, Short, 1},                                // black is zero
        {273, Long, kHeaderSize},                       // the strip follows the header
        {277, Short, 1},                                // samples per pixel
        {278, Long, std::uint32_t(height)},             // rows per strip: all
        {279, Long, std::uint32_t(height) * rowBytes},  // strip byte count
        {282, Rational, 170},                           // x resolution at offset 170
        {283, Rational, 170},                           // y resolution at offset 170
        {296, Short, 2},                                // inch
    };
    QByteArray bytes(kHeaderSize, '\0');
    bytes[0] = 'I';
    bytes[1] = 'I';
    // Bytes 0 to 7: the byte order, the TIFF magic number 42, and offset 8 of the first directory,
    // which starts right after.
    PutShort(bytes, 2, 42);
    PutLong(bytes, 4, 8);
    PutShort(bytes, 8, 13);
    int at = 10;
    for (const Entry& e : entries) {
        PutShort(bytes, at, e.tag);
        PutShort(bytes, at + 2, e.type);
        // Each entry has a count of 1. A Short value takes the first two of its four value bytes,
        // the rest staying zero, and a Rational entry holds the offset 170 of its numerator and
        // denominator.
        PutLong(bytes, at + 4, 1);
        if (e.type == Short)
            PutShort(bytes, at + 8, int(e.value));
        else
            PutLong(bytes, at + 8, e.value);
        at += 12;
    }
    // Offset 166 is where the thirteenth entry ends (10 + 13 * 12); zero there means no further
    // directory.
    PutLong(bytes, 166, 0);
    // The rational 300/1, shared by both resolution entries.
    PutLong(bytes, 170, kResolution);
    PutLong(bytes, 174, 1);
    return bytes;
}

CAcquisition::CAcquisition(QObject* receiver, std::function<void()> onDone)
    : m_receiver(receiver),
      m_onDone(std::move(onDone))
{
    // Every new object clears the shared source identity, including the short-lived ones made for
    // saving, freeing or filtering events.
    State().source = ScanSourceIdentity{};
}

CAcquisition::~CAcquisition() = default;

int CAcquisition::GetShowUI() const
{
    return State().showUI;
}

void CAcquisition::SetShowUI(int showUI)
{
    State().showUI = showUI;
}

int CAcquisition::GetForce300() const
{
    return State().force300;
}

void CAcquisition::SetForce300(int force300)
{
    State().force300 = force300;
}

int CAcquisition::GetPixelType() const
{
    return State().pixelType;
}

void CAcquisition::SetPixelType(int pixelType)
{
    State().pixelType = pixelType;
}

bool CAcquisition::IsSourceEnabled()
{
    // kEnabling counts as not enabled: only the value 1, stored after a successful enabling, does.
    return State().sourceEnabled == 1;
}

bool CAcquisition::HasDib()
{
    return State().image != nullptr;
}

bool CAcquisition::OpenSourceManager()
{
    return Succeeded(Call([](IScanSourceManager& m) { return m.OpenManager(); }));
}

bool CAcquisition::CloseSourceManager()
{
    return Succeeded(Call([](IScanSourceManager& m) { return m.CloseManager(); }));
}

bool CAcquisition::GetDefaultSource()
{
    return Succeeded(Call([](IScanSourceManager& m) { return m.GetDefaultSource(State().source); }));
}

bool CAcquisition::UserSelectSource()
{
    // Only Failure counts as a failure here, so a choice the user cancelled still returns true.
    return Call([](IScanSourceManager& m) { return m.UserSelectSource(State().source); }) != ScanCode::Failure;
}

bool CAcquisition::OpenSource()
{
    return Succeeded(Call([](IScanSourceManager& m) { return m.OpenSource(State().source); }));
}

bool CAcquisition::CloseSource()
{
    return Succeeded(Call([](IScanSourceManager& m) { return m.CloseSource(State().source); }));
}

bool CAcquisition::EnableSource()
{
    ConnectionState& state = State();
    int before = 0;
    {
        const std::lock_guard lock(state.enabling);
        // The old value is kept so that a failed enabling can put it back. Setting kEnabling under
        // the lock means any event filtered from now on is held in early rather than handed to the
        // manager.
        before = state.sourceEnabled.exchange(kEnabling);
    }
    const bool showUI = m_ui.showUI != 0;
    // Runs without the lock, so the interface thread's filter can still take and hold events while
    // the manager works. m_ui.showUI was filled in by Acquire.
    const bool enabled = Call([showUI](IScanSourceManager& m) { return m.EnableSource(showUI); }) != ScanCode::Failure;
    const std::lock_guard lock(state.enabling);
    // The final value and the reposting share one lock, so no event can be held after the list has
    // been emptied.
    state.sourceEnabled = enabled ? 1 : before;
    // The events a quick source posted before its enabling ended are handed in again.
    for (const auto& [message, session] : state.early) PostScanSourceEvent(message, session);
    state.early.clear();
    return enabled;
}

bool CAcquisition::DisableSource()
{
    if (!Succeeded(Call([](IScanSourceManager& m) { return m.DisableSource(); }))) return false;
    // The flag is cleared only when the manager disabled the source; on failure it stays 1 and
    // CloseAll goes no further.
    State().sourceEnabled = 0;
    return true;
}

bool CAcquisition::SetCapability(ScanCapability capability, int value)
{
    return Succeeded(Call([=](IScanSourceManager& m) { return m.SetCapability(capability, value); }));
}

int CAcquisition::Acquire()
{
    // The showUI setting is copied into the record that EnableSource reads; the modal flag is set
    // to 0.
    m_ui.showUI = State().showUI;
    m_ui.modalUI = 0;
    if (!OpenSourceManager()) {
        Error(WithCause(QStringLiteral("Failed to open Data Source Manager")));
        return 0;
    }
    // Its result is not checked: OpenSource works with whatever identity the shared state then
    // holds.
    GetDefaultSource();
    if (!OpenSource()) {
        Error(WithScannerCause(WithCause(QStringLiteral("Failed to open Data Source"))));
        CloseSourceManager();
        return 0;
    }
    if (!SetCapability(ScanCapability::XferMech, ScanValue::XferNative))
        Warning(QStringLiteral("Failed to set XFerMech=native"));
    // Any pixelType other than 1 and 2 leaves the source's own pixel type as it is.
    if (State().pixelType == 2) {
        if (!SetCapability(ScanCapability::PixelType, ScanValue::PixelGray))
            Warning(QStringLiteral("Failed to set Pixel GrayScale"));
    } else if (State().pixelType == 1) {
        if (!SetCapability(ScanCapability::PixelType, ScanValue::PixelBlackWhite))
            Warning(QStringLiteral("Failed to set Pixel Black & White"));
    }
    if (State().force300 == 1) {
        if (!SetCapability(ScanCapability::XResolution, kResolution))
            Warning(QStringLiteral("Failed to set XResolution 300"));
        if (!SetCapability(ScanCapability::YResolution, kResolution))
            Warning(QStringLiteral("Failed to set YResolution 300"));
    }
    // A page still waiting from an earlier acquisition is replaced by this one.
    State().image.reset();
    // Set before enabling because the page may arrive, through events reposted by EnableSource, as
    // soon as the source is enabled; cleared again on failure so that no later transfer calls
    // back.
    State().receiver = m_receiver;
    State().onDone = m_onDone;
    if (EnableSource()) return 1;
    State().receiver.clear();
    State().onDone = nullptr;
    Error(WithCause(QStringLiteral("Failed to enable Source")));
    CloseSource();
    CloseSourceManager();
    return 0;
}

int CAcquisition::SelectSource()
{
    if (!OpenSourceManager()) {
        Error(WithCause(QStringLiteral("Failed to open Data Source Manager")));
        return 0;
    }
    int result = 1;
    if (!UserSelectSource()) {
        Error(WithScannerCause(QStringLiteral("Failed to open UserSelect request")));
        result = 0;
    }
    // The manager is closed whether or not the choice worked; the chosen identity stays in the
    // shared state.
    CloseSourceManager();
    return result;
}

bool CAcquisition::ProcessEvent(QEvent* event)
{
    ConnectionState& state = State();
    // Reset first, so that a non-source event, or any event seen while no source is enabled,
    // returns true.
    state.eventCode = ScanCode::NotDsEvent;
    if (event && event->type() == ScanSourceEvent::EventType()) {
        const std::lock_guard lock(state.enabling);
        // While EnableSource runs, the event is held and swallowed (false); it is posted again
        // once the final state is known, so it is not lost.
        if (state.sourceEnabled == kEnabling) {
            const auto& early = static_cast<const ScanSourceEvent&>(*event);
            state.early.emplace_back(early.message(), early.session());
            return false;
        }
    }
    // Reached with the lock released. While a source is enabled, every event goes to the manager,
    // which decides through eventCode whether it was the source's.
    if (state.sourceEnabled == 1 && event) {
        ScanMessage message = ScanMessage::Null;
        state.eventCode = Call([&](IScanSourceManager& m) { return m.ProcessEvent(*event, message); });
        if (state.eventCode == ScanCode::Failure) state.eventCode = ScanCode::NotDsEvent;
        if (message == ScanMessage::XferReady)
            TransferImage();
        else if (message == ScanMessage::CloseDsReq)
            CloseAll();
    }
    return state.eventCode == ScanCode::NotDsEvent;
}

void CAcquisition::CloseAll()
{
    // Cleared first, so that no transfer after this point reaches the starter.
    State().receiver.clear();
    State().onDone = nullptr;
    if (DisableSource() && CloseSource()) CloseSourceManager();
}

void CAcquisition::EndTransfer()
{
    int pending = 0;
    // pending is the count of pages the source still holds; it stays 0 when no manager is
    // installed.
    if (!Succeeded(Call([&](IScanSourceManager& m) { return m.EndTransfer(pending); })))
        Plain(QStringLiteral("Error PendingXFer"), kErrorCaption);
    // One page per acquisition: pages the source still holds are dropped.
    if (pending != 0) Call([](IScanSourceManager& m) { return m.ResetTransfers(); });
    // Each transfer ends the whole session, so the next page needs a new Acquire.
    CloseAll();
}

void CAcquisition::TransferImage()
{
    std::unique_ptr<ScanImage> image;
    const ScanCode code = Call([&](IScanSourceManager& m) { return m.NativeTransfer(image); });
    switch (code) {
    case ScanCode::XferDone: {
        State().image = std::move(image);
        // The receiver and callback are copied before EndTransfer, whose CloseAll clears them in
        // the shared state; the page itself stays there for the callback.
        const QPointer<QObject> receiver = State().receiver;
        std::function<void()> done = State().onDone;
        EndTransfer();
        // The starter hears of the page once this event has been handled, as a posted command.
        auto deliver = [receiver, done] {
            // The receiver may have been destroyed between posting and running; its page is then
            // freed rather than left waiting.
            if (receiver && done)
                done();
            else
                State().image.reset();
        };
        // Without an application object nothing could run the posted call, so the page is freed at
        // once.
        if (QCoreApplication* app = QCoreApplication::instance())
            QMetaObject::invokeMethod(app, deliver, Qt::QueuedConnection);
        else
            State().image.reset();
        break;
    }
    case ScanCode::Cancel:
        EndTransfer();
        Plain(QStringLiteral("File transfer CANCELLED by User"), QStringLiteral("Veltra++ Info"));
        break;
    case ScanCode::Failure: {
        // The cause is taken before ending the transfer, which answers for itself.
        const QString text = WithCause(QStringLiteral("Fallita Scansione"));
        EndTransfer();
        Plain(text, kErrorCaption);
        break;
    }
    default:
        Plain(QStringLiteral("Fallimento generale"), kErrorCaption);
        EndTransfer();
        break;
    }
}

void CAcquisition::FreeDib()
{
    State().image.reset();
}

int CAcquisition::SaveDibAsTiff(const QString& path)
{
    // The page is freed whatever happens below.
    const std::unique_ptr<ScanImage> image = std::move(State().image);
    // With no page (never transferred, already saved or freed), 0 is returned without a message.
    if (!image) return 0;
    const int bpp = image->bitsPerPixel;
    // Accepted depths: 1 is already packed, 8 is one byte per pixel and 24 is three bytes per
    // pixel.
    if (bpp != 1 && bpp != 8 && bpp != 24) {
        Error(QStringLiteral("No Gray or Monochrome Image!"));
        return 0;
    }
    if (image->compression != 0) {
        Error(QStringLiteral("Image Compressed!"));
        return 0;
    }
    const int width = image->width;
    const int height = image->height;
    // Pages the program could not open again are not written.
    if (width <= 0 || height <= 0 || width >= Image::kMaxSide || height >= Image::kMaxSide) {
        Error(QStringLiteral("The scanned page is %1 by %2 pixels: pages of %3 pixels or more in a direction "
                             "cannot be opened, so it is not saved.")
                  .arg(width)
                  .arg(height)
                  .arg(Image::kMaxSide));
        return 0;
    }
    const std::int64_t rowBytes = ScanImage::RowBytes(bpp, width);
    // RowBytes gives the stride of a source row. The buffer must hold height such rows before any
    // row is touched, so the packing loop stays inside it.
    if (image->bits.size() < std::size_t(rowBytes) * std::size_t(height)) {
        Plain(QStringLiteral("Fallita Scansione"), kErrorCaption);
        return 0;
    }
    // These are warnings only: a page at another resolution is still written, but its header
    // states 300 dpi.
    if (image->xPelsPerMeter != kPelsPerMeter300) Warning(QStringLiteral("Not X Resolution 300 dpi!"));
    if (image->yPelsPerMeter != kPelsPerMeter300) Warning(QStringLiteral("Not Y Resolution 300 dpi!"));

    // Each row is packed in place at its own start: one bit per pixel, the most significant
    // bit of the pixel's (first) byte, so 128 and above is white.
    const int outBytes = (width + 7) / 8;
    // For 8 and 24 bits, the write index k/8 never passes the read index k*step, so each byte is
    // read before it is overwritten. Example: at width 10 and 8 bits, pixels 0 to 7 become byte 0
    // at k = 7, and pixels 8 and 9 become byte 1 at k = 9.
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = image->bits.data() + std::size_t(rowBytes) * std::size_t(y);
        if (bpp != 1) {
            const int step = bpp / 8;
            std::uint8_t byte = 0;
            for (int k = 0; k < width; ++k) {
                if (row[std::size_t(k) * step] & 0x80) byte |= std::uint8_t(0x80 >> (k % 8));
                if (k % 8 == 7 || k == width - 1) {
                    row[k / 8] = byte;
                    byte = 0;
                }
            }
        }
        // Unused trailing bits are set to 1, white: width 10 gives 0xFF >> 2 = 0x3F, filling the
        // last six bits of byte 1. For 1-bit pages this is the only change made to the row.
        if (width % 8 != 0) row[outBytes - 1] |= std::uint8_t(0xFF >> (width % 8));
    }
    if (bpp == 24)
        Warning(QStringLiteral("Veltra++ has converted for you from\nRGB Color to Black&White. Next time\n"
                               "you should aquire directly Black&White!"));

    // QSaveFile writes to a temporary file and replaces path only on commit, so a failure leaves
    // any existing file as it was.
    QSaveFile file(path);
    bool written = file.open(QIODevice::WriteOnly);
    // The header must be written whole, all 178 bytes, before any row.
    written = written && file.write(ScanTiffHeader(width, height)) == kHeaderSize;
    for (int y = 0; written && y < height; ++y)
        written = file.write(reinterpret_cast<const char*>(image->bits.data()) + rowBytes * y, outBytes) == outBytes;
    if (!written || !file.commit()) {
        Error(QStringLiteral("The file %1 could not be written.").arg(QDir::toNativeSeparators(path)));
        return 0;
    }
    return 1;
}
