#include "platform/SaneSource.h"

#include "platform/ChildProcess.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "platform/ScanHelperProtocol.h"
#include "platform/Settings.h"

#include <QByteArray>
#include <QFileInfo>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;
using namespace ScanHelperProtocol;

std::atomic<std::uint64_t> g_sessions{0};

QString Seconds(std::chrono::milliseconds wait)
{
    return QString::number((wait.count() + 999) / 1000);
}

// How a scan ended, as the helper or the watchdog told it.
struct Outcome {
    ScanCode code = ScanCode::Failure;
    std::unique_ptr<ScanImage> image;
    QString problem;
};

// The running helper: the socket to its standard input and output, and a thread that reads
// everything it says. Answers to requests queue up for the caller; a page ends the scan
// under way and is announced to the application as the source's event. While a scan runs,
// the thread also watches that the helper keeps saying something.
class Helper {
public:
    Helper(const ScanHelperLimits& limits) : m_limits(limits) {}

    ~Helper() { Stop(); }

    // Starts the helper and waits for it to be ready; false with the reason in `problem`.
    bool Start(const QString& program, QString& problem)
    {
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
            problem = QStringLiteral("The scanner helper could not be started: %1").arg(QString::fromLocal8Bit(strerror(errno)));
            return false;
        }
        QString reason;
        m_pid = ChildProcess::Spawn(program, QFileInfo(program).absolutePath(), &reason, {ends[1], ends[1]});
        ::close(ends[1]);
        m_socket = ends[0];
        if (m_pid == 0) {
            ::close(m_socket);
            m_socket = -1;
            problem = QStringLiteral("The scanner helper could not be started: %1").arg(reason);
            return false;
        }
        m_reader = std::thread([this] { Read(); });
        const std::optional<QByteArray> ready = Answer(m_limits.answer, problem);
        if (ready == "ready") return true;
        if (ready) problem = QStringLiteral("SANE could not be initialised.");
        return false;
    }

    // Lets the helper close everything and end; kills it when it does not end in time.
    void Stop()
    {
        if (m_pid == 0) return;
        ::shutdown(m_socket, SHUT_WR);
        {
            std::unique_lock lock(m_mutex);
            if (!m_changed.wait_for(lock, m_limits.stop, [this] { return Gone(); }))
                KillLocked(QStringLiteral("The scanner helper did not end within %1 seconds and was stopped.")
                               .arg(Seconds(m_limits.stop)));
        }
        // Whatever the helper still holds, the reading ends here.
        ::shutdown(m_socket, SHUT_RDWR);
        m_reader.join();
        ::close(m_socket);
        m_socket = -1;
        ChildProcess::Reap(m_pid);
        m_pid = 0;
    }

    // Sends a request and waits for its answer; nothing when the helper did not answer in
    // time (it is then killed) or has ended, with the reason in `problem`.
    std::optional<QByteArray> Request(const QByteArray& request, std::chrono::milliseconds wait, QString& problem)
    {
        const QByteArray line = request + '\n';
        for (qsizetype sent = 0; sent < line.size();) {
            const ssize_t n = ::send(m_socket, line.constData() + sent, std::size_t(line.size() - sent), MSG_NOSIGNAL);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                problem = EndedProblem();
                return std::nullopt;
            }
            sent += n;
        }
        return Answer(wait, problem);
    }

    // The next answer line, waiting at most `wait`.
    std::optional<QByteArray> Answer(std::chrono::milliseconds wait, QString& problem)
    {
        std::unique_lock lock(m_mutex);
        // In short slices, so a Cancel of the work this wait belongs to stops the helper at once.
        const Clock::time_point until = Clock::now() + wait;
        bool cancelled = false;
        while (m_answers.empty() && !Gone() && Clock::now() < until) {
            if ((cancelled = ThreadWorkCancelled())) break;
            m_changed.wait_until(lock, std::min(until, Clock::now() + std::chrono::milliseconds(50)));
        }
        if (cancelled) KillLocked(QStringLiteral("The scanner was cancelled; its helper was stopped."));
        if (!m_answers.empty()) {
            QByteArray answer = std::move(m_answers.front());
            m_answers.pop_front();
            return answer;
        }
        if (!Gone())
            KillLocked(QStringLiteral("The scanner did not answer within %1 seconds; its helper was stopped.")
                           .arg(Seconds(wait)));
        problem =
            m_killedBecause.isEmpty() ? QStringLiteral("The scanner helper ended unexpectedly.") : m_killedBecause;
        return std::nullopt;
    }

    // A scan is about to be asked for: its end is posted as an event of `session`.
    void ExpectPage(std::uint64_t session)
    {
        const std::lock_guard lock(m_mutex);
        m_page.reset();
        m_session = session;
        m_scanning = true;
        m_watching = false;
    }

    // The helper has taken the scan on: from now on it has to keep showing signs of life.
    void WatchScan()
    {
        const std::lock_guard lock(m_mutex);
        m_watching = true;
        m_heard = Clock::now();
    }

    bool Scanning()
    {
        const std::lock_guard lock(m_mutex);
        return m_scanning;
    }

    // The scan's outcome once it has ended (the watchdog sees that it does); nothing when no
    // scan was asked for.
    std::optional<Outcome> TakePage()
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return !m_scanning; });
        std::optional<Outcome> page = std::move(m_page);
        m_page.reset();
        return page;
    }

    // Forgets a scan: its late end is neither kept nor announced.
    void DropPage()
    {
        const std::lock_guard lock(m_mutex);
        m_scanning = false;
        m_page.reset();
    }

    // Waits at most `wait` for the scan under way to end; kills the helper when it does not.
    void AwaitScanEnd(std::chrono::milliseconds wait)
    {
        std::unique_lock lock(m_mutex);
        if (!m_changed.wait_for(lock, wait, [this] { return !m_scanning; }))
            KillLocked(QStringLiteral("The scanner did not stop within %1 seconds; its helper was stopped.")
                           .arg(Seconds(wait)));
    }

