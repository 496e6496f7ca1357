#include "platform/ClassLabelName.h"

#include "platform/Paths.h"

#include <QSet>

namespace {

bool IsLatin1Letter(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= 0xC0 && c <= 0xFF && c != 0xD7 && c != 0xF7);
}

}  // namespace

bool ClassLabelName::IsValid(const QString& text)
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

std::optional<ClassLabelName> ClassLabelName::From(const QString& text)
{
    if (!IsValid(text)) return std::nullopt;
    return ClassLabelName(text);
}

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
    return SameAs(Undefined());
}

bool ClassLabelName::CanHaveExamples() const
{
    return !SameAs(Reject()) && !SameAs(Undefined());
}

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

QString ClassLabelName::ClassMarkupClash() const
{
    return PageElementNames().contains(m_stored) ? OwnElementClash(m_stored, m_stored) : QString();
}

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
    if (!taken.contains(base)) return base;
    for (int n = 2;; ++n)
        if (const QString candidate = base + u'-' + QString::number(n); !taken.contains(candidate)) return candidate;
}
}  // namespace

QString ClassLabelName::ClassElement() const
{
    const QStringList& page = PageElementNames();
    return Untaken(m_stored, QSet<QString>(page.begin(), page.end()));
}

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
    taken.unite(kept);
    for (qsizetype i = 0; i < elements.size(); ++i) {
        if (!elements[i].isEmpty()) continue;
        elements[i] = Untaken(markup[i], taken);
        taken.insert(elements[i]);
    }
    return elements;
}
