#include "platform/SaneSource.h"

#include "platform/ChildProcess.h"
#include "platform/Paths.h"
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
    Helper(const ScanHelperLimits& limits) : limits_(limits) {}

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
        pid_ = ChildProcess::Spawn(program, QFileInfo(program).absolutePath(), &reason, {ends[1], ends[1]});
        ::close(ends[1]);
        socket_ = ends[0];
        if (pid_ == 0) {
            ::close(socket_);
            socket_ = -1;
            problem = QStringLiteral("The scanner helper could not be started: %1").arg(reason);
            return false;
        }
        reader_ = std::thread([this] { Read(); });
        const std::optional<QByteArray> ready = Answer(limits_.answer, problem);
        if (ready == "ready") return true;
        if (ready) problem = QStringLiteral("SANE could not be initialised.");
        return false;
    }

    // Lets the helper close everything and end; kills it when it does not end in time.
    void Stop()
    {
        if (pid_ == 0) return;
        ::shutdown(socket_, SHUT_WR);
        {
            std::unique_lock lock(mutex_);
            if (!changed_.wait_for(lock, limits_.stop, [this] { return Gone(); }))
                KillLocked(QStringLiteral("The scanner helper did not end within %1 seconds and was stopped.")
                               .arg(Seconds(limits_.stop)));
        }
        // Whatever the helper still holds, the reading ends here.
        ::shutdown(socket_, SHUT_RDWR);
        reader_.join();
        ::close(socket_);
        socket_ = -1;
        ChildProcess::Reap(pid_);
        pid_ = 0;
    }

    // Sends a request and waits for its answer; nothing when the helper did not answer in
    // time (it is then killed) or has ended, with the reason in `problem`.
    std::optional<QByteArray> Request(const QByteArray& request, std::chrono::milliseconds wait, QString& problem)
    {
        const QByteArray line = request + '\n';
        for (qsizetype sent = 0; sent < line.size();) {
            const ssize_t n = ::send(socket_, line.constData() + sent, std::size_t(line.size() - sent), MSG_NOSIGNAL);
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
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, wait, [this] { return !answers_.empty() || Gone(); });
        if (!answers_.empty()) {
            QByteArray answer = std::move(answers_.front());
            answers_.pop_front();
            return answer;
        }
        if (!Gone())
            KillLocked(QStringLiteral("The scanner did not answer within %1 seconds; its helper was stopped.")
                           .arg(Seconds(wait)));
        problem = killedBecause_.isEmpty() ? QStringLiteral("The scanner helper ended unexpectedly.") : killedBecause_;
        return std::nullopt;
    }

    // A scan is about to be asked for: its end is posted as an event of `session`.
    void ExpectPage(std::uint64_t session)
    {
        const std::lock_guard lock(mutex_);
        page_.reset();
        session_ = session;
        scanning_ = true;
        watching_ = false;
    }

    // The helper has taken the scan on: from now on it has to keep showing signs of life.
    void WatchScan()
    {
        const std::lock_guard lock(mutex_);
        watching_ = true;
        heard_ = Clock::now();
    }

    bool Scanning()
    {
        const std::lock_guard lock(mutex_);
        return scanning_;
    }

    // The scan's outcome once it has ended (the watchdog sees that it does); nothing when no
    // scan was asked for.
    std::optional<Outcome> TakePage()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !scanning_; });
        std::optional<Outcome> page = std::move(page_);
        page_.reset();
        return page;
    }

    // Forgets a scan: its late end is neither kept nor announced.
    void DropPage()
    {
        const std::lock_guard lock(mutex_);
        scanning_ = false;
        page_.reset();
    }

    // Waits at most `wait` for the scan under way to end; kills the helper when it does not.
    void AwaitScanEnd(std::chrono::milliseconds wait)
    {
        std::unique_lock lock(mutex_);
        if (!changed_.wait_for(lock, wait, [this] { return !scanning_; }))
            KillLocked(QStringLiteral("The scanner did not stop within %1 seconds; its helper was stopped.")
                           .arg(Seconds(wait)));
    }

