// The description of one page for the two page tasks, classification and understanding:
// the headers of test and training files and the object term of a page, built from its
// frame2 level. Pure text building: the callers (CNaxoInterface, CLearnExampleWriter) read
// the user's classes and labels and write the files.
//
// Object identifiers: 1 is the page, a frame2 block is its block number + 2.
#pragma once

#include "platform/ClassLabelName.h"
#include "platform/LearningTask.h"
#include "relational/WriteResult.h"
#include "relational/language/DescriptionLanguage.h"

#include <QString>
#include <QStringList>
#include <optional>

class CLayout;

namespace PageDescription {

// The fact of an understanding description that gives an area's type size: the median height
// of its rows in thousandths of the page's body type (FrameMeasures::PageRowHeight).
inline constexpr const char* kTypeHeight = "type_height";
// The fact that gives the distance from one of its rows to the next: the median in thousandths
// of the median over all the page's areas.
inline constexpr const char* kLinePitch = "line_pitch";

// What the page writers answer for a task that describes no page (correct global analysis)
// rather than write a file of the wrong task.
QString NotAPageTask(const LearningTask& task);
// Why a page whose class would be written has none.
QString NoDocumentClass();

// The concept items of a header: for classification "class(_)=." + every class, for
// understanding every label + "(_)=.true"; names lower-cased, "reject" and "undefined" left
// out (compared lower-cased), order kept. `names` are the user's classes in the order the
// store gives them, or the labels of the page's class.
std::vector<Description::Literal> ConceptItems(const LearningTask& task, const QList<ClassLabelName>& names);

// The header of a test or recognition file: the concept list, and for understanding the
// page-position background clauses.
QString TestHeader(const LearningTask& task, const QList<ClassLabelName>& names);
// The header of a training file: the concept list, the label descriptors (understanding),
// the predicate descriptors, the page descriptor (understanding), the learner parameters
// and the background clauses.
QString TrainingHeader(const LearningTask& task, const QList<ClassLabelName>& names);

struct PageObject {
    QString name;  // written as it is (callers lower-case training names)
    const LearningTask* task = &LearningTask::Classification();  // a page task, never nullptr
    bool unknownTargets = false;  // a recognition run: class null, every label false
    std::optional<ClassLabelName> documentClass;  // nothing for an unclassified page
    QList<ClassLabelName> classLabels;            // the labels of the page's class, in hierarchy order
    int pageNumber = 0;           // from 1
    int pageCount = 0;            // 0 or less: no page-position fact
};

// Refuses what the language cannot carry before anything is written: an object name that
// cannot be quoted, a class or label that would be written and cannot be a bare atom, a
// classification class list item that cannot (`conceptNames`, may be empty).
WriteResult CheckNames(const CLayout& layout, const PageObject& page, const QList<ClassLabelName>& conceptNames);

// The object term of the page. Sorts frame2 while it works and leaves it sorted by block
// number, so position n holds the block with identifier n + 2.
QString ObjectText(CLayout& layout, const PageObject& page);

}  // namespace PageDescription
