// Connects page layouts and block description files to the decision tree. A classifier
// lives for one command: it is built on a path (a page image or a description file, whose
// extension it drops) and the names file, runs one of its runs and is destroyed.
//
// Runs: Classify (a layout's basic blocks), UpdateClassifier (the tree from a corrected
// layout), and the learning and test runs from "<base>.dat" (BlockLearning.cpp). Each run
// keeps its failures for the caller (TakeProblems) and answers 1 or 0. The update, learning
// and test runs look at their progress's Cancel between their steps and between instances:
// a cancelled run answers 0 with nothing to tell, its files as they were.
//
// Files: the names file (declares the eleven features), "<base>.dat" (one line per block),
// the tree file (".dtr", written whole through a temporary file) with the compact form that
// Classify reads beside it (".dtc", CompactTree.h), and its listing (".rul").
#pragma once

#include "classifier/DecisionTree.h"
#include "classifier/Features.h"
#include "classifier/SymbolTable.h"
#include "classifier/TrainingSetup.h"
#include "platform/Progress.h"

#include <QByteArray>
#include <QIODevice>
#include <QSaveFile>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class CCompactTree;
class CLayout;
struct ParsedNames;

// What the report dialog shows after an update, learning or test run, field by field.
struct CTreeReport {
    QString version;
    QString variableNames;
    QString treeFile;
    QString restoredTree;
    QString savedTree;
    QString depthAndLeaves;
    QString pruning;
    QString nodes;
    QString accuracy;
    QString dataSet;
    QString dataFile;  // the description file the dialog lists
    QString trace;
};

// Shows a report; the dialogs library installs the report dialog, without one nothing is
// shown. Returns the viewer in force before.
// The question the Update Block Classifier command asks before the classifier is updated.
inline const QString kSubstituteTreeQuestion = QStringLiteral("Do you want to substitute the decision tree?");

using TreeReportViewer = std::function<void(const CTreeReport&)>;
TreeReportViewer SetTreeReportViewer(TreeReportViewer viewer);

class CBlockClassifier {
public:
    // Longest variable name and description token, in characters; longer ones refuse the file.
    static constexpr int kMaxToken = 99;

    // `progress` is the progress window of the runs (not owned); none shows nothing.
    CBlockClassifier(QString path, QString namesFilePath, IProgress* progress = nullptr);
    virtual ~CBlockClassifier();
    CBlockClassifier(const CBlockClassifier&) = delete;
    CBlockClassifier& operator=(const CBlockClassifier&) = delete;

    static const char* GetRuntimeClassName() { return "CBlockClassifier"; }

    // ---- runs ----
    int Classify(CLayout& layout, CTrainingSetup settings);
    // The caller has asked kSubstituteTreeQuestion and had "Yes" before it calls.
    int UpdateClassifier(CLayout& layout, CTrainingSetup settings);
    int LearnBatch(CTrainingSetup settings);
    int LearnErrorCorrection(CTrainingSetup settings);
    int LearnIncremental(CTrainingSetup settings);
    int TestInstances(CTrainingSetup settings);

    // ---- members the runs use ----
    // Keeps a Stop message for the caller to show.
    void ErrorBox(const QString& message);
    // Everything the runs had to report since the last call, oldest first: the tree's
    // messages and the refusals (a run answering 0 has left its reason here). The caller
    // shows them; the classifier never does.
    Problems TakeProblems();
    // 1 when the names file declares exactly 11 variables (each at most 99 characters).
    int ReadVariableNames(QIODevice& file);
    int ReadVariableNames(const QByteArray& text);
    // Appends the file's instances; 1 when read, 0 when the file is unreadable (the
    // instances read from it are then released).
    int ReadInstances(QIODevice& file);
    int ReadInstances(const QByteArray& text);
    // The instances of a description text, head first (last line first), without keeping
    // them; false when the text is unreadable (nothing is then returned, and GetReadError()
    // names the row and the fault). Each field is one number, the class one the names file
    // lists; a last row that the end of the text cuts off before its full stop is refused.
    bool ParseInstances(const QByteArray& text, Instance_Node*& list, int& count);
    int Set_Instances(CLayout& layout);
    void ClassifyInstances(CLayout& layout, const CCompactTree& tree);
    // False when the progress asked to cancel (the tree in memory is then half updated).
    bool ErrorCorrection(int pruning);
    void WriteDescription();
    void WriteRules(const QString& treeFilePath);
    void ShowTreeReport(const QString& dataBasePath, const CTrainingSetup& settings, const QString& treeFilePath);

