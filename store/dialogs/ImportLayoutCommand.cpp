// Import Layout: the user picks a ".lay" or ".mpd" file; its pages become a document.
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "store/LayoutExport.h"
#include "store/LayoutRowWriter.h"
#include "store/dialogs/DocumentSelectDlgs.h"

#include <QFileInfo>

void RunImportLayout(const QString& login, const QString& proposed, const LongWorkRunner& longWork)
{
    const auto chosen = Prompt().OpenFileName(
        QStringLiteral("Open"), proposed.isEmpty() ? Paths::UserDocDir(login) : proposed,
        QStringLiteral("All supported files (*.lay *.mpd);;Layout files(*.lay);;MultiPage files(*.mpd)"));
    if (!chosen) return;
    const QFileInfo file(*chosen);
    const QString extension = file.suffix().toUpper();
    QStringList names;
    if (extension == QLatin1String("LAY")) {
        names.append(file.completeBaseName());
    } else if (extension == QLatin1String("MPD")) {
        names = ReadMultipageList(file.filePath());
    } else {
        ShowMessage(QStringLiteral("Unsupported Type"), PromptIcon::None);
        return;
    }
    if (!IsExportableDocumentName(file.completeBaseName())) {
        ShowMessage(kBadDocumentFileName, PromptIcon::Stop);
        return;
    }
    try {
        Problems problems;
        // The import runs in one transaction on the work's own connection: a Cancel keeps
        // nothing of it, and the database stays as it was.
        longWork.Run(QStringLiteral("Import Layout"), [&](IProgress& progress) {
            CImportLayout import;
            import.m_documentName = file.completeBaseName();
            import.m_userLogin = login;
            import.m_folder = file.absolutePath();
            import.m_fileExtension = file.suffix();
            import.m_pageNames = names;
            import.m_pageCount = static_cast<int>(names.size());
            import.m_progress = &progress;
            import.m_askToContinue = [&longWork](const QString& question) {
                bool goOn = true;
                longWork.Ask([&] {
                    goOn = ShowMessage(question, PromptIcon::Exclamation, PromptButtons::OkCancel) !=
                           PromptAnswer::Cancel;
                });
                return goOn;
            };
            // A busy database is waited for as a save waits, then named.
            Db::ScopedBusyWait busy(ProgressBusyWait(progress));
            const int imported = import.Import();
            problems = import.TakeProblems();
            // Cancelled, the import's messages no longer matter.
            if (imported == 0 && progress.CancelRequested()) problems.clear();
        });
        ShowProblems(problems);
    } catch (const VeltraError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
    }
}
