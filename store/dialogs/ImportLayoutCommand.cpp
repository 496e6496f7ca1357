// Import Layout: the user picks a ".lay" or ".mpd" file; its pages become a document.
#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "store/LayoutExport.h"
#include "store/LayoutRowWriter.h"
#include "store/dialogs/DocumentSelectDlgs.h"

#include <QFileInfo>

void RunImportLayout(const QString& login, const QString& proposed)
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
        CImportLayout import;
        import.m_documentName = file.completeBaseName();
        import.m_userLogin = login;
        import.m_folder = file.absolutePath();
        import.m_fileExtension = file.suffix();
        import.m_pageNames = names;
        import.m_pageCount = static_cast<int>(names.size());
        import.m_askToContinue = [](const QString& question) {
            return ShowMessage(question, PromptIcon::Exclamation, PromptButtons::OkCancel) != PromptAnswer::Cancel;
    };
    // No progress window here: a busy database is waited for as a save waits, then named.
    NullProgress quiet;
    Db::ScopedBusyWait busy(ProgressBusyWait(quiet));
    import.Import();
    ShowProblems(import.TakeProblems());
}
catch (const VeltraError& error)
{
    ShowMessage(error.text(), PromptIcon::Stop);
}
}
