// The prompt service as real Qt dialogs, installed by the program at start-up.
#pragma once

#include "platform/PromptService.h"

class QWidget;

class QtPromptService : public IPromptService {
public:
    // Dialogs are parented to the active window, or to `fallbackParent` when none is active.
    explicit QtPromptService(QWidget* fallbackParent = nullptr) : m_fallbackParent(fallbackParent) {}
    void SetFallbackParent(QWidget* parent) { m_fallbackParent = parent; }

    PromptAnswer MessageBox(const QString& text, const QString& caption, PromptIcon icon,
                            PromptButtons buttons) override;
    std::optional<QString> OpenFileName(const QString& caption, const QString& folder, const QString& filter) override;
    std::optional<QStringList> OpenFileNames(const QString& caption, const QString& folder,
                                             const QString& filter) override;
    std::optional<QString> SaveFileName(const QString& caption, const QString& folder, const QString& filter) override;
    std::optional<QString> ExistingFolder(const QString& caption, const QString& folder) override;
    std::optional<QString> Text(const QString& caption, const QString& label, const QString& initial) override;
    void Beep() override;

private:
    QWidget* Parent() const;
    QWidget* m_fallbackParent;
};
