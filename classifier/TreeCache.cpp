#include "classifier/TreeCache.h"

#include "classifier/DecisionTree.h"
#include "classifier/SymbolTable.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QThreadPool>

#include <sys/stat.h>

#include <future>
#include <list>
#include <vector>

namespace {

// Trees of this many files at most are kept; the one used longest ago goes first.
constexpr std::size_t kMaxKeptTrees = 4;

// What tells one state of a file from another.
struct FileState {
    dev_t device = 0;
    ino_t inode = 0;
    long long size = -1;
    long long modifiedSeconds = 0;
    long long modifiedNanoseconds = 0;
    friend bool operator==(const FileState&, const FileState&) = default;
    CTreeFileStamp Stamp() const { return {size, modifiedSeconds, modifiedNanoseconds}; }
};

bool StateOf(const QString& path, FileState& state)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    state = FileState{info.st_dev, info.st_ino, static_cast<long long>(info.st_size),
                      static_cast<long long>(info.st_mtim.tv_sec), static_cast<long long>(info.st_mtim.tv_nsec)};
    return true;
}

struct Entry {
    QString path;
    FileState state;
    std::shared_ptr<const CCompactTree> tree;
};

std::mutex& CacheMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::list<Entry>& Entries()
{
    static std::list<Entry> entries;  // most recently used first
    return entries;
}

struct ReadResult {
    std::shared_ptr<const CCompactTree> tree;
    QString refusal;
};

// A read under way: a run wanting the same state of the file waits for it.
struct Reading {
    QString path;
    FileState state;
    std::shared_future<ReadResult> result;
    unsigned long long id = 0;
};

std::list<Reading>& Readings()
{
    static std::list<Reading> readings;
    return readings;
}

const QString kCannotOpen = QStringLiteral("Decision tree file could not be opened");

void WriteCompact(const QString& path, const CCompactTree& compact, const CTreeFileStamp& stamp)
{
    const QString compactPath = CompactTreeFilePath(path);
    if (compactPath.isEmpty()) return;
    QSaveFile file(compactPath);
    const QByteArray bytes = compact.Bytes(stamp);
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) file.commit();
}

// The tree of the file in the state given: from the compact file beside it when that was made
// from this state, else read from the tree file (and the compact file made again). Null with
// the refusal when it cannot be read. A file replaced between the look at its state and the
// read is kept under the earlier state, so the next run reads it again.
std::shared_ptr<const CCompactTree> ReadTree(const QString& path, const FileState& state, QString& refusal)
{
    QFile compactFile(CompactTreeFilePath(path));
    if (!compactFile.fileName().isEmpty() && compactFile.open(QIODevice::ReadOnly)) {
        std::optional<CCompactTree> compact = CCompactTree::FromBytes(compactFile.readAll(), state.Stamp());
        if (compact && compactFile.error() == QFileDevice::NoError)
            return std::make_shared<const CCompactTree>(std::move(*compact));
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        refusal = kCannotOpen;
        return nullptr;
    }
    const QByteArray data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        refusal = kCannotOpen;
        return nullptr;
    }
    auto compact = std::make_shared<CCompactTree>();
    {
        // The tree refers to the table's strings: the table goes last.
        CSymbolTable symbols;
        CDecisionTree tree;
        if (!tree.Read_Tree(data, symbols)) {
            refusal = QStringLiteral("Old/Incorrect version of the decision tree");
            return nullptr;
        }
        *compact = CCompactTree::FromTree(tree);
    }
    FileState after;
    if (StateOf(path, after) && after == state) WriteCompact(path, *compact, state.Stamp());
    return compact;
}

}  // namespace