private:
    // The helper has ended, or has been killed and is as good as ended.
    bool Gone() const { return m_ended || !m_killedBecause.isEmpty(); }

    QString EndedProblem()
    {
        const std::lock_guard lock(m_mutex);
        return m_killedBecause.isEmpty() ? QStringLiteral("The scanner helper ended unexpectedly.") : m_killedBecause;
    }

    // Kills the helper and fails the scan under way, without waiting for the helper's end.
    void KillLocked(const QString& why)
    {
        if (Gone()) return;
        m_killedBecause = why;
        // The helper is not reaped before Stop, so its id is still its own.
        ChildProcess::KillGroup(m_pid);
        EndScanLocked({ScanCode::Failure, nullptr, why});
        m_changed.notify_all();
    }

    void EndScanLocked(Outcome outcome)
    {
        if (!m_scanning) return;
        m_page = std::move(outcome);
        m_scanning = false;
        PostScanSourceEvent(ScanMessage::XferReady, m_session);
    }

    // The reading thread: every line and page the helper sends, until its output ends.
    void Read()
    {
        QByteArray buffer;
        std::optional<PageHeader> awaited;  // a good page whose bytes are still coming
        std::vector<char> chunk(std::size_t(1) << 16);
        for (;;) {
            int waitMs = -1;
            {
                const std::lock_guard lock(m_mutex);
                if (m_scanning && !m_watching) {
                    // The watch starts when the helper's answer has reached the caller.
                    waitMs = 50;
                } else if (m_scanning && m_killedBecause.isEmpty()) {
                    const auto left = m_limits.silence -
                                      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - m_heard);
                    if (left.count() <= 0)
                        KillLocked(QStringLiteral("The scanner sent nothing for %1 seconds; its helper was stopped.")
                                       .arg(Seconds(m_limits.silence)));
                    else
                        waitMs = int(std::min<qint64>(left.count() + 1, 60000));
                }
            }
            pollfd wanted{m_socket, POLLIN, 0};
            const int ready = ::poll(&wanted, 1, waitMs);
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) continue;
            const ssize_t n = ::recv(m_socket, chunk.data(), chunk.size(), 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            buffer.append(chunk.data(), qsizetype(n));
            const std::lock_guard lock(m_mutex);
            m_heard = Clock::now();
            for (;;) {
                if (awaited) {
                    if (std::size_t(buffer.size()) < awaited->bytes) break;
                    auto image = std::make_unique<ScanImage>(awaited->shape);
                    image->bits.assign(buffer.begin(), buffer.begin() + qsizetype(awaited->bytes));
                    buffer.remove(0, qsizetype(awaited->bytes));
                    awaited.reset();
                    EndScanLocked({ScanCode::XferDone, std::move(image), {}});
                    continue;
                }
                const qsizetype end = buffer.indexOf('\n');
                if (end < 0) break;
                const QByteArray line = buffer.left(end);
                buffer.remove(0, end + 1);
                if (line == "reading") continue;
                if (line.startsWith("page ")) {
                    const std::optional<PageHeader> header = ParsePageLine(line);
                    if (!header) {
                        EndScanLocked({ScanCode::Failure, nullptr, QStringLiteral("The scanner helper sent a page that makes no sense.")});
                        KillLocked(QStringLiteral("The scanner helper sent a page that makes no sense."));
                    } else if (header->end == PageEnd::Good) {
                        awaited = header;
                    } else if (header->end == PageEnd::Cancelled) {
                        EndScanLocked({ScanCode::Cancel, nullptr, {}});
                    } else {
                        EndScanLocked({ScanCode::Failure, nullptr, header->reason});
                    }
                    continue;
                }
                m_answers.push_back(line);
            }
            m_changed.notify_all();
        }
        const std::lock_guard lock(m_mutex);
        m_ended = true;
        EndScanLocked(
            {ScanCode::Failure, nullptr,
             m_killedBecause.isEmpty() ? QStringLiteral("The scanner helper ended unexpectedly.") : m_killedBecause});
        m_changed.notify_all();
    }

    const ScanHelperLimits m_limits;
    qint64 m_pid = 0;
    int m_socket = -1;
    std::thread m_reader;

    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<QByteArray> m_answers;
    bool m_ended = false;
    QString m_killedBecause;
    bool m_scanning = false;
    bool m_watching = false;
    std::uint64_t m_session = 0;
    Clock::time_point m_heard;
    std::optional<Outcome> m_page;
};

