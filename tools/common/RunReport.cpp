/*
 * Writes a run's report and ends a failed run: the failure goes to standard error and closes the
 * report as an "error:" line, while the run limits are held off.
 */
#include "tools/common/RunReport.h"

#include "relational/language/DescriptionLanguage.h"
#include "tools/common/RunLimits.h"

#include <cstdio>

namespace RunReport {

Status WriteLines(const QString& path, const QStringList& lines)
{
    // An empty list gives empty text, not a lone line end.
    return Description::SaveText(path, lines.isEmpty() ? QString() : lines.join(QLatin1Char('\n')) + QLatin1Char('\n'));
}

Status Report::WriteClosedBy(const QString& text) const
{
    if (path.isEmpty()) return Status::Ok();
    return WriteLines(path, lines + QStringList{QStringLiteral("error: ") + text});
}

int EndOnFailure(const char* program, const Status& failure, const Report& report)
{
    // Held until return, so a limit running out meanwhile waits until the report is written.
    const auto finishing = RunLimits::HoldWhileFinishing();
    std::fprintf(stderr, "%s: %s\n", program, qPrintable(failure.text()));
    if (Status written = report.WriteClosedBy(failure.text()); !written)
        std::fprintf(stderr, "%s: %s\n", program, qPrintable(written.text()));
    return 1;
}

}  // namespace RunReport
