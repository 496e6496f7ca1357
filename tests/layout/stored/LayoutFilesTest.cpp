/*
 * Tests the round trip between a CLayout and its two file forms: FormatLayoutFile renders a layout
 * to bytes, ReadLayFile parses a file back and answers 1 or 0, and WriteOpFile and ReadOpFile
 * carry the list of correction operations. Layouts are built by hand with Put and BuildExample,
 * written into a per-test temporary directory through the fixture's Write, then read back and
 * compared by bytes, fields, thrown FileError texts or the FileFault that a failed read fills. The
 * FileFault holds the file line where reading stopped, 0 on success, and whether the file came
 * from a later version; FileFaultText turns it into the message shown to the user.
 */
#include "layout/stored/LayoutFiles.h"
#include "layout/model/Layout.h"
#include "layout/stored/LayoutRules.h"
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

// Adds one block at (level, index) with type 1, the given text, sub-block indices and labels. Each
// call sets the level's count to index + 1, so the last call on a level decides its count and
// blocks should be put in ascending index order.
void Put(CLayout& layout, int level, int index, const Rect& rect, const QString& text = {}, std::vector<int> subs = {},
         QStringList labels = {})
{
    // The trailing 1 is the block type, the last number of each block line in kExample; the file
    // line holds the id, then the coordinates times four in the order top, left, bottom, right:
    // Rect(50, 100, 150, 120) becomes " 0 400 200 480 600 1".
    auto block = std::make_unique<CBlock>(index, rect.left, rect.top, rect.right, rect.bottom, 1);
    block->SetText(text);
    block->GetSubBlocks() = std::move(subs);
    block->SetLabels(labels);
    layout.SetBlock(level, index, std::move(block));
    layout.SetBlockCount(level, index + 1);
}

// Builds the layout that kExample describes: two basic blocks on level 0, a line on level 1
// holding both, then one block each on levels 2 to 4 pointing at block 0 of the level below. Five
// levels give "frameLevel 5", named block, line, set, frame1 and frame2 in the file.
void BuildExample(CLayout& layout)
{
    // A layout of the plain cuts, whose files carry no mark of their cuts.
    layout.SetRegionCuts(kCutsPlain);
    layout.SetFileName(QStringLiteral("D:\\scans\\memo.tif"));
    // Given in lower case while kExample holds TIF, so the writer puts the format in upper case;
    // the reader keeps TIF as read.
    layout.SetImageFormat(QStringLiteral("tif"));
    layout.SetImageLength(3508);
    layout.SetImageWidth(2480);
    layout.SetResolution(300);
    layout.SetDocumentClass(QStringLiteral("letter"));
    layout.SetPageNumber(1);
    Put(layout, 0, 0, Rect(50, 100, 150, 120), QStringLiteral("Dear"));
    Put(layout, 0, 1, Rect(160, 100, 225, 120));
    Put(layout, 1, 0, Rect(50, 100, 225, 120), {}, {0, 1});
    Put(layout, 2, 0, Rect(50, 100, 225, 120), {}, {0});
    Put(layout, 3, 0, Rect(50, 100, 225, 120), {}, {0});
    // The label is written after the type on the frame2 block line: "... 900 1 address".
    Put(layout, 4, 0, Rect(50, 100, 225, 120), {}, {0}, {QStringLiteral("address")});
}

