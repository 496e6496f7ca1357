// The whole Analyze Layout chain on a real page, as a user drives it: open the page,
// Analyze Layout, accept the proposed thresholds; the user's decision tree classifies.
#include "tests/classifier/BlockFixtures.h"
#include "tests/shell/ShellFixture.h"
#include "tests/store/ModalScript.h"

#include "layout/dialogs/SpreadFactorDlg.h"
#include "layout/model/Layout.h"
#include "shell/CommandIds.h"
#include "shell/TiffView.h"

#include <QFile>

namespace {

class RealPageChain : public ShellFixture {};

TEST_F(RealPageChain, AnalyzeLayoutGivesAFiveLevelLayoutShownOverThePage)
{
    // A copy in the test's own folder, outside the installation, as a user's scan lies.
    const QString source = TestEnvironment::RealPagesDir() + "/unlv/8087_054.3B.tif";
    ASSERT_TRUE(QFile::exists(source)) << "missing fixture " << source.toStdString();
    const QString page = driveRoot() + "/8087_054.3B.tif";
    ASSERT_TRUE(QFile::copy(source, page));
    ASSERT_NO_FATAL_FAILURE(blocktest::InstallUserTree("root", driveRoot()));
    ASSERT_TRUE(Start("root", "s3cret", {page}));
    ASSERT_EQ(Doc().Page().IsImageLoaded(), 1);
    m_prompt.Clear();

    ModalScript script;
    script.Then([](QDialog& d) { ModalScript::Click(d, CSpreadFactorDlg::kIdOk); });
    ASSERT_TRUE(Commands().Run(Cmd::AnalyzeLayout));
    EXPECT_EQ(script.seen(), QStringList({CSpreadFactorDlg::kIdDialog}));
    EXPECT_EQ(script.unexpected(), 0);
    EXPECT_FALSE(m_prompt.texts().contains("Physical types of document blocks are not classified"));

    ASSERT_EQ(Doc().Page().IsLayoutPresent(), 1) << m_prompt.texts().join("|").toStdString();
    const CLayout& layout = *Doc().Page().Layout();
    for (int level = 0; level < 5; ++level) EXPECT_GT(layout.GetBlockCount(level), 0) << level;
    EXPECT_FALSE(layout.GetSections().empty());
    EXPECT_FALSE(layout.GetColumns().empty());
    int typed = 0;
    for (int i = 0; i < layout.GetBlockCount(0); ++i) typed += layout.GetBlock(0, i)->GetType() != 0;
    EXPECT_EQ(typed, layout.GetBlockCount(0));
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::Layout);
    // The page's block description goes to the user's Doc folder, not beside the scan.
    EXPECT_TRUE(QFile::exists(Paths::UserDocDir("root") + "/8087_054.3B.dat"));
    EXPECT_FALSE(QFile::exists(driveRoot() + "/8087_054.3B.dat"));

    // Background: the layout over the page image.
    ASSERT_TRUE(Commands().Run(Cmd::ViewBackground));
    EXPECT_EQ(Doc().GetViewMode(), ViewMode::LayoutOverImage);
    EXPECT_NE(qobject_cast<CTiffView*>(Frame().centralWidget()), nullptr);
    EXPECT_TRUE(Enabled(Cmd::SaveLayout));
}

}  // namespace
