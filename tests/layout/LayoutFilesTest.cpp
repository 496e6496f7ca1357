/*
 * Checks the layout file reader and writer against each other and against fixed bytes. Most tests
 * build a CLayout with Put, turn it into bytes with FormatLayoutFile, write them through the
 * fixture's Write and read them back with ReadLayFile, which answers 1 for a page it accepts and 0
 * otherwise. Other tests feed damaged bytes straight to the reader, or call the token and text
 * readers on a QBuffer. The last group covers correction files, which have their own writer and
 * reader.
 */
#include "layout/LayoutFiles.h"
#include "layout/Layout.h"
#include "layout/LayoutRules.h"
#include "platform/Errors.h"
#include "platform/PromptService.h"
#include "platform/TextFile.h"
#include "tests/common/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The small example page: two basic blocks forming one line, set, frame1 and frame2 area.
const QByteArray kExample = "#header\r\n"
                            "\r\n"
                            "fileName D:\\scans\\memo.tif\r\n"
                            "imageFormat TIF\r\n"
                            "imageLenght 3508\r\n"
                            "imageWidth 2480\r\n"
                            "stripOffset 178\r\n"
                            "resolution 300\r\n"
                            "documentClass letter\r\n"
                            "documentLayout\r\n"
                            "pageSet 1\r\n"
                            "page 1\r\n"
                            "frameLevel 5\r\n"
                            "block 2\r\n"
                            " 0 400 200 480 600 1\r\n"
                            "()\r\n"
                            "<<<\r\n"
                            "Dear>>>\r\n"
                            " 1 400 640 480 900 1\r\n"
                            "()\r\n"
                            "<<<\r\n"
                            ">>>\r\n"
                            "line 1\r\n"
                            " 0 400 200 480 900 1\r\n"
                            "(0 1 )\r\n"
                            "<<<\r\n"
                            ">>>\r\n"
                            "set 1\r\n"
                            " 0 400 200 480 900 1\r\n"
                            "(0 )\r\n"
                            "<<<\r\n"
                            ">>>\r\n"
                            "frame1 1\r\n"
                            " 0 400 200 480 900 1\r\n"
                            "(0 )\r\n"
                            "<<<\r\n"
                            ">>>\r\n"
                            "frame2 1\r\n"
                            " 0 400 200 480 900 1 address\r\n"
                            "(0 )\r\n"
                            "<<<\r\n"
                            ">>>\r\n";

// Every block gets type 1, and the level's count becomes index + 1, so blocks of a level must be
// put in rising index order or the count shrinks and hides the later ones.
void Put(CLayout& layout, int level, int index, const Rect& rect, const QString& text = {}, std::vector<int> subs = {},
         QStringList labels = {})
{
    auto block = std::make_unique<CBlock>(index, rect.left, rect.top, rect.right, rect.bottom, 1);
    block->SetText(text);
    block->GetSubBlocks() = std::move(subs);
    block->SetLabels(labels);
    layout.SetBlock(level, index, std::move(block));
    layout.SetBlockCount(level, index + 1);
}

// Gives the same page as kExample: each rectangle here, times four, is the coordinate line there,
// written as top, left, bottom, right. For example Rect(50, 100, 150, 120) becomes "400 200 480
// 600".
void BuildExample(CLayout& layout)
{
    // A layout of the plain cuts, whose files carry no mark of their cuts.
    layout.SetRegionCuts(kCutsPlain);
    layout.SetFileName(QStringLiteral("D:\\scans\\memo.tif"));
    // Set in lower case; kExample holds "TIF", so the writer upper-cases the format.
    layout.SetImageFormat(QStringLiteral("tif"));
    layout.SetImageLength(3508);
    layout.SetImageWidth(2480);
    layout.SetResolution(300);
    layout.SetDocumentClass(QStringLiteral("letter"));
    layout.SetPageNumber(1);
    // Only the level 0 block 0 carries text, so only its "<<<" section holds a word, "Dear"
    // followed by ">>>".
    Put(layout, 0, 0, Rect(50, 100, 150, 120), QStringLiteral("Dear"));
    Put(layout, 0, 1, Rect(160, 100, 225, 120));
    Put(layout, 1, 0, Rect(50, 100, 225, 120), {}, {0, 1});
    Put(layout, 2, 0, Rect(50, 100, 225, 120), {}, {0});
    Put(layout, 3, 0, Rect(50, 100, 225, 120), {}, {0});
    // The label follows the type on the frame2 coordinate line, as " ... 900 1 address".
    Put(layout, 4, 0, Rect(50, 100, 225, 120), {}, {0}, {QStringLiteral("address")});
}

