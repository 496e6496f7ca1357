/*
 * Tests CPreparePass, which chooses pages of stored documents and writes them through a work
 * document as training or test examples. Documents come from FakeStore's table, and
 * FakeWorkDocument records each write in `calls`, so the checks read which pages were written and
 * in what order. Request builds a request for the user anna with the task file Task.dat under the
 * drive root. Each Run returns an Outcome whose problems name the documents that were skipped and
 * why.
 */
#include "platform/Paths.h"
#include "platform/TextFile.h"
#include "tests/common/TestEnvironment.h"
#include "tests/processes/PrepareFixtures.h"

#include <QDir>
#include <gtest/gtest.h>

namespace {

class PreparePass : public TestEnvironment::FreshInstall {
protected:
    void SetUp() override
    {
        FreshInstall::SetUp();
        m_taskFile = QDir(driveRoot()).filePath("Task.dat");
    }
    PrepareRequest Request(const LearningTask& task, bool training, const QString& className = {})
    {
        return {&task, "anna", training, ClassLabelName::FromStoreIfAny(className), m_taskFile};
    }
    // Every problem a pass reports must carry the Stop icon. Texts checks this while it collects
    // the texts.
    QStringList Texts(const Problems& problems)
    {
        QStringList texts;
        for (const Problem& p : problems) {
            EXPECT_EQ(p.icon, PromptIcon::Stop);
            texts << p.text;
        }
        return texts;
    }

    QString m_taskFile;
    FakeStore m_store;
};

TEST_F(PreparePass, ClassificationDescribesTheFirstPageOfEachClassifiedDocument)
{
    m_store.documents["invoice"] = {{true, "bill"}, {true, "bill"}, {true, "bill"}};
    m_store.documents["memo"] = {{true, "note"}};
    m_store.documents["draft"] = {{true, ""}};
    m_store.documents["scan"] = {{false, "note"}};
    FakeWorkDocument document(m_taskFile);
    CPreparePass pass(Request(LearningTask::Classification(), true), m_store, document);

    // Documents are written in the order given. A document with no pages (absent) is skipped
    // without a message.
    const CPreparePass::Outcome outcome = pass.Run({"invoice", "draft", "scan", "memo", "absent"});
    // A classification example describes only a document's first page. The name becomes
    // name_page-count (invoice_1-3) when there is more than one page, and stays bare (memo) for
    // one page.
    EXPECT_EQ(document.calls, QStringList({"classification invoice_1-3", "classification memo"}));
    EXPECT_FALSE(outcome.allUnclassified);
    // The missing layout is reported before the unclassified list. Each kind of message names its
    // documents together.
    EXPECT_EQ(Texts(outcome.problems),
              QStringList({"Attention! Page scan has not layout.\nThe page's description will not be generated.",
                           "ERROR!\nThe selected files\ndraft\ncannot be used for training\nsince they are not "
                           "classified."}));
    EXPECT_TRUE(pass.TaskFileWritten());
}

TEST_F(PreparePass, UnderstandingWritesOnlyPagesOfTheChosenClass)
{
    m_store.documents["a"] = {{true, "bill"}, {true, "bill"}};
    m_store.documents["b"] = {{true, "reject"}};
    m_store.documents["c"] = {{true, "note"}};
    // A document of another class is left out whole: its pages without layout are not named.
    m_store.documents["books"] = {{true, "book"}, {true, "book"}, {false, "book"}, {false, "book"}};
    FakeWorkDocument document(m_taskFile);
    CPreparePass pass(Request(LearningTask::Understanding(), true, "bill"), m_store, document);

    const CPreparePass::Outcome outcome = pass.Run({"a", "b", "c", "books"});
    // Understanding writes every page of a document of the chosen class, numbering each as
    // name_page-count and page/count.
    EXPECT_EQ(document.calls, QStringList({"understanding a_1-2 1/2", "understanding a_2-2 2/2"}));
    // A document of an unusable class (reject) gets its own message. The others of another class
    // share one message, their names joined by ", ".
    EXPECT_EQ(Texts(outcome.problems),
              QStringList({"ERROR!\nThe selected files\nb\ncannot be used for training\nsince they are classified "
                           "as reject.",
                           "ERROR!\nThe selected files\nc, books\ncannot be used for training\nsince they are not "
                           "of the class bill."}));
}

TEST_F(PreparePass, TestPassesWriteTestExamplesAndNameOneUnclassifiedFile)
{
    m_store.documents["a"] = {{true, "bill"}};
    m_store.documents["b"] = {{true, ""}};
    FakeWorkDocument document(m_taskFile);
    CPreparePass pass(Request(LearningTask::Understanding(), false, "bill"), m_store, document);

    const CPreparePass::Outcome outcome = pass.Run({"a", "b"});
    // Test passes write test examples, with task code 0 for understanding and 1 for classification
    // (584). One unclassified file gets the singular wording.
    EXPECT_EQ(document.calls, QStringList({"test 0 a 1/1"}));
    EXPECT_EQ(Texts(outcome.problems),
              QStringList({"ERROR!\nThe selected file\nb \ncannot be used for testing\nsince it is not classified."}));

    FakeWorkDocument classification(m_taskFile);
    CPreparePass classify(Request(LearningTask::Classification(), false), m_store, classification);
    (void)classify.Run({"a"});
    EXPECT_EQ(classification.calls, QStringList({"test 1 a 1/1"}));
}

TEST_F(PreparePass, AllUnclassifiedMeansNothingWrittenAndNoDocumentIsWrittenTwice)
{
    m_store.documents["a"] = {{true, ""}, {true, ""}};
    m_store.documents["b"] = {{true, "bill"}};
    FakeWorkDocument document(m_taskFile);
    CPreparePass pass(Request(LearningTask::Classification(), true), m_store, document);

    // When no document is classified, nothing is written, allUnclassified is set and a single
    // message asks for a new selection.
    CPreparePass::Outcome outcome = pass.Run({"a"});
    EXPECT_TRUE(outcome.allUnclassified);
    EXPECT_EQ(Texts(outcome.problems), QStringList({"ERROR!\nAll selected files cannot be used for training\nsince "
                                                    "they are not classified,so try again for selection!"}));
    EXPECT_FALSE(pass.TaskFileWritten());

    outcome = pass.Run({"a", "b"});
    EXPECT_TRUE(outcome.problems.empty());
    // The repeated run writes nothing more: each document is written once per pass, however often
    // Run names it.
    outcome = pass.Run({"a", "b"});
    EXPECT_EQ(document.calls, QStringList({"classification b"}));
    EXPECT_TRUE(pass.TaskFileWritten());
}

TEST_F(PreparePass, CorrectGlobalAnalysisNeedsNoClassAndTheDocumentListIsOneNameALine)
{
    m_store.documents["a"] = {{true, ""}, {true, "bill"}};
    FakeWorkDocument document(m_taskFile);
    CPreparePass pass(Request(LearningTask::CorrectGlobalAnalysis(), true), m_store, document);
    EXPECT_TRUE(pass.Run({"a"}).problems.empty());
    // Correction needs no class, so both pages are written, the unclassified one too.
    EXPECT_EQ(document.calls, QStringList({"correction a_1-2", "correction a_2-2"}));

    ASSERT_TRUE(QDir().mkpath(Paths::RecogDir()));
    // WriteDocumentList writes one name per line with CRLF endings. The recognition folder has to
    // exist first.
    ASSERT_TRUE(CPreparePass::WriteDocumentList({"a", "inv"}).ok());
    EXPECT_EQ(ReadWholeFile(Paths::RecogDocumentList()), "a\r\ninv\r\n");
}

}  // namespace
