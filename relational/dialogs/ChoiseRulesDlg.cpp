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

QString KindWords(const QString& kind, const QString& className)
{
    if (kind == QLatin1String("Classification")) return QStringLiteral("the classification");
    if (kind == QLatin1String("CorrectGlobal")) return QStringLiteral("the correct global analysis");
    return QStringLiteral("class %1's understanding").arg(className);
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

bool CChoiseRulesDlg::ChooseClass(QString& className)
{
    CUnderstandingClassesDlg classes(m_user, parentWidget());
    if (classes.exec() != QDialog::Accepted) return false;
    className = classes.GetClass();
    return true;
}

void CChoiseRulesDlg::accept()
{
    QDialog::accept();
    m_outcome.clear();
    const RuleTransfer::Kind kind = RuleTransfer::KindOf(m_kind);
    if (kind == RuleTransfer::Kind::None) return;
    QString className;
    if (kind == RuleTransfer::Kind::Understanding && !ChooseClass(className)) return;

    if (m_operation == QLatin1String("Import")) {
        QString folder;
        if (!ShowIfFailed(RuleTransfer::StartFolder(kind, m_user, className, folder))) return;
        const std::optional<QString> chosen =
            Prompt().OpenFileName(QStringLiteral("Open"), folder, QStringLiteral("All supported files (*.rul)"));
        if (ShowIfFailed(RuleTransfer::Import(kind, m_user, className, chosen.value_or(QString()))))
            m_outcome = QStringLiteral("Import Rules: %1 rules of %2 stored from %3.")
                            .arg(KindWords(m_kind, className), m_user, QDir::toNativeSeparators(*chosen));
    } else if (m_operation == QLatin1String("Export")) {
        if (ShowIfFailed(RuleTransfer::Export(kind, m_user, className)))
            m_outcome =
                QStringLiteral("Export Rules: %1 rules of %2 written.").arg(KindWords(m_kind, className), m_user);
    }
}
