/*
 * Prepares learner examples from stored documents, one page at a time. The database store reads
 * page counts, page layouts and document classes through the calling thread's connection. The page
 * document holds the page being written and hands it to the relational page-example writers for
 * the login. CPreparePass walks the chosen documents and leaves out pages that do not fit the
 * request. It passes each remaining page to WritePage, which picks the writer from the task and
 * the training flag, then appends reports that name the left-out pages.
 */
#include "processes/PrepareProcess.h"

#include "layout/model/Layout.h"
#include "platform/ClassLabelName.h"
#include "platform/Database.h"
#include "platform/Errors.h"
#include "platform/LearningTask.h"
#include "platform/Paths.h"
#include "platform/Progress.h"
#include "platform/TextFile.h"
#include "relational/LearnerFiles.h"
#include "relational/NaxoInterface.h"
#include "relational/PageExamples.h"
#include "store/DocumentRecords.h"
#include "store/LayoutDatabase.h"

#include <QFileInfo>

namespace {

class DatabaseStore final : public IPrepareStore {
public:
    int GetPageCount(const QString& login, const QString& document) override
    {
        // Each call builds its record set on Db::ThreadConnection(), so the store answers from
        // whichever thread calls it.
        return CDocumentoSet(Db::ThreadConnection()).GetPageCount(login, document);
    }
    bool PageHasLayout(const QString& login, const QString& document, int pageNumber) override
    {
        // Only an answer of exactly 1 counts as having a layout; any other value reads as no
        // layout.
        return CPaginaSet(Db::ThreadConnection()).PageHasLayout(login, document, pageNumber) == 1;
    }
    std::optional<ClassLabelName> GetDocumentClass(const QString& login, const QString& document) override
    {
        const QSqlDatabase db = Db::ThreadConnection();
        // An unclassified document answers none without asking the classification records.
        if (!CDocumentoSet(db).IsClassified(login, document)) return std::nullopt;
        return CClassificazioneSet(db).GetDocumentClass(login, document);
    }
    std::unique_ptr<CLayout> LoadLayout(const QString& login, const QString& document, int pageNumber,
                                        int pageCount) override
    {
        auto layout = std::make_unique<CLayout>();
        layout->SetDocumentName(document);
        layout->SetPageNumber(pageNumber);
        layout->SetUserName(login);
        layout->SetPageCount(pageCount);
        // A load that does not answer 1 and a VeltraError both give nullptr, which Run skips
        // without a report.
        try {
            if (CLayoutStore(Db::ThreadConnection()).Load(*layout) != 1) return nullptr;
        } catch (const VeltraError&) {
            return nullptr;
        }
        return layout;
    }
};

// Fills the %1 of the left-out reports.
QString Purpose(bool training)
{
    return training ? QStringLiteral("training") : QStringLiteral("testing");
}

Problem StopProblem(QString text)
{
    return Problem{std::move(text), PromptIcon::Stop};
}

}  // namespace

// Holds at most one page layout. After ResetPages, or before any SetCurrentLayout, every writer
// does nothing and answers no messages.
class PageDocument final : public IPrepareWorkDocument {
public:
    explicit PageDocument(QString login) : m_login(std::move(login)) {}

    void ResetPages() override { m_layout.reset(); }
    void SetCurrentLayout(std::unique_ptr<CLayout> layout) override { m_layout = std::move(layout); }
    Problems WriteClassificationExample(const QString& name) override
    {
        // A class belongs to the whole document: no page position.
        if (!m_layout) return {};
        return PageExamples::WriteClassificationExample(m_login, name, *m_layout, m_layout->GetPageNumber(), 0);
    }
    Problems WriteUnderstandingExamples(const QString& name, int pageCount, int pageNumber) override
    {
        if (!m_layout) return {};
        return PageExamples::WriteUnderstandingExamples(m_login, name, *m_layout, pageCount, pageNumber);
    }
    Problems WriteCorrectGlobalAnalysisExample(const QString& name) override
    {
        if (!m_layout) return {};
        return PageExamples::WriteCorrectGlobalAnalysisExample(m_login, name, *m_layout);
    }
    Problems WriteTestExample(int taskCode, const QString& name, int pageCount, int pageNumber) override
    {
        if (!m_layout) return {};
        // The task code becomes a classification flag. PageExamples takes the page number before
        // the page count, the reverse of this method's parameter order.
        return PageExamples::WriteTestExample(m_login, name, *m_layout, taskCode == 1, pageNumber, pageCount);
    }
    Problems WriteCorrectionTestExamples(const QString& name) override
    {
        if (!m_layout) return {};
        return PageExamples::WriteCorrectionTestExamples(m_login, name, *m_layout);
    }

private:
    QString m_login;
    std::unique_ptr<CLayout> m_layout;
};

