/*
 * Builds the fixed header texts and small pieces of the learner's description files as Description
 * terms rendered to text: descriptor lines from tables of predicates, the page background clauses,
 * learner parameter blocks, concept lists, object clauses and the recogniser input. The page files
 * share one table of block descriptors and extend it per task; the correct-global files use their
 * own table, with a predicate per kind of area. It also decides which names can be written as bare
 * or quoted atoms, builds the refusal messages, and converts between "\n" text and CR LF UTF-8
 * bytes.
 */
#include "relational/DescriptionTexts.h"

#include "platform/ClassLabelName.h"
#include "platform/TextFile.h"

namespace DescriptionTexts {

namespace {

using Description::AtomTerm;
using Description::ClauseTermText;
using Description::CompoundTerm;
using Description::Fact;
using Description::ListTerm;
using Description::NumberTerm;
using Description::Term;

Term Real(int low, int high)
{
    // The numeric range of a descriptor; Real(1, 640), for example, gives the range term
    // real(1,640).
    return CompoundTerm(QStringLiteral("real"), {NumberTerm(low), NumberTerm(high)});
}

const Term& Nominal()
{
    // Built once and shared by reference, since most descriptors use it.
    static const Term nominal = AtomTerm(QStringLiteral("nominal"));
    return nominal;
}

// descriptor(predicate(argument kinds)=.value kind,value range,flag).
struct Declared {
    const char* predicate;
    std::vector<const char*> arguments;
    const char* value;
    Term range;
    // In the shown tables only the page block part_of sets the flag, to 1; every other entry keeps
    // 0, the correct-global part_of included.
    int flag = 0;
};

QString DescriptorLines(const std::vector<Declared>& declared)
{
    QString text;
    for (const Declared& d : declared) {
        std::vector<Term> arguments;
        // The argument kinds and the value kind all become atoms, forming a declared fact such as
        // width(block)=.width.
        for (const char* argument : d.arguments) arguments.push_back(AtomTerm(QLatin1String(argument)));
        text += DescriptorLine(Fact(QLatin1String(d.predicate), std::move(arguments), AtomTerm(QLatin1String(d.value))),
                               d.range, d.flag);
    }
    return text;
}

std::vector<Declared> BlockDescriptors()
{
    // The order of this table is the order of the descriptor lines in every page training header;
    // the two tasks append their own entries after it.
    return {
        {"part_of", {"block", "block"}, "boolean", Nominal(), 1},
        {"width", {"block"}, "width", Real(1, 640)},
        {"height", {"block"}, "height", Real(1, 875)},
        {"type_of", {"block"}, "type_block", Nominal()},
        {"on_top", {"block", "block"}, "boolean", Nominal()},
        {"to_right", {"block", "block"}, "boolean", Nominal()},
        {"alignment", {"block", "block"}, "alignment", Nominal()},
        {"x_pos_centre", {"block"}, "x_pos_centre", Real(1, 640)},
        {"y_pos_centre", {"block"}, "y_pos_centre", Real(1, 875)},
    };
}

// [[criterion,max or min,tolerance],...]
Term Lef(std::initializer_list<std::pair<const char*, const char*>> criteria)
{
    std::vector<Term> items;
    for (const auto& [criterion, mode] : criteria)
        items.push_back(ListTerm({AtomTerm(QLatin1String(criterion)), AtomTerm(QLatin1String(mode)),
                                  Description::FixedTerm(0, 1)}));
    return ListTerm(std::move(items));
}

Term OnOff(std::initializer_list<bool> flags)
{
    std::vector<Term> items;
    // Each flag becomes on or off, in the given order, inside verbosity(...).
    for (bool flag : flags) items.push_back(AtomTerm(flag ? QStringLiteral("on") : QStringLiteral("off")));
    return CompoundTerm(QStringLiteral("verbosity"), std::move(items));
}

QString Line(const Term& clause)
{
    return ClauseTermText(clause) + QLatin1Char('\n');
}

QString Parameter(const char* name, int value)
{
    return Line(CompoundTerm(QLatin1String(name), {NumberTerm(value)}));
}

// The learner parameters of a header: a blank line, the two criteria lists, the three
// numbers and the verbosity flags in groups, two blank lines after.
QString LearnerParameters(const Term& bestLef, int consistent, const Term& verbosity)
{
    // ps_lef, maxstar 15 and max_ps 10 are the same in every header; only best_lef, consistent and
    // the verbosity flags differ between tasks.
    const Term psLef = Lef({{"negcov", "min"}, {"poscov", "max"}, {"cost", "min"}});
    return QStringLiteral("\n") + Line(CompoundTerm(QStringLiteral("best_lef"), {bestLef})) +
           Line(CompoundTerm(QStringLiteral("ps_lef"), {psLef})) + QStringLiteral("\n") + Parameter("maxstar", 15) +
           Parameter("consistent", consistent) + Parameter("max_ps", 10) + QStringLiteral("\n") + Line(verbosity) +
           QStringLiteral("\n\n");
}

}  // namespace

QString DescriptorLine(const Description::Literal& declared, const Description::Term& range, int flag)
{
    // The declared fact, its range and its flag become the three arguments of one descriptor term
    // on its own line.
    return Line(CompoundTerm(QStringLiteral("descriptor"), {Description::FactTerm(declared), range, NumberTerm(flag)}));
}

QString PageBackgroundClauses()
{
    // The blank after the comma in the first and last clause and not in the two others is
    // part of the files the learner was trained on.
    const auto clause = [](int number, const char* position, bool blankBetweenBody) {
        const Term x = Description::VariableTerm(QStringLiteral("X"));
        const Term y = Description::VariableTerm(QStringLiteral("Y"));
        const Term value = AtomTerm(QLatin1String(position));
        Description::Clause bk;
        bk.number = number;
        // Each clause has the head at_page(X,position) and the body part_of(Y,X)=.true,
        // page(Y,position), with the same position atom in both.
        bk.head = {Fact(QStringLiteral("at_page"), x, value)};
        bk.body = {Fact(QStringLiteral("part_of"), y, x, AtomTerm(QStringLiteral("true"))),
                   Fact(QStringLiteral("page"), y, value)};
        // The first BackgroundClauseText flag is true for all four clauses; the second is the
        // blank the comment above describes.
        return Description::BackgroundClauseText(bk, {true, blankBetweenBody}) + QLatin1Char('\n');
    };
    return clause(1, "first", true) + clause(2, "intermediate", false) + clause(3, "last_but_one", false) +
           clause(4, "last", true) + QLatin1Char('\n');
}

QString UnderstandingDescriptors()
{
    std::vector<Declared> declared = BlockDescriptors();
    // Understanding files end with class(doc); classification puts its two image-size descriptors
    // before that line.
    declared.push_back({"class", {"doc"}, "doc_type", Nominal()});
    return DescriptorLines(declared);
}

QString ClassificationDescriptors()
{
    std::vector<Declared> declared = BlockDescriptors();
    declared.push_back({"image_lenght", {"doc"}, "image_lenght", Real(1, 4000)});
    declared.push_back({"image_width", {"doc"}, "image_width", Real(1, 3000)});
    declared.push_back({"class", {"doc"}, "doc_type", Nominal()});
    return DescriptorLines(declared);
}

QString PageDescriptor()
{
    return DescriptorLines({{"page", {"doc"}, "page_type", Nominal()}}) + QLatin1Char('\n');
}

QString PageLearnerParameters()
{
    // Page files: best_lef of poscov then cost, consistent 50, and the second verbosity flag off.
    return LearnerParameters(Lef({{"poscov", "max"}, {"cost", "min"}}), 50, OnOff({true, false, true, true, true}));
}

QString CorrectGlobalDescriptors()
{
    return DescriptorLines({
        {"group", {"block", "block"}, "boolean", Nominal()},
        {"split", {"block"}, "split", Nominal()},
        {"type", {"block"}, "type", Nominal()},
        {"height_s", {"block"}, "height", Real(1, 875)},
        {"height_c", {"block"}, "height", Real(1, 875)},
        {"width_s", {"block"}, "width", Real(1, 640)},
        {"width_c", {"block"}, "width", Real(1, 640)},
        {"x_pos_centre_s", {"block"}, "x_pos_centre", Real(1, 640)},
        {"x_pos_centre_c", {"block"}, "x_pos_centre", Real(1, 640)},
        {"y_pos_centre_s", {"block"}, "y_pos_centre", Real(1, 875)},
        {"y_pos_centre_c", {"block"}, "y_pos_centre", Real(1, 875)},
        {"s_on_top_s", {"block", "block"}, "boolean", Nominal()},
        {"c_on_top_c", {"block", "block"}, "boolean", Nominal()},
        {"s_to_right_s", {"block", "block"}, "boolean", Nominal()},
        {"c_to_right_c", {"block", "block"}, "boolean", Nominal()},
        {"part_of", {"block", "block"}, "boolean", Nominal()},
        {"no_blocks_s", {"block"}, "no_block", Real(0, 600)},
        {"no_blocks_c", {"block"}, "no_block", Real(0, 600)},
        {"per_text_s", {"block"}, "per_text", Real(0, 100)},
        {"per_text_c", {"block"}, "per_text", Real(0, 100)},
    });
}

QString CorrectGlobalLearnerParameters()
{
    // Correct-global files add numlet to best_lef, use consistent 10 and turn every verbosity flag
    // on.
    return LearnerParameters(Lef({{"poscov", "max"}, {"numlet", "max"}, {"cost", "min"}}), 10,
                             OnOff({true, true, true, true, true}));
}

Description::Literal GroupConcept()
{
    // The anonymous variable stands for any area in both arguments.
    const Description::Term any = Description::VariableTerm(QStringLiteral("_"));
    return Description::Fact(QStringLiteral("group"), any, any, Description::AtomTerm(QStringLiteral("true")));
}

Description::Literal SplitConcept(bool vertical)
{
    return Description::Fact(QStringLiteral("split"), Description::VariableTerm(QStringLiteral("_")),
                             Description::AtomTerm(vertical ? QStringLiteral("vertical") : QStringLiteral("horizontal")));
}

QString CorrectGlobalConceptList()
{
    // The concepts are listed in the order group, vertical split, horizontal split.
    return Description::ConceptListText({GroupConcept(), SplitConcept(true), SplitConcept(false)}) +
           QStringLiteral("\n\n");
}

QString PageConceptList(const std::vector<Description::Literal>& items)
{
    return Description::ConceptListText(items) + QStringLiteral("\n\n\n");
}

QString ObjectTerm(const QString& name, const QString& targets, const QString& description)
{
    return Description::ObjectClauseText(name, targets, description) + QStringLiteral("\n\n");
}

QString RecogInputText(const QString& rulePath, const QString& objectPath)
{
    // Both paths get forward slashes before they are quoted.
    return Description::RecogniserInputText({BackslashToSlash(rulePath), BackslashToSlash(objectPath)});
}

bool CanBeBareAtom(const QString& name)
{
    return ClassLabelName::IsValid(name);
}

bool CanBeQuoted(const QString& text)
{
    // A newline or tab is a control character, so it is refused; an empty text passes.
    for (QChar c : text) {
        if (c == QLatin1Char('\'') || c.category() == QChar::Other_Control) return false;
    }
    return true;
}

QString BareAtomRefused(const QString& name)
{
    return QStringLiteral("The name \"%1\" cannot be written to a learner file. ").arg(name) +
           ClassLabelName::Refusal(name, ClassLabelName::Kind::Name);
}

QString TwinsRefused(const ClassLabelName& name, const ClassLabelName& twin)
{
    return QStringLiteral("The name \"%1\" cannot be written to a learner file. ").arg(name.Stored()) +
           name.TwinRefusal(twin, ClassLabelName::Kind::Name);
}

QString QuotedRefused(const QString& text)
{
    return QStringLiteral("The name \"%1\" cannot be written to a learner file: it holds a quote or a control "
                          "character.")
        .arg(text);
}

QByteArray ToDiskBytes(const QString& text)
{
    QByteArray bytes = text.toUtf8();
    // "\n" is a single byte in UTF-8, so replacing on the bytes touches only line ends.
    bytes.replace("\n", "\r\n");
    return bytes;
}

QStringList DiskLines(const QByteArray& bytes)
{
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    // A final line end leaves one empty last piece, which is dropped; blank lines inside stay.
    // Example: "a\r\nb\r\n" gives a and b; empty bytes give an empty list.
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines) {
        // At most one "\r" is removed per line, so CR LF and LF files read the same.
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    }
    return lines;
}

}  // namespace DescriptionTexts
