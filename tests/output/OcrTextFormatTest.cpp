#include "output/HtmlXmlGenerator.h"
#include "tests/output/OutputFixtures.h"
#include "tests/common/StoredNames.h"

#include <gtest/gtest.h>

using OutputFixtures::Add;

namespace {

const QString P = "<paragraph>";
const QString E = "</paragraph>";
const QString S = E + "\r\n" + P;

// An area from 0 to 100 with text lines of height 8, one every 10 units, at the given left
// and right edges.
struct Area {
    CLayout layout;
    CBlock block{0, 0, 0, 100, 200, kBlockText};

    void Line(int left, int right, int height = 8)
    {
        const int top = 10 * layout.GetBlockCount(1);
        Add(layout, 1, Rect(left, top, right, top + height));
    }
    QString Format(CHtmlXmlGenerator& generator, const QString& text, const QString& label = {})
    {
        block.SetText(text);
        if (!label.isEmpty()) block.SetLabel(label);
        generator.FormatBlockText(&block, &layout);
        return block.GetText();
    }
};

}  // namespace

TEST(OcrTextFormat, ModeIsTwiceTheFullestBucketOfHalvesAndTheSmallerOneOnATie)
{
    EXPECT_EQ(CHtmlXmlGenerator::GetMode({10, 11, 12, 12, 13}), 12u);
    EXPECT_EQ(CHtmlXmlGenerator::GetMode({12, 10}), 10u);
    EXPECT_EQ(CHtmlXmlGenerator::GetMode({7}), 6u);
    EXPECT_EQ(CHtmlXmlGenerator::GetMode({}), 0u);
}

TEST(OcrTextFormat, EscapesWhatXmlReservesAndKeepsEveryLetterAsAReference)
{
    const struct {
        QString text;
        QString expected;
    } cases[] = {
        {QString::fromUtf8("a&b<c>\"d\" \u00e9\u00e0\u00fc \u00df\u00c9\u00d6\u20ac!"),
         "a&amp;b&lt;c&gt;&quot;d&quot; &#233;&#224;&#252; &#223;&#201;&#214;&#8364;!"},
        // Control codes of the upper half name no letter.
        {QString("a") + QChar(0x85) + QChar(0x9F) + "b", "a  b"},
        // What the engine reads for typographic quotes, apostrophes and dashes.
        {QString::fromUtf8("\u201cdidn\u2019t\u201d \u2013 it\u2018s"),
         "&#8220;didn&#8217;t&#8221; &#8211; it&#8216;s"},
        // One reference for a character outside the basic plane; a lone half of a pair, or a
        // non-character, names nothing XML can carry.
        {QString::fromUtf8("\U0001D400") + QChar(0xD800) + "x" + QChar(0xFFFE), "&#119808; x "},
    };
    for (const auto& c : cases) EXPECT_EQ(CHtmlXmlGenerator::EscapeText(c.text), c.expected) << c.text.toStdString();
}

TEST(OcrTextFormat, ParagraphsFollowTheBreakTabAndCentreFlagsOfEachLine)
{
    struct Case {
        const char* name;
        QStringList lines;
        std::vector<bool> centre, breaks, tab;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"plain lines share a paragraph", {"a", "b"}, {0, 0}, {0, 0}, {0, 0}, P + "a\r\nb\r\n" + E},
        {"a break ends the paragraph", {"a", "b"}, {0, 0}, {1, 0}, {0, 0}, P + "a" + S + "\r\nb\r\n" + E},
        {"an indented line opens a paragraph", {"a", "b"}, {0, 0}, {0, 0}, {0, 1}, P + "a\r\n" + S + "<TAB/>b\r\n" + E},
        {"after a break the indentation only marks",
         {"a", "b"},
         {0, 0},
         {1, 0},
         {0, 1},
         P + "a" + S + "\r\n<TAB/>b\r\n" + E},
        {"an indented first line", {"a"}, {0}, {0}, {1}, P + "<TAB/>a\r\n" + E},
        {"centred lines stand alone, the last without separator",
         {"a", "b"},
         {1, 1},
         {0, 0},
         {0, 0},
         P + "a" + S + "\r\nb\r\n" + E},
        {"an empty line after plain text leaves an empty paragraph",
         {"a", "", "b"},
         {0, 0, 0},
         {0, 1, 0},
         {0, 0, 0},
         P + "a\r\n" + S + S + "\r\nb\r\n" + E},
        {"an empty line after a break only separates",
         {"a", "", "b"},
         {0, 0, 0},
         {1, 1, 0},
         {0, 0, 0},
         P + "a" + S + "\r\n" + S + "\r\nb\r\n" + E},
        {"an empty first line", {""}, {0}, {1}, {0}, P + "\r\n" + E},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CHtmlXmlGenerator::BuildParagraphs(c.lines, c.centre, c.breaks, c.tab), c.expected) << c.name;
}

