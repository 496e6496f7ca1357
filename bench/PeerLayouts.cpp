// The peers' layouts of page images, and the bringing of ground-truth pages to 300 dpi.
//
//   bench_peer_layouts peers OUT_DIR PAGE.tif...
//       writes OUT_DIR/NAME.tesseract-blocks.txt (Tesseract AnalyseLayout(), page
//       segmentation mode 3, one "TYPE x0 y0 x1 y1" line per block) and
//       OUT_DIR/NAME.leptonica-regions.txt (pixGetRegionsBinary(), one "kind x y w h" line
//       per 8-connected component of its halftone, text-block and text-line masks).
//   bench_peer_layouts scale SRC_DIR DST_DIR
//       for every SRC_DIR/NAME.tif with NAME.zones beside it: the page's resolution is its
//       tag where the tag says 300 dpi or more; otherwise it is estimated from the body line
//       pitch (see LinePitch) as the median over the pages of one book (NAME less its last
//       "_" part), taking a body leading of 12 pt. A page above 300 dpi is scaled down to
//       300 dpi through grey (area mapping, threshold at half), never up; its zones are
//       scaled alike. Writes DST_DIR/NAME.tif (G4, tagged 300 dpi) and DST_DIR/NAME.zones and
//       prints one line per page: name, size, tag, pitch, resolution taken, scale.
#include <leptonica/allheaders.h>
#include <tesseract/baseapi.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr double kBodyLeadingInches = 12.0 / 72.0;
constexpr int kPageDpi = 300;

struct Zone {
    int left = 0, top = 0, width = 0, height = 0;
    std::string kind;
};

std::vector<Zone> ReadZones(const std::string& path)
{
    std::vector<Zone> zones;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        Zone z;
        if (fields >> z.left >> z.top >> z.width >> z.height >> z.kind) zones.push_back(z);
    }
    return zones;
}

