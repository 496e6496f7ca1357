// The scanner helper: the workbench's one contact with SANE. The workbench starts it as a
// child process and talks to it over its standard input and output
// (platform/ScanHelperProtocol.h). A backend that hangs or dies takes only this process with
// it: the workbench kills a helper that stops answering and reports the scan as failed.
//
// Pages are read on a thread of their own, so that a cancel request is heard while the
// device reads. One-bit pages are turned to 1 = white, colour pages to blue, green, red
// bytes (the ScanImage contract). Backends that ask for a login are given none: the helper
// supplies, stores and logs no scanner credentials.
#include "platform/ScanHelperProtocol.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// A page larger than this is not read into memory.
constexpr std::size_t kMaxScanBytes = std::size_t(1) << 30;


// ---- Options ---------------------------------------------------------------------------

struct Option {
    // An option is its number for sane_control_option and its descriptor. A default Option (index
    // -1, no descriptor) is false and neither active nor settable, so the helpers below can take a
    // FindOption result unchecked.
    int index = -1;
    const SANE_Option_Descriptor* descriptor = nullptr;
    explicit operator bool() const { return descriptor != nullptr; }
    bool active() const { return descriptor && SANE_OPTION_IS_ACTIVE(descriptor->cap); }
    bool settable() const { return active() && SANE_OPTION_IS_SETTABLE(descriptor->cap); }
};

