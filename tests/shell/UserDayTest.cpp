// A user's day on a small corpus, driven through the program as far as it is scripted: root
// installs the default decision tree and adds a user with classes and labels; the user opens
// stored documents, analyses them, splits the article columns apart by hand, classifies and
// labels each page by hand and saves it; the classification, understanding and correction
// examples of the saved pages go to the real learner, and its rules recognise documents that
// were held out. The accuracy of the learnt classes and labels and the time of every step
// are printed.
//
// The corpus: pages drawn here in three classes (one-column letters with sender, date, body
// and signature; articles with a title over two text columns; forms with a title over ruled
// boxes), each drawn with its own seed, and the real magazine pages of data/pages/unlv as
// articles: the single page learnt from, the two-page spread held out (its class is
// reported, not required).
#include "classifier/DefaultTree.h"
#include "layout/Layout.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "relational/PageExamples.h"
#include "shell/CommandIds.h"
#include "shell/CommandTable.h"
#include "shell/MainFrame.h"
#include "shell/VeltraApp.h"
#include "shell/VeltraManager.h"
#include "store/ClassLabelHierarchy.h"
#include "store/ClassLabelRecords.h"
#include "store/DocumentRecords.h"
#include "store/Installation.h"
#include "store/LayoutDatabase.h"
#include "store/UserManager.h"
#include "store/UtenteSet.h"
#include "tests/common/TestDatabase.h"
#include "tests/store/ModalScript.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRandomGenerator>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>

namespace {

enum class Kind {
    Letter,
    Article,
    Form
};

const char* ClassName(Kind kind)
{
    switch (kind) {
    case Kind::Letter: return "Letter";
    case Kind::Article: return "Article";
    case Kind::Form: return "Form";
    }
    return "";
}

// A one-bit page of 2400 x 3300 pixels (A4 near 300 dpi) with ink drawn as text lines: words
// of strokes with a bar through them, as the global analysis sees text.
class Drawing {
public:
    Drawing() : image_(kWidth, kHeight, QImage::Format_Mono)
    {
        image_.setColorTable({qRgb(0, 0, 0), qRgb(255, 255, 255)});
        image_.fill(1);
    }
    void Ink(int left, int top, int right, int bottom)
    {
        for (int y = std::max(top, 0); y < bottom && y < kHeight; ++y)
            for (int x = std::max(left, 0); x < right && x < kWidth; ++x) image_.setPixel(x, y, 0);
    }
    void Line(int left, int right, int top, int height = 24)
    {
        for (int x = left; x + 70 <= right; x += 100) {
            for (int s = x; s < x + 70; s += 10) Ink(s, top, s + 4, top + height);
            Ink(x, top + height / 2 - 1, x + 70, top + height / 2 + 2);
        }
    }
    void Box(int left, int top, int right, int bottom)
    {
        Ink(left, top, right, top + 4);
        Ink(left, bottom - 4, right, bottom);
        Ink(left, top, left + 4, bottom);
        Ink(right - 4, top, right, bottom);
    }
    const QImage& Image() const { return image_; }

    static constexpr int kWidth = 2400;
    static constexpr int kHeight = 3300;

private:
    QImage image_;
};

QImage DrawPage(Kind kind, quint32 seed)
{
    QRandomGenerator random(seed);
    auto jitter = [&](int span) { return random.bounded(span + 1); };
    Drawing page;
    switch (kind) {
    case Kind::Letter: {
        const int top = 200 + jitter(80);
        for (int l = 0; l < 3 + jitter(1); ++l) page.Line(200, 800 + jitter(200), top + l * 60);
        page.Line(1650 + jitter(100), 2150, top + jitter(40));
        const int body = 1000 + jitter(150);
        const int lines = 12 + jitter(8);
        for (int l = 0; l < lines; ++l) page.Line(200, l == lines - 1 ? 1200 : 2200, body + l * 70);
        const int signature = body + lines * 70 + 250 + jitter(100);
        for (int l = 0; l < 2; ++l) page.Line(1500 + jitter(60), 2100, signature + l * 60);
        break;
    }
    case Kind::Article: {
        const int title = 180 + jitter(60);
        page.Line(200, 1800 + jitter(400), title, 60);
        const int gutter = 160 + jitter(80);
        const int columnWidth = (2000 - gutter) / 2;
        const int body = title + 260 + jitter(60);
        const int lines = 28 + jitter(6);
        for (int c = 0; c < 2; ++c) {
            const int left = 200 + c * (columnWidth + gutter);
            for (int l = 0; l < lines; ++l) page.Line(left, left + columnWidth, body + l * 80);
        }
        break;
    }
    case Kind::Form: {
        const int title = 180 + jitter(60);
        page.Line(700 + jitter(100), 1700, title, 40);
        const int rows = 5 + jitter(2);
        const int first = title + 300 + jitter(60);
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < 2; ++c) {
                const int left = 200 + c * 1050, top = first + r * 380;
                page.Box(left, top, left + 950, top + 260);
                page.Line(left + 40, left + 400 + jitter(200), top + 40);
            }
        }
        break;
    }
    }
    return page.Image();
}

