// Stored documents and a work document for the prepare-process pass without a database: the
// store answers from a table of documents, the work document notes every call and appends a
// line to the task file, as the real writers append objects.
#pragma once

#include "layout/model/Layout.h"
#include "platform/Progress.h"
#include "platform/TextFile.h"
#include "processes/PrepareProcess.h"

#include <QFile>
#include <QMap>
#include <QStringList>
#include <functional>
#include <memory>

struct FakePage {
    bool hasLayout = true;
    QString documentClass;
};

class FakeStore : public IPrepareStore {
public:
    QMap<QString, QList<FakePage>> documents;

    int GetPageCount(const QString&, const QString& document) override
    {
        return static_cast<int>(documents.value(document).size());
    }
    bool PageHasLayout(const QString&, const QString& document, int pageNumber) override
    {
        return documents.value(document).value(pageNumber - 1).hasLayout;
    }
    // The class of the document is its first page's.
    std::optional<ClassLabelName> GetDocumentClass(const QString&, const QString& document) override
    {
        return ClassLabelName::FromStoreIfAny(documents.value(document).value(0).documentClass);
    }
    std::unique_ptr<CLayout> LoadLayout(const QString& login, const QString& document, int pageNumber,
                                        int pageCount) override
    {
        auto layout = std::make_unique<CLayout>();
        layout->SetUserName(login);
        layout->SetDocumentName(document);
        layout->SetPageNumber(pageNumber);
        layout->SetPageCount(pageCount);
        layout->SetDocumentClass(documents.value(document).value(pageNumber - 1).documentClass);
        return layout;
    }
};

class FakeWorkDocument : public IPrepareWorkDocument {
public:
    // `log`, when given, gets the calls too and may outlive the document.
    explicit FakeWorkDocument(QString taskFile, QStringList* log = nullptr)
        : m_taskFile(std::move(taskFile)),
          m_log(log)
    {
    }

    QStringList calls;

    void ResetPages() override { m_layout.reset(); }
    void SetCurrentLayout(std::unique_ptr<CLayout> layout) override { m_layout = std::move(layout); }
    Problems WriteClassificationExample(const QString& name) override { return Note("classification " + name); }
    Problems WriteUnderstandingExamples(const QString& name, int pageCount, int pageNumber) override
    {
        return Note(QStringLiteral("understanding %1 %2/%3").arg(name).arg(pageNumber).arg(pageCount));
    }
    Problems WriteCorrectGlobalAnalysisExample(const QString& name) override { return Note("correction " + name); }
    Problems WriteTestExample(int taskCode, const QString& name, int pageCount, int pageNumber) override
    {
        return Note(QStringLiteral("test %1 %2 %3/%4").arg(taskCode).arg(name).arg(pageNumber).arg(pageCount));
    }
    Problems WriteCorrectionTestExamples(const QString& name) override { return Note("correction test " + name); }

private:
    Problems Note(const QString& call)
    {
        // Every write is of the page handed over just before.
        calls << call + (m_layout ? QString() : QStringLiteral(" without a page"));
        if (m_log) *m_log << calls.last();
        if (!m_taskFile.isEmpty()) AppendToFile(m_taskFile, (call + "\n").toUtf8());
        return {};
    }

    QString m_taskFile;
    QStringList* m_log;
    std::unique_ptr<CLayout> m_layout;
};

// A wizard's long work run at once, as the shell's worker runs it after the user pressed
// Cancel (or let it run): its progress and the thread's waits see the Cancel.
class WorkRun : public IProgress {
public:
    explicit WorkRun(bool cancelled) : m_cancelled(cancelled) {}
    void SetRange(int, int, int) override {}
    void StepIt() override {}
    void SetText(const QString&) override {}
    bool CancelRequested() const override { return m_cancelled; }

    // Runs `work` so; true when it was not cancelled, as the shell's runner answers.
    static bool Run(bool cancelled, const std::function<void(IProgress&)>& work)
    {
        WorkRun run(cancelled);
        const ScopedThreadWork thread(run);
        work(run);
        return !cancelled;
    }

private:
    bool m_cancelled;
};
