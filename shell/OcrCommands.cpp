/*
 * Carries out Show Label, OCR and Set Up OCR and the reading of a single block, all through one
 * owned COcrDriver. OCR runs the setup dialog first, which loads the driver's labels and
 * executable. It then reads the level 4 blocks as a long work with progress and reports the result
 * in the status bar. Before each reading the affected texts are saved, so a cancelled run puts
 * them back. The driver's problems are collected after each step and shown, or thrown away after a
 * cancel.
 */
#include "shell/OcrCommands.h"

#include "layout/image/PageImage.h"
#include "layout/model/Block.h"
#include "layout/model/Layout.h"
#include "output/OcrDriver.h"
#include "output/dialogs/OcrSetupDlg.h"
#include "platform/PromptService.h"
#include "platform/Settings.h"
#include "shell/CommandIds.h"
#include "shell/CommandRules.h"
#include "shell/CommandTable.h"
#include "shell/DocumentUser.h"
#include "shell/DocumentWindow.h"
#include "shell/ProgressWindow.h"

#include <QApplication>

COcrCommands::COcrCommands(CPageState& page, const CDocumentUser& user, IDocumentEvents& events,
                           CDocumentWindowLink& window, std::function<int()> layoutViewLevel)
    : m_page(page),
      m_user(user),
      m_events(events),
      m_window(window),
      m_layoutViewLevel(std::move(layoutViewLevel)),
      m_driver(std::make_unique<COcrDriver>())
{
    // Problems raised while the driver was made are shown before anything else. The stored
    // executable is used only when the setting exists; otherwise the driver keeps its own default.
    ShowDriverProblems();
    m_driver->SetExecutable(Settings::Text(SettingsKey::OcrExecutable, m_driver->GetExecutable()));
}

COcrCommands::~COcrCommands()
{
    m_driver->ReleaseEngine();
    // Releasing the engine can report problems of its own, so they are collected after the
    // release.
    ShowDriverProblems();
}

void COcrCommands::ShowDriverProblems()
{
    ShowProblems(m_driver->TakeProblems());
}

void COcrCommands::Register(CCommandTable& table)
{
    using CommandRules::Keys;
    table.Add({Cmd::ShowLabel, "Show &Label", Keys("Alt+H"), "Show the labels of the frame2 blocks",
               [this] { OnShowLabel(); }, [this] { return IsShowLabelEnabled(); },
               [this] { return IsShowLabelChecked(); }});
    table.Add({Cmd::Ocr, "&OCR", Keys("Alt+O"), "Read the text of the labelled areas", [this] { OnOcr(); },
               [this] { return IsOcrEnabled(); }});
    table.SetGreyedReason(Cmd::Ocr, [this]() -> QString {
        // The reason is given only when a layout exists and page work is allowed, the case where
        // missing labels are what keeps OCR greyed. An empty string gives no reason.
        if (!m_page.Layout() || !CommandRules::PageWork(m_page, m_events)) return {};
        return QStringLiteral("OCR reads the labelled frame2 areas: label them first (Understand, or by hand in an "
                              "area's dialog).");
    });
    table.Add({Cmd::SetUpOcr, "Set Up &OCR", Keys("Alt+F3"), "OCR settings", [this] { OnSetUpOcr(); }});
}

void COcrCommands::SetLayoutModified()
{
    m_page.SetLayoutModified(true);
    m_events.StateChanged();
}

void COcrCommands::OnShowLabel()
{
    m_page.SetShowLabels(!m_page.ShowLabels());
    m_events.UpdateAllViews();
}

bool COcrCommands::IsShowLabelEnabled() const
{
    const CLayout* layout = m_page.Layout();
    if (!layout || layout->GetBlockCount(4) == 0) return false;
    const CBlock* first = layout->GetBlock(4, 0);
    // Only the first frame2 block's labels are checked, and also only while the layout view shows
    // level 4.
    return first && !first->GetLabelList().isEmpty() && m_layoutViewLevel() == 4;
}

bool COcrCommands::IsShowLabelChecked() const
{
    return m_page.ShowLabels();
}

bool COcrCommands::IsOcrEnabled() const
{
    const CLayout* layout = m_page.Layout();
    if (!layout || !CommandRules::PageWork(m_page, m_events)) return false;
    // An understood page enables OCR without looking at the blocks. Otherwise any labelled frame2
    // block enables it.
    if (m_page.Understood()) return true;
    for (int i = 0; i < layout->GetBlockCount(4); ++i)
        if (const CBlock* block = layout->GetBlock(4, i); block && !block->GetLabelList().isEmpty()) return true;
    return false;
}

namespace {

// The texts of a level's blocks, to give back what a cancelled reading wrote.
QStringList TextsOf(const CLayout& layout, int level)
{
    QStringList texts;
    for (int i = 0; i < layout.GetBlockCount(level); ++i)
        texts.append(layout.GetBlock(level, i) ? layout.GetBlock(level, i)->GetText() : QString());
    return texts;
}

void PutTexts(CLayout& layout, int level, const QStringList& texts)
{
    for (int i = 0; i < layout.GetBlockCount(level) && i < texts.size(); ++i)
        if (CBlock* block = layout.GetBlock(level, i)) block->SetText(texts[i]);
}

}  // namespace