std::unique_ptr<IPrepareStore> DatabasePrepareStore()
{
    return std::make_unique<DatabaseStore>();
}

std::unique_ptr<IPrepareWorkDocument> PageWorkDocument(const QString& login)
{
    return std::make_unique<PageDocument>(login);
}

CPreparePass::CPreparePass(PrepareRequest request, IPrepareStore& store, IPrepareWorkDocument& document)
    : m_request(std::move(request)),
      m_store(store),
      m_document(document)
{
}

// Example: document "inv", page 2 of 3 gives "inv_2-3". A count of 1, or 0, gives "inv" alone.
QString CPreparePass::ExampleName(const QString& document, int pageNumber, int pageCount)
{
    if (pageCount <= 1) return document;
    return document + QLatin1Char('_') + IntToString(pageNumber) + QLatin1Char('-') + IntToString(pageCount);
}

// Every name, the last one included, is followed by a line end, and an empty list writes an empty
// file. A write error is returned as a failed status with the stop icon.
Status CPreparePass::WriteDocumentList(const QStringList& documents)
{
    QString text;
    for (const QString& document : documents) text += document + QLatin1Char('\n');
    if (auto written = LearnerFiles::WriteFile(Paths::RecogDocumentList(), text); !written)
        return Status::Failed(written.error(), PromptIcon::Stop);
    return Status::Ok();
}

// m_written counts the pages handed to WritePage, whatever the writers answered, so this also
// needs the file itself to exist.
bool CPreparePass::TaskFileWritten() const
{
    return m_written > 0 && QFileInfo::exists(m_request.taskFile);
}

// The layout is handed over and the count raised before the task check, so a request without a
// task counts the page but writes nothing. In training, classification, per-class tasks and other
// tasks each have their own writer. In testing, only per-page tasks write, with code 1 for
// classification.
Problems CPreparePass::WritePage(const QString& name, std::unique_ptr<CLayout> layout, int pageCount, int pageNumber)
{
    m_document.SetCurrentLayout(std::move(layout));
    const LearningTask* task = m_request.task;
    ++m_written;
    if (!task) return {};
    const bool classification = *task == LearningTask::Classification();
    if (m_request.training) {
        if (classification) return m_document.WriteClassificationExample(name);
        if (task->perClass) return m_document.WriteUnderstandingExamples(name, pageCount, pageNumber);
        return m_document.WriteCorrectGlobalAnalysisExample(name);
    }
    if (task->perPage) return m_document.WriteTestExample(classification ? 1 : 0, name, pageCount, pageNumber);
    return {};
}

