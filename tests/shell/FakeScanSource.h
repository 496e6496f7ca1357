// A scanner source manager for tests: records every call, answers what the test set, and
// when enabled posts its event at once (unless told to hold it), as a source would when the
// page has been read.
#pragma once

#include "platform/ScanSource.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QStringList>
#include <chrono>
#include <deque>
#include <functional>
#include <future>

class FakeScanSource : public IScanSourceManager {
public:
    FakeScanSource() : m_previous(ScanSourceManager()) { SetScanSourceManager(this); }
    ~FakeScanSource() override { SetScanSourceManager(m_previous); }

    QStringList calls;
    // Answers by call name ("OpenManager", "SetCapability(PixelType,0)", ...); Success otherwise.
    QHash<QString, ScanCode> answers;
    ScanCode transferCode = ScanCode::XferDone;
    ScanMessage message = ScanMessage::XferReady;
    int pendingAfterFirst = 0;                     // further pages the source holds after the first one
    bool holdEvent = false;                        // the test posts the event itself (PostEvent)
    std::deque<std::unique_ptr<ScanImage>> pages;  // what the transfers deliver, in order
    ScanSourceIdentity defaultSource{QStringLiteral("fake:0"), QStringLiteral("Fake Scanner")};
    QString problem;  // what Problem says after every call
    // EnableSource returns only once the interface thread has handled its event, as a quick
    // source may have it handled before the caller hears that enabling succeeded.
    bool eventHandledBeforeEnabled = false;

    void PostEvent() { PostScanSourceEvent(message, m_session); }

    ScanCode OpenManager() override { return Answer(QStringLiteral("OpenManager")); }
    ScanCode CloseManager() override { return Answer(QStringLiteral("CloseManager")); }
    ScanCode GetDefaultSource(ScanSourceIdentity& source) override
    {
        const ScanCode code = Answer(QStringLiteral("GetDefaultSource"));
        if (code == ScanCode::Success) source = defaultSource;
        return code;
    }
    ScanCode UserSelectSource(ScanSourceIdentity& source) override
    {
        const ScanCode code = Answer(QStringLiteral("UserSelectSource"));
        if (code == ScanCode::Success) source = defaultSource;
        return code;
    }
    ScanCode OpenSource(ScanSourceIdentity& source) override
    {
        return Answer(QStringLiteral("OpenSource(%1)").arg(source.name));
    }
    ScanCode CloseSource(const ScanSourceIdentity&) override { return Answer(QStringLiteral("CloseSource")); }
    ScanCode SetCapability(ScanCapability capability, int value) override
    {
        static const char* names[] = {"XferMech", "PixelType", "XResolution", "YResolution"};
        return Answer(QStringLiteral("SetCapability(%1,%2)").arg(QLatin1String(names[int(capability)])).arg(value));
    }
    ScanCode EnableSource(bool showUI) override
    {
        const ScanCode code = Answer(QStringLiteral("EnableSource(%1)").arg(showUI ? 1 : 0));
        if (code != ScanCode::Failure) {
            m_enabled = true;
            ++m_session;
            m_pending = 1 + pendingAfterFirst;
            if (eventHandledBeforeEnabled)
                PostEventAndAwaitIt();
            else if (!holdEvent)
                PostEvent();
        }
        return code;
    }
    ScanCode DisableSource() override
    {
        const ScanCode code = Answer(QStringLiteral("DisableSource"));
        if (code == ScanCode::Success) m_enabled = false;
        return code;
    }
    ScanCode ProcessEvent(const QEvent& event, ScanMessage& message) override
    {
        if (event.type() != ScanSourceEvent::EventType()) return ScanCode::NotDsEvent;
        const auto& e = static_cast<const ScanSourceEvent&>(event);
        if (!m_enabled || e.session() != m_session) return ScanCode::NotDsEvent;
        calls << QStringLiteral("ProcessEvent");
        message = e.message();
        return ScanCode::DsEvent;
    }
    ScanCode NativeTransfer(std::unique_ptr<ScanImage>& image) override
    {
        calls << QStringLiteral("NativeTransfer");
        if (transferCode == ScanCode::XferDone && !pages.empty()) {
            image = std::move(pages.front());
            pages.pop_front();
        }
        return transferCode;
    }
    ScanCode EndTransfer(int& pending) override
    {
        const ScanCode code = Answer(QStringLiteral("EndTransfer"));
        m_pending = std::max(0, m_pending - 1);
        pending = m_pending;
        return code;
    }
    ScanCode ResetTransfers() override
    {
        m_pending = 0;
        pages.clear();
        return Answer(QStringLiteral("ResetTransfers"));
    }

    QString Problem() const override { return problem; }

    bool enabled() const { return m_enabled; }

private:
    // Qt deletes a posted event once it has been handled.
    class WatchedEvent : public ScanSourceEvent {
    public:
        WatchedEvent(ScanMessage message, std::uint64_t session, std::promise<void> handled)
            : ScanSourceEvent(message, session),
              m_handled(std::move(handled))
        {
        }
        ~WatchedEvent() override { m_handled.set_value(); }

    private:
        std::promise<void> m_handled;
    };

    void PostEventAndAwaitIt()
    {
        std::promise<void> handled;
        std::future<void> done = handled.get_future();
        QCoreApplication::postEvent(QCoreApplication::instance(),
                                    new WatchedEvent(message, m_session, std::move(handled)));
        // Bounded so a caller that runs this on the interface thread fails instead of hanging.
        done.wait_for(std::chrono::seconds(10));
    }

    ScanCode Answer(const QString& call)
    {
        calls << call;
        return answers.value(call, ScanCode::Success);
    }

    IScanSourceManager* m_previous;
    bool m_enabled = false;
    std::uint64_t m_session = 1000;
    int m_pending = 0;
};

// A page in the ScanImage contract from rows of pixel values (0..255 per sample, one
// sample per pixel for 1 and 8 bits, three bytes blue, green, red for 24 bits).
inline std::unique_ptr<ScanImage> MakeScanImage(int bitsPerPixel, const std::vector<std::vector<int>>& rows,
                                                int dpi = 300)
{
    auto image = std::make_unique<ScanImage>();
    image->bitsPerPixel = bitsPerPixel;
    image->height = int(rows.size());
    const int samples = bitsPerPixel == 24 ? 3 : 1;
    image->width = rows.empty() ? 0 : int(rows[0].size()) / samples;
    image->xPelsPerMeter = image->yPelsPerMeter = ScanImage::PelsPerMeter(dpi);
    const std::int64_t stride = ScanImage::RowBytes(bitsPerPixel, image->width);
    image->bits.assign(std::size_t(stride) * rows.size(), 0);
    for (std::size_t y = 0; y < rows.size(); ++y) {
        std::uint8_t* out = image->bits.data() + std::size_t(stride) * y;
        for (std::size_t i = 0; i < rows[y].size(); ++i) {
            if (bitsPerPixel == 1) {
                if (rows[y][i]) out[i / 8] |= std::uint8_t(0x80 >> (i % 8));
            } else {
                out[i] = std::uint8_t(rows[y][i]);
            }
        }
    }
    return image;
}

// Runs the event loop until `condition` holds or `ms` have passed; the condition's value.
inline bool PumpUntil(const std::function<bool()>& condition, int ms = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return condition();
}

// Lets posted events and queued calls run.
inline void Pump()
{
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
}
