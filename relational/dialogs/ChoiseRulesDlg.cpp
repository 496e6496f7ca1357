/*
 * Lets the user pick a rule kind, then on OK runs the import or export through RuleTransfer and
 * keeps a one-line outcome. Each radio button sets the task pointer. accept closes the dialog
 * first, asks for the class of a per-class task, then for an import asks for the file, and shows
 * any failure as a stop message.
 */
#include "relational/dialogs/ChoiseRulesDlg.h"

#include "platform/PromptService.h"
#include "platform/dialogs/OkCancel.h"
#include "relational/RuleTransfer.h"
#include "relational/dialogs/ClassificationDlgs.h"

#include <QDir>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// "the classification", "the correct global analysis", "class Letter's understanding".
QString KindWords(const LearningTask& task, const std::optional<ClassLabelName>& className)
{
    // A per-class task given no class falls back to the plain form.
    if (task.perClass && className)
        return QStringLiteral("class %1's %2").arg(className->Stored(), task.Name().toLower());
    return QStringLiteral("the ") + task.Name().toLower();
}

}  // namespace

CChoiseRulesDlg::CChoiseRulesDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Choise Rules"));
    auto* group = new QGroupBox(this);
    auto* groupLayout = new QVBoxLayout(group);
    auto radio = [&](const char* id, const char* text, void (CChoiseRulesDlg::*handler)()) {
        auto* button = new QRadioButton(QLatin1String(text), group);
        button->setObjectName(QLatin1String(id));
        groupLayout->addWidget(button);
        // Checked by a click or the keyboard.
        connect(button, &QRadioButton::toggled, this, [this, handler](bool on) {
            if (on) (this->*handler)();
        });
    };
    radio(kIdClassificationRules, "Classification Rules", &CChoiseRulesDlg::OnClassificationRules);
    radio(kIdCorrectGlobalRules, "Correct Global Analysis Rules", &CChoiseRulesDlg::OnCorrectGlobalRules);
    radio(kIdUnderstandingRules, "Understanding Rules", &CChoiseRulesDlg::OnUnderstandingRules);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(OkCancelRow(this));
}

std::optional<ClassLabelName> CChoiseRulesDlg::ChooseClass()
{
    // The class dialog gets this dialog's parent, as this dialog has already closed when accept
    // asks for the class.
    CUnderstandingClassesDlg classes(m_user, parentWidget());
    if (classes.exec() != QDialog::Accepted) return std::nullopt;
    return classes.GetClass();
}

void CChoiseRulesDlg::accept()
{
    // Closing first means the class and file dialogs open after this one has gone; with no kind
    // clicked, OK only closes.
    QDialog::accept();
    // Cleared so that an earlier OK's outcome is not reported again.
    m_outcome.clear();
    if (!m_task) return;
    const LearningTask& task = *m_task;
    std::optional<ClassLabelName> className;
    // Cancelling the class choice ends here with no outcome.
    if (task.perClass && !(className = ChooseClass())) return;

    if (m_operation == QLatin1String("Import")) {
        QString folder;
        if (!ShowIfFailed(RuleTransfer::StartFolder(task, m_user, className, folder))) return;
        const std::optional<QString> chosen =
            Prompt().OpenFileName(QStringLiteral("Open"), folder, QStringLiteral("All supported files (*.rul)"));
        // A cancelled file chooser passes an empty path, which Import refuses as not found, so
        // chosen is dereferenced only after a success.
        if (ShowIfFailed(RuleTransfer::Import(task, m_user, className, chosen.value_or(QString()))))
            m_outcome = QStringLiteral("Import Rules: %1 rules of %2 stored from %3.")
                            .arg(KindWords(task, className), m_user, QDir::toNativeSeparators(*chosen));
    } else if (m_operation == QLatin1String("Export")) {
        if (ShowIfFailed(RuleTransfer::Export(task, m_user, className)))
            m_outcome = QStringLiteral("Export Rules: %1 rules of %2 written.").arg(KindWords(task, className), m_user);
    }
}
