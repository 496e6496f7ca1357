/*
 * Checks, folds and respells class and label names. Refusal tests the characters, then the length,
 * then the name's accent- and case-folded spelling against the reserved words; IsValid and From
 * build on it, while the FromStore functions wrap stored text unchecked. TwinIn uses the same
 * folding to find names the learner would confuse, whereas FoundIn and Answered match only by the
 * lower-cased atom. The markup functions compare the "_"-to-"-" spelling with the page XML's own
 * element names and, for labels, with the class and each other, giving clashing ones a "-2", "-3"
 * suffix.
 */
#include "platform/ClassLabelName.h"

#include "platform/Paths.h"

#include <QSet>

namespace {

// Letters are A-Z, a-z and the Latin-1 block U+00C0 to U+00FF, less the multiplication and
// division signs that sit inside it.
bool IsLatin1Letter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}

// The path-part check runs first, and any failure here gives one refusal message. "2nd" fails at
// its first character, because a digit is only taken after it; "a b" fails at the blank.
bool HasNameCharacters(const QString& text)
{
    if (!Paths::IsValidNamePart(text)) return false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (IsLatin1Letter(c)) continue;
        if (i > 0 && ((c >= u'0' && c <= u'9') || c == u'-' || c == u'_')) continue;
        return false;
    }
    return true;
}

// The spelling the learner cannot tell apart from others: no accents, lower case.
QString Folded(const QString& text)
{
    // Decomposition splits "É" into "E" and a combining accent, which is a non-spacing mark and is
    // dropped. After lower-casing, "Écrit" folds to "ecrit", the same as "Ecrit".
    QString folded;
    for (const QChar c : text.normalized(QString::NormalizationForm_D))
        if (c.category() != QChar::Mark_NonSpacing) folded.append(c);
    return folded.toLower();
}

QString Subject(ClassLabelName::Kind kind)
{
    switch (kind) {
    case ClassLabelName::Kind::Class: return QStringLiteral("A class name");
    case ClassLabelName::Kind::Label: return QStringLiteral("A label name");
    case ClassLabelName::Kind::Name: break;
    }
    return QStringLiteral("A name");
}

}  // namespace

// The list is built once on first use. Refusal compares it with folded text, so an entry only
// matches if it is lower-case and has no accents.
const QStringList& ClassLabelName::ReservedWords()
{
    static const QStringList words{
        // clauses and header lines of the description and rule languages, and the learner's
        // parameters
        "object", "concept_list", "descriptor", "bk", "rule", "default", "exclusive", "best_lef", "ps_lef", "maxstar",
        "consistent", "max_ps", "verbosity", "noise", "min_pos", "default_label", "page_measures", "real",
        // facts of page descriptions
        "class", "page", "part_of", "width", "height", "type_of", "x_pos_centre", "y_pos_centre", "type_height",
        "line_pitch", "on_top", "to_right", "alignment", "image_lenght", "image_width", "at_page",
        // facts the learner and the recogniser derive from a page
        "x_rel_centre", "y_rel_centre", "rel_width", "rel_height", "print_x_rel_centre", "print_y_rel_centre",
        "top_rank", "bottom_rank", "print_top_rank", "print_bottom_rank", "thickness", "kind_of", "blocks",
        "extent_aspect", "side_by_side", "page_aspect", "print_width", "print_height", "above_body", "below_body",
        "columns",
        // facts of correct global analysis, in both vocabularies
        "group", "split", "type", "no_blocks", "per_text", "image_format", "strip_offset", "resolution", "width_s",
        "width_c", "height_s", "height_c", "x_pos_centre_s", "x_pos_centre_c", "y_pos_centre_s", "y_pos_centre_c",
        "s_on_top_s", "c_on_top_c", "s_to_right_s", "c_to_right_c", "no_blocks_s", "no_blocks_c", "per_text_s",
        "per_text_c",
        // values with a meaning of their own, and the names the program gives itself
        "true", "false", "null", "reject", "undefined", "root"};
    return words;
}