std::string Stem(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    const auto dot = name.find_last_of('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// The dominant period, in rows, of the black-pixel row profile inside the paragraph zones:
// the lag of the highest autocorrelation of the mean-free profile between 15 and 250 rows,
// over all paragraph zones of at least four periods' height. 0 when none can be measured.
double LinePitch(PIX* pix, const std::vector<Zone>& zones)
{
    std::vector<double> sum(251, 0.0);
    bool any = false;
    for (const Zone& z : zones) {
        if (z.kind != "Text:paragraph" || z.height < 60) continue;
        BOX* box = boxCreate(z.left, z.top, z.width, z.height);
        PIX* clip = pixClipRectangle(pix, box, nullptr);
        boxDestroy(&box);
        if (!clip) continue;
        NUMA* rows = pixCountPixelsByRow(clip, nullptr);
        pixDestroy(&clip);
        const int n = numaGetCount(rows);
        std::vector<double> p(n);
        double mean = 0;
        for (int i = 0; i < n; ++i) {
            float v = 0;
            numaGetFValue(rows, i, &v);
            p[i] = v;
            mean += v / n;
        }
        numaDestroy(&rows);
        for (double& v : p) v -= mean;
        for (int lag = 15; lag <= 250 && lag < n / 2; ++lag) {
            double c = 0;
            for (int i = 0; i + lag < n; ++i) c += p[i] * p[i + lag];
            sum[lag] += c / (n - lag);
            any = true;
        }
    }
    if (!any) return 0;
    // The first strong peak, so that a multiple of the pitch never wins; peaks only, as the
    // short lags of a slowly varying profile are high without being a period.
    auto isPeak = [&sum](int lag) { return sum[lag] > 0 && sum[lag] >= sum[lag - 1] && sum[lag] >= sum[lag + 1]; };
    double best = 0;
    for (int lag = 16; lag < 250; ++lag)
        if (isPeak(lag)) best = std::max(best, sum[lag]);
    for (int lag = 16; lag < 250; ++lag)
        if (isPeak(lag) && sum[lag] >= 0.7 * best) return lag;
    return 0;
}

int Peers(const std::string& out, const std::vector<std::string>& pages)
{
    tesseract::TessBaseAPI api;
    if (api.Init(nullptr, "eng") != 0) {
        std::fprintf(stderr, "Tesseract does not start\n");
        return 1;
    }
    api.SetPageSegMode(tesseract::PSM_AUTO);
    static const char* const kTypes[] = {"UNKNOWN",       "FLOWING_TEXT", "HEADING_TEXT", "PULLOUT_TEXT",
                                         "EQUATION",      "INLINE_EQUATION", "TABLE",     "VERTICAL_TEXT",
                                         "CAPTION_TEXT",  "FLOWING_IMAGE", "HEADING_IMAGE", "PULLOUT_IMAGE",
                                         "HORZ_LINE",     "VERT_LINE",    "NOISE"};
    int failures = 0;
    for (const std::string& page : pages) {
        PIX* pix = pixRead(page.c_str());
        if (!pix) {
            std::fprintf(stderr, "%s does not load\n", page.c_str());
            ++failures;
            continue;
        }
        const std::string stem = out + "/" + Stem(page);
        {
            std::ofstream blocks(stem + ".tesseract-blocks.txt");
            api.SetImage(pix);
            tesseract::PageIterator* it = api.AnalyseLayout();
            if (it) {
                do {
                    int x0, y0, x1, y1;
                    if (!it->BoundingBox(tesseract::RIL_BLOCK, &x0, &y0, &x1, &y1)) continue;
                    const int type = it->BlockType();
                    blocks << (type >= 0 && type < 15 ? kTypes[type] : "UNKNOWN") << ' ' << x0 << ' ' << y0 << ' '
                           << x1 << ' ' << y1 << '\n';
                } while (it->Next(tesseract::RIL_BLOCK));
                delete it;
            }
            api.Clear();
        }
        {
            std::ofstream regions(stem + ".leptonica-regions.txt");
            PIX *halftone = nullptr, *lines = nullptr, *textblocks = nullptr;
            pixGetRegionsBinary(pix, &halftone, &lines, &textblocks, nullptr);
            for (const auto& [kind, mask] : {std::pair<const char*, PIX*>{"halftone", halftone},
                                             {"textblock", textblocks}, {"textline", lines}}) {
                if (!mask) continue;
                BOXA* boxes = pixConnComp(mask, nullptr, 8);
                for (int i = 0; boxes && i < boxaGetCount(boxes); ++i) {
                    l_int32 x, y, w, h;
                    boxaGetBoxGeometry(boxes, i, &x, &y, &w, &h);
                    regions << kind << ' ' << x << ' ' << y << ' ' << w << ' ' << h << '\n';
                }
                boxaDestroy(&boxes);
            }
            pixDestroy(&halftone);
            pixDestroy(&lines);
            pixDestroy(&textblocks);
        }
        pixDestroy(&pix);
        std::printf("%s\n", Stem(page).c_str());
    }
    api.End();
    return failures ? 1 : 0;
}

int Scale(const std::string& source, const std::string& target)
{
    SARRAY* files = getSortedPathnamesInDirectory(source.c_str(), ".tif", 0, 0);
    struct Page {
        std::string stem, book;
        PIX* pix = nullptr;
        std::vector<Zone> zones;
        int tag = 0;
        double pitch = 0;
    };
    std::vector<Page> pages;
    for (int i = 0; files && i < sarrayGetCount(files); ++i) {
        Page page;
        const std::string path = sarrayGetString(files, i, L_NOCOPY);
        page.stem = Stem(path);
        page.book = page.stem.substr(0, page.stem.find_last_of('_'));
        page.zones = ReadZones(source + "/" + page.stem + ".zones");
        page.pix = pixRead(path.c_str());
        if (!page.pix || page.zones.empty()) {
            std::fprintf(stderr, "%s: no page or no zones\n", page.stem.c_str());
            pixDestroy(&page.pix);
            continue;
        }
        page.tag = pixGetXRes(page.pix);
        page.pitch = LinePitch(page.pix, page.zones);
        pages.push_back(page);
    }
    sarrayDestroy(&files);
    std::map<std::string, std::vector<double>> bookPitches;
    for (const Page& p : pages)
        if (p.pitch > 0) bookPitches[p.book].push_back(p.pitch);
    int failures = 0;
    for (Page& p : pages) {
        double dpi = p.tag;
        if (p.tag < kPageDpi) {
            std::vector<double>& pitches = bookPitches[p.book];
            std::sort(pitches.begin(), pitches.end());
            const double pitch = pitches.empty() ? 0 : pitches[pitches.size() / 2];
            dpi = pitch > 0 ? pitch / kBodyLeadingInches : kPageDpi;
        }
        const double scale = std::min(1.0, kPageDpi / dpi);
        PIX* scaled = nullptr;
        if (scale < 0.999) {
            PIX* grey = pixScaleToGray(p.pix, static_cast<float>(scale));
            scaled = grey ? pixThresholdToBinary(grey, 128) : nullptr;
            pixDestroy(&grey);
        } else {
            scaled = pixClone(p.pix);
        }
        if (!scaled) {
            ++failures;
            continue;
        }
        pixSetResolution(scaled, kPageDpi, kPageDpi);
        const std::string out = target + "/" + p.stem;
        if (pixWrite((out + ".tif").c_str(), scaled, IFF_TIFF_G4) != 0) ++failures;
        std::ofstream zones(out + ".zones");
        for (const Zone& z : p.zones) {
            const int left = static_cast<int>(std::lround(z.left * scale));
            const int top = static_cast<int>(std::lround(z.top * scale));
            const int right = static_cast<int>(std::lround((z.left + z.width) * scale));
            const int bottom = static_cast<int>(std::lround((z.top + z.height) * scale));
            zones << left << ' ' << top << ' ' << right - left << ' ' << bottom - top << ' ' << z.kind << '\n';
        }
        std::printf("| %s | %dx%d | %s | %.0f | %.0f | %.3f | %dx%d |\n", p.stem.c_str(), pixGetWidth(p.pix),
                    pixGetHeight(p.pix), p.tag > 0 ? std::to_string(p.tag).c_str() : "none", p.pitch, dpi, scale,
                    pixGetWidth(scaled), pixGetHeight(scaled));
        pixDestroy(&scaled);
        pixDestroy(&p.pix);
    }
    return failures ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv)
{
    setMsgSeverity(L_SEVERITY_NONE);
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "peers" && argc >= 4) return Peers(argv[2], std::vector<std::string>(argv + 3, argv + argc));
    if (mode == "scale" && argc == 4) return Scale(argv[2], argv[3]);
    std::fprintf(stderr, "usage: bench_peer_layouts peers OUT_DIR PAGE.tif... | scale SRC_DIR DST_DIR\n");
    return 2;
}
