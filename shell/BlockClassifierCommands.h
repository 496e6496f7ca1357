// The block classifier commands: Update Block Classifier corrects the user's decision tree
// with the current page's blocks, Set Up Training edits the document's training settings,
// and the four Blocks Learning commands learn or test a tree from a block description file
// (".dat"). They only gather the file and the settings; the classifier reads, learns, writes
// and reports, under the progress window.
#pragma once

#include "classifier/TrainingSetup.h"

#include <QString>
#include <functional>
#include <optional>

class CCommandTable;
class CDocumentUser;
class CLayout;
class CPageState;
class IDocumentEvents;
class IDocumentFile;

enum class ClassifierRun {
    Update,
    Batch,
    Incremental,
    ErrorCorrection,
    Test
};

class CBlockClassifierCommands {
public:
    // One classifier run on `path` (the page image or the description file) with the names
    // file; the layout is the current one for Update, else null. Answers the run's 1 or 0.
    using Runner = std::function<int(ClassifierRun run, const QString& path, const QString& namesFilePath,
                                     const CTrainingSetup& settings, CLayout* layout)>;
    struct Dialogs {
        // The "Setup Training" sheet on the settings; nothing for Cancel.
        std::function<std::optional<CTrainingSetup>(const CTrainingSetup& settings)> setupTraining;
        // The plain open-file dialog of Batch; nothing for Cancel.
        std::function<std::optional<QString>(const QString& title, const QString& folder, const QString& filter)>
            openFile;
        // The open-file dialog with the training settings (Incremental, Error Correction,
        // Test): the chosen file and the dialog's settings; nothing for Cancel.
        struct Chosen {
            QString path;
            CTrainingSetup settings;
        };
        std::function<std::optional<Chosen>(const QString& title, const QString& folder, const QString& filter,
                                            const CTrainingSetup& settings)>
            trainOpen;
    };

    // The file filter of the dialogs, in the Windows form.
    static const QString kFilter;

    CBlockClassifierCommands(CPageState& page, const CDocumentUser& user, CTrainingSetup& training, IDocumentFile& file,
                             const IDocumentEvents& events);

    // Update Block Classifier, Set Up Training and the four Blocks Learning commands, with
    // their rules.
    void Register(CCommandTable& table);

    void OnBlockClassifierUpdate();
    void OnSetUpTraining();
    void OnBlocksLearningBatch();
    void OnBlocksLearningIncremental();
    void OnBlocksLearningErrorCorrection();
    void OnBlocksLearningTest();

    // The real classifier under a progress window, and the real dialogs.
    static Runner DefaultRunner();
    static Dialogs DefaultDialogs();
    void SetRunner(Runner runner) { m_runner = std::move(runner); }
    void SetDialogs(Dialogs dialogs) { m_dialogs = std::move(dialogs); }

    // The folder the file dialogs open in.
    static QString RulesFolder(const QString& login);
    // True when the path's extension is "dat" in any letter case.
    static bool IsDataFile(const QString& path);

private:
    void LearnFromFile(ClassifierRun run, const QString& title);

    CPageState& m_page;
    const CDocumentUser& m_user;
    CTrainingSetup& m_training;
    IDocumentFile& m_file;
    const IDocumentEvents& m_events;
    Runner m_runner;
    Dialogs m_dialogs;
};