class LayoutFilesTest : public ::testing::Test {
protected:
    QString Write(const QByteArray& bytes, const QString& name = QStringLiteral("page.lay"))
    {
        // The path is fixed by the name, so a second Write with the same name overwrites the first
        // file.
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
    // The expected bytes use CRLF line ends throughout, so the writer must emit them exactly.
    ASSERT_EQ(FormatLayoutFile(layout, 1).toStdString(), kExample.toStdString());

    CLayout read;
    ASSERT_EQ(ReadLayFile(read, Write(kExample)), 1);
    EXPECT_EQ(read.GetImageFormat(), QStringLiteral("TIF"));
    EXPECT_EQ(read.GetFileName(), QStringLiteral("D:\\scans\\memo.tif"));
    EXPECT_EQ(read.GetBlock(0, 0)->GetRect(), Rect(50, 100, 150, 120));
    EXPECT_EQ(read.GetBlock(1, 0)->GetSubBlocks(), (std::vector<int>{0, 1}));
    EXPECT_EQ(read.GetBlock(4, 0)->GetLabelList(), QStringList{QStringLiteral("address")});
    EXPECT_FALSE(read.GetColumns().empty());  // sections and columns rebuilt
    // The page number is set again before the second write, so this comparison does not rest on
    // what the reader stores for it.
    read.SetPageNumber(1);
    EXPECT_EQ(FormatLayoutFile(read, 1), kExample);
}

TEST_F(LayoutFilesTest, TextsKeepLeadingBlanksAndAnyRunOfAngleBrackets)
{
    // Each of these shapes must survive: a leading blank, a final '>', ">>>" inside a line, a CRLF
    // inside the text, non-ASCII letters and an empty text.
    const QStringList texts = {QStringLiteral(" indented"),     QStringLiteral("ends in >"),
                               QStringLiteral("a >>> b"),       QStringLiteral("two\r\nlines"),
                               QStringLiteral("naïve ünïcode"), QString()};
    CLayout layout;
    layout.SetImageLength(400);
    layout.SetImageWidth(400);
    // Each block gets its own small rectangle ten pixels to the right of the last, inside the 400
    // x 400 page.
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
    // "x.y" is an accepted label, and ">>>" followed by more text on the same line is an accepted
    // text.
    Put(layout, 0, 0, Rect(0, 0, 5, 5), QStringLiteral("fine >>> here"), {}, {"one", "x.y", "ok"});
    // Labels and texts that come back as they went.
    {
        CLayout read;
        ASSERT_EQ(ReadLayFile(read, Write(FormatLayoutFile(layout, 0))), 1);
        EXPECT_EQ(read.GetBlock(0, 0)->GetLabelList(), (QStringList{"one", "x.y", "ok"}));
        EXPECT_EQ(read.GetBlock(0, 0)->GetText(), "fine >>> here");
    }
    // Each case makes FormatLayoutFile throw FileError with exactly this text; the file name's
    // CRLF shows as one space in its message, 'x.tif imageWidth 9'.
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
        // Reaching ADD_FAILURE means nothing was thrown; the expected message then names the case.
        try {
            FormatLayoutFile(bad, 0);
            ADD_FAILURE() << c.error;
        } catch (const FileError& e) {
            EXPECT_EQ(e.text(), QString::fromUtf8(c.error));
        }
    }
}

TEST_F(LayoutFilesTest, APageReadWithoutItsImageSizeIsWrittenSoThatItReadsAgain)
{
    // A file with no imageLenght or imageWidth lines; the reader leaves the image length at 0.
    const QByteArray file = "#header\r\n\r\nfileName x.tif\r\nresolution 300\r\npage 1\r\nframeLevel 1\r\n"
                            "block 1\r\n 0 0 0 20 20 1\r\n()\r\n<<<\r\n>>>\r\n";
    CLayout read;
    ASSERT_EQ(ReadLayFile(read, Write(file)), 1);
    EXPECT_EQ(read.GetImageLength(), 0);
    // A size of 0 must not be written as such, or the file would not read again; the checks below
    // confirm that neither line appears and that a second read writes identical bytes.
    const QByteArray written = FormatLayoutFile(read, 1);
    EXPECT_FALSE(written.contains("imageLenght")) << written.constData();
    EXPECT_FALSE(written.contains("imageWidth")) << written.constData();
    CLayout again;
    ASSERT_EQ(ReadLayFile(again, Write(written, "again.lay")), 1);
    EXPECT_EQ(FormatLayoutFile(again, 1), written);

    read.SetImageWidth(640);  // a size that is known is written
    EXPECT_TRUE(FormatLayoutFile(read, 1).contains("imageWidth 640\r\n"));
}

TEST_F(LayoutFilesTest, TokensAndTextsAtTheEdgesOfTheFile)
{
    // Tokens split on blanks and line ends; a leading '(' is split off as its own token, but a ')'
    // at the end of "1)" and a '(' inside "abc(d" stay in their tokens.
    QByteArray bytes = "  (0 1) abc(d \r\n x";
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QStringList tokens;
    for (QString t = ReadLayoutToken(buffer); t != kEndLayout; t = ReadLayoutToken(buffer)) tokens << t;
    EXPECT_EQ(tokens, (QStringList{"(", "0", "1)", "abc(d", "x"}));
    // The end marker is returned again on every later call, not just once.
    EXPECT_EQ(ReadLayoutToken(buffer), kEndLayout);

    QByteArray unterminated = "\r\nno end>>";
    QBuffer textBuffer(&unterminated);
    textBuffer.open(QIODevice::ReadOnly);
    // A text without the closing ">>>" before the buffer ends comes back as the word Error.
    EXPECT_EQ(ReadLayoutText(textBuffer), QStringLiteral("Error"));
    QByteArray atEnd = "\n\nlast>>>";
    QBuffer endBuffer(&atEnd);
    endBuffer.open(QIODevice::ReadOnly);
    // Line ends before the text are not part of it, and a text may end the buffer right after
    // ">>>".
    EXPECT_EQ(ReadLayoutText(endBuffer), QStringLiteral("last"));
}

