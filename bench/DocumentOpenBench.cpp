// The program's start and a long document's opening, timed as a user meets them: from the
// splash's click to the login window, and from the Open Document command's choice to its first
// page painted, on an installation whose document has many pages, each with a stored layout.
// Each figure is printed next to its reference from the same run: the aims, and for the
// opening the first page's own parts (its stored layout read alone, its image read alone).
//
// Usage: bench_document_open [--pages N] [--blocks B] [--rounds R] [--click-after MS]
//
// The splash is clicked MS milliseconds after the program starts (as a user reading it
// would); the main window is built while it shows. Runs on the offscreen platform unless
// QT_QPA_PLATFORM names another.
#include "bench/SyntheticLayout.h"
#include "layout/model/Block.h"
#include "layout/model/Layout.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "platform/Settings.h"
#include "shell/DocumentNavigation.h"
#include "shell/MainFrame.h"
#include "shell/VeltraApp.h"
#include "shell/VeltraManager.h"
#include "store/DocumentRecords.h"
#include "store/LayoutDatabase.h"
#include "store/Schema.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

namespace {

using namespace bench;

const QString kUser = QStringLiteral("reader");
const QString kDoc = QStringLiteral("archive");

struct Figures {
    std::vector<double> cpu, wall;
    void Add(double c, double w)
    {
        cpu.push_back(c);
        wall.push_back(w);
    }
};

// The processor and wall time of `work`.
void Time(Figures& f, const std::function<void()>& work)
{
    const double cpu = ThreadCpuMs();
    const double wall = WallMs();
    work();
    f.Add(ThreadCpuMs() - cpu, WallMs() - wall);
}

// A page of `basicBlocks` words in lines of 10 across the image, lines grouped by 5 into
// sets, sets by 2 into frame1 areas, those by 2 into frame2 areas.
void BuildLayout(CLayout& layout, int pageNumber, int pageCount, int basicBlocks, int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    layout.SetUserName(kUser);
    layout.SetDocumentName(kDoc);
    layout.SetPageNumber(pageNumber);
    layout.SetPageCount(pageCount);
    layout.SetImageWidth(width);
    layout.SetImageLength(height);
    const int perLine = 10;
    const int lineCount = (basicBlocks + perLine - 1) / perLine;
    const int pitchX = std::max(1, width / (perLine + 1));
    const int pitchY = std::max(1, height / (lineCount + 1));
    std::vector<std::vector<int>> lines;
    for (int n = 0; n < basicBlocks; ++n) {
        const int row = n / perLine;
        const int col = n % perLine;
        Rect r(pitchX / 2 + col * pitchX + int(random() % 4), pitchY / 2 + row * pitchY, 0, 0);
        r.right = r.left + pitchX * 3 / 4;
        r.bottom = r.top + std::max(1, pitchY * 2 / 3);
        AppendBlock(layout, 0, r, 1 + int(random() % 6), QString(), {}, {});
        if (col == 0) lines.emplace_back();
        lines.back().push_back(n);
    }
    const auto group = [&](int level, const std::vector<std::vector<int>>& groups, int type, const QStringList& labels) {
        for (const auto& members : groups)
            AppendBlock(layout, level, UnionOf(layout, level - 1, members), type, QString(), members, labels);
    };
    group(1, lines, 1, {});
    group(2, Chunks(layout.GetBlockCount(1), 5), 1, {});
    group(3, Chunks(layout.GetBlockCount(2), 2), 1, {});
    group(4, Chunks(layout.GetBlockCount(3), 2), 6, {QStringLiteral("body")});
}

// The installation: the user's folders, the document's rows, a page image per page (links
// to one real scan) and a stored layout of `blocks` basic blocks on every page.
void Install(const QTemporaryDir& dir, int pageCount, int blocks)
{
    Settings::SetFile(dir.filePath(QStringLiteral("settings.ini")));
    Settings::SetValue(SettingsKey::DriveRoot, dir.path());
    Settings::SetValue(SettingsKey::DbDriver, QStringLiteral("QSQLITE"));
    QDir().mkpath(Paths::InstallRoot());
    QDir().mkpath(Paths::UserDocDir(kUser));
    const QSqlDatabase db = Db::ThreadConnection();
    EnsureSchema(db);
    const QString scan = QStringLiteral(VELTRA_DEFAULT_PAGES "/leptonica/pageseg1.tif");
    const QImage image(scan);
    if (image.isNull()) throw DbError(QStringLiteral("cannot read ") + scan);
    CDocumentoSet(db).AddDocument(kUser, kDoc, pageCount);
    for (int page = 1; page <= pageCount; ++page) {
        const QString path = Paths::UserDocDir(kUser) + QStringLiteral("/page%1.tif").arg(page, 4, 10, QLatin1Char('0'));
        if (!QFile::link(scan, path)) throw DbError(QStringLiteral("cannot link ") + path);
        const qint64 id = CPaginaSet(db).AddPage(kUser, kDoc, path, page);
        CImmaginePaginaSet(db).AddImage(path, int16_t(image.width()), int16_t(image.height()), 300, QStringLiteral("tif"), path);
        CLayout layout;
        BuildLayout(layout, page, pageCount, blocks, image.width(), image.height(), 11u * unsigned(page));
        layout.SetFileName(path);
        if (CLayoutStore(db).Save(layout, id) != 1) throw DbError(QStringLiteral("the layout of page %1 was not saved").arg(page));
    }
}

struct Round {
    double clickedAt = 0;   // wall ms
    double loginAt = 0;     // wall ms
    double builtAfter = -1; // ms from the start to the main window
};

}  // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int pageCount = 500;
    int blocks = 300;
    int rounds = 3;
    int clickAfter = 1500;
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == QLatin1String("--pages") && hasValue)
            pageCount = std::max(1, atoi(argv[++i]));
        else if (arg == QLatin1String("--blocks") && hasValue)
            blocks = std::max(1, atoi(argv[++i]));
        else if (arg == QLatin1String("--rounds") && hasValue)
            rounds = std::max(1, atoi(argv[++i]));
        else if (arg == QLatin1String("--click-after") && hasValue)
            clickAfter = std::max(0, atoi(argv[++i]));
        else {
            std::fprintf(stderr, "usage: %s [--pages N] [--blocks B] [--rounds R] [--click-after MS]\n", argv[0]);
            return 2;
        }
    }

    QTemporaryDir dir;
    ScopedScriptedPrompt prompt;
    try {
        const double setup = WallMs();
        Install(dir, pageCount, blocks);
        std::printf("%d pages of %d basic blocks stored in %.1f s\n", pageCount, blocks, (WallMs() - setup) / 1e3);

        Figures splashToLogin, open, layoutAlone, imageAlone;
        std::vector<double> builtAfter;
        for (int round = 0; round < rounds; ++round) {
            // The start: the real splash, clicked by a timer; the login answered at once.
            Round r;
            const double start = WallMs();
            QTimer poll;
            QObject::connect(&poll, &QTimer::timeout, [&] {
                if (r.builtAfter < 0 && TheApp() && TheApp()->GetMainFrame()) r.builtAfter = WallMs() - start;
                QDialog* splash = qobject_cast<QDialog*>(QApplication::activeModalWidget());
                if (!splash || WallMs() - start < clickAfter || r.clickedAt > 0) return;
                r.clickedAt = WallMs();
                splash->accept();
            });
            poll.start(1);
            auto program = std::make_unique<CVeltraApp>();
            CVeltraApp::StartupHooks hooks;
            hooks.askLogin = [&]() -> std::optional<CVeltraApp::LoginAnswer> {
                r.loginAt = WallMs();
                return CVeltraApp::LoginAnswer{kUser, QStringLiteral("pw")};
            };
            hooks.checkUser = [](const QString&, const QString&, QString& type, QString& home) {
                type = QStringLiteral("U");
                home = QStringLiteral(":\\Veltra\\Users");
                return 0;
            };
            program->SetStartupHooks(hooks);
            program->SetExitWaitLimit(2000);
            if (!program->InitInstance({})) throw DbError(QStringLiteral("the program did not start"));
            poll.stop();
            splashToLogin.Add(0, r.loginAt - r.clickedAt);
            builtAfter.push_back(r.builtAfter);
            QApplication::processEvents();

            // Open Document: the pages listed, the document opened, its first page painted.
            Time(open, [&] {
                QStringList pages;
                CPaginaSet(Db::ThreadConnection()).ListPageImages(kUser, kDoc, pages);
                program->GetDocument()->Navigation().Open(kDoc, pages);
                program->GetMainFrame()->repaint();
                QApplication::processEvents();
            });
            const CLayout* shown = program->GetDocument()->Page().Layout();
            if (!shown || shown->GetBlockCount(0) != blocks)
                throw DbError(QStringLiteral("the first page was not shown with its layout"));

            // The first page's own parts, each alone.
            Time(layoutAlone, [&] {
                CLayout layout;
                layout.SetUserName(kUser);
                layout.SetDocumentName(kDoc);
                layout.SetPageNumber(1);
                CLayoutStore(Db::ThreadConnection()).Load(layout);
            });
            Time(imageAlone, [&] { QImage(Paths::UserDocDir(kUser) + QStringLiteral("/page0001.tif")).isNull(); });
            program->GetDocument()->SetModifiedFlag(false);
            program.reset();
            Db::CloseThreadConnection();
        }
        std::printf("%d rounds; ms min/median/max\n", rounds);
        std::printf("  splash click to login  wall %-20s | main window built %s ms after the start, splash "
                    "clicked after %d ms | x%.2f of the building\n",
                    qPrintable(Range(splashToLogin.wall)), qPrintable(Range(builtAfter)), clickAfter,
                    Median(splashToLogin.wall) / Median(builtAfter));
        std::printf("  open to first page     wall %-20s cpu %-20s | aim 1000 ms | x%.2f of the aim\n",
                    qPrintable(Range(open.wall)), qPrintable(Range(open.cpu)), Median(open.wall) / 1000.0);
        std::printf("  page 1's layout alone  wall %-20s cpu %-20s | x%.2f of the opening\n",
                    qPrintable(Range(layoutAlone.wall)), qPrintable(Range(layoutAlone.cpu)),
                    Median(layoutAlone.wall) / Median(open.wall));
        std::printf("  page 1's image alone   wall %-20s cpu %-20s | x%.2f of the opening\n",
                    qPrintable(Range(imageAlone.wall)), qPrintable(Range(imageAlone.cpu)),
                    Median(imageAlone.wall) / Median(open.wall));
    } catch (const VeltraError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        Settings::SetFile({});
        return 1;
    }
    Db::CloseThreadConnection();
    Settings::SetFile({});
    return 0;
}