class SaneSourceManager final : public IScanSourceManager {
public:
    SaneSourceManager(ScanSourceChooser chooser, ScanHelperLimits limits)
        : m_chooser(std::move(chooser)),
          m_limits(std::move(limits))
    {
        if (m_limits.program.isEmpty()) m_limits.program = Paths::ScanHelperExecutable();
    }

    ~SaneSourceManager() override
    {
        if (m_enabled) DisableSource();
    }

    ScanCode OpenManager() override
    {
        m_problem.clear();
        if (m_helper) return ScanCode::Failure;
        auto helper = std::make_unique<Helper>(m_limits);
        if (!helper->Start(m_limits.program, m_problem)) return ScanCode::Failure;
        m_helper = std::move(helper);
        return ScanCode::Success;
    }

    ScanCode CloseManager() override
    {
        m_problem.clear();
        if (!m_helper) return ScanCode::Failure;
        if (m_enabled) DisableSource();
        m_helper.reset();
        m_sourceOpen = false;
        return ScanCode::Success;
    }

    ScanCode GetDefaultSource(ScanSourceIdentity& source) override
    {
        m_problem.clear();
        const QList<ScanSourceIdentity> sources = Sources();
        if (sources.isEmpty()) return ScanCode::Failure;
        const int chosen = IndexOf(sources, Settings::Text(SettingsKey::ScanSource));
        source = sources[chosen < 0 ? 0 : chosen];
        return ScanCode::Success;
    }

    ScanCode UserSelectSource(ScanSourceIdentity& source) override
    {
        m_problem.clear();
        const QList<ScanSourceIdentity> sources = Sources();
        if (sources.isEmpty()) return ScanCode::Failure;
        if (!m_chooser) return ScanCode::Cancel;
        const std::optional<int> choice = m_chooser(sources, IndexOf(sources, Settings::Text(SettingsKey::ScanSource)));
        if (!choice) return ScanCode::Cancel;
        if (*choice < 0 || *choice >= sources.size()) return ScanCode::Failure;
        source = sources[*choice];
        Settings::SetValue(SettingsKey::ScanSource, source.name);
        return ScanCode::Success;
    }

    ScanCode OpenSource(ScanSourceIdentity& source) override
    {
        m_problem.clear();
        if (!m_helper || m_sourceOpen) return ScanCode::Failure;
        if (Request("open " + EncodeText(source.name), m_limits.answer) != "ok") return ScanCode::Failure;
        m_sourceOpen = true;
        return ScanCode::Success;
    }

    ScanCode CloseSource(const ScanSourceIdentity&) override
    {
        m_problem.clear();
        if (!m_sourceOpen || m_enabled) return ScanCode::Failure;
        // A helper that had to be killed has closed the device with it.
        Request("close", m_limits.stop);
        m_problem.clear();
        m_sourceOpen = false;
        return ScanCode::Success;
    }

    ScanCode SetCapability(ScanCapability capability, int value) override
    {
        m_problem.clear();
        if (!m_sourceOpen || m_enabled) return ScanCode::Failure;
        const QByteArray request =
            "set " + QByteArray::number(static_cast<int>(capability)) + ' ' + QByteArray::number(value);
        return Request(request, m_limits.answer) == "ok" ? ScanCode::Success : ScanCode::Failure;
    }