    // ---- state, for callers and tests ----
    QString GetBasePath() const { return m_basePath; }
    int NamesOk() const { return m_namesOk; }
    int GetVariableCount() const { return static_cast<int>(m_variableNames.size()); }
    const std::vector<const char*>& GetVariableNames() const { return m_variableNames; }
    int GetInstanceCount() const { return m_instanceCount; }
    Instance_Node* GetInstances() const { return m_instances; }
    const CFeatures* GetFeatures(int block) const;
    const QString& GetTrace() const { return m_trace; }
    const QString& GetReadError() const { return m_readError; }
    const std::vector<std::string>& GetClassNames() const { return m_classNames; }
    CDecisionTree& GetTree() { return *m_tree; }
    CSymbolTable& GetSymbols() { return Symbols(); }

private:
    void Step(const QString& text);
    void StepIt();
    // Hides the progress window, shows the message and answers 0.
    int Refuse(const QString& message);
    // Whether the user asked the run to stop; Stop hides the progress and answers 0.
    bool Cancelled() const;
    int Stop();
    // When the tree file is missing and its "Upd.dtr" or ".old" file beside it reads as a
    // whole tree, copies that one into place and returns the message that says so; else "".
    static QString RecoverTree(const QString& treeFilePath);
    // Reads the tree file into the tree (recovering a missing one first, with a message); the
    // refusal message, or "" when it was read.
    QString LoadTree(const QString& treeFilePath);
    // Makes `tree` and its table the ones the runs use, the variable names interned there.
    void UseTree(std::shared_ptr<CSymbolTable> symbols, std::shared_ptr<CDecisionTree> tree);
    // The table the runs intern in: the classifier's own, made at its first use, or a kept
    // tree's.
    CSymbolTable& Symbols();
    // Shared steps of the learning and test runs; the QString ones give the refusal, empty when fine.
    QString StartRun(int lastStep);
    QString LoadTreeStep(const QString& treeFilePath);
    QString ProbeAndLoadTree(const QString& treeFilePath);
    int SaveTreeAndReport(const CTrainingSetup& settings, const QString& treeFilePath, bool builtAnew);
    // Writes the tree through a temporary file renamed into place; false when any step failed
    // (the file at `path` is then as it was).
    bool SaveTree(const QString& path);
    // Statistics over a fresh copy of the instances the run read (the run's own went to the tree).
    void ComputeStatisticsOnData();
    // The instances of the run's description file; "" when read, else the refusal message.
    QString LoadInstances(const QString& formatMessage);
    void ReleaseInstances();
    bool WriteTreeFile(QSaveFile& file);

    QString m_basePath;
    QString m_namesFilePath;
    int m_namesOk = 0;
    std::shared_ptr<const ParsedNames> m_names;  // the names file's names, as read
    std::vector<const char*> m_variableNames;
    std::vector<std::string> m_classNames;  // the first entry of the names file
    QString m_readError;
    // The tree refers to interned strings: the table outlives it; the table is made at its
    // first use.
    std::shared_ptr<CSymbolTable> m_symbols;
    int m_instanceCount = 0;
    std::vector<std::unique_ptr<CFeatures>> m_features;
    Instance_Node* m_instances = nullptr;
    QString m_trace;
    std::shared_ptr<CDecisionTree> m_tree;
    int m_noFeatures = 0;
    int m_listGivenAway = 0;
    QByteArray m_dataText;  // the description file the run read
    NullProgress m_nullProgress;
    IProgress* m_progress;
    Problems m_problems;
};
