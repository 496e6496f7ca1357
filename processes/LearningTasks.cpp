#include "processes/LearningTasks.h"

#include "platform/Paths.h"

#include <QDir>
#include <QFileInfo>

namespace LearningTasks {

namespace {
const QString kClassificationType = QStringLiteral("Classification Problem");
const QString kUnderstandingType = QStringLiteral("Understanding Problem");
const QString kCorrectGlobalType = QStringLiteral("CorrectGlobalAnalysis Problem");

// Only a training file's own ".dat" goes: a base name keeps any other ending.
QString WithoutDatExtension(const QString& path)
{
    return path.endsWith(QLatin1String(".dat")) ? path.chopped(4) : path;
}
}  // namespace

Task TaskOfProcessType(const QString& processType)
{
    if (processType == kClassificationType) return Task::Classification;
    if (processType == kUnderstandingType) return Task::Understanding;
    if (processType == kCorrectGlobalType) return Task::CorrectGlobalAnalysis;
    return Task::None;
}

QString ProcessTypeOf(Task task)
{
    switch (task) {
    case Task::Classification: return kClassificationType;
    case Task::Understanding: return kUnderstandingType;
    case Task::CorrectGlobalAnalysis: return kCorrectGlobalType;
    case Task::None: break;
    }
    return {};
}

QString TaskWordOf(Task task)
{
    switch (task) {
    case Task::Classification: return QStringLiteral("Classification");
    case Task::Understanding: return QStringLiteral("Understanding");
    case Task::CorrectGlobalAnalysis: return QStringLiteral("Correct Global Analysis");
    case Task::None: break;
    }
    return {};
}

QString PrepareWordOf(Task task, bool training)
{
    if (task == Task::CorrectGlobalAnalysis && training) return QStringLiteral("CorrectGlobalAnalysis");
    return TaskWordOf(task);
}

QString OneSpelling(const QString& path)
{
    if (path.isEmpty()) return path;
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

LearningFiles LearningDefaults(Task task, const QString& login, const QStringList& classChain)
{
    LearningFiles files;
    switch (task) {
    case Task::Classification:
        files.folder = Paths::UserClassifDir(login);
        files.trainingSet = Paths::ClassificationTrainFile(login);
        break;
    case Task::Understanding:
        files.folder = Paths::UserClassDir(login, classChain);
        files.trainingSet = Paths::UnderstandingTrainFile(login, classChain);
        break;
    case Task::CorrectGlobalAnalysis:
        files.folder = Paths::UserLayoutDir(login);
        files.trainingSet = Paths::CorrectGlobalTrainFile(login);
        break;
    case Task::None: break;
    }
    if (files.folder.isEmpty() || files.trainingSet.isEmpty()) return {};
    files.baseName = WithoutDatExtension(files.trainingSet);
    return files;
}

QString BaseNameOf(const QString& folder, const QString& chosenTrainingSet)
{
    return folder + QLatin1Char('/') + QFileInfo(chosenTrainingSet).completeBaseName();
}

RecognitionFiles RecognitionDefaults(Task task, const QString& login, const QStringList& classChain)
{
    RecognitionFiles files;
    switch (task) {
    case Task::Classification: files.testFile = Paths::ClassificationTestFile(login); break;
    case Task::Understanding: files.testFile = Paths::UnderstandingTestFile(login, classChain); break;
    case Task::CorrectGlobalAnalysis: files.testFile = Paths::CorrectGlobalTestFile(login); break;
    case Task::None: break;
    }
    // The rules the learning wizard writes by default for the task are the ones recognised with.
    const LearningFiles learnt = LearningDefaults(task, login, classChain);
    files.folder = learnt.folder;
    if (files.folder.isEmpty() || files.testFile.isEmpty()) return {};
    files.ruleFile = learnt.baseName + QStringLiteral(".rul");
    files.reportFile = WithoutDatExtension(files.testFile) + QStringLiteral(".out");
    return files;
}

int NextLearningPage(int page, bool next, Task task)
{
    const bool understanding = task == Task::Understanding;
    if (next) {
        if (page == 2) return understanding ? 3 : 4;
        return page + 1;
    }
    switch (page) {
    case 1: return 1;
    case 4: return understanding ? 3 : 2;
    default: return page - 1;
    }
}

int NextRecognitionPage(int page, bool next, Task task)
{
    const bool understanding = task == Task::Understanding;
    if (next) {
        if (page == 2) return understanding ? 3 : 4;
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