private:
    // The helper has ended, or has been killed and is as good as ended.
    bool Gone() const { return ended_ || !killedBecause_.isEmpty(); }

    QString EndedProblem()
    {
        const std::lock_guard lock(mutex_);
        return killedBecause_.isEmpty() ? QStringLiteral("The scanner helper ended unexpectedly.") : killedBecause_;
    }

    // Kills the helper and fails the scan under way, without waiting for the helper's end.
    void KillLocked(const QString& why)
    {
        if (Gone()) return;
        killedBecause_ = why;
        // The helper is not reaped before Stop, so its id is still its own.
        ChildProcess::KillGroup(pid_);
        EndScanLocked({ScanCode::Failure, nullptr, why});
        changed_.notify_all();
    }

    void EndScanLocked(Outcome outcome)
    {
        if (!scanning_) return;
        page_ = std::move(outcome);
        scanning_ = false;
        PostScanSourceEvent(ScanMessage::XferReady, session_);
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
                const std::lock_guard lock(mutex_);
                if (scanning_ && !watching_) {
                    // The watch starts when the helper's answer has reached the caller.
                    waitMs = 50;
                } else if (scanning_ && killedBecause_.isEmpty()) {
                    const auto left = limits_.silence - std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - heard_);
                    if (left.count() <= 0)
                        KillLocked(QStringLiteral("The scanner sent nothing for %1 seconds; its helper was stopped.")
                                       .arg(Seconds(limits_.silence)));
                    else
                        waitMs = int(std::min<qint64>(left.count() + 1, 60000));
                }
            }
            pollfd wanted{socket_, POLLIN, 0};
            const int ready = ::poll(&wanted, 1, waitMs);
            if (ready < 0 && errno == EINTR) continue;
            if (ready == 0) continue;
            const ssize_t n = ::recv(socket_, chunk.data(), chunk.size(), 0);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            buffer.append(chunk.data(), qsizetype(n));
            const std::lock_guard lock(mutex_);
            heard_ = Clock::now();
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
                answers_.push_back(line);
            }
            changed_.notify_all();
        }
        const std::lock_guard lock(mutex_);
        ended_ = true;
        EndScanLocked({ScanCode::Failure, nullptr,
                       killedBecause_.isEmpty() ? QStringLiteral("The scanner helper ended unexpectedly.") : killedBecause_});
        changed_.notify_all();
    }

    const ScanHelperLimits limits_;
    qint64 pid_ = 0;
    int socket_ = -1;
    std::thread reader_;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<QByteArray> answers_;
    bool ended_ = false;
    QString killedBecause_;
    bool scanning_ = false;
    bool watching_ = false;
    std::uint64_t session_ = 0;
    Clock::time_point heard_;
    std::optional<Outcome> page_;
};

class SaneSourceManager final : public IScanSourceManager {
public:
    SaneSourceManager(ScanSourceChooser chooser, ScanHelperLimits limits)
        : chooser_(std::move(chooser)),
          limits_(std::move(limits))
    {
        if (limits_.program.isEmpty()) limits_.program = Paths::ScanHelperExecutable();
    }

    ~SaneSourceManager() override
    {
        if (enabled_) DisableSource();
    }

    ScanCode OpenManager() override
    {
        problem_.clear();
        if (helper_) return ScanCode::Failure;
        auto helper = std::make_unique<Helper>(limits_);
        if (!helper->Start(limits_.program, problem_)) return ScanCode::Failure;
        helper_ = std::move(helper);
        return ScanCode::Success;
    }

    ScanCode CloseManager() override
    {
        problem_.clear();
        if (!helper_) return ScanCode::Failure;
        if (enabled_) DisableSource();
        helper_.reset();
        sourceOpen_ = false;
        return ScanCode::Success;
    }

    ScanCode GetDefaultSource(ScanSourceIdentity& source) override
    {
        problem_.clear();
        const QList<ScanSourceIdentity> sources = Sources();
        if (sources.isEmpty()) return ScanCode::Failure;
        const int chosen = IndexOf(sources, Settings::Text(SettingsKey::ScanSource));
        source = sources[chosen < 0 ? 0 : chosen];
        return ScanCode::Success;
    }

    ScanCode UserSelectSource(ScanSourceIdentity& source) override
    {
        problem_.clear();
        const QList<ScanSourceIdentity> sources = Sources();
        if (sources.isEmpty()) return ScanCode::Failure;
        if (!chooser_) return ScanCode::Cancel;
        const std::optional<int> choice = chooser_(sources, IndexOf(sources, Settings::Text(SettingsKey::ScanSource)));
        if (!choice) return ScanCode::Cancel;
        if (*choice < 0 || *choice >= sources.size()) return ScanCode::Failure;
        source = sources[*choice];
        Settings::SetValue(SettingsKey::ScanSource, source.name);
        return ScanCode::Success;
    }

