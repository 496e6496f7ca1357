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

bool ClassLabelName::IsUndefined(const QString& stored)
{
    return AtomOf(stored) == QLatin1String("undefined");
}

bool ClassLabelName::CanHaveExamples(const QString& stored)
{
    const QString atom = AtomOf(stored);
    return atom != QLatin1String("reject") && atom != QLatin1String("undefined");
}

QString ClassLabelName::FindByAtom(const QString& name, const QStringList& storedNames)
{
    if (storedNames.contains(name)) return name;
    const QString atom = AtomOf(name);
    for (const QString& stored : storedNames)
        if (AtomOf(stored) == atom) return stored;
    return QString();
}

QString ClassLabelName::StoredOfAtom(const QString& atom, const QStringList& storedNames)
{
    // Only an atom's own spelling can be answered; any other is no stored name's atom.
    return AtomOf(atom) == atom ? FindByAtom(atom, storedNames) : QString();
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

QString ClassLabelName::MarkupClash(const QString& name, const QString& className, const QStringList& otherLabels)
{
    const QString markup = className.isEmpty() ? name : MarkupOf(name);
    if (PageElementNames().contains(markup))
        return QStringLiteral("The name \"%1\" is written \"%2\" in the page's XML, the name of one of its own "
                              "elements. Choose another name.")
            .arg(name, markup);
    if (className.isEmpty()) return QString();
    if (markup == className)
        return QStringLiteral("The label \"%1\" is written \"%2\" in the page's XML, the name of its class. "
                              "Choose another name.")
            .arg(name, markup);
    for (const QString& other : otherLabels)
        if (other != name && MarkupOf(other) == markup)
            return QStringLiteral("The label \"%1\" is written \"%2\" in the page's XML, like the label \"%3\". "
                                  "Choose another name.")
                .arg(name, markup, other);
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

QString ClassLabelName::ClassElement(const QString& className)
{
    const QStringList& page = PageElementNames();
    return Untaken(className, QSet<QString>(page.begin(), page.end()));
}

QStringList ClassLabelName::LabelElements(const QString& className, const QStringList& labels)
{
    const QStringList& page = PageElementNames();
    QSet<QString> taken(page.begin(), page.end());
    taken.insert(ClassElement(className));
    // A label that clashes gives way to every label that does not, whatever their order.
    QStringList markup;
    for (const QString& label : labels) markup.append(MarkupOf(label));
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
