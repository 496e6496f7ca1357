#include "platform/Errors.h"
#include "platform/PromptService.h"
#include "store/LayoutExport.h"
#include "store/dialogs/DocumentSelectDlgs.h"

void ExportDocumentLayouts(const QString& login, const QString& documentName, const QStringList& pageImages)
{
    try {
        CExportLayout exporter;
        exporter.m_documentName = documentName;
        exporter.m_pageImages = pageImages;
        exporter.m_pageCount = static_cast<int>(pageImages.size());
        exporter.m_userLogin = login;
        exporter.WriteMultipageList();
        exporter.ExportPages();
    } catch (const VeltraError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
    }
}
