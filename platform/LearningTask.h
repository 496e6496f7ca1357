// The learning tasks of the workbench, one row each: the words that name a task in the
// wizards, the process records, the commands and rule transfer; the files of the task (the
// paths module places them, Paths::TaskFile); how its concepts are written; where its learnt
// rules are kept in the store. Whatever depends on the task reads its row instead of telling
// the tasks apart by hand.
#pragma once

#include <QString>
#include <array>
#include <string_view>

// The files a task may have. Every task has the first five; the working files of correct
// global analysis (the object the recogniser reads next, its report, and the training
// objects of one page before they are numbered into the training file) belong to it alone.
enum class TaskFile {
    Training,     // the default training file
    Test,         // the test or recognition file
    TestReport,   // the recogniser's report on the test file: its name with ".out"
    Rules,        // the rules a recognition of a page or a correction reads
    RuleExport,   // the copy of the stored rules that rule export writes
    RecogObject,  // correct global analysis: the one object the recogniser reads next
    RecogReport,  // correct global analysis: the recogniser's report on that object
    PageExamples  // correct global analysis: one page's training objects before numbering
};
inline constexpr int kTaskFileCount = 8;

struct LearningTask {
    // How the concept list of the task's files is made from the chosen concepts.
    enum class Concepts {
        ClassValues,          // a document class c: class(_)=.c
        LabelsTrue,           // a label l of the page's class: l(_)=.true
        CorrectionOperations  // group(_,_)=.true, split(_)=.vertical, split(_)=.horizontal
    };

    // "Classification", "Understanding", "Correct Global Analysis": the wizards' buttons and
    // summaries and the rule transfer's choice.
    const char* name;
    // "Classification Problem", ...: the process type a learning run records.
    const char* processType;
    // "ClassificationProblem", ...: the process type a recognition run records (the name
    // followed by "Problem").
    const char* recognitionProcessType;
    // What a recognition says when the store holds no rules of the task.
    const char* missingRules;
    // Understanding: the task's files lie in the class's own folder and carry its name, and
    // its rules are kept per class.
    bool perClass;
    // The task describes whole pages (classification, understanding), not correction steps.
    bool perPage;
    // The folder of the task below the user's Rules folder ("Under" is followed by the
    // class's chain).
    const char* folder;
    // The file names, indexed by TaskFile, behind the class name for a per-class task;
    // nullptr where the task has no such file.
    std::array<const char*, kTaskFileCount> files;
    Concepts concepts;
    // The store's column of the task's rule text: in the user's row, or in the class's row for
    // a per-class task.
    const char* ruleColumn;

    QString Name() const { return QLatin1String(name); }
    QString ProcessType() const { return QLatin1String(processType); }
    QString RecognitionProcessType() const { return QLatin1String(recognitionProcessType); }
    QString MissingRules() const { return QLatin1String(missingRules); }
    // The file name of `file`, "" when the task has none (the class name not yet put in front).
    QString FileName(TaskFile file) const;

    bool operator==(const LearningTask& other) const { return std::string_view(name) == other.name; }

    static const LearningTask& Classification();
    static const LearningTask& Understanding();
    static const LearningTask& CorrectGlobalAnalysis();
    static const std::array<const LearningTask*, 3>& All();
};
