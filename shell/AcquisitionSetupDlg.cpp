/*
 * Builds a modal dialog that edits a copy of the acquisition settings. The dialog has two check
 * boxes, one for the driver interface and one for forced 300 dpi, and three radio buttons for the
 * forced pixel type. The copy is filled from the caller's Settings when the dialog is built. A
 * radio button writes pixelType as soon as it is clicked, while the check boxes are read back only
 * in accept. Callers read the result through GetSettings once the dialog has ended.
 */
#include "shell/AcquisitionSetupDlg.h"

#include "platform/dialogs/OkCancel.h"
#include "shell/StartupDialogs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QVBoxLayout>

CAcquisitionSetupDlg::CAcquisitionSetupDlg(const Settings& settings, QWidget* parent)
    : QDialog(parent),
      m_settings(settings)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Acquisition Setup"));

    auto* options = new QGroupBox(QStringLiteral("Options:"), this);
    m_showUi = new QCheckBox(QStringLiteral("Use Driver Interface"), options);
    m_showUi->setObjectName(QLatin1String(kIdShowUI));
    m_force300 = new QCheckBox(QStringLiteral("Force 300 dpi resolution"), options);
    m_force300->setObjectName(QLatin1String(kIdForce300));
    auto* optionsLayout = new QVBoxLayout(options);
    optionsLayout->addWidget(m_showUi);
    optionsLayout->addWidget(m_force300);

    auto* depth = new QGroupBox(QStringLiteral("Force acquiring depth:"), this);
    auto* depthLayout = new QVBoxLayout(depth);
    // The double ampersand shows one literal "&" in the button text instead of marking a mnemonic
    // letter.
    const QString texts[] = {QStringLiteral("No depth forcing"), QStringLiteral("(1 bit) Black&&White"),
                             QStringLiteral("(8 bit) Grayscale")};
    const char* const ids[] = {kIdNoDepth, kIdBlackWhite, kIdGrayscale};
    // The loop index is the pixel type, in the order of texts and ids: button 0 is no forcing, 1
    // is one bit, 2 is eight bits.
    for (int type = 0; type < 3; ++type) {
        auto* radio = new QRadioButton(texts[type], depth);
        radio->setObjectName(QLatin1String(ids[type]));
        depthLayout->addWidget(radio);
        // A click sets the pixel type at once.
        connect(radio, &QRadioButton::clicked, this, [this, type] { m_settings.pixelType = type; });
    }

    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    auto* title = new QLabel(QStringLiteral("Veltra++\nTwain Manager"), this);
    auto* header = new QHBoxLayout;
    header->addWidget(icon);
    header->addWidget(title, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(options);
    layout->addWidget(depth);
    layout->addLayout(OkCancelRow(this));

    m_showUi->setChecked(m_settings.showUI != 0);
    m_force300->setChecked(m_settings.force300 != 0);
    // A pixel type outside 0 to 2 leaves every radio button unchecked. The lookup by object name
    // relies on the names set in the loop, so pixelType 2 checks the grayscale button.
    if (m_settings.pixelType >= 0 && m_settings.pixelType < 3)
        findChild<QRadioButton*>(QLatin1String(ids[m_settings.pixelType]))->setChecked(true);
}

void CAcquisitionSetupDlg::accept()
{
    // Only OK copies the check boxes back, stored as 1 or 0 rather than the bool itself.
    m_settings.showUI = m_showUi->isChecked() ? 1 : 0;
    m_settings.force300 = m_force300->isChecked() ? 1 : 0;
    QDialog::accept();
}