// Each test gets its own temporary folder, which QTemporaryDir removes with the fixture.
class LayoutFilesTest : public ::testing::Test {
protected:
    // Writing the same name again replaces the file, so a test that needs a second file passes
    // another name.
    QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("page.lay"))
    {
        const QString path = m_dir.filePath(name);
        WriteWholeFileBytes(path, bytes);
        return path;
    }
    QTemporaryDir m_dir;
};

}  // namespace

TEST_F(LayoutFilesTest, ExamplePageIsWrittenByteForByteAndReadsBackToTheSameBytes)
{
    CLayout layout;
    BuildExample(layout);
    // The comparison goes through std::string so that a failure prints both texts.
    ASSERT_EQ(FormatLayoutFile(layout, 1).toStdString(), kExample.toStdString());

    CLayout read;
    ASSERT_EQ(ReadLayFile(read, Write(kExample)), 1);
    EXPECT_EQ(read.GetImageFormat(), QStringLiteral("TIF"));
    EXPECT_EQ(read.GetFileName(), QStringLiteral("D:\\scans\\memo.tif"));
    EXPECT_EQ(read.GetBlock(0, 0)->GetRect(), Rect(50, 100, 150, 120));
    EXPECT_EQ(read.GetBlock(1, 0)->GetSubBlocks(), (std::vector<int>{0, 1}));
    EXPECT_EQ(read.GetBlock(4, 0)->GetLabelList(), QStringList{QStringLiteral("address")});
    EXPECT_FALSE(read.GetColumns().empty());  // sections and columns rebuilt
    // The rewrite must equal kExample byte for byte, so the page number is set as BuildExample set
    // it.
    read.SetPageNumber(1);
    EXPECT_EQ(FormatLayoutFile(read, 1), kExample);
}

// Covers leading spaces, a single ">", ">>>" inside a line, a line break inside the text,
// non-ASCII letters and the empty text.
TEST_F(LayoutFilesTest, TextsKeepLeadingBlanksAndAnyRunOfAngleBrackets)
{
    const QStringList texts = {QStringLiteral(" indented"),     QStringLiteral("ends in >"),
                               QStringLiteral("a >>> b"),       QStringLiteral("two\r\nlines"),
                               QStringLiteral("naïve ünïcode"), QString()};
    CLayout layout;
    layout.SetImageLength(400);
    layout.SetImageWidth(400);
    // Each block gets a rectangle of its own, 10 units apart, so no two blocks share coordinates.
    for (int i = 0; i < texts.size(); ++i) Put(layout, 0, i, Rect(i * 10, 0, i * 10 + 5, 5), texts[i]);
    CLayout read;
    ASSERT_EQ(ReadLayFile(read, Write(FormatLayoutFile(layout, 0))), 1);
    ASSERT_EQ(read.GetBlockCount(0), texts.size());
    for (int i = 0; i < texts.size(); ++i) EXPECT_EQ(read.GetBlock(0, i)->GetText(), texts[i]) << i;
}

