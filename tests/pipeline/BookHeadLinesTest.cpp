// Book pages drawn by hand: a text block under a head line and over a foot line, the way
// books set them (a running head with its page number at the outer margin or close beside
// it, a rule under the head line, a signature mark and a catchword on the foot line), at
// several scan resolutions and type sizes. The whole analysis, blocks typed by the default
// tree, keeps each piece of the head and foot lines an area of its own, apart from the text.
#include "layout/model/Layout.h"
#include "layout/stored/LayoutRules.h"
#include "tests/common/DrawnPageAnalysis.h"

#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using DrawnPages::InLayoutUnits;
using DrawnPages::MatchesAtHalf;

// What a head or foot line holds, and where the pieces go.
enum class HeadLine {
    kNumberAtOuterMargin,  // running head centred, page number at the outer margin
    kNumberCloseBeside,    // page number two ems before the running head, both at the left
    kRuleUnder,            // running head centred, page number at the margin, a rule under both
    kFootLine,             // no head; a signature mark under the text, a catchword at the right
};

struct Drawn {
    QImage image;
    std::map<QString, Rect> pieces;  // in layout units: "head", "number", "body", ...
};

// Ink box of `text` drawn with its baseline at (x, y), in page pixels.
QRect InkOf(const QFontMetrics& metrics, int x, int y, const QString& text)
{
    return metrics.tightBoundingRect(text).translated(x, y);
}

const char* const kWords[] = {"daß",    "die",    "Natur",   "des",   "Menschen", "sich",   "in",
                              "allen",  "seinen", "Werken",  "zeigt", "und",      "wie",    "er",
                              "von",    "Anfang", "an",      "mit",   "den",      "Dingen", "umgeht",
                              "welche", "ihn",    "umgeben", "so",    "auch",     "hier"};

// A page of 5 by 8 inches scanned at `dpi` in type of `points`: a text block of 22 lines
// under the head line (or over the foot line).
Drawn DrawPage(HeadLine kind, int dpi, int points)
{
    const int width = 5 * dpi, height = 8 * dpi;
    Drawn drawn{DrawnPages::WhitePage(width, height), {}};
    auto [font, metrics, left, right, pitch, baseline] = DrawnPages::SetPage(dpi, points);
    QPainter p(&drawn.image);
    p.setFont(font);
    p.setPen(Qt::black);

    const QString head = QStringLiteral("Erstes Buch.");
    const QString number = QStringLiteral("124");
    if (kind != HeadLine::kFootLine) {
        int headX = (left + right - metrics.horizontalAdvance(head)) / 2;
        int numberX = right - metrics.horizontalAdvance(number);
        if (kind == HeadLine::kNumberCloseBeside) {
            numberX = left;
            headX = left + metrics.horizontalAdvance(number) + 2 * metrics.height();
        }
        p.drawText(headX, baseline, head);
        p.drawText(numberX, baseline, number);
        drawn.pieces["head"] = InLayoutUnits(InkOf(metrics, headX, baseline, head));
        drawn.pieces["number"] = InLayoutUnits(InkOf(metrics, numberX, baseline, number));
        if (kind == HeadLine::kRuleUnder) {
            const int ruleTop = baseline + metrics.descent() + std::max(2, dpi / 100);
            p.fillRect(left, ruleTop, right - left, std::max(2, dpi / 150), Qt::black);
        }
        baseline += 2 * pitch;
    }
    QRect body;
    size_t word = 0;
    for (int line = 0; line < 22; ++line, baseline += pitch) {
        const QString text = DrawnPages::FilledLine(metrics, right - left, kWords, word);
        const int x = left + (line % 6 == 0 ? metrics.height() : 0);
        p.drawText(x, baseline, text);
        body = body.united(InkOf(metrics, x, baseline, text));
    }
    drawn.pieces["body"] = InLayoutUnits(body);
    if (kind == HeadLine::kFootLine) {
        const QString signature = QStringLiteral("B 2");
        const QString catchword = QStringLiteral("Werken");
        const int signatureX = (left + right) / 2 - metrics.horizontalAdvance(signature);
        const int catchwordX = right - metrics.horizontalAdvance(catchword);
        p.drawText(signatureX, baseline, signature);
        p.drawText(catchwordX, baseline, catchword);
        drawn.pieces["signature"] = InLayoutUnits(InkOf(metrics, signatureX, baseline, signature));
        drawn.pieces["catchword"] = InLayoutUnits(InkOf(metrics, catchwordX, baseline, catchword));
    }
    p.end();
    return drawn;
}

