// Book pages drawn by hand with a figure in the text block: the body, a picture (an engraving of
// hatched strokes, or a dark halftone) centred in the column, its caption of one or two lines
// under it (short and centred in the body's type, or across the measure in smaller type), and
// the body going on one empty row below. The whole analysis,
// blocks typed by the default tree, keeps the caption an area of its own, apart from the
// picture over it and the body under it.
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

namespace {

using DrawnPages::InLayoutUnits;
using DrawnPages::MatchesAtHalf;

enum class Figure {
    kEngraving,
    kHalftone
};

struct Drawn {
    QImage image;
    std::map<QString, Rect> pieces;  // in layout units: "above", "picture", "caption", "below"
};

const char* const kWords[] = {"die",     "Blätter", "sind",    "groß",       "und",       "tief",
                              "gelappt", "der",     "Stengel", "trägt",      "eine",      "Ähre",
                              "von",     "weißen",  "Blüten",  "mit",        "purpurnen", "Deckblättern",
                              "welche",  "im",      "Sommer",  "erscheinen", "man",       "zieht"};

// Lines of body text from `baseline` on, returning the ink box; `baseline` moves past them.
QRect DrawBody(QPainter& p, const QFontMetrics& metrics, int left, int right, int& baseline, int pitch, int lines,
               size_t& word)
{
    QRect box;
    for (int line = 0; line < lines; ++line, baseline += pitch) {
        const QString text = DrawnPages::FilledLine(metrics, right - left, kWords, word);
        const int x = left + (line == 0 ? metrics.height() : 0);
        p.drawText(x, baseline, text);
        box = box.united(metrics.tightBoundingRect(text).translated(x, baseline));
    }
    return box;
}

// A page of 5 by 8 inches at `dpi` in 10 pt type: 12 lines of body, the figure, its caption of
// `captionLines` lines (centred, or in 8 pt across the measure), an empty row, 12 lines of body.
Drawn DrawPage(Figure figure, int captionLines, int dpi, bool smallFullMeasure)
{
    const int width = 5 * dpi, height = 8 * dpi;
    Drawn drawn{DrawnPages::WhitePage(width, height), {}};
    auto [font, metrics, left, right, pitch, baseline] = DrawnPages::SetPage(dpi, 10);
    QPainter p(&drawn.image);
    p.setFont(font);
    p.setPen(Qt::black);
    size_t word = 0;
    drawn.pieces["above"] = InLayoutUnits(DrawBody(p, metrics, left, right, baseline, pitch, 12, word));

    // The picture: two inches wide, an inch and a half high, one empty row under the text.
    const QRect picture((left + right) / 2 - dpi, baseline - metrics.ascent() + pitch, 2 * dpi, 3 * dpi / 2);
    if (figure == Figure::kHalftone) {
        p.fillRect(picture, Qt::black);
        for (int y = picture.top() + 3; y < picture.bottom(); y += 7)
            for (int x = picture.left() + (y % 2) * 3; x < picture.right(); x += 6) p.fillRect(x, y, 2, 2, Qt::white);
    } else {
        QPen stroke(Qt::black, std::max(2, dpi / 120));
        p.setPen(stroke);
        for (int i = 0; i < 60; ++i) {
            const int x = picture.left() + (i * 37) % picture.width();
            p.drawLine(x, picture.bottom(), picture.center().x() + (i % 7 - 3) * dpi / 10,
                       picture.top() + (i % 5) * picture.height() / 8);
        }
        p.drawEllipse(picture.adjusted(dpi / 4, dpi / 4, -dpi / 4, -dpi / 2));
        p.setPen(Qt::black);
    }
    drawn.pieces["picture"] = InLayoutUnits(picture);

    baseline = picture.bottom() + pitch + metrics.ascent() / 2;
    static const char* const kCaption[] = {"Fig. 12. Acanthus mollis.", "Nach einer Zeichnung des Verfassers."};
    QRect caption;
    if (smallFullMeasure) {
        const QFont small = DrawnPages::BookType(8 * dpi / 72);
        p.setFont(small);
        const QFontMetrics smallMetrics(small);
        const int smallPitch = smallMetrics.height() * 6 / 5;
        caption = DrawBody(p, smallMetrics, left, right, baseline, smallPitch, captionLines, word);
        p.setFont(font);
        baseline += pitch - smallPitch;
    } else {
        for (int line = 0; line < captionLines; ++line, baseline += pitch) {
            const QString text = QString::fromUtf8(kCaption[line]);
            const int x = (left + right - metrics.horizontalAdvance(text)) / 2;
            p.drawText(x, baseline, text);
            caption = caption.united(metrics.tightBoundingRect(text).translated(x, baseline));
        }
    }
    drawn.pieces["caption"] = InLayoutUnits(caption);
    baseline += pitch;
    drawn.pieces["below"] = InLayoutUnits(DrawBody(p, metrics, left, right, baseline, pitch, 12, word));
    p.end();
    return drawn;
}

class BookFigureCaptions : public ::testing::Test, public DrawnPages::Analysis {
protected:
    static void SetUpTestSuite() { LearnTree(); }
    static void TearDownTestSuite() { Forget(); }
};

}  // namespace

// The caption matches a frame2 area at IoU 0.5 or more, and no area holds half of the caption
// and half of another piece.
TEST_F(BookFigureCaptions, CaptionUnderItsPictureIsAnAreaOfItsOwn)
{
    for (const Figure figure : {Figure::kEngraving, Figure::kHalftone})
        for (const int lines : {1, 2})
            for (const int dpi : {200, 300})
                for (const bool smallFullMeasure : {false, true}) {
                    SCOPED_TRACE(testing::Message() << (figure == Figure::kEngraving ? "engraving" : "halftone") << ", "
                                                    << lines << " caption lines, " << dpi << " dpi"
                                                    << (smallFullMeasure ? ", small type across the measure" : ""));
                    const Drawn drawn = DrawPage(figure, lines, dpi, smallFullMeasure);
                    CLayout layout;
                    Analyze(drawn.image, StoredRules::NewestMark(), layout);
                    const Rect caption = drawn.pieces.at("caption");
                    bool own = false;
                    QString areas;
                    for (int i = 0; i < layout.GetBlockCount(kLevelFrame2); ++i) {
                        const Rect area = layout.GetBlock(kLevelFrame2, i)->GetRect();
                        areas += QStringLiteral(" %1,%2-%3,%4")
                                     .arg(area.left)
                                     .arg(area.top)
                                     .arg(area.right)
                                     .arg(area.bottom);
                        own = own || MatchesAtHalf(area, caption);
                        QStringList held;
                        for (const auto& [piece, rect] : drawn.pieces)
                            if (2 * Rect::OverlapArea(area, rect) >= rect.Area()) held << piece;
                        if (held.contains("caption")) {
                            EXPECT_EQ(held.size(), 1) << held.join(" + ").toStdString();
                        }
                    }
                    EXPECT_TRUE(own) << "caption " << caption.left << "," << caption.top << "-" << caption.right << ","
                                     << caption.bottom << "; areas" << areas.toStdString();
                }
}
