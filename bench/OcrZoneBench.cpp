// Character error rate of the workbench's OCR on the UNLV pages' ground-truth zones, next to
// Tesseract run directly on the same zones of the same page in the same run.
//   ours        each zone becomes a frame2 area (layout units, rounded outwards) that the OCR
//               driver reads through the engine library, as the OCR command does for each area;
//   tesseract   TessBaseAPI on the whole page image with the zone as its rectangle, in its
//               default page segmentation mode, with our languages and with English alone.
// CER = edit distance / ground-truth characters, both texts with white space runs folded to
// one blank; a "~" of the ground truth (a character its makers could not read) matches any
// character. Usage: bench_ocr_zones [PAGES_DIR [ENGINE_LIBRARY]]; with VELTRA_BENCH_ZONES set
// every zone's errors are listed too, with both texts where ours has clearly more.
#include "bench/ZoneScore.h"
#include "layout/image/PageImage.h"
#include "layout/model/Block.h"
#include "layout/model/Layout.h"
#include "output/OcrDriver.h"
#include "output/OcrEngineLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <cstdio>
#include <ctime>
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>
#include <vector>

namespace {

QString Folded(QString text)
{
    return text.replace(QLatin1Char('\r'), QLatin1Char(' ')).simplified();
}

int Distance(const QString& truth, const QString& read)
{
    std::vector<int> previous(read.size() + 1), current(read.size() + 1);
    for (int j = 0; j <= read.size(); ++j) previous[j] = j;
    for (int i = 1; i <= truth.size(); ++i) {
        current[0] = i;
        for (int j = 1; j <= read.size(); ++j) {
            const bool same = truth[i - 1] == read[j - 1] || truth[i - 1] == QLatin1Char('~');
            current[j] = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + (same ? 0 : 1)});
        }
        std::swap(previous, current);
    }
    return previous[read.size()];
}

struct Score {
    long errors = 0;
    long characters = 0;
    double seconds = 0;
    void Add(const QString& truth, const QString& read)
    {
        const QString t = Folded(truth), r = Folded(read);
        errors += Distance(t, r);
        characters += t.size();
    }
    double Cer() const { return characters ? 100.0 * double(errors) / double(characters) : 0.0; }
};

QStringList TruthZones(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(file.readAll()).split(QRegularExpression(QStringLiteral("\r?\n\r?\n\r?\n")));
}

QString Tesseract(tesseract::TessBaseAPI& api, PIX* page, const Rect& zone)
{
    api.SetImage(page);
    api.SetSourceResolution(300);
    api.SetRectangle(zone.left, zone.top, zone.right - zone.left, zone.bottom - zone.top);
    char* text = api.GetUTF8Text();
    const QString out = QString::fromUtf8(text ? text : "");
    delete[] text;
    return out;
}

// Seconds of CPU the calling thread has used; Tesseract reads on it alone (one OpenMP thread).
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

struct Page {
    const char* name;
    std::vector<Rect> zones;
    QStringList truth;
    CPageImage image;
    PIX* pix = nullptr;
    CLayout layout;
    QStringList same, english;
};

// The ours page's zones as frame2 areas (layout units, rounded outwards), texts cleared.
void MakeLayout(Page& page)
{
    for (size_t i = 0; i < page.zones.size(); ++i) {
        const Rect& z = page.zones[i];
        page.layout.SetBlock(4, int(i),
                             std::make_unique<CBlock>(int(i), z.left / 4, z.top / 4, (z.right + 3) / 4,
                                                      (z.bottom + 3) / 4, kBlockText));
    }
    page.layout.SetBlockCount(4, int(page.zones.size()));
}

