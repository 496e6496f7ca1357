/*
 * Implements the image size helpers, the source event type and its posting, and the installed
 * manager. The manager pointer is atomic so any thread reads the one last installed.
 */
#include "platform/ScanSource.h"

#include <QCoreApplication>
#include <atomic>
#include <cmath>

namespace {
std::atomic<IScanSourceManager*> g_manager{nullptr};
}  // namespace

std::int64_t ScanImage::RowBytes(int bitsPerPixel, int width)
{
    if (bitsPerPixel <= 0 || width <= 0) return 0;
    // Rounds each row up to whole 32-bit words: 1 bit by 10 pixels gives (10 + 31) / 32 × 4 = 4
    // bytes.
    return (std::int64_t(bitsPerPixel) * width + 31) / 32 * 4;
}

int ScanImage::PelsPerMeter(double dpi)
{
    // The negated test also rejects NaN.
    if (!(dpi > 0) || dpi > 1e6) return 0;
    return int(std::lround(dpi * 10000.0 / 254.0));
}

ScanSourceEvent::ScanSourceEvent(ScanMessage message, std::uint64_t session)
    : QEvent(EventType()),
      m_message(message),
      m_session(session)
{
}

QEvent::Type ScanSourceEvent::EventType()
{
    // Registered once, on the first call; later calls return the same type.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

void PostScanSourceEvent(ScanMessage message, std::uint64_t session)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QCoreApplication::postEvent(app, new ScanSourceEvent(message, session));
}

IScanSourceManager* ScanSourceManager()
{
    return g_manager.load();
}

void SetScanSourceManager(IScanSourceManager* manager)
{
    g_manager.store(manager);
}