// m_done persists across calls, so a later Run skips every document already seen. writtenBefore
// limits the all-unclassified judgement to the pages of this call.
CPreparePass::Outcome CPreparePass::Run(const QStringList& documents)
{
    const LearningTask* task = m_request.task;
    const bool understanding = task && task->perClass;
    const bool classification = task && *task == LearningTask::Classification();
    QStringList unclassified, rejected, otherClass;
    Problems shown;
    const int writtenBefore = m_written;

    for (const QString& document : documents) {
        // The user who cancelled the work this pass runs in gets no further page.
        if (ThreadWorkCancelled()) break;
        // Empty names are skipped, and so is a name repeated within the same list.
        if (document.isEmpty() || m_done.contains(document)) continue;
        m_done.append(document);
        // A document of another class is left out whole, before its pages are looked at.
        if (understanding && m_request.className) {
            const std::optional<ClassLabelName> documentClass = m_store.GetDocumentClass(m_request.user, document);
            if (documentClass == ClassLabelName::Reject()) {
                rejected.append(document);
                continue;
            }
            if (documentClass && documentClass != m_request.className) {
                otherClass.append(document);
                continue;
            }
        }
        const int pageCount = m_store.GetPageCount(m_request.user, document);
        // A class belongs to the document, so classification describes its first page.
        const int lastPage = classification ? std::min(pageCount, 1) : pageCount;
        for (int page = 1; page <= lastPage; ++page) {
            const QString name = ExampleName(document, page, pageCount);
            // Drops the previous page's layout before this page is checked, so nothing of it stays
            // held while the page may be skipped.
            m_document.ResetPages();
            if (!m_store.PageHasLayout(m_request.user, document, page)) {
                shown.push_back(StopProblem(QStringLiteral("Attention! Page ") + name +
                                            QStringLiteral(" has not layout.\nThe page's description will "
                                                           "not be generated.")));
                continue;
            }
            std::unique_ptr<CLayout> layout = m_store.LoadLayout(m_request.user, document, page, pageCount);
            // A page whose layout cannot be loaded is left out without a report.
            if (!layout) continue;
            const std::optional<ClassLabelName> documentClass =
                ClassLabelName::FromStoreIfAny(layout->GetDocumentClass());
            // The class comes from the page's layout, not from the document's record. Unclassified
            // pages are reported only when there is no task or the task is per page.
            if (!documentClass && (!task || task->perPage)) {
                unclassified.append(name);
                continue;
            }
            if (understanding && documentClass == ClassLabelName::Reject()) {
                rejected.append(name);
                continue;
            }
            // With a class chosen, a page with no class also differs from it and is reported as of
            // another class.
            if (understanding && m_request.className && documentClass != m_request.className) {
                otherClass.append(name);
                continue;
            }
            // The writers' messages are collected in page order, ahead of every left-out report.
            for (Problem& problem : WritePage(name, std::move(layout), pageCount, page))
                shown.push_back(std::move(problem));
        }
    }

    Outcome outcome;
    outcome.problems = std::move(shown);
    const QString purpose = Purpose(m_request.training);
    // The reports follow in a fixed order: reject first, then other class, then unclassified.
    if (!rejected.isEmpty())
        outcome.problems.push_back(StopProblem(QStringLiteral("ERROR!\nThe selected files\n") +
                                               rejected.join(QStringLiteral(", ")) +
                                               QStringLiteral("\ncannot be used for %1\nsince they are classified as "
                                                              "reject.")
                                                   .arg(purpose)));
    if (!otherClass.isEmpty())
        outcome.problems.push_back(StopProblem(QStringLiteral("ERROR!\nThe selected files\n") +
                                               otherClass.join(QStringLiteral(", ")) +
                                               QStringLiteral("\ncannot be used for %1\nsince they are not of the "
                                                              "class %2.")
                                                   .arg(purpose, ClassLabelName::StoredIfAny(m_request.className))));
    if (!unclassified.isEmpty()) {
        // No page reached WritePage in this call, even if some pages were left out for other
        // reasons. A single summary then replaces the list of names, and allUnclassified is set.
        if (m_written == writtenBefore) {
            outcome.allUnclassified = true;
            outcome.problems.push_back(StopProblem(QStringLiteral("ERROR!\nAll selected files cannot be used for %1\n"
                                                                  "since they are not classified,so try again for "
                                                                  "selection!")
                                                       .arg(purpose)));
        } else if (!m_request.training && unclassified.size() == 1) {
            outcome.problems.push_back(StopProblem(QStringLiteral("ERROR!\nThe selected file\n") +
                                                   unclassified.first() +
                                                   QStringLiteral(" \ncannot be used for testing\nsince it is not "
                                                                  "classified.")));
        } else {
            outcome.problems.push_back(StopProblem(QStringLiteral("ERROR!\nThe selected files\n") +
                                                   unclassified.join(QStringLiteral(", ")) +
                                                   QStringLiteral("\ncannot be used for %1\nsince they are not "
                                                                  "classified.")
                                                       .arg(purpose)));
        }
    }
    return outcome;
}