struct Spread {
    std::vector<double> values;
    double Min() const { return *std::min_element(values.begin(), values.end()); }
    double Max() const { return *std::max_element(values.begin(), values.end()); }
    double Median() const
    {
        std::vector<double> v = values;
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    }
};

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString pages_dir = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VELTRA_DEFAULT_PAGES "/unlv");
    SetEngineLibraryPath(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(VELTRA_OCR_ENGINE));
    const int rounds = std::max(1, qEnvironmentVariableIntValue("VELTRA_BENCH_ROUNDS") ?: 5);

    COcrDriver driver;
    for (const Problem& p : driver.TakeProblems()) std::fprintf(stderr, "%s\n", qPrintable(p.text));
    if (!driver.IsEngineLoaded()) return 1;
    // Tesseract's codes for the driver's languages, those installed, as the engine chooses.
    double started = ThreadSeconds();
    tesseract::TessBaseAPI english;
    if (english.Init(nullptr, "eng") != 0) return 1;
    const double englishInit = ThreadSeconds() - started;
    std::vector<std::string> installed;
    english.GetAvailableLanguagesAsVector(&installed);
    std::string ours;
    for (const char* code : {"deu", "ces", "eng", "ita"}) {
        if (std::find(installed.begin(), installed.end(), code) == installed.end()) continue;
        if (!ours.empty()) ours += '+';
        ours += code;
    }
    started = ThreadSeconds();
    tesseract::TessBaseAPI same;
    if (same.Init(nullptr, ours.c_str()) != 0) return 1;
    const double sameInit = ThreadSeconds() - started;

    std::vector<std::unique_ptr<Page>> pages;
    for (const char* name : {"8087_054.3B", "8071_093.3B"}) {
        auto page = std::make_unique<Page>();
        page->name = name;
        const QString base = pages_dir + QLatin1Char('/') + QLatin1String(name);
        page->zones = ReadUznZones(base + QStringLiteral(".uzn"));
        page->truth = TruthZones(base + QStringLiteral(".txt"));
        page->pix = pixRead(qPrintable(base + QStringLiteral(".tif")));
        if (page->zones.empty() || page->truth.size() < int(page->zones.size()) || !page->pix ||
            !page->image.Load(base + QStringLiteral(".tif")).ok()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(base));
            return 1;
        }
        MakeLayout(*page);
        pages.push_back(std::move(page));
    }

    // The driver's first read starts its engine: the smallest zone, on its own, against
    // Tesseract's own start with the same languages.
    {
        CLayout first;
        const Rect& z = pages[0]->zones[0];
        first.SetBlock(4, 0, std::make_unique<CBlock>(0, z.left / 4, z.top / 4, (z.right + 3) / 4, (z.bottom + 3) / 4,
                                                      kBlockText));
        first.SetBlockCount(4, 1);
        started = ThreadSeconds();
        driver.RecognizeLayout(&first, &pages[0]->image);
        const double firstRead = ThreadSeconds() - started;
        started = ThreadSeconds();
        Tesseract(same, pages[0]->pix, z);
        const double sameRead = ThreadSeconds() - started;
        std::printf("start: ours first zone %.2f s CPU; tesseract Init %.2f s + the zone %.2f s (eng alone Init %.2f s)\n",
                    firstRead, sameInit, sameRead, englishInit);
    }

    std::printf("languages of the driver: %s (Tesseract: %s); %d interleaved rounds, thread CPU\n",
                qPrintable(driver.GetLanguages()), ours.c_str(), rounds);
    // seconds[reader][page]. The readers take turns zone by zone, each first in turn, so a
    // change in the machine's load while a page is read falls on all three alike.
    Spread seconds[3][2];
    for (int round = 0; round < rounds; ++round) {
        for (size_t p = 0; p < pages.size(); ++p) {
            Page& page = *pages[p];
            double sum[3] = {0, 0, 0};
            page.same = page.english = QStringList();
            for (size_t i = 0; i < page.zones.size(); ++i)
                for (int turn = 0; turn < 3; ++turn) {
                    const int reader = (turn + round + int(i)) % 3;
                    started = ThreadSeconds();
                    if (reader == 0) {
                        driver.RecognizeBlock(page.layout.GetBlock(4, int(i)), &page.image, nullptr);
                    } else {
                        tesseract::TessBaseAPI& api = reader == 1 ? same : english;
                        (reader == 1 ? page.same : page.english).append(Tesseract(api, page.pix, page.zones[i]));
                    }
                    sum[reader] += ThreadSeconds() - started;
                }
            for (int reader = 0; reader < 3; ++reader) seconds[reader][p].values.push_back(sum[reader]);
            for (const Problem& problem : driver.TakeProblems()) std::fprintf(stderr, "%s\n", qPrintable(problem.text));
        }
    }

    std::printf("%-12s %6s %7s | %8s %8s | %9s %8s | %9s %8s\n", "page", "zones", "chars", "ours CER", "med s",
                "tess same", "med s", "tess eng", "med s");
    Score total[3];
    Spread both[3];
    for (int reader = 0; reader < 3; ++reader)
        for (int round = 0; round < rounds; ++round) {
            double sum = 0;
            for (size_t p = 0; p < pages.size(); ++p) sum += seconds[reader][p].values[round];
            both[reader].values.push_back(sum);
        }
    for (size_t p = 0; p < pages.size(); ++p) {
        Page& page = *pages[p];
        Score score[3];
        for (size_t i = 0; i < page.zones.size(); ++i) {
            const QString read = page.layout.GetBlock(4, int(i))->GetText();
            if (qEnvironmentVariableIsSet("VELTRA_BENCH_ZONES")) {
                Score a, b;
                a.Add(page.truth[int(i)], read);
                b.Add(page.truth[int(i)], page.same[int(i)]);
                std::printf("  zone %zu: %ld chars, ours %ld errors, tesseract %ld\n", i, a.characters, a.errors,
                            b.errors);
                if (a.errors > b.errors + 5)
                    std::printf("    ours: %s\n    tess: %s\n", qPrintable(Folded(read)),
                                qPrintable(Folded(page.same[int(i)])));
            }
            score[0].Add(page.truth[int(i)], read);
            score[1].Add(page.truth[int(i)], page.same[int(i)]);
            score[2].Add(page.truth[int(i)], page.english[int(i)]);
        }
        std::printf("%-12s %6zu %7ld | %7.2f%% %8.2f | %8.2f%% %8.2f | %8.2f%% %8.2f\n", page.name, page.zones.size(),
                    score[0].characters, score[0].Cer(), seconds[0][p].Median(), score[1].Cer(),
                    seconds[1][p].Median(), score[2].Cer(), seconds[2][p].Median());
        for (int k = 0; k < 3; ++k) {
            total[k].errors += score[k].errors;
            total[k].characters += score[k].characters;
        }
        pixDestroy(&page.pix);
    }
    std::printf("%-12s %6s %7ld | %7.2f%% %8.2f | %8.2f%% %8.2f | %8.2f%% %8.2f\n", "both", "", total[0].characters,
                total[0].Cer(), both[0].Median(), total[1].Cer(), both[1].Median(), total[2].Cer(),
                both[2].Median());
    std::printf("time of both pages, s CPU min/median/max: ours %.2f/%.2f/%.2f, tesseract same %.2f/%.2f/%.2f, "
                "eng %.2f/%.2f/%.2f\n",
                both[0].Min(), both[0].Median(), both[0].Max(), both[1].Min(), both[1].Median(), both[1].Max(),
                both[2].Min(), both[2].Median(), both[2].Max());
    std::vector<double> ratios;
    for (int round = 0; round < rounds; ++round) ratios.push_back(both[0].values[round] / both[1].values[round]);
    const Spread ratio{ratios};
    std::printf("ours / tesseract same, per round: min %.2f, median %.2f, max %.2f\n", ratio.Min(), ratio.Median(),
                ratio.Max());
    return 0;
}