// The drawn pages' analysis, and what it joins of their pieces.
class BookHeadLinesBase : public DrawnPages::Analysis {
public:
    // The areas holding half of two pieces or more.
    static int JoinedAreas(const CLayout& layout, const Drawn& drawn)
    {
        int joined = 0;
        for (int i = 0; i < layout.GetBlockCount(kLevelFrame2); ++i) {
            const Rect area = layout.GetBlock(kLevelFrame2, i)->GetRect();
            int held = 0;
            for (const auto& [piece, rect] : drawn.pieces) held += 2 * Rect::OverlapArea(area, rect) >= rect.Area();
            joined += held > 1;
        }
        return joined;
    }
};

// Each head line at one scan resolution, in three type sizes.
struct HeadLinePages {
    HeadLine kind;
    int dpi;
};

std::string KindName(HeadLine kind)
{
    switch (kind) {
    case HeadLine::kNumberAtOuterMargin: return "NumberAtOuterMargin";
    case HeadLine::kNumberCloseBeside: return "NumberCloseBeside";
    case HeadLine::kRuleUnder: return "RuleUnder";
    case HeadLine::kFootLine: return "FootLine";
    }
    return {};
}

class BookHeadLines : public ::testing::TestWithParam<HeadLinePages>, public BookHeadLinesBase {
protected:
    static void SetUpTestSuite() { LearnTree(); }
    static void TearDownTestSuite() { Forget(); }
};

class BookHeadLinesEarlierMark : public ::testing::Test, public BookHeadLinesBase {
protected:
    static void SetUpTestSuite() { LearnTree(); }
    static void TearDownTestSuite() { Forget(); }
};

}  // namespace

// Every piece of a head or foot line has a frame2 area of its own (IoU at least 0.5), and no
// area holds half of two pieces.
TEST_P(BookHeadLines, EachPieceOfAHeadOrFootLineIsAnAreaOfItsOwn)
{
    for (const int points : {9, 11, 14}) {
        SCOPED_TRACE(testing::Message() << points << " pt");
        const Drawn drawn = DrawPage(GetParam().kind, GetParam().dpi, points);
        CLayout layout;
        Analyze(drawn.image, StoredRules::NewestMark(), layout);
        for (const auto& [piece, rect] : drawn.pieces) {
            if (piece == "body") continue;
            bool own = false;
            for (int i = 0; i < layout.GetBlockCount(kLevelFrame2); ++i)
                own = own || MatchesAtHalf(layout.GetBlock(kLevelFrame2, i)->GetRect(), rect);
            EXPECT_TRUE(own) << piece.toStdString();
        }
        for (int i = 0; i < layout.GetBlockCount(kLevelFrame2); ++i) {
            const Rect area = layout.GetBlock(kLevelFrame2, i)->GetRect();
            QStringList held;
            for (const auto& [piece, rect] : drawn.pieces)
                if (2 * Rect::OverlapArea(area, rect) >= rect.Area()) held << piece;
            EXPECT_LE(held.size(), 1) << held.join(" + ").toStdString() << " in one area";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Pages, BookHeadLines,
    ::testing::Values(HeadLinePages{HeadLine::kNumberAtOuterMargin, 200},
                      HeadLinePages{HeadLine::kNumberAtOuterMargin, 300},
                      HeadLinePages{HeadLine::kNumberCloseBeside, 200},
                      HeadLinePages{HeadLine::kNumberCloseBeside, 300}, HeadLinePages{HeadLine::kRuleUnder, 200},
                      HeadLinePages{HeadLine::kRuleUnder, 300}, HeadLinePages{HeadLine::kFootLine, 200},
                      HeadLinePages{HeadLine::kFootLine, 300}),
    [](const auto& info) { return KindName(info.param.kind) + "_" + std::to_string(info.param.dpi) + "dpi"; });

// Layouts cut under the earlier mark join pieces of these head and foot lines: the page
// number set close beside its head to the head, the foot line to the text.
TEST_F(BookHeadLinesEarlierMark, JoinsPiecesTheNewestMarkKeepsApart)
{
    for (const HeadLine kind : {HeadLine::kNumberCloseBeside, HeadLine::kFootLine}) {
        SCOPED_TRACE(KindName(kind));
        const Drawn drawn = DrawPage(kind, 200, 11);
        CLayout earlier;
        Analyze(drawn.image, kCutsCaptionsApart, earlier);
        EXPECT_GT(JoinedAreas(earlier, drawn), 0);
    }
}
