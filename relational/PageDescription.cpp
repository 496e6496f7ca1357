#include "relational/PageDescription.h"

#include "layout/Block.h"
#include "layout/Layout.h"
#include "layout/LevelLay.h"
#include "platform/ClassLabelName.h"
#include "relational/DescriptionTexts.h"

#include <array>

namespace PageDescription {

namespace DL = DescriptionTexts;

namespace {

bool IsUndefined(const QString& label)
{
    return ClassLabelName::IsUndefined(label);
}

QString Atom(const QString& name)
{
    return ClassLabelName::AtomOf(name);
}

// The value of a type_of fact; a type the vocabulary does not know reads as unclassified.
QString TypeName(int type)
{
    static const std::array<const char*, 7> names{" ", "text", "hor_line", "image", "ver_line", "graphic", "mixed"};
    return QLatin1String(type >= 0 && type < static_cast<int>(names.size()) ? names[type] : names[0]);
}

QString PagePosition(int pageNumber, int pageCount)
{
    if (pageNumber == 1) return QStringLiteral("first");
    if (pageNumber == pageCount) return QStringLiteral("last");
    if (pageCount == pageNumber + 1) return QStringLiteral("last_but_one");
    return QStringLiteral("intermediate");
}

int Identifier(const CBlock& block)
{
    return block.GetNumber() + 2;
}

QString Num(int value)
{
    return QString::number(value);
}

// The label facts of the target list, each beginning with "\n".
QStringList LabelTargets(const CLevelLay& level, const PageObject& page)
{
    QStringList facts;
    for (int i = 0; i < level.GetCount(); ++i) {
        const CBlock& block = *level.GetAt(i);
        const QString id = Num(Identifier(block));
        QStringList remaining = page.classLabels;
        if (!page.unknownTargets) {
            for (const QString& label : block.GetLabelList()) {
                if (IsUndefined(label)) continue;
                facts.append(QLatin1Char('\n') + Atom(label) + QLatin1Char('(') + id + QStringLiteral(")=.true"));
                remaining.removeOne(label);
            }
        }
        for (const QString& label : remaining) {
            if (IsUndefined(label)) continue;
            facts.append(QLatin1Char('\n') + Atom(label) + QLatin1Char('(') + id + QStringLiteral(")=.false"));
        }
    }
    return facts;
}

QString Targets(const CLevelLay& level, const PageObject& page)
{
    if (page.task == Task::Classification)
        return QStringLiteral("class(1)=.") + (page.unknownTargets ? QStringLiteral("null") : Atom(page.documentClass));
    QString targets = QStringLiteral("class(1)=.") + Atom(page.documentClass);
    const QStringList facts = LabelTargets(level, page);
    if (!facts.isEmpty()) targets += QLatin1Char(',') + facts.join(QLatin1Char(','));
    return targets;
}

template <typename Matrix, typename Write> void ScanMatrix(const CLevelLay& level, const Matrix& matrix, Write write)
{
    const int n = level.GetCount();
    for (int i = 0; i < n - 1; ++i) {
        for (int j = 0; j < n; ++j) {
            if (matrix(i, j)) write(*level.GetAt(i), *level.GetAt(j), matrix(i, j));
        }
    }
}

void AlignmentFacts(QString& out, CLevelLay& level, char kind, const std::array<const char*, 3>& names)
{
    AlignmentMatrix matrix;
    level.BuildAlignmentMatrix(kind, matrix);
    ScanMatrix(level, matrix, [&](const CBlock& a, const CBlock& b, int code) {
        const QString pair = Num(Identifier(a)) + QLatin1Char(',') + Num(Identifier(b));
        const auto fact = [&](const char* name) {
            out += QStringLiteral(",\nalignment(") + pair + QStringLiteral(")=.") + QLatin1String(name);
        };
        if (code >= kAlignFirstEdge && code <= kAlignCentre) {
            fact(names[static_cast<std::size_t>(code - 1)]);
        } else if (code == kAlignBothEdges) {
            for (const char* name : names) fact(name);
        }
    });
}

QString Description(CLevelLay& level, const CLayout& layout, const PageObject& page)
{
    const int n = level.GetCount();
    QString out;
    if (page.task == Task::Understanding && page.pageCount > 0)
        out += QStringLiteral("page(1)=.") + PagePosition(page.pageNumber, page.pageCount) + QStringLiteral(",\n");
    // Object 2 is named whatever the block count: the learner's files always carry it.
    out += QStringLiteral("part_of(1,2)=.true");
    for (int i = 1; i < n; ++i) out += QStringLiteral(",\npart_of(1,") + Num(Identifier(*level.GetAt(i))) + ")=.true";

    const auto pass = [&](const char* predicate, auto value) {
        for (int i = 0; i < n; ++i) {
            const CBlock& block = *level.GetAt(i);
            out += QStringLiteral(",\n") + QLatin1String(predicate) + QLatin1Char('(') + Num(Identifier(block)) +
                   QStringLiteral(")=.") + value(block);
        }
    };
    pass("width", [](const CBlock& b) { return Num(b.GetRect().Width()); });
    pass("height", [](const CBlock& b) { return Num(b.GetRect().Height()); });
    pass("type_of", [](const CBlock& b) { return TypeName(b.GetType()); });
    pass("x_pos_centre", [](const CBlock& b) { return Num(b.GetCenterX()); });
    pass("y_pos_centre", [](const CBlock& b) { return Num(b.GetCenterY()); });

    const auto relation = [&](const char* predicate) {
        return [&out, predicate](const CBlock& a, const CBlock& b, int) {
            out += QStringLiteral(",\n") + QLatin1String(predicate) + QLatin1Char('(') + Num(Identifier(a)) +
                   QLatin1Char(',') + Num(Identifier(b)) + QStringLiteral(")=.true");
        };
    };
    level.SortByTopLeft();
    OnTopMatrix onTop;
    level.BuildOnTopMatrix(onTop);
    ScanMatrix(level, onTop, relation("on_top"));

    level.SortByLeftTop();
    ToRightMatrix toRight;
    level.BuildToRightMatrix(toRight);
    ScanMatrix(level, toRight, relation("to_right"));

    level.SortByTopLeft();
    AlignmentFacts(out, level, 'c', {"only_left_col", "only_right_col", "only_middle_col"});
    level.SortByLeftTop();
    AlignmentFacts(out, level, 'r', {"only_upper_row", "only_lower_row", "only_middle_row"});

    if (page.task == Task::Classification) {
        out += QStringLiteral(",\nimage_lenght(1)=.") + Num(layout.GetImageLength()) + QStringLiteral(",\n") +
               QStringLiteral("image_width(1)=.") + Num(layout.GetImageWidth());
    }
    return out;
}

}  // namespace

std::optional<Task> TaskFromText(const QString& task)
{
    if (task == DL::kTaskClassification) return Task::Classification;
    if (task == DL::kTaskUnderstanding) return Task::Understanding;
    return std::nullopt;
}

QString UnknownTask(const QString& task)
{
    return QStringLiteral("\"%1\" is no learning task of a page.").arg(task);
}

QStringList ConceptItems(Task task, const QStringList& names)
{
    QStringList items;
    for (const QString& name : names) {
        if (!ClassLabelName::CanHaveExamples(name)) continue;
        items.append(task == Task::Classification ? QStringLiteral("class(_)=.") + Atom(name)
                                                  : Atom(name) + QStringLiteral("(_)=.true"));
    }
    return items;
}

QString TestHeader(Task task, const QStringList& names)
{
    QString header = DL::PageConceptList(ConceptItems(task, names));
    if (task == Task::Understanding) header += QLatin1String(DL::kPageBackgroundClauses);
    return header;
}

QString TrainingHeader(Task task, const QStringList& names)
{
    QString header = DL::PageConceptList(ConceptItems(task, names));
    if (task == Task::Understanding) {
        for (const QString& label : names) {
            if (!ClassLabelName::CanHaveExamples(label)) continue;
            header += QStringLiteral("descriptor(") + Atom(label) + QStringLiteral("(block)=.boolean,nominal,0).\n");
        }
        header += QLatin1String(DL::kUnderstandingDescriptors);
        header += QLatin1String(DL::kPageDescriptor);
    } else {
        header += QLatin1String(DL::kClassificationDescriptors);
    }
    header += QLatin1String(DL::kPageLearnerParameters);
    header += QLatin1String(DL::kPageBackgroundClauses);
    return header;
}

WriteResult CheckNames(const CLayout& layout, const PageObject& page, const QStringList& conceptNames)
{
    if (!DL::CanBeQuoted(page.name)) return WriteResult::Failed(DL::QuotedRefused(page.name));
    const bool classWritten = page.task == Task::Understanding || !page.unknownTargets;
    if (classWritten && page.documentClass.isEmpty())
        return WriteResult::Failed(QStringLiteral("The page has no document class."));
    if (classWritten && !DL::CanBeBareAtom(page.documentClass))
        return WriteResult::Failed(DL::BareAtomRefused(page.documentClass));
    for (const QString& name : conceptNames) {
        if (ClassLabelName::CanHaveExamples(name) && !DL::CanBeBareAtom(name))
            return WriteResult::Failed(DL::BareAtomRefused(name));
    }
    if (page.task != Task::Understanding) return WriteResult::Ok();
    for (const QString& label : page.classLabels) {
        if (!IsUndefined(label) && !DL::CanBeBareAtom(label)) return WriteResult::Failed(DL::BareAtomRefused(label));
    }
    if (page.unknownTargets) return WriteResult::Ok();
    const CLevelLay* level = layout.GetLevel(kLevelFrame2);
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
    CLevelLay empty;
    CLevelLay& frame2 = level ? *level : empty;
    const QString targets = Targets(frame2, page);
    const QString description = Description(frame2, layout, page);
    frame2.SortByNumber();
    return DL::ObjectTerm(page.name, targets, description);
}

}  // namespace PageDescription
