// Character error rate of the workbench's OCR on the UNLV pages' ground-truth zones, next to
// Tesseract run directly on the same zones of the same page in the same run.
//   ours        each zone becomes a frame2 area (layout units, rounded outwards) and the OCR
//               driver reads the page through the engine library, as the OCR command does;
//   tesseract   TessBaseAPI on the whole page image with the zone as its rectangle, in its
//               default page segmentation mode, with our languages and with English alone.
// CER = edit distance / ground-truth characters, both texts with white space runs folded to
// one blank; a "~" of the ground truth (a character its makers could not read) matches any
// character. Usage: bench_ocr_zones [PAGES_DIR [ENGINE_LIBRARY]]; with VELTRA_BENCH_ZONES set
// every zone's errors are listed too, with both texts where ours has clearly more.
#include "bench/ZoneScore.h"
#include "layout/Block.h"
#include "layout/Layout.h"
#include "layout/PageImage.h"
#include "output/OcrDriver.h"
#include "output/OcrEngineLoader.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <cstdio>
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

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QString pages = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(VELTRA_DEFAULT_PAGES "/unlv");
    SetEngineLibraryPath(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(VELTRA_OCR_ENGINE));

    COcrDriver driver;
    for (const Problem& p : driver.TakeProblems()) std::fprintf(stderr, "%s\n", qPrintable(p.text));
    if (!driver.IsEngineLoaded()) return 1;
    // Tesseract's codes for the driver's languages, those installed, as the engine chooses.
    tesseract::TessBaseAPI english;
    if (english.Init(nullptr, "eng") != 0) return 1;
    std::vector<std::string> installed;
    english.GetAvailableLanguagesAsVector(&installed);
    std::string ours;
    for (const char* code : {"deu", "ces", "eng", "ita"}) {
        if (std::find(installed.begin(), installed.end(), code) == installed.end()) continue;
        if (!ours.empty()) ours += '+';
        ours += code;
    }
    tesseract::TessBaseAPI same;
    if (same.Init(nullptr, ours.c_str()) != 0) return 1;

    std::printf("languages of the driver: %s (Tesseract: %s)\n", qPrintable(driver.GetLanguages()), ours.c_str());
    std::printf("%-12s %6s %7s | %8s %8s | %9s %8s | %9s %8s\n", "page", "zones", "chars", "ours CER", "time s",
                "tess same", "time s", "tess eng", "time s");
    Score total[3];
    for (const char* name : {"8087_054.3B", "8071_093.3B"}) {
        const QString base = pages + QLatin1Char('/') + QLatin1String(name);
        const std::vector<Rect> zones = ReadUznZones(base + QStringLiteral(".uzn"));
        const QStringList truth = TruthZones(base + QStringLiteral(".txt"));
        CPageImage page;
        if (zones.empty() || truth.size() < int(zones.size()) || !page.Load(base + QStringLiteral(".tif")).ok()) {
            std::fprintf(stderr, "cannot read %s\n", qPrintable(base));
            return 1;
        }
        CLayout layout;
        for (size_t i = 0; i < zones.size(); ++i) {
            const Rect& z = zones[i];
            layout.SetBlock(4, int(i),
                            std::make_unique<CBlock>(int(i), z.left / 4, z.top / 4, (z.right + 3) / 4,
                                                     (z.bottom + 3) / 4, kBlockText));
        }
        layout.SetBlockCount(4, int(zones.size()));

        Score score[3];
        QElapsedTimer timer;
        timer.start();
        driver.RecognizeLayout(&layout, &page);
        score[0].seconds = timer.elapsed() / 1000.0;
        for (const Problem& p : driver.TakeProblems()) std::fprintf(stderr, "%s\n", qPrintable(p.text));
        PIX* pix = pixRead(qPrintable(base + QStringLiteral(".tif")));
        QStringList same_text, english_text;
        timer.restart();
        for (const Rect& z : zones) same_text.append(Tesseract(same, pix, z));
        score[1].seconds = timer.elapsed() / 1000.0;
        timer.restart();
        for (const Rect& z : zones) english_text.append(Tesseract(english, pix, z));
        score[2].seconds = timer.elapsed() / 1000.0;
        pixDestroy(&pix);
        for (size_t i = 0; i < zones.size(); ++i) {
            if (qEnvironmentVariableIsSet("VELTRA_BENCH_ZONES")) {
                Score a, b;
                a.Add(truth[int(i)], layout.GetBlock(4, int(i))->GetText());
                b.Add(truth[int(i)], same_text[int(i)]);
                std::printf("  zone %zu: %ld chars, ours %ld errors, tesseract %ld\n", i, a.characters, a.errors,
                            b.errors);
                if (a.errors > b.errors + 5)
                    std::printf("    ours: %s\n    tess: %s\n",
                                qPrintable(Folded(layout.GetBlock(4, int(i))->GetText())),
                                qPrintable(Folded(same_text[int(i)])));
            }
            score[0].Add(truth[int(i)], layout.GetBlock(4, int(i))->GetText());
            score[1].Add(truth[int(i)], same_text[int(i)]);
            score[2].Add(truth[int(i)], english_text[int(i)]);
        }
        std::printf("%-12s %6zu %7ld | %7.2f%% %8.1f | %8.2f%% %8.1f | %8.2f%% %8.1f\n", name, zones.size(),
                    score[0].characters, score[0].Cer(), score[0].seconds, score[1].Cer(), score[1].seconds,
                    score[2].Cer(), score[2].seconds);
        for (int k = 0; k < 3; ++k) {
            total[k].errors += score[k].errors;
            total[k].characters += score[k].characters;
            total[k].seconds += score[k].seconds;
        }
    }
    std::printf("%-12s %6s %7ld | %7.2f%% %8.1f | %8.2f%% %8.1f | %8.2f%% %8.1f\n", "both", "", total[0].characters,
                total[0].Cer(), total[0].seconds, total[1].Cer(), total[1].seconds, total[2].Cer(), total[2].seconds);
    return 0;
}
