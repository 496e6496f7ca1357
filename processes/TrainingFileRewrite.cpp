#include "processes/TrainingFileRewrite.h"

#include "relational/LearnerFiles.h"

#include <QFileInfo>

namespace TrainingFileRewrite {

namespace {

const char* const kDirectiveWords[] = {"descriptor", "bk",         "concept_list", "best_lef", "ps_lef",
                                       "maxstar",    "consistent", "max_ps",       "verbosity"};

bool StartsWith(const QString& line, const char* word)
{
    return line.trimmed().startsWith(QLatin1String(word));
}

bool IsDirective(const QString& line)
{
    for (const char* word : kDirectiveWords)
        if (StartsWith(line, word)) return true;
    return false;
}

bool IsObject(const QString& line)
{
    return StartsWith(line, "object");
}

}  // namespace

QString Rewrite(const QStringList& trainingLines, const QStringList& backgroundLines, const TrainingHead& head)
{
    qsizetype firstObject = 0;
    while (firstObject < trainingLines.size() && !IsObject(trainingLines[firstObject])) ++firstObject;

    QString text = head.conceptListLine + QLatin1Char('\n');
    for (qsizetype i = 0; i < firstObject; ++i)
        if (StartsWith(trainingLines[i], "descriptor")) text += trainingLines[i] + QLatin1Char('\n');
    text += QLatin1Char('\n');
    for (const QString& line : backgroundLines)
        if (StartsWith(line, "bk")) text += line + QLatin1Char('\n');
    text += QLatin1Char('\n');
    text += head.bestLefLine + head.psLefLine + QLatin1Char('\n');
    text += head.maxStarLine + head.consistentLine + head.maxPsLine + head.verbosityLine + QLatin1Char('\n');

    // The rest, without leading empty lines and with runs of empty lines cut to one.
    bool atGap = true;
    for (qsizetype i = 0; i < trainingLines.size(); ++i) {
        const QString& line = trainingLines[i];
        if (i < firstObject && IsDirective(line)) continue;
        const bool empty = line.isEmpty();
        if (empty && atGap) continue;
        atGap = empty;
        text += line + QLatin1Char('\n');
    }
    return text;
}

Status RewriteFile(const QString& trainingSet, const QString& backgroundFile, const TrainingHead& head)
{
    QStringList background;
    if (!backgroundFile.isEmpty()) {
        if (auto read = LearnerFiles::ReadLines(backgroundFile, background); !read)
            return Status::Failed(read.error(), PromptIcon::Stop);
    }
    QStringList training;
    if (!QFileInfo::exists(trainingSet))
        return Status::Failed(trainingSet + QStringLiteral(" not found!"), PromptIcon::Stop);
    if (auto read = LearnerFiles::ReadLines(trainingSet, training); !read)
        return Status::Failed(read.error(), PromptIcon::Stop);
    if (auto written = LearnerFiles::WriteFile(trainingSet, Rewrite(training, background, head)); !written)
        return Status::Failed(written.error(), PromptIcon::Stop);
    return Status::Ok();
}

}  // namespace TrainingFileRewrite
