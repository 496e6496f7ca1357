// A user's round of teaching the correction of sections and columns: pages of a stored
// document corrected by hand and saved, their training examples written as a learning task
// writes them, rules learnt by the real learner and stored as the user's, and then Analyze
// Layout on a new page, where the real recogniser applies them.
#include "layout/dialogs/SpreadFactorDlg.h"
#include "layout/image/PageImage.h"
#include "layout/model/Layout.h"
#include "pipeline/PageAnalysis.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "relational/CorrectionByRules.h"
#include "relational/PageExamples.h"
#include "shell/CommandIds.h"
#include "shell/CommandTable.h"
#include "shell/MainFrame.h"
#include "shell/VeltraApp.h"
#include "shell/VeltraManager.h"
#include "store/DocumentRecords.h"
#include "store/LayoutDatabase.h"
#include "store/UtenteSet.h"
#include "tests/common/TestDatabase.h"
#include "tests/shell/ScriptedStartup.h"
#include "tests/shell/TestTypers.h"
#include "tests/store/ModalScript.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// A page of text: a title line across the top, then `columns` columns of text lines, which
// the global analysis leaves in one section under the title's. Each variant moves and
// resizes them a little.
QImage ColumnsPage(int variant, int columns = 2)
{
    const int width = 2400, height = 3300;
    QImage image(width, height, QImage::Format_Mono);
    image.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
    image.fill(1);
    auto ink = [&](int left, int top, int right, int bottom) {
        for (int y = top; y < bottom && y < height; ++y)
            for (int x = left; x < right && x < width; ++x) image.setPixel(x, y, 0);
    };
    auto line = [&](int left, int right, int top) {
        for (int x = left; x + 70 <= right; x += 100) {
            for (int s = x; s < x + 70; s += 10) ink(s, top, s + 4, top + 24);
            ink(x, top + 10, x + 70, top + 13);
        }
    };
    line(200, 2200 - variant * 40, 200 + variant * 20);
    const int gutter = 160 + variant * 20;
    const int columnWidth = (2000 - gutter * (columns - 1)) / columns;
    for (int c = 0; c < columns; ++c) {
        const int left = 200 + c * (columnWidth + gutter);
        for (int l = 0; l < 25 + variant; ++l) line(left, left + columnWidth, 500 + variant * 20 + l * 80);
    }
    return image;
}

class CorrectionLearning : public TestEnvironment::TestDatabase {
protected:
    void TearDown() override
    {
        m_app.reset();
        TestDatabase::TearDown();
    }
    void Start()
    {
        ASSERT_TRUE(QDir().mkpath(Paths::UserDocDir(kLogin)));
        m_app = std::make_unique<CVeltraApp>();
        m_app->SetStartupHooks(ScriptedStartup(kLogin));
        ASSERT_TRUE(m_app->InitInstance({}));
        DocumentDialogs dialogs;
        dialogs.openOwn = [this](const QString& login) -> std::optional<ChosenDocument> {
            return ChosenDocument{kDocument, login, m_pages, false};
        };
        Doc().SetDocumentDialogs(dialogs);
        Doc().AnalysisCommands().SetBlockTyper(shelltest::AllText());
    }
    CVeltraManager& Doc() { return *m_app->GetDocument(); }
    CCommandTable& Commands() { return m_app->GetMainFrame()->Commands(); }

    void Analyze()
    {
        ModalScript script;
        script.Then([](QDialog& d) { ModalScript::Click(d, CSpreadFactorDlg::kIdOk); });
        ASSERT_TRUE(Commands().Run(Cmd::AnalyzeLayout));
    }

    // The page's sections and columns by name.
    static QStringList Regions(const CLayout& layout)
    {
        QStringList names;
        for (const auto& column : layout.GetColumns()) names << "c" + column->GetName();
        for (const auto& section : layout.GetSections()) names << "s" + section->GetName();
        return names;
    }
    // The section that holds the text columns: the tallest.
    static QString BodySection(const CLayout& layout)
    {
        const CSection* body = nullptr;
        for (const auto& section : layout.GetSections())
            if (!body || section->GetRect().Height() > body->GetRect().Height()) body = section.get();
        return body ? body->GetName() : QString();
    }

    static inline const QString kLogin = QStringLiteral("anna");
    static inline const QString kDocument = QStringLiteral("columns");
    QStringList m_pages;
    ScopedScriptedPrompt m_prompt;
    std::unique_ptr<CVeltraApp> m_app;
};

}  // namespace