    // SANE devices have no user interface of their own: the page is scanned at once with
    // the options set, whatever `showUI` says.
    ScanCode EnableSource(bool) override
    {
        m_problem.clear();
        if (!m_sourceOpen || m_enabled) return ScanCode::Failure;
        m_session = ++g_sessions;
        m_helper->ExpectPage(m_session);
        if (Request("scan", m_limits.answer) != "ok") {
            m_helper->DropPage();
            return ScanCode::Failure;
        }
        m_helper->WatchScan();
        m_enabled = true;
        return ScanCode::Success;
    }

    ScanCode DisableSource() override
    {
        m_problem.clear();
        if (!m_enabled) return ScanCode::Failure;
        if (m_helper->Scanning()) {
            // The helper answers once the scan has stopped and its page message has gone.
            Request("cancel", m_limits.stop);
            m_helper->AwaitScanEnd(m_limits.stop);
        } else {
            Request("end", m_limits.stop);
        }
        m_helper->DropPage();
        m_problem.clear();
        m_enabled = false;
        return ScanCode::Success;
    }

    ScanCode ProcessEvent(const QEvent& event, ScanMessage& message) override
    {
        if (event.type() != ScanSourceEvent::EventType()) return ScanCode::NotDsEvent;
        const auto& sourceEvent = static_cast<const ScanSourceEvent&>(event);
        if (!m_enabled || sourceEvent.session() != m_session) return ScanCode::NotDsEvent;
        message = sourceEvent.message();
        return ScanCode::DsEvent;
    }

    ScanCode NativeTransfer(std::unique_ptr<ScanImage>& image) override
    {
        m_problem.clear();
        if (!m_enabled) return ScanCode::Failure;
        std::optional<Outcome> page = m_helper->TakePage();
        if (!page) return ScanCode::Failure;
        m_problem = page->problem;
        if (page->code == ScanCode::XferDone && page->image) {
            image = std::move(page->image);
            return ScanCode::XferDone;
        }
        return page->code == ScanCode::Cancel ? ScanCode::Cancel : ScanCode::Failure;
    }

    // One page per acquisition: ending its transfer ends the scan, further pages of a
    // document feeder included.
    ScanCode EndTransfer(int& pending) override
    {
        m_problem.clear();
        pending = 0;
        if (!m_enabled) return ScanCode::Failure;
        Request("end", m_limits.stop);
        m_problem.clear();
        return ScanCode::Success;
    }

    ScanCode ResetTransfers() override
    {
        m_problem.clear();
        if (!m_enabled) return ScanCode::Failure;
        Request("end", m_limits.stop);
        m_problem.clear();
        return ScanCode::Success;
    }

    QString Problem() const override { return m_problem; }

private:
    std::optional<QByteArray> Request(const QByteArray& request, std::chrono::milliseconds wait)
    {
        if (!m_helper) return std::nullopt;
        return m_helper->Request(request, wait, m_problem);
    }

    QList<ScanSourceIdentity> Sources()
    {
        QList<ScanSourceIdentity> sources;
        const std::optional<QByteArray> head = Request("devices", m_limits.answer);
        if (!head || !head->startsWith("ok ")) return sources;
        bool read = false;
        const int count = head->mid(3).toInt(&read);
        for (int i = 0; read && i < count; ++i) {
            const std::optional<QByteArray> line = m_helper->Answer(m_limits.answer, m_problem);
            if (!line) return {};
            const QList<QByteArray> words = line->split(' ');
            if (words.size() != 2) return {};
            sources.append({DecodeText(words[0]), DecodeText(words[1])});
        }
        return sources;
    }

    static int IndexOf(const QList<ScanSourceIdentity>& sources, const QString& name)
    {
        if (name.isEmpty()) return -1;
        for (int i = 0; i < sources.size(); ++i)
            if (sources[i].name == name) return i;
        return -1;
    }

    ScanSourceChooser m_chooser;
    ScanHelperLimits m_limits;
    std::unique_ptr<Helper> m_helper;
    bool m_sourceOpen = false;
    bool m_enabled = false;
    std::uint64_t m_session = 0;
    QString m_problem;
};

}  // namespace

std::unique_ptr<IScanSourceManager> CreateSaneSourceManager(ScanSourceChooser chooser, ScanHelperLimits limits)
{
    return std::make_unique<SaneSourceManager>(std::move(chooser), std::move(limits));
}
