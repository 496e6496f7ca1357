/*
 * Installs the shipped Names and Blocks.dat into the installation's Blocks folder and runs the
 * classifier's batch learner on them to produce the default tree. Each file it creates is added to
 * the caller's Report, and copy or learning failures are thrown as FileError.
 */
#include "classifier/DefaultTree.h"

#include "classifier/BlockClassifier.h"
#include "platform/Errors.h"
#include "platform/Paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Installation {

namespace {

void CopyWhenMissing(const QString& source, const QString& target, Report& report)
{
    // An existing target is kept and left out of the report, so a rerun after a partial install
    // copies only what is still missing.
    if (QFileInfo::exists(target)) return;
    if (!QFile::copy(source, target)) throw FileError(QStringLiteral("Cannot copy %1 to %2.").arg(source, target));
    report.created.append(QStringLiteral("file %1").arg(target));
}

}  // namespace

void LearnDefaultTree(const QString& defaultsFolder, Report& report)
{
    const QString names = defaultsFolder + QStringLiteral("/Names");
    const QString data = defaultsFolder + QStringLiteral("/Blocks.dat");
    // The step is skipped when a tree already exists or either shipped file is absent.
    if (QFileInfo::exists(Paths::DefaultTreeFile()) || !QFileInfo(names).isFile() || !QFileInfo(data).isFile()) return;
    if (!QDir().mkpath(Paths::BlocksDir()))
        throw FileError(QStringLiteral("Cannot create the folder %1.").arg(Paths::BlocksDir()));
    CopyWhenMissing(names, Paths::NamesFile(), report);
    const QString installedData = Paths::BlocksDir() + QStringLiteral("/Blocks.dat");
    CopyWhenMissing(data, installedData, report);

    // The run's report is the setup's to tell, not a viewer's.
    TreeReportViewer viewer = SetTreeReportViewer(nullptr);
    CTrainingSetup settings;
    settings.none = 1;
    CBlockClassifier classifier(installedData, Paths::NamesFile());
    // A zero result means the learner refused the data; the problems it collected are then joined
    // by spaces into the FileError text.
    const int learnt = classifier.LearnBatch(settings);
    // The previous viewer is put back before the failure check, so the throw below does not leave
    // the viewer cleared.
    SetTreeReportViewer(std::move(viewer));
    if (!learnt) {
        QStringList messages;
        for (const Problem& problem : classifier.TakeProblems()) messages.append(problem.text);
        throw FileError(QStringLiteral("Cannot learn %1 from %2: %3")
                            .arg(Paths::DefaultTreeFile(), installedData, messages.join(QStringLiteral(" "))));
    }
    report.created.append(QStringLiteral("file %1 (learnt from %2)").arg(Paths::DefaultTreeFile(), installedData));
}

}  // namespace Installation
