#include "relational/RecogniserAnswers.h"

#include "layout/model/CorrectionText.h"
#include "relational/language/DescriptionLanguage.h"

namespace RecogniserAnswers {

namespace {

using Description::Literal;
using Description::Term;

// The lines without their line ends (a CR before the LF goes too).
QStringList Lines(const QString& answer)
{
    QStringList lines = answer.split(QLatin1Char('\n'));
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    return lines;
}

// The lines before the first empty one, which ends the answer.
QStringList LinesToFirstEmpty(const QString& answer)
{
    QStringList lines;
    for (const QString& line : Lines(answer)) {
        if (line.trimmed().isEmpty()) break;
        lines.append(line);
    }
    return lines;
}

// An answer line is one literal written as the recogniser writes it: blanks around the line
// are allowed, blanks inside it, a comment or any other spelling of the same literal are not.
std::optional<Literal> AnswerLiteral(const QString& line)
{
    const QString text = line.trimmed();
    std::optional<Literal> literal = Description::LiteralOf(text);
    if (!literal || literal->ToText() != text) return std::nullopt;
    return literal;
}

// The number of an object: digits only (the page is 1, a frame2 block its number plus 2).
std::optional<qint64> ObjectNumber(const Literal& literal)
{
    if (literal.arguments.size() != 1) return std::nullopt;
    const Term& argument = literal.arguments[0];
    if (argument.kind != Term::Kind::Number) return std::nullopt;
    for (QChar c : argument.text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) return std::nullopt;
    bool ok = false;
    const qint64 number = argument.text.toLongLong(&ok);
    if (!ok) return std::nullopt;
    return number;
}

bool IsAtom(const Term& term, const char* text)
{
    return term.kind == Term::Kind::Atom && term.text == QLatin1String(text);
}

}  // namespace

QStringList Classes(const QString& answer)
{
    QStringList classes;
    for (const QString& line : Lines(answer)) {
        const std::optional<Literal> literal = AnswerLiteral(line);
        if (!literal || !ObjectNumber(*literal)) continue;
        const Term& value = literal->value;
        // A class is an atom, and atoms of class names begin with a small letter of any script.
        if (value.kind != Term::Kind::Atom || !value.text[0].isLower()) continue;
        if (value.text == QLatin1String("null") || value.text == QLatin1String("false")) continue;
        if (!classes.contains(value.text)) classes.append(value.text);
    }
    return classes;
}

std::vector<Label> Labels(const QString& answer, int blockCount)
{
    std::vector<Label> labels;
    for (const QString& line : LinesToFirstEmpty(answer)) {
        const std::optional<Literal> literal = AnswerLiteral(line);
        if (!literal || !IsAtom(literal->value, "true")) continue;
        const std::optional<qint64> object = ObjectNumber(*literal);
        if (!object) continue;
        const qint64 position = *object - 2;
        if (position < 0 || position >= blockCount) continue;
        labels.push_back({literal->predicate, int(position)});
    }
    return labels;
}

QStringList Corrections(const QString& answer)
{
    QStringList operations;
    for (const QString& line : LinesToFirstEmpty(answer)) {
        const std::optional<Literal> literal = AnswerLiteral(line);
        if (!literal) continue;
        const bool group = literal->predicate == QLatin1String("group") && literal->arguments.size() == 2 &&
                           IsAtom(literal->value, "true");
        const bool split = literal->predicate == QLatin1String("split") && literal->arguments.size() == 1 &&
                           (IsAtom(literal->value, "vertical") || IsAtom(literal->value, "horizontal"));
        if (!group && !split) continue;
        QStringList areas;
        for (const Term& area : literal->arguments)
            if (area.kind == Term::Kind::Atom && IsCorrectionAreaName(area.text)) areas.append(area.text);
        if (areas.size() != qsizetype(literal->arguments.size())) continue;
        operations.append(CorrectionOperationText(literal->predicate, areas, literal->value.text));
    }
    return operations;
}

}  // namespace RecogniserAnswers