// The label a user gives a frame2 block of a page of the class, by where it lies on the page.
// Blocks are measured on the page reduced four times, the page's size in its own pixels.
QString HandLabel(Kind kind, const CBlock& block, const CLayout& layout)
{
    constexpr double kReduction = 4;
    const double width = layout.GetImageWidth() / kReduction;
    const double height = layout.GetImageLength() / kReduction;
    const double top = block.GetTop() / height;
    switch (kind) {
    case Kind::Letter:
        if (top < 0.15) return block.GetCenterX() < width / 2 ? "Sender" : "Date";
        if (block.GetBottom() > 0.7 * height && block.GetLeft() > width / 2) return "Signature";
        return "Body";
    case Kind::Article: return top < 0.1 ? "Title" : "Body";
    case Kind::Form: return top < 0.1 ? "Title" : "Field";
    }
    return "undefined";
}

struct Document {
    QString name;
    Kind kind;
    QString path;
    bool drawn = true;
};

// Seconds of each step, printed in order at the end.
class Steps {
public:
    void Start() { clock_.start(); }
    void Done(const QString& step)
    {
        rows_.append(QStringLiteral("%1  %2 s").arg(step, -58).arg(clock_.elapsed() / 1000.0, 0, 'f', 2));
        clock_.start();
    }
    void Print() const
    {
        std::printf("Time of each step:\n");
        for (const QString& row : rows_) std::printf("  %s\n", qPrintable(row));
    }

private:
    QElapsedTimer clock_;
    QStringList rows_;
};

class UserDay : public TestEnvironment::TestDatabase {
protected:
    void TearDown() override
    {
        app_.reset();
        TestDatabase::TearDown();
    }

    // Starts the program as `login`; the user check is the real one against the users table.
    void Start(const QString& login, const QString& password)
    {
        app_.reset();
        app_ = std::make_unique<CVeltraApp>();
        CVeltraApp::StartupHooks hooks;
        hooks.showSplash = [] {};
        hooks.askLogin = [=]() -> std::optional<CVeltraApp::LoginAnswer> {
            return CVeltraApp::LoginAnswer{login, password};
        };
        app_->SetStartupHooks(hooks);
        ASSERT_TRUE(app_->InitInstance({})) << prompt_.texts().join('|').toStdString();
        DocumentDialogs dialogs;
        dialogs.openOwn = [this](const QString& owner) -> std::optional<ChosenDocument> {
            return ChosenDocument{opening_.name, owner, {opening_.path}, false};
        };
        Doc().SetDocumentDialogs(dialogs);
    }
    CVeltraManager& Doc() { return *app_->GetDocument(); }
    CCommandTable& Commands() { return app_->GetMainFrame()->Commands(); }

    // Open Document on a stored one-page document, then Analyze Layout with the proposed
    // thresholds.
    void OpenAndAnalyze(const Document& document)
    {
        if (Doc().IsImageLoaded()) {
            ASSERT_TRUE(Commands().Run(Cmd::FileClose));
        }
        opening_ = document;
        ASSERT_TRUE(Commands().Run(Cmd::FileOpen));
        ASSERT_EQ(Doc().IsImageLoaded(), 1) << prompt_.texts().join('|').toStdString();
        ModalScript script;
        script.Then([](QDialog& d) { ModalScript::Click(d, "1057"); });
        ASSERT_TRUE(Commands().Run(Cmd::AnalyzeLayout));
        ASSERT_EQ(Doc().IsLayoutPresent(), 1) << prompt_.texts().join('|').toStdString();
    }

    static QString ObjectName(const Document& document) { return document.name + QStringLiteral("_1-1"); }

