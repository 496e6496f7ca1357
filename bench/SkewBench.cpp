// The skew sweep: every real page turned by known angles, the skew the pipeline finds next
// to Leptonica's pixFindSkew on the same bits in the same run.
//
//   veltra_skew_bench [--turns DEGREES,...] [--repeat N] [page files or folders...]
//
// Without pages it sweeps the repository's real pages (data/pages and data/structure-gt),
// turned by -3, -2, -1, +1, +2 and +3 degrees. Each method is scored on how it tracks the
// turn: its tracking error is the skew it finds on the turned page, less the skew it finds
// on the page as scanned, less the turn. A page whose skew the pipeline does not find
// (as scanned or turned) counts its error as if it had answered 0. Times are the thread's
// CPU time, the least of `--repeat` runs (3 by default), of the pipeline's whole skew stage
// (row counts included) and of pixFindSkew alone on a PIX made beforehand.
//
// Angles in degrees, positive = text lines descend to the right.
#include "LeptonicaPage.h"
#include "PageFiles.h"
#include "layout/image/PageImage.h"
#include "layout/skew/Histogram.h"
#include "pipeline/PageAnalysis.h"
#include "platform/PromptService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <functional>
#include <vector>

namespace {

double Median(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double ThreadMilliseconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// The least CPU time of `repeat` runs of `run`.
double LeastTime(int repeat, const std::function<void()>& run)
{
    double least = 1e300;
    for (int i = 0; i < repeat; ++i) {
        const double start = ThreadMilliseconds();
        run();
        least = std::min(least, ThreadMilliseconds() - start);
    }
    return least;
}

struct Found {
    double degrees = 0;
    bool found = false;
    double ms = 0;
};

Found Ours(const CPageImage& page, int repeat)
{
    PageAnalysis::SkewEstimate estimate;
    Status status;
    Found f;
    f.ms = LeastTime(repeat, [&] { status = PageAnalysis::EstimateSkew(page, estimate); });
    f.found = status.ok() && estimate.verdict == TextSkewVerdict::kText;
    f.degrees = ShearToDegrees(estimate.shear, page.GetWidth());
    return f;
}

// Leptonica's angle in our sense; pixFindSkew turns the other way.
Found Leptonica(const CPageImage& page, int repeat)
{
    PixPtr pix = PixOfPage(page);
    l_float32 angle = 0, confidence = 0;
    int failed = 1;
    Found f;
    f.ms = LeastTime(repeat, [&] { failed = !pix || pixFindSkew(pix.get(), &angle, &confidence) != 0; });
    f.found = !failed;
    f.degrees = failed ? 0.0 : -angle;
    return f;
}

struct Errors {
    std::vector<double> absolute;
    double ms = 0;
    int notFound = 0;

    void Add(double error, const Found& found)
    {
        absolute.push_back(std::fabs(error));
        ms += found.ms;
        notFound += !found.found;
    }
    void Print(const char* name) const
    {
        double sum = 0, worst = 0;
        int over25 = 0, over50 = 0;
        for (const double e : absolute) {
            sum += e;
            worst = std::max(worst, e);
            over25 += e > 0.25;
            over50 += e > 0.5;
        }
        std::printf("%-12s median %.3f, mean %.3f, max %.3f deg; over 0.25: %d, over 0.5: %d of %zu;"
                    " not found %d\n",
                    name, Median(absolute), absolute.empty() ? 0.0 : sum / absolute.size(), worst, over25, over50,
                    absolute.size(), notFound);
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ScriptedPromptService prompts;
    SetPromptService(&prompts);
    setMsgSeverity(L_SEVERITY_NONE);

    std::vector<double> turns{-3, -2, -1, 1, 2, 3};
    int repeat = 3;
    QStringList arguments = app.arguments().mid(1);
    if (const int at = static_cast<int>(arguments.indexOf("--turns")); at >= 0) {
        const QStringList values = at + 1 < arguments.size() ? arguments[at + 1].split(',') : QStringList{};
        arguments.remove(at, std::min<qsizetype>(2, arguments.size() - at));
        turns.clear();
        for (const QString& value : values) {
            bool ok = false;
            const double degrees = value.toDouble(&ok);
            if (!ok || degrees == 0.0) {
                std::fprintf(stderr, "--turns needs non-zero degrees separated by commas\n");
                return 2;
            }
            turns.push_back(degrees);
        }
    }
    if (const int at = static_cast<int>(arguments.indexOf("--repeat")); at >= 0) {
        repeat = at + 1 < arguments.size() ? arguments[at + 1].toInt() : 0;
        arguments.remove(at, std::min<qsizetype>(2, arguments.size() - at));
        if (repeat < 1) {
            std::fprintf(stderr, "--repeat needs a positive count\n");
            return 2;
        }
    }
    if (arguments.isEmpty())
        arguments << QStringLiteral(VELTRA_DATA_DIR "/pages") << QStringLiteral(VELTRA_DATA_DIR "/structure-gt");
    const QStringList pages = PagesOf(arguments, {"*.tif", "*.tiff", "*.png"});
    if (pages.isEmpty()) {
        std::fprintf(stderr, "no page images found\n");
        return 2;
    }

    std::printf("tracking error = skew found on the turned page - skew found on the page as scanned - turn\n");
    std::printf("%-36s %6s | %8s %8s %6s | %8s %8s %6s |\n", "page (as scanned: ours, pixFindSkew)", "turn", "ours",
                "error", "ms", "pixFind", "error", "ms");
    Errors ours, lept;
    std::vector<QString> worse;
    for (const QString& path : pages) {
        const QString name = QFileInfo(path).completeBaseName();
        CPageImage scanned;
        if (!scanned.Load(path).ok()) {
            std::printf("%-36s does not load\n", qPrintable(name));
            continue;
        }
        const Found ourOwn = Ours(scanned, 1);
        const Found leptOwn = Leptonica(scanned, 1);
        std::printf("%-36s %s%.3f, %.3f\n", qPrintable(name.left(20)), ourOwn.found ? "" : "none ", ourOwn.degrees,
                    leptOwn.degrees);
        for (const double turn : turns) {
            CPageImage page;
            // A positive rotation straightens lines descending to the right: turning by -a
            // makes them descend by a more.
            if (!page.Load(path).ok() || page.Rotate(DegreesToRadians(-turn)) != 1) {
                std::printf("%-36s %6.1f | does not turn\n", "", turn);
                continue;
            }
            const Found our = Ours(page, repeat);
            const Found their = Leptonica(page, repeat);
            const double ourError = our.degrees - ourOwn.degrees - turn;
            const double theirError = their.degrees - leptOwn.degrees - turn;
            Found ourCase = our;
            ourCase.found = our.found && ourOwn.found;
            ours.Add(ourError, ourCase);
            lept.Add(theirError, their);
            const bool isWorse = std::fabs(ourError) > std::fabs(theirError) + 0.05;
            std::printf("%-36s %6.1f | %s%8.3f %8.3f %6.2f | %8.3f %8.3f %6.2f |%s\n", "", turn,
                        ourCase.found ? "" : "none", our.degrees, ourError, our.ms, their.degrees, theirError, their.ms,
                        isWorse ? " ours worse" : "");
            if (isWorse)
                worse.push_back(QString::asprintf("%s %+.0f: ours %.3f, pixFindSkew %.3f", qPrintable(name), turn,
                                                  ourError, theirError));
        }
        prompts.Clear();
    }
    std::printf("\n%zu cases (%lld pages x %zu turns)\n", ours.absolute.size(), static_cast<long long>(pages.size()),
                turns.size());
    ours.Print("ours");
    lept.Print("pixFindSkew");
    std::printf("ours worse than pixFindSkew by more than 0.05 deg: %zu\n", worse.size());
    for (const QString& line : worse) std::printf("  %s\n", qPrintable(line));
    std::printf("time: ours %.1f ms, pixFindSkew %.1f ms, ratio %.2f\n", ours.ms, lept.ms,
                lept.ms > 0 ? ours.ms / lept.ms : 0.0);
    SetPromptService(nullptr);
    return 0;
}