// Option 0 holds the number of options, so the count is read from it first and the names are
// searched from 1 to count-1. An empty Option comes back when the count cannot be read or no
// descriptor carries the name, as for a device without a bit-depth option.
Option FindOption(SANE_Handle handle, const char* name)
{
    SANE_Int count = 0;
    if (sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return {};
    for (int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = sane_get_option_descriptor(handle, i);
        if (d && d->name && std::strcmp(d->name, name) == 0) return {i, d};
    }
    return {};
}

// A number option's (first) value; nothing when it cannot be read.
std::optional<double> NumberValue(SANE_Handle handle, const Option& option)
{
    if (!option.active()) return std::nullopt;
    const SANE_Option_Descriptor& d = *option.descriptor;
    // Only integer and fixed-point options of at least one word are read. An option of several
    // words is read whole into a buffer of d.size / sizeof(SANE_Word) words, and only its first
    // word is returned.
    if ((d.type != SANE_TYPE_INT && d.type != SANE_TYPE_FIXED) || d.size < SANE_Int(sizeof(SANE_Word)))
        return std::nullopt;
    std::vector<SANE_Word> value(std::size_t(d.size) / sizeof(SANE_Word));
    if (sane_control_option(handle, option.index, SANE_ACTION_GET_VALUE, value.data(), nullptr) != SANE_STATUS_GOOD)
        return std::nullopt;
    // Fixed-point words are converted with SANE_UNFIX, so a fixed resolution of 300 comes back as
    // 300.0; integer words are taken as they are.
    return d.type == SANE_TYPE_FIXED ? SANE_UNFIX(value[0]) : double(value[0]);
}

// Writes the same number into every word of the option, in fixed-point form when the option is
// fixed. Returns false when the option is missing, inactive or read-only, is not numeric, or the
// backend refuses the value.
bool SetNumber(SANE_Handle handle, const Option& option, int number)
{
    if (!option.settable()) return false;
    const SANE_Option_Descriptor& d = *option.descriptor;
    if ((d.type != SANE_TYPE_INT && d.type != SANE_TYPE_FIXED) || d.size < SANE_Int(sizeof(SANE_Word))) return false;
    std::vector<SANE_Word> value(std::size_t(d.size) / sizeof(SANE_Word),
                                 d.type == SANE_TYPE_FIXED ? SANE_FIX(number) : SANE_Word(number));
    return sane_control_option(handle, option.index, SANE_ACTION_SET_VALUE, value.data(), nullptr) == SANE_STATUS_GOOD;
}

bool SetText(SANE_Handle handle, const Option& option, const char* text)
{
    if (!option.settable() || option.descriptor->type != SANE_TYPE_STRING) return false;
    const std::size_t size = std::size_t(option.descriptor->size);
    // The text must fit together with its terminating zero: a 5-character text needs a size of at
    // least 6, otherwise nothing is set.
    if (size <= std::strlen(text)) return false;
    // The buffer has the option's declared size and is zero-filled, so the text is terminated and
    // the bytes after it are zero.
    std::vector<char> value(size, '\0');
    std::memcpy(value.data(), text, std::strlen(text));
    return sane_control_option(handle, option.index, SANE_ACTION_SET_VALUE, value.data(), nullptr) == SANE_STATUS_GOOD;
}

bool Offers(const Option& option, const char* text)
{
    // Only a string-list constraint offers anything, so a mode option that takes free text is
    // never matched by name here.
    if (!option || option.descriptor->constraint_type != SANE_CONSTRAINT_STRING_LIST) return false;
    for (const SANE_String_Const* s = option.descriptor->constraint.string_list; s && *s; ++s)
        if (std::strcmp(*s, text) == 0) return true;
    return false;
}

// Compares the number in the option's own encoding. A word list keeps its length at index 0, so
// its entries are 1..list[0]. A range is inclusive at both ends. An unconstrained option allows
// any number, and a missing option allows none.
bool Allows(const Option& option, int number)
{
    if (!option) return false;
    const SANE_Option_Descriptor& d = *option.descriptor;
    const SANE_Word word = d.type == SANE_TYPE_FIXED ? SANE_FIX(number) : SANE_Word(number);
    switch (d.constraint_type) {
    case SANE_CONSTRAINT_WORD_LIST:
        for (SANE_Int i = 1; d.constraint.word_list && i <= d.constraint.word_list[0]; ++i)
            if (d.constraint.word_list[i] == word) return true;
        return false;
    case SANE_CONSTRAINT_RANGE: return d.constraint.range->min <= word && word <= d.constraint.range->max;
    default: return true;
    }
}

// The option that holds the resolution of one direction.
Option ResolutionOption(SANE_Handle handle, bool vertical)
{
    // A device with separate horizontal and vertical resolutions uses the option for the asked
    // direction when that option is active. Otherwise the common resolution option serves both
    // directions, so setting X and then Y leaves the value set last.
    const Option own = FindOption(handle, vertical ? SANE_NAME_SCAN_Y_RESOLUTION : SANE_NAME_SCAN_X_RESOLUTION);
    if (own.active()) return own;
    return FindOption(handle, SANE_NAME_SCAN_RESOLUTION);
}

// Chooses the scan mode for a pixel type. Black-and-white prefers line art, and otherwise uses
// grey at a bit depth of 1. Grey asks for 8 bits where the device allows it and otherwise keeps
// the device's depth. Any other type is refused.
bool SetPixelType(SANE_Handle handle, int type)
{
    const Option mode = FindOption(handle, SANE_NAME_SCAN_MODE);
    if (type == ScanValue::PixelBlackWhite) {
        if (Offers(mode, SANE_VALUE_SCAN_MODE_LINEART)) return SetText(handle, mode, SANE_VALUE_SCAN_MODE_LINEART);
        // Devices without a line-art mode scan one-bit grey.
        if (!Offers(mode, SANE_VALUE_SCAN_MODE_GRAY) || !SetText(handle, mode, SANE_VALUE_SCAN_MODE_GRAY)) return false;
        const Option depth = FindOption(handle, SANE_NAME_BIT_DEPTH);
        // Without a depth option that allows 1, the request fails even though the mode has already
        // been set to grey.
        return Allows(depth, 1) && SetNumber(handle, depth, 1);
    }
    if (type == ScanValue::PixelGray) {
        if (!Offers(mode, SANE_VALUE_SCAN_MODE_GRAY) || !SetText(handle, mode, SANE_VALUE_SCAN_MODE_GRAY)) return false;
        const Option depth = FindOption(handle, SANE_NAME_BIT_DEPTH);
        // A grey mode with no settable depth, or with a depth that does not allow 8, is accepted
        // at whatever depth the device gives.
        if (depth.settable() && Allows(depth, 8)) return SetNumber(handle, depth, 8);
        return true;
    }
    return false;
}

bool SetResolution(SANE_Handle handle, bool vertical, int dpi)
{
    const Option option = ResolutionOption(handle, vertical);
    // Succeeds only when the device reads back the requested dpi after rounding. A device that
    // snaps a request of 301 to 300 therefore makes this fail.
    if (!SetNumber(handle, option, dpi)) return false;
    const std::optional<double> now = NumberValue(handle, option);
    return now && std::lround(*now) == dpi;
}

// ---- Reading a page --------------------------------------------------------------------

struct Frame {
    // The frame's parameters as sane_get_parameters gave them, and its bytes as sane_read
    // delivered them, one row every bytes_per_line bytes.
    SANE_Parameters parameters{};
    std::vector<std::uint8_t> data;
};

struct Outcome {
    // A page read ends with a status, and with an image only when the status is good and the
    // frames could be assembled.
    SANE_Status status = SANE_STATUS_GOOD;
    std::unique_ptr<ScanImage> image;
};

// Reads one started frame to its end in pieces of 64 KiB, appending each to frame.data. The
// parameters are checked first: positive width and row length, a depth from 1 to 16, and lines not
// zero (a negative value means the length is unknown). total runs over all the frames of the page,
// so the limit bounds the whole page, and heard is called after every read.
SANE_Status ReadFrame(SANE_Handle handle, Frame& frame, std::size_t& total, const std::function<void()>& heard)
{
    const SANE_Status got = sane_get_parameters(handle, &frame.parameters);
    if (got != SANE_STATUS_GOOD) return got;
    const SANE_Parameters& p = frame.parameters;
    if (p.pixels_per_line <= 0 || p.bytes_per_line <= 0 || p.lines == 0 || p.depth <= 0 || p.depth > 16)
        return SANE_STATUS_IO_ERROR;
    std::vector<SANE_Byte> buffer(std::size_t(1) << 16);
    for (;;) {
        SANE_Int length = 0;
        const SANE_Status status = sane_read(handle, buffer.data(), SANE_Int(buffer.size()), &length);
        heard();
        // End of file is the normal end of a frame.
        if (status == SANE_STATUS_EOF) return SANE_STATUS_GOOD;
        if (status != SANE_STATUS_GOOD) return status;
        // A length outside the buffer counts as a device error, and nothing is copied.
        if (length < 0 || std::size_t(length) > buffer.size()) return SANE_STATUS_IO_ERROR;
        total += std::size_t(length);
        // The check comes before the append, so a page never holds more than kMaxScanBytes.
        if (total > kMaxScanBytes) return SANE_STATUS_NO_MEM;
        frame.data.insert(frame.data.end(), buffer.begin(), buffer.begin() + length);
    }
}

// The rows a frame holds in full: the announced lines, or for devices that do not know the
// length beforehand what arrived.
int FrameLines(const Frame& frame)
{
    const SANE_Parameters& p = frame.parameters;
    const std::size_t arrived = frame.data.size() / std::size_t(p.bytes_per_line);
    // A negative line count means the length was not announced; then every complete row that
    // arrived counts. The division drops a partial last row: 1000 bytes at 300 per row give 3
    // rows.
    if (p.lines < 0) return int(std::min<std::size_t>(arrived, std::size_t(INT32_MAX)));
    // When the length is known, rows beyond the announced lines are ignored, and a short delivery
    // gives fewer rows.
    return int(std::min<std::size_t>(arrived, std::size_t(p.lines)));
}

// The frames of one page in the ScanImage contract; nullptr when they do not make a page.
std::unique_ptr<ScanImage> Assemble(const std::vector<Frame>& frames)
{
    // Width and depth come from the first frame. The height is the fewest rows any frame holds, so
    // colour frames of 100, 99 and 100 rows give a 99-row image.
    const SANE_Parameters& p = frames.front().parameters;
    const int width = p.pixels_per_line;
    int height = FrameLines(frames.front());
    for (const Frame& f : frames) height = std::min(height, FrameLines(f));
    if (height <= 0) return nullptr;

    auto image = std::make_unique<ScanImage>();
    image->width = width;
    image->height = height;
    // Colour is either one interleaved RGB frame or three separate frames; a single grey frame is
    // grey or one-bit.
    const bool colour = p.format == SANE_FRAME_RGB || frames.size() == 3;
    if (frames.size() == 3) {
        // One frame each of red, green and blue, alike in size and depth.
        int seen = 0;
        for (const Frame& f : frames) {
            if (f.parameters.pixels_per_line != width || f.parameters.depth != p.depth) return nullptr;
            if (f.parameters.format == SANE_FRAME_RED) seen |= 1;
            if (f.parameters.format == SANE_FRAME_GREEN) seen |= 2;
            if (f.parameters.format == SANE_FRAME_BLUE) seen |= 4;
        }
        if (seen != 7) return nullptr;
    } else if (frames.size() != 1 || (p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB)) {
        return nullptr;
    }
    // Three 8-bit channels give 24 bits per pixel.
    image->bitsPerPixel = colour ? 3 * p.depth : p.depth;
    // stride is the row length from ScanImage::RowBytes. needed is the bytes one row of pixels
    // takes without padding: 24 bits for 100 pixels take 300 bytes, and 1 bit for 10 pixels takes
    // 2. The image size is bounded like the read.
    const std::int64_t stride = ScanImage::RowBytes(image->bitsPerPixel, width);
    const std::int64_t needed = (std::int64_t(image->bitsPerPixel) * width + 7) / 8;
    if (stride <= 0 || std::size_t(stride) * std::size_t(height) > kMaxScanBytes) return nullptr;
    // Every source row must be at least as long as what is copied from it. A separate colour frame
    // carries one channel, so it needs depth times width bits per row.
    for (const Frame& f : frames)
        if (f.parameters.bytes_per_line < (frames.size() == 3 ? (std::int64_t(p.depth) * width + 7) / 8 : needed))
            return nullptr;
    // The image is zero-filled, so the padding at the end of each row stays zero.
    image->bits.assign(std::size_t(stride) * std::size_t(height), 0);

    for (int y = 0; y < height; ++y) {
        std::uint8_t* out = image->bits.data() + std::size_t(stride) * std::size_t(y);
        // 8-bit colour is rebuilt pixel by pixel. Each channel comes from its own frame, or from
        // the three bytes of the interleaved pixel.
        if (colour && p.depth == 8) {
            for (int x = 0; x < width; ++x) {
                std::uint8_t rgb[3] = {0, 0, 0};
                if (frames.size() == 3) {
                    for (const Frame& f : frames) {
                        // Byte x of row y in this channel's frame.
                        const std::uint8_t v = f.data[std::size_t(f.parameters.bytes_per_line) * y + x];
                        if (f.parameters.format == SANE_FRAME_RED) rgb[0] = v;
                        if (f.parameters.format == SANE_FRAME_GREEN) rgb[1] = v;
                        if (f.parameters.format == SANE_FRAME_BLUE) rgb[2] = v;
                    }
                } else {
                    std::memcpy(rgb, frames[0].data.data() + std::size_t(p.bytes_per_line) * y + 3 * std::size_t(x), 3);
                }
                // rgb holds red, green and blue, but the image stores blue first, so the order is
                // reversed.
                out[3 * x] = rgb[2];
                out[3 * x + 1] = rgb[1];
                out[3 * x + 2] = rgb[0];
            }
        } else if (colour) {
            // Other colour depths are handed over as they came; the acquisition refuses them.
            if (frames.size() == 3) return nullptr;
            std::memcpy(out, frames[0].data.data() + std::size_t(p.bytes_per_line) * y, std::size_t(needed));
        } else {
            // Grey and one-bit rows are copied as they are. One-bit rows are then inverted byte by
            // byte, so that 1 means white; this includes the unused bits of a row's last byte.
            std::memcpy(out, frames[0].data.data() + std::size_t(p.bytes_per_line) * y, std::size_t(needed));
            // SANE's one-bit pixels are 1 for black.
            if (p.depth == 1)
                for (std::int64_t i = 0; i < needed; ++i) out[i] = std::uint8_t(~out[i]);
        }
    }
    return image;
}

// How the user-interface thread stops a scan under way. A scan is cancelled only while the
// device reads: cancelled while it starts, some backends leave their reader running.
struct ScanControl {
    // The mutex guards both flags, which the reader thread and the request thread share. stop asks
    // the reader to end. reading is true only between a successful sane_start and the end of that
    // frame's read, the only time sane_cancel is called for a stop.
    std::mutex mutex;
    bool stop = false;
    bool reading = false;
};

// sane_start, unless the scan is being stopped; then Cancelled.
SANE_Status StartFrame(SANE_Handle handle, ScanControl& control)
{
    {
        const std::lock_guard lock(control.mutex);
        // A stop asked before the start means the frame is never started.
        if (control.stop) return SANE_STATUS_CANCELLED;
    }
    // The start runs without the lock, so a stop request is not held up by a slow device. A stop
    // that arrives in the meantime is seen below, and the started frame is cancelled at once.
    const SANE_Status status = sane_start(handle);
    const std::lock_guard lock(control.mutex);
    if (control.stop) {
        if (status == SANE_STATUS_GOOD) sane_cancel(handle);
        return SANE_STATUS_CANCELLED;
    }
    // From here on, a stop request may cancel the device directly.
    control.reading = status == SANE_STATUS_GOOD;
    return status;
}

// Reads one page. The resolutions are read before the scan starts; then frames are started and
// read until one says it is the last. reading is cleared after every frame whatever its status, so
// a stop between frames is left to StartFrame. The image gets pixels per metre from the dpi that
// was read, or 0 when a resolution could not be read.
Outcome ReadPage(SANE_Handle handle, ScanControl& control, const std::function<void()>& heard)
{
    Outcome outcome;
    const std::optional<double> xdpi = NumberValue(handle, ResolutionOption(handle, false));
    const std::optional<double> ydpi = NumberValue(handle, ResolutionOption(handle, true));
    std::vector<Frame> frames;
    std::size_t total = 0;
    for (;;) {
        outcome.status = StartFrame(handle, control);
        if (outcome.status != SANE_STATUS_GOOD) return outcome;
        frames.emplace_back();
        outcome.status = ReadFrame(handle, frames.back(), total, heard);
        {
            const std::lock_guard lock(control.mutex);
            control.reading = false;
        }
        if (outcome.status != SANE_STATUS_GOOD) return outcome;
        if (frames.back().parameters.last_frame) break;
        // Three frames read and still no last frame: the page cannot be assembled, so it fails.
        if (frames.size() == 3) {
            outcome.status = SANE_STATUS_IO_ERROR;
            return outcome;
        }
    }
    outcome.image = Assemble(frames);
    if (!outcome.image) {
        outcome.status = SANE_STATUS_IO_ERROR;
        return outcome;
    }
    outcome.image->xPelsPerMeter = xdpi ? ScanImage::PelsPerMeter(*xdpi) : 0;
    outcome.image->yPelsPerMeter = ydpi ? ScanImage::PelsPerMeter(*ydpi) : 0;
    return outcome;
}

// ---- Talking to the workbench ----------------------------------------------------------

std::mutex g_outputMutex;

// Writes one message line, and for a page its pixel bytes straight after it. Both go under one
// lock and are flushed at once, so messages from the reader thread and the request thread never
// interleave.
void Send(const QByteArray& line, const std::vector<std::uint8_t>* payload = nullptr)
{
    const std::lock_guard lock(g_outputMutex);
    std::fwrite(line.constData(), 1, std::size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    if (payload && !payload->empty()) std::fwrite(payload->data(), 1, payload->size(), stdout);
    std::fflush(stdout);
}

// Tells the workbench that the device still delivers, at most a few times a second.
class Pulse {
public:
    // Sends "reading" at most once per 200 ms. m_last starts at the clock's zero point, so the
    // first call is not held back by an earlier one.
    void operator()()
    {
        const auto now = std::chrono::steady_clock::now();
        if (now - m_last < std::chrono::milliseconds(200)) return;
        m_last = now;
        Send("reading");
    }

private:
    std::chrono::steady_clock::time_point m_last{};
};

void SendPage(const Outcome& outcome)
{
    using namespace ScanHelperProtocol;
    // A cancelled read is answered as cancelled, and any other failure with SANE's text for its
    // status. A good status with no image is reported as an I/O error.
    if (outcome.status == SANE_STATUS_CANCELLED) {
        Send(PageLine(PageEnd::Cancelled));
    } else if (outcome.status != SANE_STATUS_GOOD || !outcome.image) {
        const SANE_Status status = outcome.status == SANE_STATUS_GOOD ? SANE_STATUS_IO_ERROR : outcome.status;
        Send(PageLine(PageEnd::Failed, nullptr, QString::fromUtf8(sane_strstatus(status))));
    } else {
        // The pixel bytes follow the page line directly.
        Send(PageLine(PageEnd::Good, outcome.image.get()), &outcome.image->bits);
    }
}

// Answers with a count line, then one line per device: its encoded name, and its vendor and model
// joined and trimmed. Devices without a name are skipped. A failed enumeration still answers ok
// with a count of 0. SANE_FALSE asks for network devices as well as local ones.
void SendDevices()
{
    const SANE_Device** devices = nullptr;
    std::vector<QByteArray> lines;
    if (sane_get_devices(&devices, SANE_FALSE) == SANE_STATUS_GOOD && devices) {
        for (const SANE_Device** d = devices; *d; ++d) {
            if (!(*d)->name) continue;
            const QString vendor = QString::fromUtf8((*d)->vendor ? (*d)->vendor : "");
            const QString model = QString::fromUtf8((*d)->model ? (*d)->model : "");
            lines.push_back(ScanHelperProtocol::EncodeText(QString::fromUtf8((*d)->name)) + ' ' +
                            ScanHelperProtocol::EncodeText((vendor + QLatin1Char(' ') + model).trimmed()));
        }
    }
    Send("ok " + QByteArray::number(qulonglong(lines.size())));
    for (const QByteArray& line : lines) Send(line);
}

bool SetCapability(SANE_Handle handle, int capability, int value)
{
    // The transfer mechanism is only checked, never set on the device; an unknown capability
    // number fails.
    switch (static_cast<ScanCapability>(capability)) {
    // SANE hands every page over in memory: that is the native transfer.
    case ScanCapability::XferMech: return value == ScanValue::XferNative;
    case ScanCapability::PixelType: return SetPixelType(handle, value);
    case ScanCapability::XResolution: return SetResolution(handle, false, value);
    case ScanCapability::YResolution: return SetResolution(handle, true, value);
    }
    return false;
}

// The session with SANE: at most one open device and one scan under way.
class Session {
public:
    ~Session()
    {
        // A running scan is stopped and its thread joined before the device is closed, so the
        // reader never uses a closed handle.
        StopScan();
        if (m_handle) sane_close(m_handle);
    }

    // A request is a word, then the text after its first blank. Every request is answered with ok
    // or fail, and devices with its count and entries. A page arrives later, from the worker
    // thread.
    void Handle(const std::string& request)
    {
        const std::size_t blank = request.find(' ');
        const std::string word = request.substr(0, blank);
        const QByteArray rest = blank == std::string::npos ? QByteArray() : QByteArray::fromStdString(request.substr(blank + 1));
        if (word == "devices") {
            SendDevices();
        } else if (word == "open") {
            const QByteArray name = ScanHelperProtocol::DecodeText(rest).toUtf8();
            SANE_Handle opened = nullptr;
            // A second open while a device is open fails, and the open device stays open.
            const bool done = !m_handle && sane_open(name.constData(), &opened) == SANE_STATUS_GOOD;
            if (done) m_handle = opened;
            Send(done ? "ok" : "fail");
        } else if (word == "close") {
            StopScan();
            if (m_handle) sane_close(m_handle);
            m_handle = nullptr;
            Send("ok");
        } else if (word == "set") {
            const QList<QByteArray> numbers = rest.split(' ');
            bool capabilityRead = false, valueRead = false;
            const int capability = numbers.value(0).toInt(&capabilityRead);
            const int value = numbers.value(1).toInt(&valueRead);
            // set needs exactly two integers, a capability and a value. It is refused while a scan
            // thread exists, even a finished one that end has not yet joined.
            const bool done = m_handle && !m_worker.joinable() && numbers.size() == 2 && capabilityRead && valueRead &&
                              SetCapability(m_handle, capability, value);
            Send(done ? "ok" : "fail");
        } else if (word == "scan") {
            if (!m_handle || m_worker.joinable()) {
                Send("fail");
                return;
            }
            // Each scan gets a fresh control. The old one is freed only here, after its worker has
            // been joined.
            m_control = std::make_unique<ScanControl>();
            // ok is sent before the thread starts, so it comes before any reading or page message.
            Send("ok");
            // The thread ends after sending its page line, and stays joinable until end, cancel or
            // close joins it.
            m_worker = std::thread([handle = m_handle, control = m_control.get()] {
                Pulse pulse;
                SendPage(ReadPage(handle, *control, std::ref(pulse)));
            });
        } else if (word == "cancel") {
            // The worker is stopped and joined first, so its page message is out before the ok.
            // sane_cancel then resets the device even when no scan thread was running.
            StopScan();
            if (m_handle) sane_cancel(m_handle);
            Send("ok");
        } else if (word == "end") {
            // Waits for the worker to finish its page on its own, then resets the device for the
            // next scan.
            if (m_worker.joinable()) m_worker.join();
            if (m_handle) sane_cancel(m_handle);
            Send("ok");
        } else {
            Send("fail");
        }
    }

private:
    // Stops a scan under way and waits until its page message has gone.
    void StopScan()
    {
        if (!m_worker.joinable()) return;
        {
            const std::lock_guard lock(m_control->mutex);
            m_control->stop = true;
            // The device is cancelled only while a frame is being read; otherwise the stop flag
            // keeps StartFrame from starting another one.
            if (m_control->reading) sane_cancel(m_handle);
        }
        m_worker.join();
    }

    // The open device or null, the thread reading a page, and the control it shares, which is kept
    // until the next scan replaces it.
    SANE_Handle m_handle = nullptr;
    std::thread m_worker;
    std::unique_ptr<ScanControl> m_control;
};

// Backends that protect a device ask here for a login: none is supplied, so such a device
// simply refuses to open. Nothing of the request is kept or logged.
void NoCredentials(SANE_String_Const, SANE_Char* username, SANE_Char* password)
{
    // An empty user name and password are written into the buffers SANE passes in.
    if (username) username[0] = '\0';
    if (password) password[0] = '\0';
}

}  // namespace

int main()
{
    // SANE is initialised once with the empty-login callback, and a failed start answers fail with
    // status 1. Otherwise ready is sent, and requests are handled line by line until standard
    // input closes. The session is destroyed, which joins any scan and closes the device, before
    // sane_exit.
    SANE_Int version = 0;
    if (sane_init(&version, NoCredentials) != SANE_STATUS_GOOD) {
        Send("fail");
        return 1;
    }
    {
        Session session;
        Send("ready");
        std::string request;
        while (std::getline(std::cin, request)) session.Handle(request);
    }
    sane_exit();
    return 0;
}
