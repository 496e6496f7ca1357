#include "platform/dialogs/QtPromptService.h"

#include <QApplication>
#include <QFileDialog>
#include <QInputDialog>
#include <QMessageBox>
#include <QRegularExpression>

QWidget* QtPromptService::Parent() const
{
    QWidget* active = QApplication::activeWindow();
    return active ? active : m_fallbackParent;
}

PromptAnswer QtPromptService::MessageBox(const QString& text, const QString& caption, PromptIcon icon,
                                         PromptButtons buttons)
{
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
    switch (box.exec()) {
    case QMessageBox::Ok: return PromptAnswer::Ok;
    case QMessageBox::Yes: return PromptAnswer::Yes;
    case QMessageBox::No: return PromptAnswer::No;
    case QMessageBox::Retry: return PromptAnswer::Retry;
    case QMessageBox::Abort: return PromptAnswer::Abort;
    case QMessageBox::Ignore: return PromptAnswer::Ignore;
    default: return PromptAnswer::Cancel;
    }
}

std::optional<QString> QtPromptService::OpenFileName(const QString& caption, const QString& folder,
                                                     const QString& filter)
{
    const QString name = QFileDialog::getOpenFileName(Parent(), caption, folder, filter);
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

std::optional<QStringList> QtPromptService::OpenFileNames(const QString& caption, const QString& folder,
                                                          const QString& filter)
{
    const QStringList names = QFileDialog::getOpenFileNames(Parent(), caption, folder, filter);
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
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
    const QString name = dialog.selectedFiles().constFirst();
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

std::optional<QString> QtPromptService::ExistingFolder(const QString& caption, const QString& folder)
{
    const QString name = QFileDialog::getExistingDirectory(Parent(), caption, folder);
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

std::optional<QString> QtPromptService::Text(const QString& caption, const QString& label, const QString& initial)
{
    bool ok = false;
    const QString text = QInputDialog::getText(Parent(), caption, label, QLineEdit::Normal, initial, &ok);
    return ok ? std::optional(text) : std::nullopt;
}

void QtPromptService::Beep()
{
    QApplication::beep();
}
