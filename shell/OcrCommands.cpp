#include "shell/OcrCommands.h"

#include "layout/Block.h"
#include "layout/Layout.h"
#include "output/OcrDriver.h"
#include "output/dialogs/OcrSetupDlg.h"
#include "platform/PromptService.h"
#include "platform/Settings.h"
#include "shell/ProgressWindow.h"
#include "shell/VeltraManager.h"

#include <QApplication>

COcrCommands& CVeltraManager::OcrCommands()
{
    if (!m_ocrCommands) m_ocrCommands = std::make_unique<COcrCommands>(*this);
    return *m_ocrCommands;
}

void CVeltraManager::OnShowLabel()
{
    OcrCommands().OnShowLabel();
}

void CVeltraManager::OnOcr()
{
    OcrCommands().OnOcr();
}

void CVeltraManager::OnSetUpOcr()
{
    OcrCommands().OnSetUpOcr();
}

void CVeltraManager::OcrBlock(int level, int index)
{
    OcrCommands().OcrBlock(level, index);
}

COcrCommands::COcrCommands(CVeltraManager& document) : m_document(document), m_driver(std::make_unique<COcrDriver>())
{
    ShowDriverProblems();
    m_driver->SetExecutable(Settings::Text(SettingsKey::OcrExecutable, m_driver->GetExecutable()));
    m_driver->SetProgressFactory([]() -> std::unique_ptr<IProgress> {
        if (!qobject_cast<QApplication*>(QCoreApplication::instance())) return nullptr;
        return std::make_unique<CProgressWindow>();
    });
}

COcrCommands::~COcrCommands()
{
    m_driver->ReleaseEngine();
    ShowDriverProblems();
}

void COcrCommands::ShowDriverProblems()
{
    ShowProblems(m_driver->TakeProblems());
}

void COcrCommands::OnShowLabel()
{
    m_document.SetShowLabels(!m_document.GetShowLabels());
    m_document.UpdateAllViews();
}

bool COcrCommands::IsShowLabelEnabled() const
{
    const CLayout* layout = m_document.GetLayout();
    if (!layout || layout->GetBlockCount(4) == 0) return false;
    const CBlock* first = layout->GetBlock(4, 0);
    return first && !first->GetLabelList().isEmpty() && m_document.GetLevel() == 4;
}

bool COcrCommands::IsShowLabelChecked() const
{
    return m_document.GetShowLabels() != 0;
}

void COcrCommands::OnOcr()
{
    m_driver->SetWorkDir(m_document.GetDocFolder());
    if (!RunOcrSetup()) return;
    CLayout* layout = m_document.GetLayout();
    const int read = layout ? m_driver->RecognizeLayout(layout, m_document.GetPageImage()) : 0;
    ShowDriverProblems();
    if (read == 1) m_document.SetLayoutModified(1);
}

int COcrCommands::RunOcrSetup()
{
    COcrSetupDlg dialog(QApplication::activeWindow());
    dialog.m_executable = m_driver->GetExecutable();
    if (const CLayout* layout = m_document.GetLayout()) {
        for (int level = 0; level <= 4; ++level)
            for (int i = 0; i < layout->GetBlockCount(level); ++i)
                if (const CBlock* block = layout->GetBlock(level, i))
                    for (const QString& label : block->GetLabelList()) dialog.AddLabel(label);
    }
    if (dialog.exec() != QDialog::Accepted) return 0;
    if (dialog.m_executable != m_driver->GetExecutable()) {
        m_driver->SetExecutable(dialog.m_executable);
        if (!Settings::SetValue(SettingsKey::OcrExecutable, dialog.m_executable))
            ShowMessage(QStringLiteral("Problem with registry"), PromptIcon::None);
    }
    m_driver->ClearLabels();
    for (const QString& label : dialog.m_labels) m_driver->AddLabel(label);
    return 1;
}

void COcrCommands::OcrBlock(int level, int index)
{
    CLayout* layout = m_document.GetLayout();
    if (!layout || level < 0 || level > 4 || index < 0 || index >= layout->GetBlockCount(level)) return;
    CBlock* block = layout->GetBlock(level, index);
    if (!block) return;
    m_driver->SetWorkDir(m_document.GetDocFolder());
    m_driver->RecognizeBlock(block, m_document.GetPageImage(), nullptr);
    ShowDriverProblems();
    m_document.SetLayoutModified(1);
}