    // Runs the learner on a training file as a learning task starts it; the rules it wrote.
    static QString Learn(const QString& training)
    {
        QFile start(Paths::LearnerStartFile());
        EXPECT_TRUE(start.open(QIODevice::WriteOnly));
        start.write(("'" + training + "'. \r\n").toUtf8());
        start.close();
        QProcess learner;
        learner.setWorkingDirectory(Paths::LearnerDir());
        learner.start(QStringLiteral(VELTRA_NAXO_EXECUTABLE), {});
        EXPECT_TRUE(learner.waitForFinished(300000)) << training.toStdString();
        EXPECT_EQ(learner.exitCode(), 0) << learner.readAllStandardError().toStdString();
        QFile ruleFile(training.left(training.size() - 4) + ".rul");
        if (!ruleFile.open(QIODevice::ReadOnly)) return {};
        return QString::fromUtf8(ruleFile.readAll());
    }

    QStringList Chain(const QString& className) const
    {
        CClassLabelHierarchy classes;
        CUserManager::GetClasses(kLogin, classes);
        return classes.ClassPath(classes.FindClass(className));
    }

    static inline const QString kLogin = QStringLiteral("maria");
    static inline const QString kPassword = QStringLiteral("day-pw");
    Document opening_;
    ScopedScriptedPrompt prompt_;
    std::unique_ptr<CVeltraApp> app_;
};

}  // namespace