void COcrCommands::OnOcr()
{
    m_driver->SetWorkDir(m_user.DocFolder());
    // The work folder is set before the dialog. A cancelled setup reads nothing and leaves the
    // texts as they were.
    if (!RunOcrSetup()) return;
    CLayout* layout = m_page.Layout();
    if (!layout) return;
    const QStringList before = TextsOf(*layout, 4);
    int read = 0;
    CPageImage* image = m_page.Image();
    const WorkEnd end = RunLongWork(QStringLiteral("OCR"), [&](IProgress& progress) {
        read = m_driver->RecognizeLayout(layout, image, &progress);
    });
    if (end == WorkEnd::Cancelled) {
        // Texts are put back by index into the blocks that still exist. The cancelled run's
        // problems are taken from the driver and dropped, not shown.
        PutTexts(*layout, 4, before);
        m_driver->TakeProblems();
        m_window.ShowStatusMessage(QStringLiteral("OCR cancelled: the areas keep the texts they had."));
        return;
    }
    ShowDriverProblems();
    // Only a result of 1 marks the layout modified and gives the summary. Any other result shows
    // just the driver's problems.
    if (read != 1) return;
    SetLayoutModified();
    int areas = 0;
    int withText = 0;
    for (int i = 0; i < layout->GetBlockCount(4); ++i) {
        const CBlock* block = layout->GetBlock(4, i);
        // Only blocks the driver counts as enabled by the chosen labels are counted. Example: one
        // such area whose text is blank after trimming gives "OCR: 1 area read, 0 with text."
        if (!m_driver->IsBlockEnabled(block)) continue;
        ++areas;
        if (!block->GetText().trimmed().isEmpty()) ++withText;
    }
    m_window.ShowStatusMessage(
        areas == 0 ? QStringLiteral("OCR: no frame2 area carries one of the chosen labels; nothing was read.")
                   : QStringLiteral("OCR: %1 %2 read, %3 with text.")
                         .arg(areas)
                         .arg(areas == 1 ? QStringLiteral("area") : QStringLiteral("areas"))
                         .arg(withText));
}

int COcrCommands::RunOcrSetup()
{
    QList<ClassLabelName> labels;
    if (const CLayout* layout = m_page.Layout()) {
        // Labels are gathered from every level 0 to 4, not only frame2, so the dialog offers every
        // label of the layout.
        for (int level = 0; level <= 4; ++level)
            for (int i = 0; i < layout->GetBlockCount(level); ++i)
                if (const CBlock* block = layout->GetBlock(level, i))
                    labels += ClassLabelName::FromStore(block->GetLabelList());
    }
    COcrSetupDlg dialog(labels, m_driver->GetExecutable(), QApplication::activeWindow());
    if (dialog.exec() != QDialog::Accepted) return 0;
    const QString executable = dialog.GetExecutable();
    // The executable is saved to the settings only when it changed. A failed save gives a message,
    // but the driver keeps the new path.
    if (executable != m_driver->GetExecutable()) {
        m_driver->SetExecutable(executable);
        if (!Settings::SetValue(SettingsKey::OcrExecutable, executable))
            ShowMessage(QStringLiteral("Problem with registry"), PromptIcon::None);
    }
    // The driver's labels are replaced, not merged, by the dialog's choice.
    m_driver->ClearLabels();
    for (const ClassLabelName& label : dialog.GetLabels()) m_driver->AddLabel(label);
    return 1;
}

void COcrCommands::OcrBlock(int level, int index)
{
    CLayout* layout = m_page.Layout();
    // Out-of-range levels or indices and a missing layout or block return without reading or
    // marking anything.
    if (!layout || level < 0 || level > 4 || index < 0 || index >= layout->GetBlockCount(level)) return;
    CBlock* block = layout->GetBlock(level, index);
    if (!block) return;
    m_driver->SetWorkDir(m_user.DocFolder());
    const QString before = block->GetText();
    CPageImage* image = m_page.Image();
    const WorkEnd end = RunLongWork(QStringLiteral("OCR"), [&](IProgress& progress) {
        // One block has a fixed number of progress steps, so the bar's range is set here before
        // the reading.
        progress.SetRange(0, COcrDriver::kStepsPerBlock, 1);
        m_driver->RecognizeBlock(block, image, &progress);
    });
    if (end == WorkEnd::Cancelled) {
        block->SetText(before);
        m_driver->TakeProblems();
        m_window.ShowStatusMessage(QStringLiteral("OCR cancelled: the area keeps the text it had."));
        return;
    }
    ShowDriverProblems();
    // Unlike OnOcr, any finished single-block read marks the layout modified, whatever the driver
    // returned.
    SetLayoutModified();
}
