/*
 * Reads the numbers typed into a dialog's line edits and refuses bad ones the same way each time,
 * through Refuse. ReadInt and ReadDouble parse in the C locale, so the result does not depend on
 * the user's language settings, and they write `value` only on success. The range checks include
 * both ends. LeadingNumber is separate: it never refuses, and reads a number prefix the way atof
 * does.
 */
#include "platform/dialogs/DataExchange.h"

#include "platform/PromptService.h"

#include <QLineEdit>
#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace DataExchange {

void Refuse(QLineEdit* edit, const QString& message)
{
    ShowMessage(message, PromptIcon::Exclamation);
    edit->setFocus();
    edit->selectAll();
}

bool ReadInt(QLineEdit* edit, int& value)
{
    bool ok = false;
    // Blanks around the number are trimmed first, so " 42 " reads as 42.
    const int read = QLocale::c().toInt(edit->text().trimmed(), &ok);
    if (!ok) {
        Refuse(edit, QStringLiteral("Please enter an integer."));
        return false;
    }
    value = read;
    return true;
}

bool CheckIntRange(QLineEdit* edit, int value, int min, int max)
{
    if (value >= min && value <= max) return true;
    Refuse(edit, QStringLiteral("Please enter an integer between %1 and %2.").arg(min).arg(max));
    return false;
}

bool ReadDouble(QLineEdit* edit, double& value)
{
    static const QRegularExpression decimal(QStringLiteral(R"(^[+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?$)"));
    const QString text = edit->text().trimmed();
    bool ok = decimal.match(text).hasMatch();
    const double read = ok ? QLocale::c().toDouble(text, &ok) : 0.0;
    if (!ok || !std::isfinite(read)) {
        Refuse(edit, QStringLiteral("Please enter a number."));
        return false;
    }
    value = read;
    return true;
}

bool CheckDoubleRange(QLineEdit* edit, double value, double min, double max)
{
    if (value >= min && value <= max) return true;
    Refuse(edit, QStringLiteral("Please enter a number between %1 and %2.").arg(min).arg(max));
    return false;
}

double LeadingNumber(const QString& text)
{
    // The pattern is not anchored at the end, so "12.5abc" reads as 12.5 and "  -3e2x" as -300.
    static const QRegularExpression decimal(QStringLiteral(R"(^\s*([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?))"));
    const QRegularExpressionMatch match = decimal.match(text);
    if (!match.hasMatch()) return 0.0;
    bool ok = false;
    const double value = QLocale::c().toDouble(match.captured(1), &ok);
    if (ok && std::isfinite(value)) return value;
    // Out of range: a tiny number reads as 0, a huge one as infinity, as atof has it.
    if (match.captured(3).contains(QLatin1Char('-'))) return 0.0;
    return match.captured(1).startsWith(QLatin1Char('-')) ? -HUGE_VAL : HUGE_VAL;
}

}  // namespace DataExchange
