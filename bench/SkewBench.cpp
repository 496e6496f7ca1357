// Skew estimates on the repository's real pages turned by known angles: our search over
// the page's bands next to Leptonica's pixFindSkew on the same bits, with the error of
// each against the applied angle plus the page's own skew (pixFindSkew on the page as
// scanned).
//
//   veltra_skew_bench [--step DEGREES] [--max DEGREES] [page files or folders...]
//
// Angles in degrees, positive = text lines descend to the right.
#include "LeptonicaPage.h"
#include "layout/Histogram.h"
#include "layout/PageImage.h"
#include "platform/PromptService.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <vector>

namespace {

QStringList PagesOf(const QStringList& arguments)
{
    QStringList pages;
    for (const QString& argument : arguments) {
        const QFileInfo info(argument);
        if (!info.isDir()) {
            pages << info.absoluteFilePath();
            continue;
        }
        QDir dir(info.absoluteFilePath());
        for (const QString& name : dir.entryList({"*.tif", "*.tiff", "*.png"}, QDir::Files, QDir::Name))
            pages << dir.filePath(name);
        for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name))
            pages << PagesOf({dir.filePath(sub)});
    }
    return pages;
}

double Median(std::vector<double> values)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Leptonica's angle in our sense; pixFindSkew turns the other way.
double LeptonicaSkew(const CPageImage& page, double& milliseconds)
{
    PixPtr pix = PixOfPage(page);
    l_float32 angle = 0, confidence = 0;
    const auto start = std::chrono::steady_clock::now();
    if (!pix || pixFindSkew(pix.get(), &angle, &confidence) != 0) angle = 0;
    milliseconds = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    return -angle;
}

struct Estimate {
    double firstBand = 0;  // the band FindSkewRegion picks, alone
    double search = 0;     // the search over the candidate bands
    double ms = 0;
};

Estimate OurSkew(const CPageImage& page)
{
    Estimate e;
    const auto start = std::chrono::steady_clock::now();
    const CHistogram histogram(page.GetBits(), page.GetHeight(), page.GetBytesPerRow());
    const float scale = static_cast<float>(page.GetResolutionRatio());
    SkewRegion region;
    int shear = 0;
    (void)histogram.FindPageSkew(page.GetBits(), scale, region, shear);
    e.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    e.search = ShearToDegrees(shear, page.GetWidth());
    SkewRegion first;
    if (histogram.FindSkewRegion(first, scale))
        e.firstBand =
            ShearToDegrees(histogram.EstimateSkew(page.GetBits(), first.firstRow, first.lastRow), page.GetWidth());
    return e;
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    ScriptedPromptService prompts;
    SetPromptService(&prompts);
    setMsgSeverity(L_SEVERITY_NONE);

    double step = 0.5, largest = 3.0;
    QStringList arguments = app.arguments().mid(1);
    for (const char* option : {"--step", "--max"}) {
        const int at = static_cast<int>(arguments.indexOf(option));
        if (at < 0) continue;
        const double value = at + 1 < arguments.size() ? arguments[at + 1].toDouble() : 0.0;
        arguments.remove(at, std::min<qsizetype>(2, arguments.size() - at));
        if (!(value > 0)) {
            std::fprintf(stderr, "%s needs a positive number of degrees\n", option);
            return 2;
        }
        (std::string(option) == "--step" ? step : largest) = value;
    }
    if (arguments.isEmpty()) arguments << QStringLiteral(VELTRA_DEFAULT_PAGES);
    const QStringList pages = PagesOf(arguments);
    if (pages.isEmpty()) {
        std::fprintf(stderr, "no page images found\n");
        return 2;
    }

    std::printf("%-18s %7s %7s | %8s %8s %8s | %8s | %s\n", "page", "turned", "truth", "1stband", "search", "pixFind",
                "ms ours", "ms pixFindSkew");
    std::vector<double> firstErrors, searchErrors, leptErrors;
    int firstZeros = 0, searchZeros = 0, cases = 0;
    std::vector<double> ourMs, leptMs;
    for (const QString& path : pages) {
        CPageImage scanned;
        if (!scanned.Load(path).ok()) {
            std::printf("%-18s does not load\n", qPrintable(QFileInfo(path).fileName()));
            continue;
        }
        double ms = 0;
        const double own = LeptonicaSkew(scanned, ms);
        const int steps = static_cast<int>(std::lround(largest / step));
        for (int k = -steps; k <= steps; ++k) {
            if (k == 0) continue;
            const double turned = k * step;
            CPageImage page;
            if (!page.Load(path).ok()) continue;
            // A positive rotation straightens lines descending to the right: turning by
            // -a makes them descend by a more.
            if (page.Rotate(-turned * 1.5708 / 90.0) != 1) continue;
            const double truth = own + turned;
            const Estimate ours = OurSkew(page);
            const double lept = LeptonicaSkew(page, ms);
            ++cases;
            firstErrors.push_back(std::fabs(ours.firstBand - truth));
            searchErrors.push_back(std::fabs(ours.search - truth));
            leptErrors.push_back(std::fabs(lept - truth));
            firstZeros += ours.firstBand == 0.0;
            searchZeros += ours.search == 0.0;
            ourMs.push_back(ours.ms);
            leptMs.push_back(ms);
            std::printf("%-18s %7.2f %7.3f | %8.3f %8.3f %8.3f | %8.1f | %.1f\n",
                        qPrintable(QFileInfo(path).fileName()), turned, truth, ours.firstBand, ours.search, lept,
                        ours.ms, ms);
        }
        prompts.Clear();
    }
    auto summary = [&](const char* name, const std::vector<double>& errors, int zeros) {
        double sum = 0, worst = 0;
        int over = 0;
        for (double e : errors) {
            sum += e;
            worst = std::max(worst, e);
            over += e > 0.5;
        }
        std::printf("%-22s median error %.3f, mean %.3f, max %.3f, %d of %d over 0.5 deg, %d answers of 0\n", name,
                    Median(errors), errors.empty() ? 0.0 : sum / errors.size(), worst, over, cases, zeros);
    };
    summary("first band alone", firstErrors, firstZeros);
    summary("search over bands", searchErrors, searchZeros);
    summary("pixFindSkew", leptErrors, 0);
    std::printf("median ms: ours %.1f, pixFindSkew %.1f\n", Median(ourMs), Median(leptMs));
    SetPromptService(nullptr);
    return 0;
}