TEST_F(LayoutFilesTest, WhatTheWriterCannotCarryBackIsRefused)
{
    CLayout layout;
    layout.SetImageLength(400);
    layout.SetImageWidth(400);
    // Labels may hold dots, and a text may hold ">>>" when it does not end a line.
    Put(layout, 0, 0, Rect(0, 0, 5, 5), QStringLiteral("fine >>> here"), {}, {"one", "x.y", "ok"});
    // Labels and texts that come back as they went.
    {
        CLayout read;
        ASSERT_EQ(ReadLayFile(read, Write(FormatLayoutFile(layout, 0))), 1);
        EXPECT_EQ(read.GetBlock(0, 0)->GetLabelList(), (QStringList{"one", "x.y", "ok"}));
        EXPECT_EQ(read.GetBlock(0, 0)->GetText(), "fine >>> here");
    }
    const struct {
        QStringList labels;
        QString text;
        QString fileName;
        const char* error;
    } cases[] = {
        {{"two words"}, {}, {}, "The label 'two words' of block 0 of level 0 cannot be written in a layout file."},
        {{"(x"}, {}, {}, "The label '(x' of block 0 of level 0 cannot be written in a layout file."},
        {{"x)"}, {}, {}, "The label 'x)' of block 0 of level 0 cannot be written in a layout file."},
        {{},
         "a>>>\r\nimageWidth 9\r\n",
         {},
         "The text of block 0 of level 0 holds \">>>\" at the end of a line: a layout file cannot carry it."},
        {{},
         "a>>>\nb",
         {},
         "The text of block 0 of level 0 holds \">>>\" at the end of a line: a layout file cannot carry it."},
        {{}, {}, "x.tif\r\nimageWidth 9", "The file name 'x.tif imageWidth 9' cannot be written in a layout file."},
    };
    for (const auto& c : cases) {
        CLayout bad;
        bad.SetFileName(c.fileName);
        Put(bad, 0, 0, Rect(0, 0, 5, 5), c.text, {}, c.labels);
        try {
            FormatLayoutFile(bad, 0);
            // Reached only when no FileError was thrown; the expected message names the case that
            // failed.
            ADD_FAILURE() << c.error;
        } catch (const FileError& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.error));
        }
    }
}

TEST_F(LayoutFilesTest, APageReadWithoutItsImageSizeIsWrittenSoThatItReadsAgain)
{
    const QByteArray file = "#header\r\n\r\nfileName x.tif\r\nresolution 300\r\npage 1\r\nframeLevel 1\r\n"
                            "block 1\r\n 0 0 0 20 20 1\r\n()\r\n<<<\r\n>>>\r\n";
    CLayout read;
    ASSERT_EQ(ReadLayFile(read, Write(file)), 1);
    EXPECT_EQ(read.GetImageLength(), 0);
    // The malformed-files test below refuses "imageLenght 0", so a zero size has to be left out
    // for the file to read again.
    const QByteArray written = FormatLayoutFile(read, 1);
    EXPECT_FALSE(written.contains("imageLenght")) << written.constData();
    EXPECT_FALSE(written.contains("imageWidth")) << written.constData();
    CLayout again;
    ASSERT_EQ(ReadLayFile(again, Write(written, "again.lay")), 1);
    // The second write must match the first, so leaving the size out does not drift from one round
    // trip to the next.
    EXPECT_EQ(FormatLayoutFile(again, 1), written);

    read.SetImageWidth(640);  // a size that is known is written
    EXPECT_TRUE(FormatLayoutFile(read, 1).contains("imageWidth 640\r\n"));
}

TEST_F(LayoutFilesTest, TokensAndTextsAtTheEdgesOfTheFile)
{
    QByteArray bytes = "  (0 1) abc(d \r\n x";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QStringList tokens;
    // Tokens are split at blanks and line ends. A "(" that starts a token stands alone, while ")"
    // and a "(" inside a word stay attached, giving "(", "0", "1)" and "abc(d".
    for (QString t = ReadLayoutToken(buffer); t != kEndLayout; t = ReadLayoutToken(buffer)) tokens << t;
    EXPECT_EQ(tokens, (QStringList{"(", "0", "1)", "abc(d", "x"}));
    // Once the buffer is used up, every further call keeps answering kEndLayout.
    EXPECT_EQ(ReadLayoutToken(buffer), kEndLayout);

    QByteArray unterminated = "\r\nno end>>";
    QBuffer textBuffer(&unterminated);
    textBuffer.open(QIODevice::ReadOnly);
    // A text that never reaches ">>>" reads as "Error", and ">>" alone does not close it.
    EXPECT_EQ(ReadLayoutText(textBuffer), QStringLiteral("Error"));
    QByteArray atEnd = "\n\nlast>>>";
    QBuffer endBuffer(&atEnd);
    endBuffer.open(QIODevice::ReadOnly);
    EXPECT_EQ(ReadLayoutText(endBuffer), QStringLiteral("last"));
}

