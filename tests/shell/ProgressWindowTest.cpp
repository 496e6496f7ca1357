/*
 * Checks CProgressWindow's behaviour. Its caption follows the step percentage, and an empty range
 * leaves the title as given. Text longer than 511 characters is cut. While a window exists, a long
 * operation counts as running, and once shown it is the active modal widget.
 */
#include "shell/ProgressWindow.h"

#include <QApplication>
#include <QWindow>
#include <gtest/gtest.h>

namespace {

TEST(ProgressWindow, CaptionFollowsThePercentage)
{
    CProgressWindow progress;
    EXPECT_FALSE(progress.isVisible());
    EXPECT_EQ(progress.windowTitle(), "Progress");
    progress.SetRange(0, 3, 1);
    QStringList captions;
    for (int i = 0; i < 4; ++i) {
        progress.StepIt();
        captions << progress.windowTitle();
    }
    // With the range 0 to 3 and step 1, each StepIt adds one. 1 of 3 gives 33 and 2 of 3 gives 66,
    // so the percentage is cut, not rounded. The caption goes on past 100 to 133 at position 4.
    EXPECT_EQ(captions, QStringList({"Progress [33%]", "Progress [66%]", "Progress [100%]", "Progress [133%]"}));
    // The bar itself stops at its end.
    EXPECT_EQ(progress.BarValue(), 3);
    EXPECT_EQ(progress.GetPos(), 4);
}

TEST(ProgressWindow, EmptyRangeKeepsTheTitle)
{
    CProgressWindow progress(nullptr, "Analysis");
    progress.SetRange(5, 5, 1);
    progress.StepIt();
    progress.StepIt();
    EXPECT_EQ(progress.windowTitle(), "Analysis");
    EXPECT_EQ(progress.SetPos(0), 5);  // previous bar position
}

TEST(ProgressWindow, TextIsCutTo511Characters)
{
    CProgressWindow progress;
    progress.SetText(QString(600, QLatin1Char('x')));
    EXPECT_EQ(progress.Text().size(), 511);
    progress.SetText("Global analysis");
    EXPECT_EQ(progress.Text(), "Global analysis");
}

TEST(ProgressWindow, ShownItKeepsInputFromOtherWindows)
{
    QWidget other;
    other.show();
    EXPECT_FALSE(IsLongOperationRunning());
    {
        // The long-operation flag follows the window's lifetime: it is set on construction and
        // cleared when the scope's end destroys the window.
        CProgressWindow progress(&other);
        EXPECT_TRUE(IsLongOperationRunning());
        progress.show();
        // Events are pumped so the show takes effect before the active modal widget is asked for.
        QApplication::processEvents();
        EXPECT_EQ(QApplication::activeModalWidget(), &progress);
        EXPECT_TRUE(progress.isModal());
    }
    EXPECT_FALSE(IsLongOperationRunning());
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

}  // namespace