TEST(OcrTextFormat, LinesAreMeasuredAgainstTheTypicalExtentOfTheArea)
{
    // Typical left distance 4 and right distance 2: what lies beyond them counts.
    Area area;
    area.Line(4, 98);
    area.Line(4, 98);
    area.Line(4, 98);
    area.Line(10, 98);  // left 6 beyond the typical: indented
    area.Line(9, 98);   // left 5: not indented
    area.Line(4, 92);   // right 6: ends its paragraph
    area.Line(4, 93);   // right 5: does not
    CHtmlXmlGenerator generator;
    EXPECT_EQ(area.Format(generator, "a\r\nb\r\nc\r\nd\r\ne\r\nf\r\ng\r\nh\r\ni"),
              P + "a\r\nb\r\nc\r\n" + S + "<TAB/>d\r\ne\r\nf" + S + "\r\ng\r\nh\r\ni\r\n" + E);
    EXPECT_EQ(area.block.GetLeft(), 4);
    EXPECT_EQ(area.block.GetRight(), 98);
    EXPECT_TRUE(generator.GetProblems().empty());
}

TEST(OcrTextFormat, ALabelTheCssAlignsLeftNeedsAWiderGapToBreak)
{
    for (const QString& label : {QString("body"), QString("sub_title")}) {
        Area area;
        area.Line(0, 100);
        area.Line(0, 100);
        area.Line(0, 94);  // right 6: no break for left-aligned text
        area.Line(0, 52);  // right 48: break
        CHtmlXmlGenerator generator;
        generator.SetCssText("TD {font: 12pt Arial;text-align:justify;}\r\nTD.body {TEXT-ALIGN: left;}\r\n"
                             "TD.sub-title {text-align:left;}\r\n");
        EXPECT_EQ(area.Format(generator, "a\r\nb\r\nc\r\nd\r\ne", label), P + "a\r\nb\r\nc\r\nd" + S + "\r\ne\r\n" + E)
            << label.toStdString();
        // The break distance is the setting again after the call.
        EXPECT_EQ(generator.GetSettings().breakDistance, 6);
    }
}

TEST(OcrTextFormat, CssAlignmentIsReadFromTheRuleLineOfTheLabel)
{
    CHtmlXmlGenerator generator;
    generator.SetCssText("TD.title {text-align:center;}\r\nTD.body {font-size: 10pt;}\r\nTD.note {text-align: left}");
    EXPECT_EQ(generator.CssAlignsCenter(StoredName("title")), 1);
    EXPECT_EQ(generator.CssAlignsCenter(StoredName("TITLE")), 1);
    EXPECT_EQ(generator.CssAlignsLeft(StoredName("title")), 0);
    EXPECT_EQ(generator.CssAlignsLeft(StoredName("body")), 0);  // the next line's rule is not its own
    EXPECT_EQ(generator.CssAlignsLeft(StoredName("note")), 1);
    EXPECT_EQ(generator.CssAlignsLeft(std::nullopt), 0);
    EXPECT_EQ(generator.CssAlignsLeft(StoredName("missing")), 0);
}

