// What the workbench and the recogniser agree on about the recogniser's files beyond their
// language: where the report of a test file lies.
#pragma once

#include <QString>

namespace RecogniserFiles {

// The report the recogniser writes beside a test file: the test file's name with ".out" in
// place of its extension ("ClassifNaxoTest.dat" gives "ClassifNaxoTest.out"), or after it
// when it has none.
QString ReportOf(const QString& testFile);

}  // namespace RecogniserFiles
