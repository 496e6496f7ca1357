#include "platform/ClassLabelName.h"

#include "platform/Paths.h"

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
