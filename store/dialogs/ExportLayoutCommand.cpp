#include "platform/Errors.h"
#include "platform/PromptService.h"
#include "store/LayoutExport.h"
#include "store/dialogs/DocumentSelectDlgs.h"

void RunExportLayout(const QString& login, QWidget* parent)
{
    COpenDocumentDlg dialog(parent);
    dialog.m_userLogin = login;
    if (dialog.exec() != QDialog::Accepted) return;
    try {
        CExportLayout exporter;
        exporter.m_documentName = dialog.m_documentName;
        exporter.m_pageImages = dialog.m_pageImages;
        exporter.m_pageCount = static_cast<int>(dialog.m_pageImages.size());
        exporter.m_userLogin = login;
        exporter.WriteMultipageList();
        exporter.ExportPages();
    } catch (const VeltraError& error) {
        ShowMessage(error.text(), PromptIcon::Stop);
    }
}