TEST_F(UserDay, PagesClassifiedAndLabelledByHandTeachTheRulesThatRecogniseHeldOutDocuments)
{
    constexpr int kTrainPerClass = 4;
    constexpr int kHeldOutPerClass = 3;
    const Kind kinds[] = {Kind::Letter, Kind::Article, Kind::Form};
    Steps steps;
    steps.Start();

    // Root's part: the default decision tree learnt as the setup learns it, and a user with
    // three classes, their labels and the default tree.
    {
        Installation::Report report;
        Installation::LearnDefaultTree(TestEnvironment::SourceDir() + "/data/blocks", report);
        ASSERT_TRUE(QFileInfo::exists(Paths::DefaultTreeFile())) << report.created.join('\n').toStdString();
    }
    steps.Done("root: default decision tree learnt");
    CUtenteSet().AddUser("root", "root-pw", "A", ":\\Veltra\\Users");
    ASSERT_TRUE(QDir().mkpath(Paths::UserDocDir("root")));
    Start("root", "root-pw");
    {
        CUserManager manager([this](const Problem& problem) { ShowMessage(problem.text, problem.icon); });
        manager.StoreUser(kPassword, kLogin, "U", ":\\Veltra\\Users");
        ASSERT_TRUE(manager.CreateUserDirectory(kLogin));
        manager.CopyDefaultTree(kLogin);
        CClassLabelHierarchy classes;
        classes.AppendClass("ROOT", "Letter", {"ROOT", "ROOT", "ROOT", "ROOT", "ROOT"},
                            {"undefined", "Sender", "Date", "Body", "Signature"});
        classes.AppendClass("ROOT", "Article", {"ROOT", "ROOT", "ROOT"}, {"undefined", "Title", "Body"});
        classes.AppendClass("ROOT", "Form", {"ROOT", "ROOT", "ROOT"}, {"undefined", "Title", "Field"});
        classes.AppendClass("ROOT", "reject");
        manager.SaveClassesAndLabels(classes, kLogin);
        manager.CreateClassDirectories(classes, kLogin);
    }
    ASSERT_TRUE(QFileInfo::exists(Paths::UserTreeFile(kLogin)));
    ASSERT_TRUE(prompt_.texts().isEmpty()) << prompt_.texts().join('|').toStdString();
    steps.Done("root: logged in, user added with classes and labels");

    // The corpus, stored as the user's documents of one page each.
    std::vector<Document> training, heldOut;
    for (Kind kind : kinds) {
        for (int i = 0; i < kTrainPerClass + kHeldOutPerClass; ++i) {
            Document document;
            document.kind = kind;
            document.name = QString::fromLatin1(ClassName(kind)).toLower() + QString::number(i + 1);
            document.path = Paths::UserDocDir(kLogin) + "/" + document.name + ".png";
            ASSERT_TRUE(DrawPage(kind, 1000 * int(kind) + i).save(document.path, "PNG"));
            (i < kTrainPerClass ? training : heldOut).push_back(document);
        }
    }
    // The real magazine pages: one more article to learn from, and one held out.
    for (const char* real : {"8087_054.3B.tif", "8071_093.3B.tif"}) {
        const QString source = TestEnvironment::RealPagesDir() + "/unlv/" + real;
        ASSERT_TRUE(QFile::exists(source)) << "missing fixture " << source.toStdString();
        Document document{QStringLiteral("unlv") + QString::fromLatin1(real).left(8).remove('_'), Kind::Article,
                          Paths::UserDocDir(kLogin) + "/" + real, false};
        ASSERT_TRUE(QFile::copy(source, document.path));
        (training.back().drawn ? training : heldOut).push_back(document);
    }
    for (const auto* set : {&training, &heldOut}) {
        for (const Document& document : *set) {
            CDocumentoSet(db()).AddDocument(kLogin, document.name, 1);
            CPaginaSet(db()).AddPage(kLogin, document.name, document.path, 1);
            CImmaginePaginaSet(db()).AddImage(document.path, 0, 0, 0, QString(), document.path);
        }
    }
    steps.Done(QStringLiteral("corpus: %1 pages drawn, 2 real pages stored").arg(training.size() + heldOut.size() - 2));

    // The user's part by hand: every training page analysed, the article's text columns split
    // apart, the class and the labels of the frame2 blocks given, and the layout saved.
    app_.reset();
    Start(kLogin, kPassword);
    ASSERT_EQ(Doc().GetLogin(), kLogin);
    QElapsedTimer analysis;
    qint64 analysing = 0;
    std::map<QString, int> blocksOfClass;
    for (const Document& document : training) {
        analysis.start();
        OpenAndAnalyze(document);
        analysing += analysis.elapsed();
        // The photo of the real page crosses the gutter: its columns cannot be split apart.
        if (document.kind == Kind::Article && document.drawn) {
            const CLayout& layout = *Doc().GetLayout();
            ASSERT_TRUE(Commands().Run(Cmd::CorrectGlobalAnalysis));
            const CSection* body = nullptr;
            for (const auto& section : layout.GetSections())
                if (!body || section->GetRect().Height() > body->GetRect().Height()) body = section.get();
            ASSERT_NE(body, nullptr);
            Doc().AddCorrection("split(s" + body->GetName() + ") =. vertical");
            prompt_.Queue(PromptAnswer::Yes);
            Doc().EndCorrection();
        }
        CLayout& corrected = *Doc().GetLayout();
        corrected.SetDocumentClass(ClassName(document.kind));
        const CLevelLay& frame2 = *corrected.GetLevel(kLevelFrame2);
        ASSERT_GT(frame2.GetCount(), 0) << document.name.toStdString();
        for (int i = 0; i < frame2.GetCount(); ++i)
            corrected.GetBlock(kLevelFrame2, i)->SetLabel(HandLabel(document.kind, *frame2.GetAt(i), corrected));
        blocksOfClass[ClassName(document.kind)] += frame2.GetCount();
        Doc().SetLayoutModified(true);
        ASSERT_TRUE(Commands().Run(Cmd::SaveLayout));
        ASSERT_FALSE(Doc().IsLayoutModified()) << prompt_.texts().join('|').toStdString();
    }
    steps.Done(QStringLiteral("user: %1 training pages analysed, corrected, classified, labelled, saved")
                   .arg(training.size()));
    std::printf("Analysis of the training pages: %.2f s in all\n", analysing / 1000.0);

    // The examples of the stored pages, as a learning task gathers them.
    for (const Document& document : training) {
        CLayout stored;
        stored.SetUserName(kLogin);
        stored.SetDocumentName(document.name);
        stored.SetPageNumber(1);
        stored.SetPageCount(1);
        ASSERT_EQ(CLayoutStore(db()).Load(stored), 1) << document.name.toStdString();
        ASSERT_EQ(stored.GetDocumentClass(), ClassName(document.kind));
        const QString name = ObjectName(document);
        EXPECT_EQ(PageExamples::WriteClassificationExample(kLogin, name, stored, 1, 1), Problems{});
        EXPECT_EQ(PageExamples::WriteUnderstandingExamples(kLogin, name, stored, 1, 1), Problems{});
        EXPECT_EQ(PageExamples::WriteCorrectGlobalAnalysisExample(kLogin, name, stored), Problems{});
    }
    steps.Done("examples of the stored pages written");

    // The learner on each training file; the rules stored as the user's and where the
    // recogniser reads them.
    ASSERT_TRUE(QDir().mkpath(Paths::LearnerDir()));
    ASSERT_TRUE(QDir().mkpath(Paths::RecogDir()));
    ASSERT_TRUE(QFile::copy(QStringLiteral(VELTRA_RECOG_EXECUTABLE), Paths::RecogExecutable()));
    const QString classification = Learn(Paths::ClassificationTrainFile(kLogin));
    ASSERT_TRUE(classification.contains("rule(")) << classification.toStdString();
    std::printf("Learnt classification rules:\n%s", qPrintable(classification));
    CUtenteSet().SetClassifRules(kLogin, classification);
    steps.Done("learner: classification rules");
    for (Kind kind : kinds) {
        const QStringList chain = Chain(ClassName(kind));
        const QString rules = Learn(Paths::UnderstandingTrainFile(kLogin, chain));
        EXPECT_TRUE(rules.contains("rule(")) << ClassName(kind) << ": " << rules.toStdString();
        CClassesSet().SetUnderRules(kLogin, ClassName(kind), rules);
        steps.Done(QStringLiteral("learner: understanding rules of %1").arg(ClassName(kind)));
    }
    const QString corrections = Learn(Paths::CorrectGlobalTrainFile(kLogin));
    ASSERT_TRUE(corrections.contains("[split(X)=.vertical],")) << corrections.toStdString();
    CUtenteSet().SetCorrectGlobalRules(kLogin, corrections);
    steps.Done("learner: correct-global rules");

    // The held-out documents: analysed (the correction rules run inside), classified and
    // labelled by the learnt rules.
    int classified = 0, drawnDocuments = 0, labelled = 0, blocks = 0, articlesSplit = 0, articles = 0;
    QStringList confusions;
    for (const Document& document : heldOut) {
        // The page before was classified and understood only to be measured: not saved.
        if (Doc().IsLayoutModified()) prompt_.Queue(PromptAnswer::No);
        OpenAndAnalyze(document);
        prompt_.Clear();
        CLayout& layout = *Doc().GetLayout();
        if (document.drawn && document.kind == Kind::Article) {
            ++articles;
            articlesSplit += layout.GetCorrections().size() == 1 && layout.GetSections().size() == 3;
        }
        // Classify and Understand as the user runs them: the stored rules go to the recogniser.
        // Several classes would open the result dialog: the script cancels it and counts it.
        ModalScript script;
        ASSERT_TRUE(Commands().Run(Cmd::Classify));
        EXPECT_TRUE(prompt_.texts().isEmpty()) << prompt_.texts().join('|').toStdString();
        const QString answer = script.unexpected() ? QStringLiteral("{several}") : layout.GetDocumentClass();
        if (!document.drawn) {
            std::printf("Real page %s (an article) classified as %s\n", qPrintable(document.name), qPrintable(answer));
            continue;
        }
        ++drawnDocuments;
        if (answer == ClassName(document.kind))
            ++classified;
        else
            confusions << document.name + "->" + answer;
        // Labelling is judged on the page's true class, apart from its classification.
        layout.SetDocumentClass(ClassName(document.kind));
        ASSERT_TRUE(Commands().Run(Cmd::Understand));
        EXPECT_TRUE(prompt_.texts().isEmpty()) << prompt_.texts().join('|').toStdString();
        EXPECT_TRUE(Doc().IsUnderstood());
        const CLevelLay& frame2 = *layout.GetLevel(kLevelFrame2);
        for (int i = 0; i < frame2.GetCount(); ++i) {
            ++blocks;
            labelled +=
                frame2.GetAt(i)->GetLabelList() == QStringList{HandLabel(document.kind, *frame2.GetAt(i), layout)};
        }
    }
    steps.Done(QStringLiteral("recognition of %1 held-out documents").arg(heldOut.size()));

    std::printf("Training blocks labelled by hand:");
    for (const auto& [name, count] : blocksOfClass) std::printf(" %s %d", qPrintable(name), count);
    std::printf("\nHeld-out classification: %d of %d drawn documents (%s)\n", classified, drawnDocuments,
                qPrintable(confusions.join(' ')));
    std::printf("Held-out labelling: %d of %d frame2 blocks labelled as by hand\n", labelled, blocks);
    std::printf("Held-out articles split by the learnt correction rules: %d of %d\n", articlesSplit, articles);
    steps.Print();

    EXPECT_EQ(articlesSplit, articles);
    EXPECT_GE(3 * classified, 2 * drawnDocuments) << "classification no better than two in three";
    EXPECT_GE(3 * labelled, 2 * blocks) << "labelling no better than two in three";
}
