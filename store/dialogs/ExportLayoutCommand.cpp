/*
 * Exports the stored layouts of one document as a long work. CExportLayout writes into a
 * CFileBatch, and the files reach disk only through the batch's Commit, once every page has been
 * exported. A Cancel or an error therefore writes nothing, and errors are shown to the user.
 */
#include "platform/Errors.h"
#include "platform/FileBatch.h"
#include "platform/PromptService.h"
#include "store/LayoutExport.h"
#include "store/dialogs/DocumentSelectDlgs.h"

void ExportDocumentLayouts(const QString& login, const QString& documentName, const QStringList& pageImages,
                           const LongWorkRunner& longWork)
{
    try {
        // The files are written once every page is made, so a Cancel leaves those of an
        // earlier export as they were.
        longWork.Run(QStringLiteral("Export Layout"), [&](IProgress& progress) {
            CFileBatch files;
            CExportLayout exporter;
            exporter.m_documentName = documentName;
            exporter.m_pageImages = pageImages;
            // The page count is derived from the image list, so the two always agree.
            exporter.m_pageCount = static_cast<int>(pageImages.size());
            exporter.m_userLogin = login;
            exporter.m_output = &files;
            exporter.WriteMultipageList();
            exporter.ExportPages(&progress);
            // On Cancel the batch is never committed.
            if (progress.CancelRequested()) return;
            progress.SetText(QStringLiteral("Writing the files"));
            files.Commit();
        });
    } catch (const VeltraError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
    }
}