TEST(OcrTextFormat, CentredLinesAndTheCentreAllShare)
{
    Area area;
    area.Line(20, 80);  // 20 from both edges: centred
    area.Line(0, 100);
    area.Line(0, 100);
    CHtmlXmlGenerator generator;
    // One of three lines is centred: below the default 50 %.
    EXPECT_EQ(area.Format(generator, "a\r\nb\r\nc"), P + "a" + S + "\r\nb\r\nc\r\n" + E);

    Area half;
    half.Line(20, 80);
    half.Line(0, 100);
    // One of two: every line is centred.
    EXPECT_EQ(half.Format(generator, "a\r\nb"), P + "a" + S + "\r\nb\r\n" + E);
    EXPECT_EQ(half.block.GetLeft(), 0);  // modes 0 and 0 are subtracted

    // A label the CSS centres: every line centred and the edges kept.
    Area centred;
    centred.Line(4, 96);
    centred.Line(4, 96);
    generator.SetCssText("TD.head {text-align: center}");
    EXPECT_EQ(centred.Format(generator, "a\r\nb", "head"), P + "a" + S + "\r\nb\r\n" + E);
    EXPECT_EQ(centred.block.GetLeft(), 0);
    EXPECT_EQ(centred.block.GetRight(), 100);
}

TEST(OcrTextFormat, ALineOfDoubleHeightServesTwoTextLines)
{
    Area area;
    area.Line(0, 100);
    area.Line(0, 100);
    area.Line(0, 100);
    area.Line(6, 100, 16);  // twice the modal height, indented
    CHtmlXmlGenerator generator;
    EXPECT_EQ(area.Format(generator, "a\r\nb\r\nc\r\nd\r\ne"),
              P + "a\r\nb\r\nc\r\n" + S + "<TAB/>d\r\n" + S + "<TAB/>e\r\n" + E);
}

TEST(OcrTextFormat, HyphenatedWordsJoinTheNextLineOnlyAfterABlank)
{
    CHtmlXmlGenerator generator;
    Area joined;
    EXPECT_EQ(joined.Format(generator, "about infor-\r\nmation is"), P + "about\r\ninformation is\r\n" + E);
    Area kept;
    EXPECT_EQ(kept.Format(generator, "x\r\n infor-\r\nmation\r\nend-"), P + "x\r\n infor-\r\nmation\r\nend-\r\n" + E);
}

TEST(OcrTextFormat, TextIsTrimmedAndBlankTextBecomesOneEmptyParagraph)
{
    CHtmlXmlGenerator generator;
    Area area;
    EXPECT_EQ(area.Format(generator, " \r\n  a\r\n\r\n\r\n"), P + "a\r\n" + E);
    Area blank;
    EXPECT_EQ(blank.Format(generator, "  \r\n \r\n"), P + "\r\n" + E);
    // Without measured lines a leading tab stays in the text.
    Area tabbed;
    EXPECT_EQ(tabbed.Format(generator, "a\r\n\tb"), P + "a\r\n\tb\r\n" + E);
}

TEST(OcrTextFormat, UnpairedLineEndsAreReportedAndStillSplitWithoutLosingACharacter)
{
    CHtmlXmlGenerator generator;
    Area area;
    EXPECT_EQ(area.Format(generator, "ab\ncd"), P + "ab\r\ncd\r\n" + E);
    Area lone;
    EXPECT_EQ(lone.Format(generator, "ab\rcd"), P + "ab\r\ncd\r\n" + E);
    // Reported for the text as read, not for the markup made of it.
    const Problem warning{"Waning! OCR Text has bad return-pair 13-10", PromptIcon::None};
    EXPECT_EQ(generator.GetProblems(), (Problems{warning, warning}));
}

TEST(OcrTextFormat, CssSkeletonHasTheFontRuleOneRulePerLabelAndTheBreakRule)
{
    EXPECT_EQ(CssSkeleton(12, "Arial", true, StoredNames({"title", "sub_title"})),
              "TD {font: 12pt Arial;font-weight: bold;text-align:justify;}\r\n"
              "TD.title {font-size: 10pt;}\r\n"
              "TD.sub-title {font-size: 10pt;}\r\n"
              "BR {font-size: 10pt;}\r\n");
    EXPECT_EQ(CssSkeleton(16, "Times New Roman", false, StoredNames({"a_b_c"})),
              "TD {font: 16pt Times New Roman;text-align:justify;}\r\nTD.a-b-c {font-size: 10pt;}\r\n"
              "BR {font-size: 10pt;}\r\n");
}

TEST(OcrTextFormat, PercentRoundsHalfUpAndSurvivesAnEmptyWidth)
{
    EXPECT_EQ(Percent(40, 100), 40);
    EXPECT_EQ(Percent(1, 3), 33);
    EXPECT_EQ(Percent(1, 200), 1);
    EXPECT_EQ(Percent(5, 0), 0);
}