TEST_F(LayoutFilesTest, MalformedFilesAnswerZeroWithoutCrashing)
{
    const QByteArray header = "#header\r\n\r\nfileName x.tif\r\nimageLenght 400\r\nimageWidth 400\r\n";
    struct Case {
        const char* name;
        QByteArray body;
        int result;
        int blocks;  // level 0 count afterwards
        int line;    // of the fault; the header takes lines 1 to 5
    };
    const Case cases[] = {
        {"well formed", "page 1\r\nframeLevel 1\r\nblock 1\r\n 0 0 0 8 8 1\r\n()\r\n<<<\r\n>>>\r\n", 1, 1, 0},
        {"no page statement", "", 0, 0, 5},
        {"level count 0", "page 1\r\nframeLevel 0\r\n", 1, 0, 0},
        {"level count above 5", "page 1\r\nframeLevel 6\r\n", 0, 0, 7},
        {"negative level count", "page 1\r\nframeLevel -1\r\n", 0, 0, 7},
        {"negative block count", "page 1\r\nframeLevel 1\r\nblock -3\r\n", 0, 0, 8},
        {"huge block count, file ends",
         "page 1\r\nframeLevel 1\r\nblock 2000000000\r\n 0 0 0 8 8 1\r\n()\r\n<<<\r\n>>>\r\n", 0, 1, 12},
        {"id is not the position", "page 1\r\nframeLevel 1\r\nblock 1\r\n 7 0 0 8 8 1\r\n()\r\n<<<\r\n>>>\r\n", 0, 1,
         9},
        {"missing <<<", "page 1\r\nframeLevel 1\r\nblock 1\r\n 0 0 0 8 8 1\r\n()\r\nx\r\n>>>\r\n", 0, 1, 11},
        {"ends inside a block", "page 1\r\nframeLevel 1\r\nblock 1\r\n 0 0 0 8", 0, 0, 9},
        {"text without >>>", "page 1\r\nframeLevel 1\r\nblock 1\r\n 0 0 0 8 8 1\r\n()\r\n<<<\r\nopen", 0, 1, 12},
        {"no frameLevel word", "page 1\r\nlevels 1\r\nblock 1\r\n 0 0 0 8 8 1\r\n()\r\n<<<\r\n>>>\r\n", 0, 1, 7},
        {"LF line ends", "page 1\nframeLevel 1\nblock 1\n 7 0 0 8 8 1\n()\n<<<\n>>>\n", 0, 1, 9},
    };
    for (const Case& c : cases) {
        CLayout layout;
        // Primed with values no outcome gives, so every read must overwrite both fields.
        FileFault fault{-1, true};
        EXPECT_EQ(ReadLayFile(layout, Write(header + c.body), {}, &fault), c.result) << c.name;
        EXPECT_EQ(layout.GetBlockCount(0), c.blocks) << c.name;
        // The header's size is kept even when the body is refused.
        EXPECT_EQ(layout.GetImageLength(), 400) << c.name;
        EXPECT_EQ(fault.line, c.line) << c.name;
        EXPECT_FALSE(fault.laterVersion) << c.name;
    }

    // Refers to the case table by position: cases[7] is "id is not the position" and cases[10] is
    // "text without >>>", so reordering the table breaks these checks.
    CLayout idMismatch;
    ReadLayFile(idMismatch, Write(header + cases[7].body));
    // The mismatched block is stored with the id read, 7, not with its position 0.
    EXPECT_EQ(idMismatch.GetBlock(0, 0)->GetNumber(), 7);
    CLayout noEnd;
    ReadLayFile(noEnd, Write(header + cases[10].body));
    EXPECT_EQ(noEnd.GetBlock(0, 0)->GetText(), QStringLiteral("Error"));

    // Sizes of 0, above the largest image (32767, see the later test) or negative are refused at
    // their own line, the file's first.
    for (const char* size : {"imageLenght 0", "imageLenght 40000", "imageWidth -4"}) {
        CLayout layout;
        FileFault fault;
        EXPECT_EQ(ReadLayFile(layout, Write(QByteArray(size) + "\r\npage 1\r\nframeLevel 0\r\n"), {}, &fault), 0)
            << size;
        EXPECT_EQ(fault.line, 1) << size;
    }
    CLayout missing;
    FileFault fault{7, true};
    EXPECT_EQ(ReadLayFile(missing, m_dir.filePath("absent.lay"), {}, &fault), 0);
    EXPECT_EQ(fault.line, 0);
    EXPECT_FALSE(fault.laterVersion);
}

