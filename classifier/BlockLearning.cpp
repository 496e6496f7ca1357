// The learning and test runs of the block classifier over "<base>.dat": batch building,
// error correction, incremental learning and testing of the decision tree.
#include "classifier/BlockClassifier.h"
#include "classifier/TreeCache.h"

#include "platform/Errors.h"

#include <QFile>

namespace {

// Refusal texts of the runs; the batch and test runs pass kTrevikFormat to LoadInstances, error
// correction and incremental learning kQuinlanFormat.
const QString kNamesNotOk = QStringLiteral("Names file could not be opened or the features are not correct");
const QString kTrevikFormat = QStringLiteral(".dat file is not in Trevik format");
const QString kQuinlanFormat = QStringLiteral(".dat file is not in Quinlan format");
const QString kNotSaved = QStringLiteral("Decision tree file is not saved");

}  // namespace

// lastStep is the run's number of Step calls: LearnBatch passes 6 for its six steps, TestInstances
// 4 for opening, loading, reading instances and testing. A refused names file stops the run before
// the window shows.
QString CBlockClassifier::StartRun(int lastStep)
{
    if (!m_namesOk) return kNamesNotOk;
    m_noFeatures = 1;
    m_progress->SetRange(0, lastStep, 1);
    m_progress->Show();
    return QString();
}

QString CBlockClassifier::LoadTreeStep(const QString& treeFilePath)
{
    Step(QStringLiteral("Load decision tree"));
    return LoadTree(treeFilePath);
}

// The incremental and test runs use this, error correction goes to LoadTreeStep directly. A
// recovered tree's message is kept as information; an empty path or a file that will not open gets
// its own refusal before the tree is parsed.
QString CBlockClassifier::ProbeAndLoadTree(const QString& treeFilePath)
{
    Step(QStringLiteral("Open decision tree file"));
    const QString recovered = RecoverTree(treeFilePath);
    if (!recovered.isEmpty()) m_problems.push_back(Problem{recovered, PromptIcon::Information});
    QFile probe(treeFilePath);
    if (treeFilePath.isEmpty() || !probe.open(QIODevice::ReadOnly))
        return QStringLiteral("Decision tree file could not be opened");
    probe.close();
    return LoadTreeStep(treeFilePath);
}

// A tree built from scratch is stored in normal mode and its report names the file.
int CBlockClassifier::SaveTreeAndReport(const CTrainingSetup& settings, const QString& treeFilePath, bool builtAnew)
{
    // QSaveFile writes to a temporary file that replaces treeFilePath only when committed; a
    // return before WriteTreeFile, such as the Cancel below, discards it.
    QSaveFile file(treeFilePath);
    if (!file.open(QIODevice::WriteOnly)) return Refuse(kNotSaved);
    Step(QStringLiteral("Save decision tree"));
    // The last moment a Cancel keeps the tree file as it was: the new one is not committed.
    if (Cancelled()) return Stop();
    // Only a tree built from scratch gets a mode label, interned in the run's symbol table; an
    // updated tree keeps its own.
    if (builtAnew) m_tree->mode_label = Symbols().Symbol_Address(kNormalModeLabel);
    if (!WriteTreeFile(file)) return Refuse(kNotSaved);
    WriteCompactTree(treeFilePath, *m_tree);
    WriteRules(treeFilePath);
    Step(QStringLiteral("Decision tree saved"));
    m_progress->Hide();
    // The report names the tree file only for a batch-built tree.
    ShowTreeReport(m_basePath, settings, builtAnew ? treeFilePath : QString());
    return 1;
}

int CBlockClassifier::LearnBatch(CTrainingSetup settings)
{
    try {
        QString refusal = StartRun(6);
        if (!refusal.isEmpty()) return Refuse(refusal);
        Step(QStringLiteral("Load instances"));
        refusal = LoadInstances(kTrevikFormat);
        if (!refusal.isEmpty()) return Refuse(refusal);
        // A tree needs a root: a file without instances would write an empty tree over a good one.
        if (m_instanceCount == 0) return Refuse(QStringLiteral("There are not training instances"));
        Step(QStringLiteral("Instances loaded"));
        Step(QStringLiteral("Built decision tree in batch mode"));
        if (Cancelled()) return Stop();
        // From here the instance list belongs to the tree, so statistics run over the fresh copy
        // ComputeStatisticsOnData makes.
        m_listGivenAway = 1;
        m_tree->Build_Tree(m_instances);
        // Statistics are taken before pruning or unpruning change the tree; with both flags set,
        // unpruning runs last.
        if (settings.test) ComputeStatisticsOnData();
        if (settings.pruning) m_tree->Prune_Tree();
        if (settings.unpruning) m_tree->Unprune_Tree();
        Step(QStringLiteral("Decision tree builted"));
        if (Cancelled()) return Stop();
        return SaveTreeAndReport(settings, m_basePath + QStringLiteral(".dtr"), true);
    } catch (const VeltraError& e) {
        return Refuse(e.text());
    }
}