    ScanCode OpenSource(ScanSourceIdentity& source) override
    {
        problem_.clear();
        if (!helper_ || sourceOpen_) return ScanCode::Failure;
        if (Request("open " + EncodeText(source.name), limits_.answer) != "ok") return ScanCode::Failure;
        sourceOpen_ = true;
        return ScanCode::Success;
    }

    ScanCode CloseSource(const ScanSourceIdentity&) override
    {
        problem_.clear();
        if (!sourceOpen_ || enabled_) return ScanCode::Failure;
        // A helper that had to be killed has closed the device with it.
        Request("close", limits_.stop);
        problem_.clear();
        sourceOpen_ = false;
        return ScanCode::Success;
    }

    ScanCode SetCapability(ScanCapability capability, int value) override
    {
        problem_.clear();
        if (!sourceOpen_ || enabled_) return ScanCode::Failure;
        const QByteArray request =
            "set " + QByteArray::number(static_cast<int>(capability)) + ' ' + QByteArray::number(value);
        return Request(request, limits_.answer) == "ok" ? ScanCode::Success : ScanCode::Failure;
    }

    // SANE devices have no user interface of their own: the page is scanned at once with
    // the options set, whatever `showUI` says.
    ScanCode EnableSource(bool) override
    {
        problem_.clear();
        if (!sourceOpen_ || enabled_) return ScanCode::Failure;
        session_ = ++g_sessions;
        helper_->ExpectPage(session_);
        if (Request("scan", limits_.answer) != "ok") {
            helper_->DropPage();
            return ScanCode::Failure;
        }
        helper_->WatchScan();
        enabled_ = true;
        return ScanCode::Success;
    }

    ScanCode DisableSource() override
    {
        problem_.clear();
        if (!enabled_) return ScanCode::Failure;
        if (helper_->Scanning()) {
            // The helper answers once the scan has stopped and its page message has gone.
            Request("cancel", limits_.stop);
            helper_->AwaitScanEnd(limits_.stop);
        } else {
            Request("end", limits_.stop);
        }
        helper_->DropPage();
        problem_.clear();
        enabled_ = false;
        return ScanCode::Success;
    }

    ScanCode ProcessEvent(const QEvent& event, ScanMessage& message) override
    {
        if (event.type() != ScanSourceEvent::EventType()) return ScanCode::NotDsEvent;
        const auto& sourceEvent = static_cast<const ScanSourceEvent&>(event);
        if (!enabled_ || sourceEvent.session() != session_) return ScanCode::NotDsEvent;
        message = sourceEvent.message();
        return ScanCode::DsEvent;
    }

    ScanCode NativeTransfer(std::unique_ptr<ScanImage>& image) override
    {
        problem_.clear();
        if (!enabled_) return ScanCode::Failure;
        std::optional<Outcome> page = helper_->TakePage();
        if (!page) return ScanCode::Failure;
        problem_ = page->problem;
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
        problem_.clear();
        pending = 0;
        if (!enabled_) return ScanCode::Failure;
        Request("end", limits_.stop);
        problem_.clear();
        return ScanCode::Success;
    }

    ScanCode ResetTransfers() override
    {
        problem_.clear();
        if (!enabled_) return ScanCode::Failure;
        Request("end", limits_.stop);
        problem_.clear();
        return ScanCode::Success;
    }

    QString Problem() const override { return problem_; }

private:
    std::optional<QByteArray> Request(const QByteArray& request, std::chrono::milliseconds wait)
    {
        if (!helper_) return std::nullopt;
        return helper_->Request(request, wait, problem_);
    }

    QList<ScanSourceIdentity> Sources()
    {
        QList<ScanSourceIdentity> sources;
        const std::optional<QByteArray> head = Request("devices", limits_.answer);
        if (!head || !head->startsWith("ok ")) return sources;
        bool read = false;
        const int count = head->mid(3).toInt(&read);
        for (int i = 0; read && i < count; ++i) {
            const std::optional<QByteArray> line = helper_->Answer(limits_.answer, problem_);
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

    ScanSourceChooser chooser_;
    ScanHelperLimits limits_;
    std::unique_ptr<Helper> helper_;
    bool sourceOpen_ = false;
    bool enabled_ = false;
    std::uint64_t session_ = 0;
    QString problem_;
};

}  // namespace

std::unique_ptr<IScanSourceManager> CreateSaneSourceManager(ScanSourceChooser chooser, ScanHelperLimits limits)
{
    return std::make_unique<SaneSourceManager>(std::move(chooser), std::move(limits));
}