TEST_F(LayoutFilesTest, CoordinatesLoseTheirRemainderAndSubBlocksAreKeptOnce)
{
    CLayout layout;
    // "402 8 600 403" divide by four with the remainder dropped: top 100, left 2, bottom 150,
    // right 100; the 2 after them is the type, and "a b" are two labels.
    ASSERT_EQ(ReadLayFile(layout, Write("imageLenght 800\r\nimageWidth 800\r\npage 1\r\nframeLevel 2\r\n"
                                        "block 1\r\n 0 402 8 600 403 2 a b\r\n()\r\n<<<\r\n>>>\r\n"
                                        "line 1\r\n 0 402 8 600 403 1\r\n(0 0 )\r\n<<<\r\n>>>\r\n")),
              1);
    EXPECT_EQ(layout.GetBlock(0, 0)->GetRect(), Rect(2, 100, 100, 150));
    EXPECT_EQ(layout.GetBlock(0, 0)->GetType(), 2);
    EXPECT_EQ(layout.GetBlock(0, 0)->GetLabelList(), (QStringList{"a", "b"}));
    // The sub-block list "(0 0 )" keeps block 0 only once.
    EXPECT_EQ(layout.GetBlock(1, 0)->GetSubBlocks(), std::vector<int>{0});
    // Written back, the lost remainders show: 402 and 403 both become 400.
    EXPECT_TRUE(FormatLayoutFile(layout, 0).contains(" 0 400 8 600 400 2 a b\r\n"))
        << FormatLayoutFile(layout, 0).toStdString();
}

TEST_F(LayoutFilesTest, UnknownStatementAsksWhetherToContinue)
{
    const QByteArray bytes = "imageLenght 400\r\nimageWidth 400\r\nbogus\r\npage 1\r\nframeLevel 0\r\n";
    for (const bool goOn : {true, false}) {
        QStringList asked;
        CLayout layout;
        // The callback gets the question and its answer decides: true skips the statement and
        // reads on to 1, false stops with 0.
        EXPECT_EQ(ReadLayFile(layout, Write(bytes),
                              [&](const QString& question) {
                                  asked << question;
                                  return goOn;
                              }),
                  goOn ? 1 : 0);
        EXPECT_EQ(asked, QStringList{QStringLiteral("PARSER ERROR!\nUnknown Statement: @bogus@\nTry to continue?")});
        if (!goOn) {
            FileFault fault;
            ReadLayFile(
                layout, Write(bytes), [](const QString&) { return false; }, &fault);
            // The fault names the unknown statement's own line, the third.
            EXPECT_EQ(fault.line, 3);
        }
    }
}

