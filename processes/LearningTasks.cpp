/*
 * Derives each task's default learning and recognition files from the task's path helpers, and
 * steers both wizards between pages. Recognition reuses the learning defaults, so the rule file it
 * reads is the one learning writes by default. The page functions skip the document-class page
 * unless the task is per class.
 */
#include "processes/LearningTasks.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace LearningTasks {

namespace {
// Only a training file's own ".dat" goes: a base name keeps any other ending.
QString WithoutDatExtension(const QString& path)
{
    return path.endsWith(QLatin1String(".dat")) ? path.chopped(4) : path;
}

// Understanding asks for the document class on a page of its own.
bool ChoosesClass(const LearningTask* task)
{
    return task && task->perClass;
}
}  // namespace

QString OneSpelling(const QString& path)
{
    // An empty path is returned as it is, so no spelling is made up for it.
    if (path.isEmpty()) return path;
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

LearningFiles LearningDefaults(const LearningTask* task, const QString& login, const QStringList& classChain)
{
    if (!task) return {};
    LearningFiles files;
    files.folder = Paths::TaskFolder(*task, login, classChain);
    files.trainingSet = Paths::TaskFilePath(*task, TaskFile::Training, login, classChain);
    // If either name cannot be made, every field comes back empty, never a half-filled set.
    if (files.folder.isEmpty() || files.trainingSet.isEmpty()) return {};
    files.baseName = WithoutDatExtension(files.trainingSet);
    return files;
}

QString BaseNameOf(const QString& folder, const QString& chosenTrainingSet)
{
    // completeBaseName drops only the last suffix: "a.b.dat" in folder "f" gives "f/a.b".
    return folder + QLatin1Char('/') + QFileInfo(chosenTrainingSet).completeBaseName();
}

RecognitionFiles RecognitionDefaults(const LearningTask* task, const QString& login, const QStringList& classChain)
{
    if (!task) return {};
    RecognitionFiles files;
    files.testFile = Paths::TaskFilePath(*task, TaskFile::Test, login, classChain);
    // The rules the learning wizard writes by default for the task are the ones recognised with.
    const LearningFiles learnt = LearningDefaults(task, login, classChain);
    files.folder = learnt.folder;
    if (files.folder.isEmpty() || files.testFile.isEmpty()) return {};
    files.ruleFile = learnt.baseName + QStringLiteral(".rul");
    files.reportFile = Paths::TaskFilePath(*task, TaskFile::TestReport, login, classChain);
    return files;
}

int NextLearningPage(int page, bool next, const LearningTask* task)
{
    const bool understanding = ChoosesClass(task);
    if (next) {
        // Without the class page, next from 2 jumps to 4, and back from 4 returns to 2. There is
        // no upper stop, so next from 9 gives 10.
        if (page == 2) return understanding ? 3 : 4;
        return page + 1;
    }
    switch (page) {
    case 1: return 1;
    case 4: return understanding ? 3 : 2;
    default: return page - 1;
    }
}

int NextRecognitionPage(int page, bool next, const LearningTask* task)
{
    const bool understanding = ChoosesClass(task);
    if (next) {
        if (page == 2) return understanding ? 3 : 4;
        // The summary page, 7, is the last page, so next stays on it.
        if (page == 7) return 7;
        return page + 1;
    }
    switch (page) {
    case 1: return 1;
    case 4: return understanding ? 3 : 2;
    default: return page - 1;
    }
}

}  // namespace LearningTasks
