#include "processes/TrainingFileRewrite.h"

#include "relational/LearnerFiles.h"
#include "relational/language/DescriptionLanguage.h"

#include <QFileInfo>

namespace TrainingFileRewrite {

namespace {

const char* const kDirectiveWords[] = {"descriptor", "bk",        "concept_list",  "best_lef",     "ps_lef",
                                       "maxstar",    "consistent", "max_ps",       "verbosity", "default_label",
                                       "page_measures"};

bool IsDirective(const QString& name)
{
    for (const char* word : kDirectiveWords)
        if (name == QLatin1String(word)) return true;
    return false;
}

QString JoinLines(const QStringList& lines)
{
    return lines.join(QLatin1Char('\n'));
}

}  // namespace

QString Rewrite(const QStringList& trainingLines, const QStringList& backgroundLines, const TrainingHead& head)
{
    // Clauses, not lines: a clause written over several lines stays whole.
    const QString training = JoinLines(trainingLines);
    qsizetype firstObject = 0;
    const std::vector<Description::ClauseText> headClauses =
        Description::SplitClauses(training, QStringLiteral("object"), &firstObject);

    QString text = head.conceptListLine + QLatin1Char('\n');
    for (const Description::ClauseText& clause : headClauses)
        if (clause.name == QLatin1String("descriptor")) text += clause.text + QLatin1Char('\n');
    text += QLatin1Char('\n');
    for (const Description::ClauseText& clause : Description::SplitClauses(JoinLines(backgroundLines)))
        if (clause.name == QLatin1String("bk")) text += clause.text + QLatin1Char('\n');
    text += QLatin1Char('\n');
    text += head.bestLefLine + head.psLefLine + QLatin1Char('\n');
    text += head.maxStarLine + head.consistentLine + head.maxPsLine + head.verbosityLine + head.defaultLabelLine +
            head.pageMeasuresLine + QLatin1Char('\n');

    // The rest: the head without its directive clauses (its comments stay), then everything
    // from the first object on as it is written, without leading empty lines and with runs of
    // empty lines cut to one.
    QString kept;
    qsizetype from = 0;
    for (const Description::ClauseText& clause : headClauses) {
        if (!IsDirective(clause.name)) continue;
        kept += training.mid(from, clause.start - from);
        from = clause.start + clause.text.size();
    }
    kept += training.mid(from);
    const QStringList rest = kept.split(QLatin1Char('\n'));
    bool atGap = true;
    for (const QString& line : rest) {
        // A line that held only directives is empty now.
        const bool empty = line.trimmed().isEmpty();
        if (empty && atGap) continue;
        atGap = empty;
        text += (empty ? QString() : line) + QLatin1Char('\n');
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
    if (!QFileInfo::exists(trainingSet))
        return Status::Failed(trainingSet + QStringLiteral(" not found!"), PromptIcon::Stop);
    // An example appended meanwhile waits until the new head is written, and is kept.
    const auto rewrite = [&](const QStringList& training, QString& text) {
        // Each file is read on its own first, so a clause that does not end names its file.
        using Named = std::pair<const QString*, const QStringList*>;
        for (const auto& [path, lines] : {Named{&backgroundFile, &background}, Named{&trainingSet, &training}}) {
            try {
                (void)Description::SplitClauses(JoinLines(*lines),
                                                path == &trainingSet ? QStringLiteral("object") : QString());
            } catch (const Description::SyntaxError& e) {
                return WriteResult::Failed(*path + QStringLiteral(", ") + e.text());
            }
        }
        text = Rewrite(training, background, head);
        return WriteResult::Ok();
    };
    if (auto written = LearnerFiles::RewriteLines(trainingSet, rewrite); !written)
        return Status::Failed(written.error(), PromptIcon::Stop);
    return Status::Ok();
}

}  // namespace TrainingFileRewrite
