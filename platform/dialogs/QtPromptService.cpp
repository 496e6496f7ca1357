/*
 * Shows the program's prompts with Qt widgets: message boxes, file and folder choosers, a line of
 * text and a beep. Every dialog is parented through Parent(), which takes the active window or
 * else m_fallbackParent, so the prompt sits over the window in use. Qt's results are turned into
 * PromptAnswer values or into optional strings, and a cancel answers std::nullopt. The file
 * choosers share RunChooser for their size and column layout.
 */
#include "platform/dialogs/QtPromptService.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QInputDialog>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTreeView>

QWidget* QtPromptService::Parent() const
{
    // activeWindow() is null when no window of the application is active, for instance while
    // another program has the focus.
    QWidget* active = QApplication::activeWindow();
    return active ? active : m_fallbackParent;
}

PromptAnswer QtPromptService::MessageBox(const QString& text, const QString& caption, PromptIcon icon,
                                         PromptButtons buttons)
{
    // The box hands the focus to no one as it closes: the window and the field that had it
    // get it back, so the keys go on where they went.
    const QPointer<QWidget> active = QApplication::activeWindow();
    // QPointer turns null if the widget is deleted while the box runs its own event loop, so the
    // restore below skips it.
    const QPointer<QWidget> focus = QApplication::focusWidget();
    QMessageBox box(Parent());
    box.setWindowTitle(caption);
    box.setText(text);
    switch (icon) {
    case PromptIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case PromptIcon::Information: box.setIcon(QMessageBox::Information); break;
    case PromptIcon::Exclamation: box.setIcon(QMessageBox::Warning); break;
    case PromptIcon::Question: box.setIcon(QMessageBox::Question); break;
    case PromptIcon::Stop: box.setIcon(QMessageBox::Critical); break;
    }
    // Each PromptButtons value maps to the matching set of standard buttons.
    QMessageBox::StandardButtons set;
    switch (buttons) {
    case PromptButtons::Ok: set = QMessageBox::Ok; break;
    case PromptButtons::OkCancel: set = QMessageBox::Ok | QMessageBox::Cancel; break;
    case PromptButtons::YesNo: set = QMessageBox::Yes | QMessageBox::No; break;
    case PromptButtons::YesNoCancel: set = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel; break;
    case PromptButtons::RetryCancel: set = QMessageBox::Retry | QMessageBox::Cancel; break;
    case PromptButtons::AbortRetryIgnore: set = QMessageBox::Abort | QMessageBox::Retry | QMessageBox::Ignore; break;
    }
    box.setStandardButtons(set);
    const int answer = box.exec();
    if (active) active->activateWindow();
    if (focus) focus->setFocus();
    switch (answer) {
    case QMessageBox::Ok: return PromptAnswer::Ok;
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Retry: return PromptAnswer::Retry;
    case QMessageBox::Abort: return PromptAnswer::Abort;
    case QMessageBox::Ignore: return PromptAnswer::Ignore;
    // Any other result, QMessageBox::Cancel included, answers Cancel.
    default: return PromptAnswer::Cancel;
    }
}

namespace {

// Runs a chooser wide enough for the name, size, type and date of its files side by side;
// the files chosen, none after Cancel.
QStringList RunChooser(QFileDialog& dialog)
{
    dialog.setViewMode(QFileDialog::Detail);
    // Without a screen, a 1024x768 area is assumed. On a 1280x720 screen the chooser is min(960,
    // 1152) by min(560, 648), that is 960x560; on an 800x600 screen it is 720x540.
    const QRect screen = dialog.screen() ? dialog.screen()->availableGeometry() : QRect(0, 0, 1024, 768);
    dialog.resize(std::min(960, screen.width() * 9 / 10), std::min(560, screen.height() * 9 / 10));
    // The size, type and date take the room their texts need, as the folder is read; the
    // name the rest.
    if (auto* list = dialog.findChild<QTreeView*>(QStringLiteral("treeView"))) {
        QHeaderView* header = list->header();
        header->setStretchLastSection(false);
        header->setSectionResizeMode(0, QHeaderView::Stretch);
        for (int section = 1; section < header->count(); ++section)
            header->setSectionResizeMode(section, QHeaderView::ResizeToContents);
    }
    if (dialog.exec() != QDialog::Accepted) return {};
    return dialog.selectedFiles();
}

}  // namespace

std::optional<QString> QtPromptService::OpenFileName(const QString& caption, const QString& folder,
                                                     const QString& filter)
{
    QFileDialog dialog(Parent(), caption, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFile);
    const QStringList names = RunChooser(dialog);
    // An empty first name counts as no choice, the same as Cancel.
    if (names.isEmpty() || names.constFirst().isEmpty()) return std::nullopt;
    return names.constFirst();
}

std::optional<QStringList> QtPromptService::OpenFileNames(const QString& caption, const QString& folder,
                                                          const QString& filter)
{
    QFileDialog dialog(Parent(), caption, folder, filter);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    const QStringList names = RunChooser(dialog);
    // An accepted dialog with no selection also answers std::nullopt.
    return names.isEmpty() ? std::nullopt : std::optional(names);
}

std::optional<QString> QtPromptService::SaveFileName(const QString& caption, const QString& folder,
                                                     const QString& filter)
{
    QFileDialog dialog(Parent(), caption, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without extension gets the filter's, before the dialog asks whether to
    // replace an existing file of that name.
    const QRegularExpressionMatch extension = QRegularExpression(QStringLiteral("\\*\\.([A-Za-z0-9]+)")).match(filter);
    if (extension.hasMatch()) dialog.setDefaultSuffix(extension.captured(1));
    const QStringList names = RunChooser(dialog);
    if (names.isEmpty() || names.constFirst().isEmpty()) return std::nullopt;
    return names.constFirst();
}

std::optional<QString> QtPromptService::ExistingFolder(const QString& caption, const QString& folder)
{
    // getExistingDirectory answers "" on Cancel, and that is turned into std::nullopt.
    const QString name = QFileDialog::getExistingDirectory(Parent(), caption, folder);
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

std::optional<QString> QtPromptService::Text(const QString& caption, const QString& label, const QString& initial)
{
    bool ok = false;
    // ok is false only on Cancel, so an accepted empty text answers "" rather than std::nullopt.
    const QString text = QInputDialog::getText(Parent(), caption, label, QLineEdit::Normal, initial, &ok);
    return ok ? std::optional(text) : std::nullopt;
}

void QtPromptService::Beep()
{
    QApplication::beep();
}
