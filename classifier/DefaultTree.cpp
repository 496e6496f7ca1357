#include "classifier/DefaultTree.h"

#include "classifier/BlockClassifier.h"
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace Installation {

namespace {

void CopyWhenMissing(const QString& source, const QString& target, Report& report)
{
    if (QFileInfo::exists(target)) return;
    if (!QFile::copy(source, target)) throw FileError(QStringLiteral("Cannot copy %1 to %2.").arg(source, target));
    report.created.append(QStringLiteral("file %1").arg(target));
}

}  // namespace

void LearnDefaultTree(const QString& defaultsFolder, Report& report)
{
    const QString names = defaultsFolder + QStringLiteral("/Names");
    const QString data = defaultsFolder + QStringLiteral("/Blocks.dat");
    if (QFileInfo::exists(Paths::DefaultTreeFile()) || !QFileInfo(names).isFile() || !QFileInfo(data).isFile()) return;
    if (!QDir().mkpath(Paths::BlocksDir()))
        throw FileError(QStringLiteral("Cannot create the folder %1.").arg(Paths::BlocksDir()));
    CopyWhenMissing(names, Paths::NamesFile(), report);
    const QString installedData = Paths::BlocksDir() + QStringLiteral("/Blocks.dat");
    CopyWhenMissing(data, installedData, report);

    // The run's messages and report are the setup's to tell, not dialogs'.
    IPromptService& before = Prompt();
    ScriptedPromptService quiet;
    SetPromptService(&quiet);
    TreeReportViewer viewer = SetTreeReportViewer(nullptr);
    CTrainingSetup settings;
    settings.none = 1;
    const int learnt = CBlockClassifier(installedData, Paths::NamesFile()).LearnBatch(settings);
    SetTreeReportViewer(std::move(viewer));
    SetPromptService(&before);
    if (!learnt)
        throw FileError(QStringLiteral("Cannot learn %1 from %2: %3")
                            .arg(Paths::DefaultTreeFile(), installedData, quiet.texts().join(QStringLiteral(" "))));
    report.created.append(QStringLiteral("file %1 (learnt from %2)").arg(Paths::DefaultTreeFile(), installedData));
}

}  // namespace Installation