int CBlockClassifier::LearnErrorCorrection(CTrainingSetup settings)
{
    try {
        QString refusal = StartRun(7);
        if (!refusal.isEmpty()) return Refuse(refusal);
        refusal = LoadTreeStep(settings.treeFilePath);
        if (!refusal.isEmpty()) return Refuse(refusal);
        Step(QStringLiteral("Decision tree loaded"));
        Step(QStringLiteral("Load instances"));
        refusal = LoadInstances(kQuinlanFormat);
        if (!refusal.isEmpty()) return Refuse(refusal);
        Step(QStringLiteral("Update decision tree in error correction mode"));
        // A cancel inside ErrorCorrection leaves the tree in memory half updated but unsaved, so
        // the tree file is as it was.
        if (!ErrorCorrection(settings.pruning)) return Stop();
        if (settings.test) ComputeStatisticsOnData();
        if (settings.unpruning) m_tree->Unprune_Tree();
        return SaveTreeAndReport(settings, settings.treeFilePath, false);
    } catch (const VeltraError& e) {
        return Refuse(e.text());
    }
}

int CBlockClassifier::LearnIncremental(CTrainingSetup settings)
{
    try {
        QString refusal = StartRun(5);
        if (!refusal.isEmpty()) return Refuse(refusal);
        refusal = ProbeAndLoadTree(settings.treeFilePath);
        if (!refusal.isEmpty()) return Refuse(refusal);
        Step(QStringLiteral("Decision tree loaded"));
        Step(QStringLiteral("Load instances"));
        refusal = LoadInstances(kQuinlanFormat);
        if (!refusal.isEmpty()) return Refuse(refusal);
        Step(QStringLiteral("Instances loaded"));
        // Rescaled once the count is known: one step per instance plus the run's own steps.
        m_progress->SetRange(0, m_instanceCount + 9, 1);
        Step(QStringLiteral("Update decision tree in incremental mode"));
        m_trace.clear();
        QString progressText = QStringLiteral("0");
        int count = 0;
        // Each pass detaches the head instance and clears its next link so Update_Tree_Lazily gets
        // exactly one; a Cancel between instances returns before anything is saved.
        while (m_instances) {
            if (Cancelled()) return Stop();
            Instance_Node* instance = m_instances;
            m_instances = instance->next;
            instance->next = nullptr;
            ++count;
            m_trace += QLatin1Char('.');
            progressText += QLatin1Char('.');
            // A dot per instance, restarting as the count every hundredth: after 100 instances the
            // text is "100", after 102 "100..".
            if (count % 100 == 0) progressText = QString::number(count);
            Step(progressText);
            m_tree->Update_Tree_Lazily(instance);
            // Pruning and unpruning follow every single update.
            if (settings.pruning) m_tree->Prune_Tree();
            if (settings.unpruning) m_tree->Unprune_Tree();
        }
        if (settings.test) ComputeStatisticsOnData();
        Step(QStringLiteral("Decision tree updated"));
        if (Cancelled()) return Stop();
        return SaveTreeAndReport(settings, settings.treeFilePath, false);
    } catch (const VeltraError& e) {
        return Refuse(e.text());
    }
}

int CBlockClassifier::TestInstances(CTrainingSetup settings)
{
    try {
        QString refusal = StartRun(4);
        if (!refusal.isEmpty()) return Refuse(refusal);
        refusal = ProbeAndLoadTree(settings.treeFilePath);
        if (!refusal.isEmpty()) return Refuse(refusal);
        // Probed first so an unopenable description file gets this refusal rather than a format
        // message.
        QFile data(m_basePath + QStringLiteral(".dat"));
        if (!data.open(QIODevice::ReadOnly)) return Refuse(QStringLiteral(".dat file could not be opened"));
        data.close();
        Step(QStringLiteral("Load instances"));
        refusal = LoadInstances(kTrevikFormat);
        if (!refusal.isEmpty()) return Refuse(refusal);
        Step(QStringLiteral("Test the instances set by decision tree"));
        if (Cancelled()) return Stop();
        // The test only measures the loaded tree; nothing is saved.
        m_tree->Compute_Statistics(m_instances, m_instanceCount);
        if (Cancelled()) return Stop();
        m_progress->Hide();
        ShowTreeReport(m_basePath, settings, QString());
        return 1;
    } catch (const VeltraError& e) {
        return Refuse(e.text());
    }
}