std::shared_ptr<const CCompactTree> CachedTree(const QString& path, QString& refusal)
{
    refusal.clear();
    const QString key = path.isEmpty() ? QString() : QFileInfo(path).absoluteFilePath();
    FileState state;
    if (key.isEmpty() || !StateOf(key, state)) {
        refusal = kCannotOpen;
        std::lock_guard lock(CacheMutex());
        Entries().remove_if([&](const Entry& e) { return e.path == key; });
        return nullptr;
    }
    std::promise<ReadResult> promise;
    std::shared_future<ReadResult> pending;
    unsigned long long id = 0;
    {
        std::lock_guard lock(CacheMutex());
        auto& entries = Entries();
        for (auto it = entries.begin(); it != entries.end(); ++it) {
            if (it->path != key) continue;
            if (it->state == state) {
                entries.splice(entries.begin(), entries, it);
                return entries.front().tree;
            }
            entries.erase(it);
            break;
        }
        for (const Reading& r : Readings())
            if (r.path == key && r.state == state) pending = r.result;
        if (!pending.valid()) {
            static unsigned long long lastId = 0;
            id = ++lastId;
            Readings().push_back(Reading{key, state, promise.get_future().share(), id});
        }
    }
    if (pending.valid()) {
        const ReadResult& result = pending.get();
        refusal = result.refusal;
        return result.tree;
    }
    // Read outside the lock: another file's runs need not wait for this one.
    ReadResult result;
    try {
        result.tree = ReadTree(key, state, result.refusal);
    } catch (...) {
        promise.set_exception(std::current_exception());
        std::lock_guard lock(CacheMutex());
        Readings().remove_if([&](const Reading& r) { return r.id == id; });
        throw;
    }
    promise.set_value(result);
    refusal = result.refusal;
    std::lock_guard lock(CacheMutex());
    Readings().remove_if([&](const Reading& r) { return r.id == id; });
    if (!result.tree) return nullptr;
    auto& entries = Entries();
    entries.remove_if([&](const Entry& e) { return e.path == key; });
    entries.push_front(Entry{key, state, result.tree});
    while (entries.size() > kMaxKeptTrees) entries.pop_back();
    return result.tree;
}

void WriteCompactTree(const QString& path, CDecisionTree& tree)
{
    FileState state;
    if (!path.isEmpty() && StateOf(path, state)) WriteCompact(path, CCompactTree::FromTree(tree), state.Stamp());
}

void PreloadTree(const QString& path)
{
    // The global pool's threads are waited for before the application goes.
    QThreadPool::globalInstance()->start([path] {
        QString refusal;
        try {
            CachedTree(path, refusal);
        } catch (...) {
            // The run that needs the tree reads it again and reports what goes wrong.
        }
    });
}

bool CachedFileText(const QString& path, QByteArray& text)
{
    struct KeptText {
        QString path;
        FileState state;
        QByteArray text;
    };
    static std::mutex mutex;
    static std::list<KeptText> kept;  // most recently used first
    FileState state;
    const bool known = StateOf(path, state);
    {
        std::lock_guard lock(mutex);
        for (auto it = kept.begin(); it != kept.end(); ++it) {
            if (it->path != path) continue;
            if (known && it->state == state) {
                text = it->text;
                kept.splice(kept.begin(), kept, it);
                return true;
            }
            kept.erase(it);
            break;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    text = file.readAll();
    // Kept only when the file read is the state looked at: one replaced meanwhile is read
    // again next time.
    FileState after;
    if (!known || file.error() != QFileDevice::NoError || !StateOf(path, after) || after != state) return true;
    std::lock_guard lock(mutex);
    kept.push_front(KeptText{path, state, text});
    while (kept.size() > kMaxKeptTrees) kept.pop_back();
    return true;
}

void ForgetCachedTrees()
{
    std::vector<std::shared_future<ReadResult>> underWay;
    {
        std::lock_guard lock(CacheMutex());
        for (const Reading& r : Readings()) underWay.push_back(r.result);
    }
    for (const auto& r : underWay) r.wait();
    std::lock_guard lock(CacheMutex());
    Entries().clear();
}