// Each check returns at once, so only the first problem is reported.
QString ClassLabelName::Refusal(const QString& text, Kind kind)
{
    if (!HasNameCharacters(text))
        return Subject(kind) + QStringLiteral(" can't be ROOT or NULL, nor hold blanks, path separators, quotes, "
                                              "control characters or any of , ( ) [ ] = .");
    // The size is counted in UTF-16 units, which is one per character for the Latin-1 letters that
    // pass the test above.
    if (text.size() > kMaxLength)
        return Subject(kind) + QStringLiteral(" can't be longer than %1 characters; this one has %2.")
                                   .arg(kMaxLength)
                                   .arg(text.size());
    // Folding before the lookup also refuses "Default" or "Rôot"-style spellings. The message then
    // shows both the typed text and the folded word it matched.
    const QString folded = Folded(text);
    if (ReservedWords().contains(folded))
        return Subject(kind) + QStringLiteral(" can't be \"%1\": the learner's files give the word \"%2\" a "
                                              "meaning of its own. Choose another name.")
                                   .arg(text, folded);
    return QString();
}

bool ClassLabelName::IsValid(const QString& text)
{
    return Refusal(text, Kind::Name).isEmpty();
}

std::optional<ClassLabelName> ClassLabelName::From(const QString& text)
{
    if (!IsValid(text)) return std::nullopt;
    return ClassLabelName(text);
}

// Unchecked on purpose, so a name stored before a rule existed still loads with its spelling
// unchanged.
ClassLabelName ClassLabelName::FromStore(const QString& stored)
{
    return ClassLabelName(stored);
}

QList<ClassLabelName> ClassLabelName::FromStore(const QStringList& stored)
{
    QList<ClassLabelName> names;
    names.reserve(stored.size());
    for (const QString& name : stored) names.append(ClassLabelName(name));
    return names;
}

std::optional<ClassLabelName> ClassLabelName::FromStoreIfAny(const QString& stored)
{
    // An empty stored text means an unclassified page, not a name.
    if (stored.isEmpty()) return std::nullopt;
    return ClassLabelName(stored);
}

QString ClassLabelName::StoredIfAny(const std::optional<ClassLabelName>& name)
{
    return name ? name->m_stored : QString();
}

QStringList ClassLabelName::StoredOf(const QList<ClassLabelName>& names)
{
    QStringList stored;
    stored.reserve(names.size());
    for (const ClassLabelName& name : names) stored.append(name.Stored());
    return stored;
}

const ClassLabelName& ClassLabelName::Undefined()
{
    static const ClassLabelName name(QStringLiteral("undefined"));
    return name;
}

const ClassLabelName& ClassLabelName::Reject()
{
    static const ClassLabelName name(QStringLiteral("reject"));
    return name;
}

const ClassLabelName& ClassLabelName::Root()
{
    static const ClassLabelName name(QStringLiteral("ROOT"));
    return name;
}

bool ClassLabelName::IsUndefined() const
{
    // SameAs compares atoms, so "UNDEFINED" counts as well.
    return SameAs(Undefined());
}

bool ClassLabelName::CanHaveExamples() const
{
    return !SameAs(Reject()) && !SameAs(Undefined());
}

// `other != *this` uses the defaulted exact-spelling equality, so an identical entry is skipped.
// With names ["title", "Title"], "Title" answers "title".
std::optional<ClassLabelName> ClassLabelName::TwinIn(const QList<ClassLabelName>& names) const
{
    const QString folded = Folded(m_stored);
    for (const ClassLabelName& other : names)
        if (other != *this && Folded(other.m_stored) == folded) return other;
    return std::nullopt;
}

QString ClassLabelName::TwinRefusal(const ClassLabelName& other, Kind kind) const
{
    const QString what = kind == Kind::Class   ? QStringLiteral("class ")
                         : kind == Kind::Label ? QStringLiteral("label ")
                                               : QStringLiteral("name ");
    return QStringLiteral("The %1\"%2\" is the %1\"%3\" to the learner, which tells no capitals or accents apart. "
                          "Choose another name.")
        .arg(what, m_stored, other.m_stored);
}

// Atom only lower-cases, so unlike TwinIn this does not match "Écrit" with "Ecrit". An exact
// spelling wins over an earlier entry that only has the same atom.
std::optional<ClassLabelName> ClassLabelName::FoundIn(const QList<ClassLabelName>& names) const
{
    if (names.contains(*this)) return *this;
    const QString atom = Atom();
    for (const ClassLabelName& stored : names)
        if (stored.Atom() == atom) return stored;
    return std::nullopt;
}