TEST_F(CorrectionLearning, SplitsMadeByHandAreLearntAndMadeByTheRulesOnANewPage)
{
    constexpr int kPages = 3;
    CUtenteSet().AddUser(kLogin, "pw", "U", ":\\Veltra\\Users");
    for (const QString& folder : {Paths::UserLayoutDir(kLogin), Paths::RecogDir(), Paths::LearnerDir()})
        ASSERT_TRUE(QDir().mkpath(folder));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRA_RECOG_EXECUTABLE), Paths::RecogExecutable()));
    CDocumentoSet(db()).AddDocument(kLogin, kDocument, kPages);
    for (int i = 1; i <= kPages; ++i) {
        const QString path = driveRoot() + QStringLiteral("/columns%1.png").arg(i);
        ASSERT_TRUE(ColumnsPage(i - 1).save(path, "PNG"));
        m_pages.append(path);
        CPaginaSet(db()).AddPage(kLogin, kDocument, path, i);
        CImmaginePaginaSet(db()).AddImage(path, 0, 0, 0, QString(), path);
    }
    Start();

    // Each page is analysed (the user has no rules yet), its text columns split apart by
    // hand in the correction mode, and the layout saved.
    ASSERT_TRUE(Commands().Run(Cmd::FileOpen));
    QStringList splits;
    for (int i = 1; i <= kPages; ++i) {
        if (i > 1) {
            ASSERT_TRUE(Commands().Run(Cmd::NextPage));
        }
        ASSERT_EQ(Doc().Navigation().GetCurrentPageIndex() + 1, i) << m_prompt.texts().join('|').toStdString();
        Analyze();
        ASSERT_NE(Doc().Page().Layout(), nullptr);
        ASSERT_EQ(Doc().Page().Layout()->GetSections().size(), 2u)
            << Regions(*Doc().Page().Layout()).join(' ').toStdString();
        ASSERT_TRUE(Commands().Run(Cmd::CorrectGlobalAnalysis));
        splits << "split(s" + BodySection(*Doc().Page().Layout()) + ") =. vertical";
        Doc().AddCorrection(splits.last());
        ASSERT_EQ(Doc().Page().Layout()->GetSections().size(), 3u) << "the split cuts the two text columns apart";
        m_prompt.Queue(PromptAnswer::Yes);
        Doc().Correction().End();
        ASSERT_TRUE(Commands().Run(Cmd::SaveLayout));
        ASSERT_EQ(Doc().Page().LayoutModified(), 0);
    }
    EXPECT_EQ(m_prompt.texts().count("Correct Global Analysis Rules not found into Data Base"), 0);

    // The training examples of the stored pages, as a learning task writes them.
    for (int i = 1; i <= kPages; ++i) {
        CLayout stored;
        stored.SetUserName(kLogin);
        stored.SetDocumentName(kDocument);
        stored.SetPageNumber(i);
        stored.SetPageCount(kPages);
        ASSERT_EQ(CLayoutStore(db()).Load(stored), 1);
        ASSERT_EQ(stored.GetCorrections(), QStringList{splits[i - 1]});
        const QString name = QStringLiteral("%1_%2-%3").arg(kDocument).arg(i).arg(kPages);
        EXPECT_EQ(PageExamples::WriteCorrectGlobalAnalysisExample(kLogin, name, stored), Problems{});
    }

    // The learner, started as the learning task starts it: its start file names the
    // training file, and it runs in its folder.
    const QString training = Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Training, kLogin);
    {
        QFile start(Paths::LearnerStartFile());
        ASSERT_TRUE(start.open(QIODevice::WriteOnly));
        start.write(("'" + training + "'. \r\n").toUtf8());
    }
    QProcess learner;
    learner.setWorkingDirectory(Paths::LearnerDir());
    learner.start(QStringLiteral(VELTRA_NAXO_EXECUTABLE), {});
    ASSERT_TRUE(learner.waitForFinished(120000));
    ASSERT_EQ(learner.exitCode(), 0) << learner.readAllStandardError().toStdString();
    QFile ruleFile(training.left(training.size() - 4) + ".rul");
    ASSERT_TRUE(ruleFile.open(QIODevice::ReadOnly));
    const QString rules = QString::fromUtf8(ruleFile.readAll());
    ASSERT_TRUE(rules.contains("[split(X)=.vertical],")) << rules.toStdString();
    CUtenteSet().SetCorrectGlobalRules(kLogin, rules);

    // A new page that the global analysis leaves the same way: the rules split it.
    ASSERT_TRUE(Commands().Run(Cmd::FileClose));
    const QString fresh = driveRoot() + QStringLiteral("/fresh.png");
    ASSERT_TRUE(ColumnsPage(kPages + 1).save(fresh, "PNG"));
    ASSERT_TRUE(Doc().OnOpenDocument(fresh));
    m_prompt.Clear();
    Analyze();
    ASSERT_NE(Doc().Page().Layout(), nullptr);
    const CLayout& corrected = *Doc().Page().Layout();
    EXPECT_TRUE(m_prompt.texts().isEmpty()) << m_prompt.texts().join('|').toStdString();
    ASSERT_EQ(corrected.GetCorrections().size(), 1) << rules.toStdString();
    EXPECT_TRUE(corrected.GetCorrections()[0].endsWith(") =. vertical"));
    EXPECT_EQ(corrected.GetSections().size(), 3u) << Regions(corrected).join(' ').toStdString();
    EXPECT_GT(corrected.GetBlockCount(kLevelFrame2), 0) << "the local analysis ran on the corrected page";
    EXPECT_FALSE(QFile::exists(Paths::TaskFilePath(LearningTask::CorrectGlobalAnalysis(), TaskFile::Rules, kLogin)));

    // The headless chain, as the stage benchmark runs it, corrects the page the same way.
    CPageImage image;
    ASSERT_TRUE(image.Load(fresh).ok());
    CLayout headless;
    const std::unique_ptr<PageAnalysis::IBlockTyper> typer = shelltest::AllText();
    CRecogniserCorrection correction(kLogin, [] { return false; });
    PageAnalysis::PageAnalysisResult result;
    Problems problems;
    ASSERT_TRUE(PageAnalysis::AnalyzePage(image, headless, *typer, correction, result, problems).ok());
    EXPECT_EQ(problems, Problems{});
    EXPECT_EQ(headless.GetCorrections(), corrected.GetCorrections());
    EXPECT_EQ(Regions(headless), Regions(corrected));
    ASSERT_EQ(headless.GetBlockCount(kLevelFrame2), corrected.GetBlockCount(kLevelFrame2));
    for (int i = 0; i < corrected.GetBlockCount(kLevelFrame2); ++i)
        EXPECT_EQ(headless.GetBlock(kLevelFrame2, i)->GetRect(), corrected.GetBlock(kLevelFrame2, i)->GetRect()) << i;
}
