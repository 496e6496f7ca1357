// The learner examples of one stored page, as a learning or recognition task gathers them
// page by page: training examples of classification, understanding and correct global
// analysis, and the correct-global test objects a recognition run checks the rules on.
//
// The layout is a page as it is stored: the regions of its global analysis and its
// correction operations in the order the user applied them, not yet applied (a layout
// CLayoutStore::Load gives). Every writer appends to the user's files of its task; nothing
// here prompts: the messages come back as Problems (empty when all was written), and the
// first failed write ends a writer.
#pragma once

#include "platform/Problem.h"

#include <QString>

class CLayout;

namespace PageExamples {

// Appends the page's classification example (its document class as target) to the user's
// classification training file. pageNumber counts from 1; a pageCount of 0 or less writes no
// page-position fact. Leaves frame2 sorted by block number.
Problems WriteClassificationExample(const QString& login, const QString& name, CLayout& layout, int pageNumber,
                                    int pageCount);

// Appends the page's understanding example (the labels of its frame2 blocks as targets) to
// the training file of the page's class. Every frame2 block must carry a label, else
// "ERROR!\nSome blocks are not labelled." (stop icon) and nothing is written.
Problems WriteUnderstandingExamples(const QString& login, const QString& name, CLayout& layout, int pageCount,
                                    int pageNumber);

// Appends the page's correct-global training examples: one object per layout state the
// page's operations pass through (the operations applied from it as true targets), then the
// corrected layout with none; a page without operations gives the one object of its layout.
// A page of class "reject" gives nothing. The layout is only read; the re-analyses' own
// messages come back too.
Problems WriteCorrectGlobalAnalysisExample(const QString& login, const QString& name, const CLayout& layout);

// Appends the page's correct-global test objects to the user's correct-global test file:
// one before each operation, in stored order, expecting that operation (numbered 1, 2, ...
// in front of the name), and one of the corrected layout expecting none, so n operations
// give n + 1 objects. The layout is only read.
Problems WriteCorrectionTestExamples(const QString& login, const QString& name, const CLayout& layout);

// Appends the page's recognition test object to the user's classification test file, or to
// its understanding test file, where every frame2 block must carry a label (else the message
// of WriteUnderstandingExamples and nothing is written).
Problems WriteTestExample(const QString& login, const QString& name, CLayout& layout, bool classification,
                          int pageNumber, int pageCount);

}  // namespace PageExamples
