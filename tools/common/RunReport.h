// The report a run of the learner or the recogniser leaves beside its input, and how such a
// run ends on a failure.
#pragma once

#include "platform/Problem.h"

#include <QString>
#include <QStringList>

namespace RunReport {

// The lines with CR LF ends, written whole or not at all.
Status WriteLines(const QString& path, const QStringList& lines);

// The report's lines so far; `path` stays empty until the input, which the report sits
// beside, is known.
struct Report {
    QString path;
    QStringList lines;

    Status Write() const { return WriteLines(path, lines); }
    // The lines so far closed with "error: <text>"; nothing while the path is unknown.
    Status WriteClosedBy(const QString& text) const;
};

// Says the failure on the standard error ("<program>: <text>") and at the end of the report,
// holding off the limits meanwhile; answers the program's exit status.
int EndOnFailure(const char* program, const Status& failure, const Report& report);

}  // namespace RunReport