TEST_F(LayoutFilesTest, MalformedFilesAnswerZeroWithoutCrashing)
{
    const QByteArray header = "#header\r\n\r\nfileName x.tif\r\nimageLenght 400\r\nimageWidth 400\r\n";
    // result is what ReadLayFile answers. Every case keeps an image length of 400, so the header
    // is read whatever goes wrong after it.
    struct Case {
        const char* name;
        QByteArray body;
        int result;
        int blocks;  // level 0 count afterwards
    };
    const Case cases[] = {
        {"well formed", "page 1\r\nframeLevel 1\r\nblock 1\r\n 0 0 0 8 8 1\r\n()\r\n<<<\r\n>>>\r\n", 1, 1},
        {"no page statement", "", 0, 0},
        {"level count 0", "page 1\r\nframeLevel 0\r\n", 1, 0},
        {"level count above 5", "page 1\r\nframeLevel 6\r\n", 0, 0},
        {"negative level count", "page 1\r\nframeLevel -1\r\n", 0, 0},
        {"negative block count", "page 1\r\nframeLevel 1\r\nblock -3\r\n", 0, 0},
        {"huge block count, file ends",
         "page 1\r\nframeLevel 1\r\nblock 2000000000\r\n 0 0 0 8 8 1\r\n()\r\n<<<\r\n>>>\r\n", 0, 1},
        {"id is not the position", "page 1\r\nframeLevel 1\r\nblock 1\r\n 7 0 0 8 8 1\r\n()\r\n<<<\r\n>>>\r\n", 0, 1},
        {"missing <<<", "page 1\r\nframeLevel 1\r\nblock 1\r\n 0 0 0 8 8 1\r\n()\r\nx\r\n>>>\r\n", 0, 1},
        {"ends inside a block", "page 1\r\nframeLevel 1\r\nblock 1\r\n 0 0 0 8", 0, 0},
        {"text without >>>", "page 1\r\nframeLevel 1\r\nblock 1\r\n 0 0 0 8 8 1\r\n()\r\n<<<\r\nopen", 0, 1},
        {"no frameLevel word", "page 1\r\nlevels 1\r\nblock 1\r\n 0 0 0 8 8 1\r\n()\r\n<<<\r\n>>>\r\n", 0, 1},
    };
    for (const Case& c : cases) {
        CLayout layout;
        EXPECT_EQ(ReadLayFile(layout, Write(header + c.body)), c.result) << c.name;
        EXPECT_EQ(layout.GetBlockCount(0), c.blocks) << c.name;
        EXPECT_EQ(layout.GetImageLength(), 400) << c.name;
    }

    // cases[7] and cases[10] are "id is not the position" and "text without >>>", so reordering
    // the table breaks these checks. A refused page still holds its block, with the id as read and
    // the text "Error".
    CLayout idMismatch;
    ReadLayFile(idMismatch, Write(header + cases[7].body));
    EXPECT_EQ(idMismatch.GetBlock(0, 0)->GetNumber(), 7);
    CLayout noEnd;
    ReadLayFile(noEnd, Write(header + cases[10].body));
    EXPECT_EQ(noEnd.GetBlock(0, 0)->GetText(), QStringLiteral("Error"));

    // Each size line is refused on its own, before any page is read.
    for (const char* size : {"imageLenght 0", "imageLenght 40000", "imageWidth -4"}) {
        CLayout layout;
        EXPECT_EQ(ReadLayFile(layout, Write(QByteArray(size) + "\r\npage 1\r\nframeLevel 0\r\n")), 0) << size;
    }
    CLayout missing;
    // A file that does not exist answers 0, like a damaged one.
    EXPECT_EQ(ReadLayFile(missing, m_dir.filePath("absent.lay")), 0);
}

