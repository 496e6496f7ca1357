// Pages drawn by hand, analysed as Analyze Layout does it with the default tree learnt once
// for the test program's build, and their drawn pieces set against the frame2 areas.
#pragma once

#include "classifier/BlockClassifier.h"
#include "layout/image/PageImage.h"
#include "layout/model/Layout.h"
#include "pipeline/PageAnalysis.h"
#include "tests/common/SharedDefaultTree.h"
#include "tests/common/TestEnvironment.h"

#include <QFile>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QRect>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <span>

namespace DrawnPages {

// A box of page pixels (QRect, inclusive) in layout units (a quarter of a pixel's scale).
inline Rect InLayoutUnits(const QRect& r)
{
    return Rect(r.left() / 4, r.top() / 4, (r.right() + 4) / 4, (r.bottom() + 4) / 4);
}

// A white page of `width` by `height` pixels in grey.
inline QImage WhitePage(int width, int height)
{
    QImage image(width, height, QImage::Format_Grayscale8);
    image.fill(255);
    return image;
}

// The type the pages are set in, `pixels` high, drawn without smoothing as a bilevel scan has it.
inline QFont BookType(int pixels)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setPixelSize(pixels);
    font.setStyleStrategy(QFont::NoAntialias);
    return font;
}

// Where the text of a page 5 inches wide goes at `dpi`, set in `points` type with three quarters
// of an inch of margin: its type, the measure, the line pitch and the first line's baseline.
struct PageSetting {
    QFont font;
    QFontMetrics metrics;
    int left, right, pitch, baseline;
};
inline PageSetting SetPage(int dpi, int points)
{
    const QFont font = BookType(points * dpi / 72);
    const QFontMetrics metrics(font);
    return {
        font, metrics, dpi * 3 / 4, 5 * dpi - dpi * 3 / 4, metrics.height() * 6 / 5, dpi * 3 / 4 + metrics.ascent()};
}

// A line of text as wide as the words from `word` on fill within `width` pixels, the words
// taken round and round; `word` moves past them.
inline QString FilledLine(const QFontMetrics& metrics, int width, std::span<const char* const> words, size_t& word)
{
    QString text;
    for (;;) {
        const QString next = QString::fromUtf8(words[word % words.size()]);
        const QString longer = text.isEmpty() ? next : text + ' ' + next;
        if (metrics.horizontalAdvance(longer) > width) return text;
        text = longer;
        ++word;
    }
}

// Whether the two boxes match at IoU 0.5 or more.
inline bool MatchesAtHalf(const Rect& area, const Rect& piece)
{
    const long long common = Rect::OverlapArea(area, piece);
    return 2 * common >= area.Area() + piece.Area() - common;
}

class Analysis {
public:
    static void LearnTree()
    {
        if (s_work) return;
        s_work = new QTemporaryDir;
        const QString tree = TestEnvironment::SharedDefaultTree();
        ASSERT_FALSE(tree.isEmpty()) << "missing fixture " << qPrintable(TestEnvironment::BlockDefaultsDir());
        ASSERT_TRUE(QFile::copy(tree, s_work->filePath("Blocks.dtr")));
    }
    static void Forget()
    {
        delete s_work;
        s_work = nullptr;
    }

    // The page analysed as Analyze Layout does it, under the mark.
    static void Analyze(const QImage& image, int cuts, CLayout& layout)
    {
        const QString path = s_work->filePath("page.png");
        ASSERT_TRUE(image.save(path, "png"));
        CPageImage page;
        ASSERT_TRUE(page.Load(path).ok());
        CTrainingSetup settings;
        settings.treeFilePath = s_work->filePath("Blocks.dtr");
        settings.none = 1;
        PageAnalysis::CDecisionTreeTyper typer(s_work->filePath("page"), TestEnvironment::BlockDefaultsDir() + "/Names",
                                               settings);
        PageAnalysis::CNoCorrection rules;
        PageAnalysis::PageAnalysisResult result;
        Problems problems;
        layout.SetRegionCuts(cuts);
        ASSERT_TRUE(PageAnalysis::AnalyzePage(page, layout, typer, rules, result, problems).ok());
    }

private:
    static inline QTemporaryDir* s_work = nullptr;
};

}  // namespace DrawnPages