std::optional<ClassLabelName> ClassLabelName::Answered(const QString& atom, const QList<ClassLabelName>& names)
{
    // Only an atom's own spelling can be answered; any other is no stored name's atom.
    const ClassLabelName answer(atom);
    // "Title" has the atom "title", not "Title", so that answer is refused outright; "title" goes
    // on to FoundIn.
    if (answer.Atom() != atom) return std::nullopt;
    return answer.FoundIn(names);
}

const QStringList& ClassLabelName::PageElementNames()
{
    static const QStringList names{
        QStringLiteral("logic-structure"), QStringLiteral("geometric-structure"), QStringLiteral("image"),
        QStringLiteral("blocklevels"),     QStringLiteral("basic-block"),         QStringLiteral("line"),
        QStringLiteral("setofline"),       QStringLiteral("frame1"),              QStringLiteral("frame2"),
        QStringLiteral("block"),           QStringLiteral("paragraph"),           QStringLiteral("TAB"),
    };
    return names;
}

namespace {
QString OwnElementClash(const QString& name, const QString& markup)
{
    return QStringLiteral("The name \"%1\" is written \"%2\" in the page's XML, the name of one of its own "
                          "elements. Choose another name.")
        .arg(name, markup);
}
}  // namespace

// This compares the stored spelling itself, with exact case, against the element list.
QString ClassLabelName::ClassMarkupClash() const
{
    return PageElementNames().contains(m_stored) ? OwnElementClash(m_stored, m_stored) : QString();
}

// The checks run in this order, and the first hit is reported: a page element, then the class's
// stored spelling, then another label's markup.
QString ClassLabelName::LabelMarkupClash(const ClassLabelName& className,
                                         const QList<ClassLabelName>& otherLabels) const
{
    const QString markup = Markup();
    if (PageElementNames().contains(markup)) return OwnElementClash(m_stored, markup);
    if (markup == className.Stored())
        return QStringLiteral("The label \"%1\" is written \"%2\" in the page's XML, the name of its class. "
                              "Choose another name.")
            .arg(m_stored, markup);
    for (const ClassLabelName& other : otherLabels)
        if (other != *this && other.Markup() == markup)
            return QStringLiteral("The label \"%1\" is written \"%2\" in the page's XML, like the label \"%3\". "
                                  "Choose another name.")
                .arg(m_stored, markup, other.Stored());
    return QString();
}

namespace {
// `base`, or `base` with the first of "-2", "-3", ... that `taken` does not hold.
QString Untaken(const QString& base, const QSet<QString>& taken)
{
    // The loop always ends, because `taken` is finite. With base "line" and taken {"line",
    // "line-2"}, the answer is "line-3".
    if (!taken.contains(base)) return base;
    for (int n = 2;; ++n)
        if (const QString candidate = base + u'-' + QString::number(n); !taken.contains(candidate)) return candidate;
}
}  // namespace

// For example, a stored class "block" becomes the element "block-2", while "title" stays "title".
QString ClassLabelName::ClassElement() const
{
    const QStringList& page = PageElementNames();
    return Untaken(m_stored, QSet<QString>(page.begin(), page.end()));
}

// Pass one keeps every markup spelling that is neither taken nor already kept, in order; pass two
// renames the rest. With the labels "line" and "line-2", "line" clashes with a page element and
// "line-2" is kept, so "line" becomes "line-3".
QStringList ClassLabelName::LabelElements(const std::optional<ClassLabelName>& className,
                                          const QList<ClassLabelName>& labels)
{
    const QStringList& page = PageElementNames();
    QSet<QString> taken(page.begin(), page.end());
    if (className) taken.insert(className->ClassElement());
    // A label that clashes gives way to every label that does not, whatever their order.
    QStringList markup;
    for (const ClassLabelName& label : labels) markup.append(label.Markup());
    QSet<QString> kept;
    QStringList elements;
    for (const QString& wanted : markup) {
        const bool free = !taken.contains(wanted) && !kept.contains(wanted);
        elements.append(free ? wanted : QString());
        if (free) kept.insert(wanted);
    }
    // Merging the kept spellings first keeps a renamed label from taking a spelling that a later
    // label already holds.
    taken.unite(kept);
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (!elements[i].isEmpty()) continue;
        elements[i] = Untaken(markup[i], taken);
        // Each new spelling is recorded, so two renamed labels with the same markup get "-2" and
        // "-3" rather than the same suffix.
        taken.insert(elements[i]);
    }
    return elements;
}