TEST_F(LayoutFilesTest, CoordinatesLoseTheirRemainderAndSubBlocksAreKeptOnce)
{
    CLayout layout;
    // 402 / 4 and 403 / 4 both give 100, so writing back gives 400. The type is 2 and the labels
    // "a" and "b" follow it. The sub-block list "(0 0 )" names block 0 twice.
    ASSERT_EQ(ReadLayFile(layout, Write("imageLenght 800\r\nimageWidth 800\r\npage 1\r\nframeLevel 2\r\n"
                                        "block 1\r\n 0 402 8 600 403 2 a b\r\n()\r\n<<<\r\n>>>\r\n"
                                        "line 1\r\n 0 402 8 600 403 1\r\n(0 0 )\r\n<<<\r\n>>>\r\n")),
              1);
    EXPECT_EQ(layout.GetBlock(0, 0)->GetRect(), Rect(2, 100, 100, 150));
    EXPECT_EQ(layout.GetBlock(0, 0)->GetType(), 2);
    EXPECT_EQ(layout.GetBlock(0, 0)->GetLabelList(), (QStringList{"a", "b"}));
    EXPECT_EQ(layout.GetBlock(1, 0)->GetSubBlocks(), std::vector<int>{0});
    EXPECT_TRUE(FormatLayoutFile(layout, 0).contains(" 0 400 8 600 400 2 a b\r\n"))
        << FormatLayoutFile(layout, 0).toStdString();
}

TEST_F(LayoutFilesTest, UnknownStatementAsksWhetherToContinue)
{
    const QByteArray bytes = "imageLenght 400\r\nimageWidth 400\r\nbogus\r\npage 1\r\nframeLevel 0\r\n";
    for (const bool goOn : {true, false}) {
        QStringList asked;
        CLayout layout;
        // The question callback is asked once with the unknown word between "@" signs. Its answer
        // decides the result: 1 when it says go on, 0 when it says stop.
        EXPECT_EQ(ReadLayFile(layout, Write(bytes),
                              [&](const QString& question) {
                                  asked << question;
                                  return goOn;
                              }),
                  goOn ? 1 : 0);
        EXPECT_EQ(asked, QStringList{QStringLiteral("PARSER ERROR!\nUnknown Statement: @bogus@\nTry to continue?")});
    }
}

TEST_F(LayoutFilesTest, CorrectionFilesUseLfAndReadEitherLineEnd)
{
    CLayout layout;
    const QString path = m_dir.filePath("page.op");
    // An empty list of corrections answers 1 and creates no file.
    EXPECT_EQ(WriteOpFile(layout, path), 1);
    EXPECT_FALSE(QFile::exists(path));  // no operations, no file

    layout.AddCorrection(QStringLiteral("split(c_0_0_10_10) =. true"));
    layout.AddCorrection(QStringLiteral("group(s_0_0_5_5,s_5_0_10_5) =. true"));
    WriteOpFile(layout, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // One correction per line, each ended by LF alone, in the order they were added.
    EXPECT_EQ(file.readAll(), QByteArray("split(c_0_0_10_10) =. true\ngroup(s_0_0_5_5,s_5_0_10_5) =. true\n"));

    // Either line end is read, and leading blanks are dropped ("  two" gives "two"). In the second
    // input nothing after the empty line is kept, so "lost" is not read.
    for (const QByteArray& bytes : {QByteArray("one\r\n  two\r\nthree"), QByteArray("one\n  two\nthree\n\nlost\n")}) {
        CLayout read;
        EXPECT_EQ(ReadOpFile(read, Write(bytes, QStringLiteral("x.op"))), 1);
        EXPECT_EQ(read.GetCorrections(), (QStringList{"one", "two", "three"}));
    }
    CLayout none;
    // Unlike ReadLayFile, a missing correction file answers 1 and leaves the list empty.
    EXPECT_EQ(ReadOpFile(none, m_dir.filePath("absent.op")), 1);
    EXPECT_TRUE(none.GetCorrections().isEmpty());
}

// A page whose blocks lie outside the span of their column: the reader's analysis keeps within
// what it measured.
TEST_F(LayoutFilesTest, APageWithABlockInsideOutReadsWithoutHarm)
{
    const QString path = TestEnvironment::TestDataDir() + QStringLiteral("/layout/damaged/inside-out.lay");
    // The page is a stored file in the test data folder; without it the test stops here instead of
    // reading nothing.
    ASSERT_TRUE(QFile::exists(path)) << "missing fixture " << qPrintable(path);
    CLayout layout;
    EXPECT_EQ(ReadLayFile(layout, path), 1);
    EXPECT_FALSE(layout.GetColumns().empty());
}
