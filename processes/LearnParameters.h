// The learner's search parameters as the learning wizard sets them, and the directive lines
// they become at the head of the training file: the two lexicographic evaluation functions
// best_lef and ps_lef (ordered criteria, each maximised or minimised within a tolerance),
// maxstar, consistent, max_ps, five verbosity switches, the default label's switch and the
// page measures classes may test.
#pragma once

#include <QString>
#include <QStringList>

struct CLearnParameters {
    int maxstar = 15;
    int consistent = 50;
    int maxPs = 10;
    int verbosityObjects = 1;
    int verbosityExamples = 0;
    int verbosityClauseSelection = 1;
    int verbosityGeneratedClauses = 1;
    int verbosityConsistentClauses = 1;
    // Areas no label rule labels get the label of most training areas, never those of a kind
    // no area of that label is nor those like the areas left without a label.
    int defaultLabel = 1;
    // 1: clauses may test where blocks lie in layout units and the page's size ("all"); 0:
    // only shares and ranks of the page ("relative"), which carry to volumes scanned at
    // another size; -1: the task's own, all for classes (a format may tell a class) and
    // relative for labels.
    int pageMeasures = -1;
    // Criteria not yet chosen, and the chosen items "[criterion,mode,tolerance]" in order.
    QStringList bestLefFree{"domain", "numlet", "perneg", "posiniz", "range", "negcov"};
    QStringList bestLefItems{"[poscov,max,0.0]", "[cost,min,0.0]"};
    QStringList psLefFree{"domain", "numlet", "perneg", "posiniz", "range"};
    QStringList psLefItems{"[negcov,min,0.0]", "[poscov,max,0.0]", "[cost,min,0.0]"};

    // "best_lef([" + items + "]). \n", or "" without items; likewise ps_lef.
    QString GetBestLefLine() const;
    QString GetPsLefLine() const;
    QString GetMaxStarLine() const;       // "maxstar(%d).\n"
    QString GetConsistentLine() const;    // "consistent(%d).\n"
    QString GetMaxPsLine() const;         // "max_ps(%d).\n"
    QString GetVerbosityLine() const;     // "verbosity(on,off,on,on,on).\n" with the defaults
    QString GetDefaultLabelLine() const;  // "default_label(on).\n"
    // Whether clauses may test page measures, for a run of classes or of another task.
    bool PageMeasuresAll(bool classes) const { return pageMeasures < 0 ? classes : pageMeasures != 0; }
    QString GetPageMeasuresLine(bool classes) const;  // "page_measures(all).\n" or "page_measures(relative).\n"

    // "[criterion,mode,tolerance]".
    static QString MakeItem(const QString& criterion, const QString& mode, const QString& tolerance);
    // The parts of an item: after "[" up to the first ","; between the first and second
    // comma; after the second comma up to "]".
    static QString CriterionOf(const QString& item);
    static QString ModeOf(const QString& item);
    static QString ToleranceOf(const QString& item);
    // Removes the first entry whose text contains the word; false when none does.
    static bool RemoveFirstContaining(QStringList& list, const QString& word);
    // Removes the first item containing the criterion, then appends the new item at the end.
    static void AddItem(QStringList& items, const QString& criterion, const QString& mode, const QString& tolerance);
};