TEST_F(LayoutFilesTest, CorrectionFilesUseLfAndReadEitherLineEnd)
{
    CLayout layout;
    const QString path = m_dir.filePath("page.op");
    // With no operations the writer still answers 1 but creates no file.
    EXPECT_EQ(WriteOpFile(layout, path), 1);
    EXPECT_FALSE(QFile::exists(path));  // no operations, no file

    layout.AddCorrection(QStringLiteral("split(c_0_0_10_10) =. true"));
    layout.AddCorrection(QStringLiteral("group(s_0_0_5_5,s_5_0_10_5) =. true"));
    WriteOpFile(layout, path);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Each operation is followed by a single LF, the last one included.
    EXPECT_EQ(file.readAll(), QByteArray("split(c_0_0_10_10) =. true\ngroup(s_0_0_5_5,s_5_0_10_5) =. true\n"));

    const QStringList operations = {"split(c_0_0_10_10) =. vertical", "split(s_1_2_3_4) =. horizontal",
                                    "group(c_0_0_5_5,c_5_0_10_5) =. true"};
    // The first form mixes CRLF, leading blanks and a last line without an end; the second uses LF
    // and has an empty line before "lost". Both give the same three operations, so leading blanks
    // are dropped and nothing after an empty line is read.
    for (const QByteArray& bytes : {QByteArray("split(c_0_0_10_10) =. vertical\r\n  split(s_1_2_3_4) =. horizontal\r\n"
                                               "group(c_0_0_5_5,c_5_0_10_5) =. true"),
                                    QByteArray("split(c_0_0_10_10) =. vertical\n  split(s_1_2_3_4) =. horizontal\n"
                                               "group(c_0_0_5_5,c_5_0_10_5) =. true\n\nlost\n")}) {
        CLayout read;
        EXPECT_EQ(ReadOpFile(read, Write(bytes, QStringLiteral("x.op"))), 1);
        EXPECT_EQ(read.GetCorrections(), operations);
    }
    CLayout none;
    // A missing correction file is not an error: 1 with no operations.
    EXPECT_EQ(ReadOpFile(none, m_dir.filePath("absent.op")), 1);
    EXPECT_TRUE(none.GetCorrections().isEmpty());
}

// A page with a block inside out, whose edges fell outside its column's span in the
// analysis, is refused at the block's line before any analysis runs.
TEST_F(LayoutFilesTest, APageWithABlockInsideOutIsRefusedBeforeAnyAnalysis)
{
    const QString path = TestEnvironment::TestDataDir() + QStringLiteral("/layout/damaged/inside-out.lay");
    ASSERT_TRUE(QFile::exists(path)) << "missing fixture " << qPrintable(path);
    CLayout layout;
    FileFault fault;
    EXPECT_EQ(ReadLayFile(layout, path, {}, &fault), 0);
    // The fault lands on the damaged block's line, and no columns were built, so no analysis ran.
    EXPECT_EQ(fault.line, 68);
    EXPECT_TRUE(layout.GetColumns().empty());
    // FileFaultText puts the file name and line on the second line of the message.
    EXPECT_EQ(FileFaultText(QStringLiteral("inside-out.lay"), fault),
              QStringLiteral("Bad layout information!\ninside-out.lay, line 68"));
}

// Blocks are checked against the page the header gives (800 x 400 pixels: 201 columns and
// 101 rows of layout units), wherever its lines stand; a file without the image's size
// against the largest image a file can give (32767 pixels: 8192 units).
TEST_F(LayoutFilesTest, BlocksOffTheirPageAreRefusedAtTheirLine)
{
    const auto page = [](const QByteArray& size, const QByteArray& second) {
        return size +
               "page 1\r\nframeLevel 2\r\nblock 1\r\n 0 40 40 80 400 1\r\n()\r\n<<<\r\n>>>\r\n"
               "line 1\r\n" +
               second + "\r\n(0 )\r\n<<<\r\n>>>\r\n";
    };
    const QByteArray size = "imageLenght 400\r\nimageWidth 800\r\n";
    const struct {
        const char* name;
        QByteArray file;
        int result;
    } cases[] = {
        {"on the page", page(size, " 0 40 40 80 400 1"), 1},
        {"right and bottom on the page's last unit", page(size, " 0 0 0 404 804 1"), 1},
        {"inside out across", page(size, " 0 40 400 80 40 1"), 0},
        {"inside out down", page(size, " 0 80 40 40 400 1"), 0},
        {"negative", page(size, " 0 40 -8 80 400 1"), 0},
        {"99,999,999 wide", page(size, " 0 40 40 80 99999999 1"), 0},
        {"a unit beyond the page's right", page(size, " 0 40 40 80 808 1"), 0},
        {"a unit below the page", page(size, " 0 40 40 408 400 1"), 0},
        {"the size given after the blocks", page({}, " 0 40 40 80 808 1") + size, 0},
        {"no size, within the largest image", page({}, " 0 40 40 80 32767 1"), 1},
        {"no size, beyond the largest image", page({}, " 0 40 40 80 32772 1"), 0},
    };
    for (const auto& c : cases) {
        CLayout layout;
        FileFault fault;
        EXPECT_EQ(ReadLayFile(layout, Write(c.file), {}, &fault), c.result) << c.name;
        // The second block's line, after the two lines of the size where they come first.
        EXPECT_EQ(fault.line, c.result ? 0 : (c.file.startsWith("image") ? 11 : 9)) << c.name;
        if (c.result == 0) {
            // A refused page leaves no columns, so sections and columns are only rebuilt after
            // every check has passed.
            EXPECT_TRUE(layout.GetColumns().empty()) << c.name;
        }
    }
}

