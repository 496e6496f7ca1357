/*
 * Turns the frame2 level of a layout into the text of one learner object, a target list and a
 * description list, and makes the concept headers and name checks for the learner's page files.
 * The page is object 1 and each block is its block number plus 2, so facts name blocks whatever
 * order the level is in. The description sorts the level several times, because the relation
 * matrices are built over positions. ObjectText then restores block-number order. CheckNames is to
 * be passed before anything is written; TestHeader and TrainingHeader list the same concepts
 * ObjectText's targets use.
 */
#include "relational/PageDescription.h"

#include "layout/local/FrameMeasures.h"
#include "layout/model/Block.h"
#include "layout/model/Layout.h"
#include "layout/model/LevelLay.h"
#include "layout/model/Median.h"
#include "platform/ClassLabelName.h"
#include "relational/DescriptionTexts.h"
#include "relational/language/DescriptionLanguage.h"

#include <array>

namespace PageDescription {

namespace DL = DescriptionTexts;
using Description::AtomTerm;
using Description::Fact;
using Description::NumberTerm;

namespace {

bool IsUndefined(const QString& label)
{
    return ClassLabelName::FromStore(label).IsUndefined();
}

QString Atom(const QString& name)
{
    return ClassLabelName::FromStore(name).Atom();
}

// The value of a type_of fact; a type the vocabulary does not know reads as unclassified.
QString TypeName(int type)
{
    // The type is an index into this table; for example, type 3 gives "image", and a negative type
    // or 9 gives " ".
    static const std::array<const char*, 7> names{" ", "text", "hor_line", "image", "ver_line", "graphic", "mixed"};
    return QLatin1String(type >= 0 && type < static_cast<int>(names.size()) ? names[type] : names[0]);
}

QString PagePosition(int pageNumber, int pageCount)
{
    // The order of the tests matters: page 1 of 1 is "first", not "last"; page 4 of 5 is
    // "last_but_one"; page 3 of 5 is "intermediate".
    if (pageNumber == 1) return QStringLiteral("first");
    if (pageNumber == pageCount) return QStringLiteral("last");
    if (pageCount == pageNumber + 1) return QStringLiteral("last_but_one");
    return QStringLiteral("intermediate");
}

Description::Term Identifier(const CBlock& block)
{
    // Adding 2 keeps block identifiers off the page's 1; block number 0 becomes 2, the object
    // Description always names.
    return NumberTerm(block.GetNumber() + 2);
}

const Description::Term& Page()
{
    static const Description::Term page = NumberTerm(1);
    return page;
}

const Description::Term& True()
{
    static const Description::Term value = AtomTerm(QStringLiteral("true"));
    return value;
}

QString ClassAtom(const PageObject& page)
{
    // With no class this gives an empty atom; CheckNames refuses every case where that would be
    // written as a class.
    return page.documentClass ? page.documentClass->Atom() : QString();
}

Description::Term Class(const PageObject& page)
{
    // A classification with unknown targets writes "null" as the page's class; in every other case
    // the class's own atom is written.
    return AtomTerm(page.unknownTargets && *page.task == LearningTask::Classification() ? QStringLiteral("null")
                                                                                        : ClassAtom(page));
}

// The label facts of the target list, each beginning with "\n".
QStringList LabelTargets(const CLevelLay& level, const PageObject& page)
{
    QStringList facts;
    for (int i = 0; i < level.GetCount(); ++i) {
        const CBlock& block = *level.GetAt(i);
        const Description::Term id = Identifier(block);
        // Every label of the class starts as remaining; each label the block carries is written
        // true and removed. Example: labels a, b, c and a block carrying b give b true, then a and
        // c false. With unknown targets every label of the class is written false.
        QList<ClassLabelName> remaining = page.classLabels;
        if (!page.unknownTargets) {
            for (const QString& label : block.GetLabelList()) {
                if (IsUndefined(label)) continue;
                facts.append(QLatin1Char('\n') + Fact(Atom(label), id, True()).ToText());
                remaining.removeOne(ClassLabelName::FromStore(label));
            }
        }
        for (const ClassLabelName& label : remaining) {
            if (label.IsUndefined()) continue;
            facts.append(QLatin1Char('\n') + Fact(label.Atom(), id, AtomTerm(QStringLiteral("false"))).ToText());
        }
    }
    return facts;
}

QString Targets(const CLevelLay& level, const PageObject& page)
{
    // A classification's targets are only the page's class fact.
    QString targets = Fact(QStringLiteral("class"), Page(), Class(page)).ToText();
    if (*page.task == LearningTask::Classification()) return targets;
    const QStringList facts = LabelTargets(level, page);
    // Each label fact already begins with "\n", so joining with ',' puts one fact per line.
    if (!facts.isEmpty()) targets += QLatin1Char(',') + facts.join(QLatin1Char(','));
    return targets;
}

template <typename Matrix, typename Write> void ScanMatrix(const CLevelLay& level, const Matrix& matrix, Write write)
{
    const int n = level.GetCount();
    for (int i = 0; i < n - 1; ++i) {
        for (int j = 0; j < n; ++j) {
            // Each non-zero cell (i, j) writes one fact for the blocks at positions i and j of the
            // level's current order, passing on the cell's value.
            if (matrix(i, j)) write(*level.GetAt(i), *level.GetAt(j), matrix(i, j));
        }
    }
}

void AlignmentFacts(QString& out, CLevelLay& level, char kind, const std::array<const char*, 3>& names)
{
    AlignmentMatrix matrix;
    // The level must already be in the order this kind of matrix is meant for; Description sorts
    // it just before each call.
    level.BuildAlignmentMatrix(kind, matrix);
    ScanMatrix(level, matrix, [&](const CBlock& a, const CBlock& b, int code) {
        const auto fact = [&](const char* name) {
            out += QStringLiteral(",\n") +
                   Fact(QStringLiteral("alignment"), Identifier(a), Identifier(b), AtomTerm(QLatin1String(name))).ToText();
        };
        // A code in that range picks names[code - 1]; kAlignBothEdges writes all three names of
        // the kind, and any other code writes nothing.
        if (code >= kAlignFirstEdge && code <= kAlignCentre) {
            fact(names[static_cast<std::size_t>(code - 1)]);
        } else if (code == kAlignBothEdges) {
            for (const char* name : names) fact(name);
        }
    });
}

// Notes and captions are set in smaller type than the body, headings in larger, in every
// book whatever its format and resolution: an area's rows' height in thousandths of the
// page's body type carries from book to book. Rows are a few layout units high, so one unit
// is a large step; the distance from row to row (the pitch) is larger and tells the notes'
// smaller type and closer lines where the heights of their rows and the body's meet. Areas
// without rows of type (the layout's text lines lying in them) and pages without lines get
// no height, areas of one row no pitch.
void TypeSizes(QString& out, const CLevelLay& level, const CLayout& layout)
{
    // The page's body row height is the divisor of every height; with none, no type-size fact is
    // written.
    const int body = FrameMeasures::PageRowHeight(layout);
    if (body <= 0) return;
    std::vector<int> heights, pitches, allPitches;
    for (int i = 0; i < level.GetCount(); ++i) {
        const std::vector<Rect> rows = FrameMeasures::TextRows(layout, level.GetAt(i)->GetRect(), false, true);
        std::vector<int> rowHeights, rowPitches;
        for (size_t k = 0; k < rows.size(); ++k) {
            rowHeights.push_back(rows[k].Height());
            // The pitch is measured top to top, so it includes the gap between the rows.
            if (k > 0) rowPitches.push_back(rows[k].top - rows[k - 1].top);
        }
        allPitches.insert(allPitches.end(), rowPitches.begin(), rowPitches.end());
        heights.push_back(UpperMedian(std::move(rowHeights)));
        // A row the analysis left out or set touching the next makes one distance a multiple of
        // the pitch, never a share of it: of two middles the smaller holds.
        pitches.push_back(LowerMedian(std::move(rowPitches)));
    }
    // The body pitch is the middle of every pitch of every area taken together, not a middle of
    // the areas' own pitches.
    const int bodyPitch = UpperMedian(std::move(allPitches));
    const auto write = [&](const char* predicate, const std::vector<int>& values, int of) {
        for (int i = 0; i < level.GetCount(); ++i) {
            // A value of 0 or less, or a divisor of 0 or less, writes no fact for that area.
            if (values[size_t(i)] <= 0 || of <= 0) continue;
            // Rounded to the nearest thousandth: a row height of 7 against a body of 9 gives (7000
            // + 4) / 9 = 778.
            const qint64 share = (1000LL * values[size_t(i)] + of / 2) / of;
            out += QStringLiteral(",\n") +
                   Fact(QLatin1String(predicate), Identifier(*level.GetAt(i)), NumberTerm(share)).ToText();
        }
    };
    write(kTypeHeight, heights, body);
    write(kLinePitch, pitches, bodyPitch);
}

QString Description(CLevelLay& level, const CLayout& layout, const PageObject& page)
{
    const int n = level.GetCount();
    QString out;
    // The page's position is written only for understanding and only when the page count is known,
    // so PagePosition never sees a count of 0.
    if (*page.task == LearningTask::Understanding() && page.pageCount > 0)
        out += Fact(QStringLiteral("page"), Page(), AtomTerm(PagePosition(page.pageNumber, page.pageCount))).ToText() +
               QStringLiteral(",\n");
    const QString partOf = QStringLiteral("part_of");
    // Object 2 is named whatever the block count: the learner's files always carry it.
    out += Fact(partOf, Page(), NumberTerm(2), True()).ToText();
    // The loop starts at index 1; the fixed object 2 above stands in for the first position, and
    // it is written even for an empty level.
    for (int i = 1; i < n; ++i) out += QStringLiteral(",\n") + Fact(partOf, Page(), Identifier(*level.GetAt(i)), True()).ToText();

    // Each pass writes one fact per block in the level's current order, all of one predicate
    // before the next.
    const auto pass = [&](const char* predicate, auto value) {
        for (int i = 0; i < n; ++i) {
            const CBlock& block = *level.GetAt(i);
            out += QStringLiteral(",\n") + Fact(QLatin1String(predicate), Identifier(block), value(block)).ToText();
        }
    };
    pass("width", [](const CBlock& b) { return NumberTerm(b.GetRect().Width()); });
    pass("height", [](const CBlock& b) { return NumberTerm(b.GetRect().Height()); });
    pass("type_of", [](const CBlock& b) { return AtomTerm(TypeName(b.GetType())); });
    pass("x_pos_centre", [](const CBlock& b) { return NumberTerm(b.GetCenterX()); });
    pass("y_pos_centre", [](const CBlock& b) { return NumberTerm(b.GetCenterY()); });
    // Type sizes are understanding facts only; classification never asks for the text rows.
    if (*page.task == LearningTask::Understanding()) TypeSizes(out, level, layout);

    const auto relation = [&](const char* predicate) {
        return [&out, predicate](const CBlock& a, const CBlock& b, int) {
            out += QStringLiteral(",\n") + Fact(QLatin1String(predicate), Identifier(a), Identifier(b), True()).ToText();
        };
    };
    // The matrices are indexed by position, so each is built and scanned right after the sort it
    // needs; moving a sort changes which pairs are compared.
    level.SortByTopLeft();
    OnTopMatrix onTop;
    level.BuildOnTopMatrix(onTop);
    ScanMatrix(level, onTop, relation("on_top"));

    level.SortByLeftTop();
    ToRightMatrix toRight;
    level.BuildToRightMatrix(toRight);
    ScanMatrix(level, toRight, relation("to_right"));

    level.SortByTopLeft();
    // Column alignments are taken in top-left order and row alignments in left-top order, each
    // with its own three names.
    AlignmentFacts(out, level, 'c', {"only_left_col", "only_right_col", "only_middle_col"});
    level.SortByLeftTop();
    AlignmentFacts(out, level, 'r', {"only_upper_row", "only_lower_row", "only_middle_row"});

    // Only a classification describes the whole image's size; the predicate names are written as
    // they stand.
    if (*page.task == LearningTask::Classification()) {
        out += QStringLiteral(",\n") + Fact(QStringLiteral("image_lenght"), Page(), NumberTerm(layout.GetImageLength())).ToText() +
               QStringLiteral(",\n") + Fact(QStringLiteral("image_width"), Page(), NumberTerm(layout.GetImageWidth())).ToText();
    }
    return out;
}

}  // namespace

QString NoDocumentClass()
{
    return QStringLiteral("The page has no document class.");
}

QString NotAPageTask(const LearningTask& task)
{
    return QStringLiteral("\"%1\" is no learning task of a page.").arg(task.Name());
}

std::vector<Description::Literal> ConceptItems(const LearningTask& task, const QList<ClassLabelName>& names)
{
    std::vector<Description::Literal> items;
    // "_" is the anonymous variable, so each concept item stands for any object.
    const Description::Term any = Description::VariableTerm(QStringLiteral("_"));
    for (const ClassLabelName& name : names) {
        // Names that cannot have examples get no concept; the same test drops them from
        // TrainingHeader's descriptors.
        if (!name.CanHaveExamples()) continue;
        items.push_back(task.concepts == LearningTask::Concepts::ClassValues
                            ? Fact(QStringLiteral("class"), any, AtomTerm(name.Atom()))
                            : Fact(name.Atom(), any, True()));
    }
    return items;
}

QString TestHeader(const LearningTask& task, const QList<ClassLabelName>& names)
{
    QString header = DL::PageConceptList(ConceptItems(task, names));
    // A test header adds the background clauses only for understanding; the training header adds
    // them for both tasks.
    if (task == LearningTask::Understanding()) header += DL::PageBackgroundClauses();
    return header;
}

QString TrainingHeader(const LearningTask& task, const QList<ClassLabelName>& names)
{
    QString header = DL::PageConceptList(ConceptItems(task, names));
    if (task == LearningTask::Understanding()) {
        for (const ClassLabelName& label : names) {
            if (!label.CanHaveExamples()) continue;
            // One descriptor line per label that can have examples declares it as a boolean of a
            // block.
            header += DL::DescriptorLine(
                Fact(label.Atom(), AtomTerm(QStringLiteral("block")), AtomTerm(QStringLiteral("boolean"))),
                AtomTerm(QStringLiteral("nominal")), 0);
        }
        header += DL::UnderstandingDescriptors();
        header += DL::PageDescriptor();
    } else {
        header += DL::ClassificationDescriptors();
    }
    header += DL::PageLearnerParameters();
    header += DL::PageBackgroundClauses();
    return header;
}

namespace {
// Stored names are checked again here: a concept the learner would read twice or as a word of its own would make the whole file wrong.
WriteResult CheckConceptNames(const QList<ClassLabelName>& names)
{
    for (const ClassLabelName& name : names) {
        if (!name.CanHaveExamples()) continue;
        // A stored name that cannot be written as a bare atom would be read wrongly by the
        // learner, so it fails before any file is written.
        if (!DL::CanBeBareAtom(name.Stored())) return WriteResult::Failed(DL::BareAtomRefused(name.Stored()));
        // The first twin found fails the check, naming both names.
        if (const std::optional<ClassLabelName> twin = name.TwinIn(names))
            return WriteResult::Failed(DL::TwinsRefused(name, *twin));
    }
    return WriteResult::Ok();
}
}  // namespace

WriteResult CheckNames(const CLayout& layout, const PageObject& page, const QList<ClassLabelName>& conceptNames)
{
    if (!DL::CanBeQuoted(page.name)) return WriteResult::Failed(DL::QuotedRefused(page.name));
    // The class is written for understanding always, and for classification only with known
    // targets; a classification in mode "Recog" writes "null" and needs no class.
    const bool classWritten = *page.task == LearningTask::Understanding() || !page.unknownTargets;
    if (classWritten && !page.documentClass)
        return WriteResult::Failed(NoDocumentClass());
    // "reject" is the program's own class, written as it is.
    if (classWritten && page.documentClass->CanHaveExamples() && !DL::CanBeBareAtom(page.documentClass->Stored()))
        return WriteResult::Failed(DL::BareAtomRefused(page.documentClass->Stored()));
    if (const WriteResult names = CheckConceptNames(conceptNames); !names) return names;
    // A classification has no labels, so after the class and concept names nothing is left to
    // check.
    if (*page.task != LearningTask::Understanding()) return WriteResult::Ok();
    if (const WriteResult labels = CheckConceptNames(page.classLabels); !labels) return labels;
    // With unknown targets the blocks' own labels are not written, so they are not checked.
    if (page.unknownTargets) return WriteResult::Ok();
    const CLevelLay* level = layout.GetLevel(kLevelFrame2);
    // A layout without frame2 has no block labels to check.
    for (int i = 0; level && i < level->GetCount(); ++i) {
        for (const QString& label : level->GetAt(i)->GetLabelList()) {
            if (!IsUndefined(label) && !DL::CanBeBareAtom(label))
                return WriteResult::Failed(DL::BareAtomRefused(label));
        }
    }
    return WriteResult::Ok();
}

QString ObjectText(CLayout& layout, const PageObject& page)
{
    CLevelLay* level = layout.GetLevel(kLevelFrame2);
    // A layout without frame2 is described through an empty level: the class target, the fixed
    // part_of fact and, for classification, the image size.
    CLevelLay empty;
    CLevelLay& frame2 = level ? *level : empty;
    // The targets are taken before Description re-sorts the level, so the label facts follow the
    // level's order at entry.
    const QString targets = Targets(frame2, page);
    const QString description = Description(frame2, layout, page);
    // Restoring block-number order last lets Recognize apply the answer's positions to the blocks
    // in the order the object was written in.
    frame2.SortByNumber();
    return DL::ObjectTerm(page.name, targets, description);
}

}  // namespace PageDescription