// A mark of region cuts that no version of the rules has refuses the file; one above the
// newest says the layout comes from a later version.
TEST_F(LayoutFilesTest, AMarkTheRulesDoNotKnowIsRefused)
{
    const QByteArray body = "page 1\r\nframeLevel 1\r\nblock 1\r\n 0 0 0 8 8 1\r\n()\r\n<<<\r\n>>>\r\n";
    const struct {
        QByteArray mark;
        int result;
        bool later;
    } cases[] = {
        {QByteArray::number(StoredRules::NewestMark()), 1, false},
        {"1", 1, false},
        {QByteArray::number(StoredRules::NewestMark() + 1), 0, true},
        {"99999999999", 0, true},
        {"0", 0, false},
        {"-3", 0, false},
        {"many", 0, false},
    };
    for (const auto& c : cases) {
        CLayout layout;
        FileFault fault;
        const QString path = Write("imageLenght 400\r\nimageWidth 400\r\nregionCuts " + c.mark + "\r\n" + body);
        EXPECT_EQ(ReadLayFile(layout, path, {}, &fault), c.result) << c.mark.constData();
        // The regionCuts statement is the third line, after the two size lines.
        EXPECT_EQ(fault.line, c.result ? 0 : 3) << c.mark.constData();
        EXPECT_EQ(fault.laterVersion, c.later) << c.mark.constData();
        if (c.result) {
            EXPECT_EQ(layout.GetRegionCuts(), c.mark.toInt());
        }
    }
    // A fault with laterVersion set adds a third sentence to the message.
    FileFault later{3, true};
    EXPECT_EQ(FileFaultText(QStringLiteral("memo.lay"), later),
              QStringLiteral("Bad layout information!\nmemo.lay, line 3\n"
                             "The layout was made by a later version of the program."));
}

// A correction file holding anything but operations' texts naming regions of the page, a line
// cut short included, is refused at that line, and none of its operations is kept.
TEST_F(LayoutFilesTest, CorrectionFilesOfOtherTextsOrRegionsOffThePageAreRefused)
{
    // The region 201 x 101 units wide is accepted on the 800 x 400 page set below, while 202 in
    // the "beyond the page" case is refused.
    const QByteArray first = "split(c_0_0_201_101) =. vertical\n";
    const struct {
        const char* name;
        QByteArray second;
        int result;
    } cases[] = {
        {"every form", "split(s_0_0_10_10) =. horizontal\ngroup(s_0_0_5_5,s_5_0_10_5) =. true\n", 1},
        {"cut short", "group(c_0_0_5_5,c_5_0_10_5) =. tr", 0},
        {"cut in a name", "split(c_0_0_10", 0},
        {"garbage", "\x01\xff(c_0_0_1_1) =. vertical\n", 0},
        {"a value of another operation", "split(c_0_0_10_10) =. true\n", 0},
        {"a group of two kinds", "group(c_0_0_5_5,s_5_0_10_5) =. true\n", 0},
        {"blanks inside", "split( c_0_0_10_10) =. vertical\n", 0},
        {"a negative number", "split(c_0_-4_10_10) =. vertical\n", 0},
        {"a region inside out", "split(s_10_0_0_10) =. vertical\n", 0},
        {"a region beyond the page", "split(s_0_0_202_10) =. vertical\n", 0},
        {"99,999,999 wide", "split(s_0_0_99999999_10) =. vertical\n", 0},
    };
    for (const auto& c : cases) {
        CLayout layout;
        // The page's size must be known before reading, since each region named in the file is
        // checked against it.
        layout.SetImageLength(400);
        layout.SetImageWidth(800);
        FileFault fault;
        EXPECT_EQ(ReadOpFile(layout, Write(first + c.second, QStringLiteral("x.op")), &fault), c.result) << c.name;
        EXPECT_EQ(fault.line, c.result ? 0 : 2) << c.name;
        // A refused file keeps none of its operations, not even the valid first one; an accepted
        // one keeps all three.
        EXPECT_EQ(layout.GetCorrections().size(), c.result ? 3 : 0) << c.name;
    }
}
