/*
 * Builds a two-tab training setup sheet: one page holds the decision tree path with a Browse
 * button, the other the pruning choice and a statistics box. The sheet's exec copies the pages'
 * stored fields into their controls before showing, so callers set the fields first. The advanced
 * page's fields follow each click, while the path field changes only on a successful browse or on
 * accept.
 */
#include "classifier/dialogs/SetupTrainingPropSht.h"

#include "platform/PromptService.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

QLabel* ProgramIcon(QWidget* parent)
{
    auto* icon = new QLabel(parent);
    // A 32-by-32 pixmap of the style's computer icon, shown at the top of each page.
    icon->setPixmap(parent->style()->standardIcon(QStyle::SP_ComputerIcon).pixmap(32, 32));
    return icon;
}

}  // namespace

CSetupTrainingDlg::CSetupTrainingDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Decision Tree Path"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProgramIcon(this));
    layout->addWidget(new QLabel(QStringLiteral("Decision tree path:"), this));
    auto* row = new QHBoxLayout;
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QLatin1String(kIdTreePath));
    m_browse = new QPushButton(QStringLiteral("Browse"), this);
    m_browse->setObjectName(QLatin1String(kIdBrowse));
    row->addWidget(m_edit, 1);
    row->addWidget(m_browse);
    layout->addLayout(row);
    layout->addStretch();
    connect(m_browse, &QPushButton::clicked, this, &CSetupTrainingDlg::OnBrowse);
}

void CSetupTrainingDlg::LoadField()
{
    m_edit->setText(m_treePath);
}

void CSetupTrainingDlg::OnBrowse()
{
    // m_busy stops a second browse from starting while the first one's file prompt is still open.
    if (m_busy) return;
    m_busy = 1;
    // The prompt opens in the folder part of the typed path.
    const QString folder = QFileInfo(m_edit->text()).absolutePath();
    const std::optional<QString> chosen = Prompt().OpenFileName(
        QStringLiteral("Open"), folder, QStringLiteral("Decision Tree (*.dtr *.DTR);;All Files (*)"));
    if (chosen) {
        // Only a .dtr suffix, in any case, is taken, and only if the file opens for reading. A
        // file that will not open leaves the path as it was with no message, while another suffix
        // gets one.
        if (QFileInfo(*chosen).suffix().toUpper() == QStringLiteral("DTR")) {
            QFile file(*chosen);
            if (file.open(QIODevice::ReadOnly)) {
                m_treePath = QFileInfo(*chosen).absoluteFilePath();
                m_edit->setText(m_treePath);
            }
        } else {
            ShowMessage(QStringLiteral("Decision Tree could not be opened"), PromptIcon::Exclamation);
        }
    }
    update();
    m_busy = 0;
}

void CSetupTrainingDlg::OnApply()
{
    m_treePath = m_edit->text();
    // The message is all an empty path gets: accept goes on to close the sheet as accepted.
    if (m_treePath.isEmpty()) ShowMessage(QStringLiteral("Incorrect decision tree path"), PromptIcon::Stop);
}

CSetupTrainingAdvDlg::CSetupTrainingAdvDlg(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("Advanced"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ProgramIcon(this));
    auto* group = new QGroupBox(QStringLiteral("Setup Pruning"), this);
    auto* buttons = new QVBoxLayout(group);
    m_pruningButton = new QRadioButton(QStringLiteral("Pruning"), group);
    m_pruningButton->setObjectName(QLatin1String(kIdPruning));
    m_unpruningButton = new QRadioButton(QStringLiteral("UnPruning"), group);
    m_unpruningButton->setObjectName(QLatin1String(kIdUnpruning));
    m_noneButton = new QRadioButton(QStringLiteral("None"), group);
    m_noneButton->setObjectName(QLatin1String(kIdNone));
    buttons->addWidget(m_pruningButton);
    buttons->addWidget(m_unpruningButton);
    buttons->addWidget(m_noneButton);
    layout->addWidget(group);
    m_statisticsBox = new QCheckBox(QStringLiteral("Statistics on the current decision tree"), this);
    m_statisticsBox->setObjectName(QLatin1String(kIdStatistics));
    layout->addWidget(m_statisticsBox);
    layout->addStretch();

    // The fields follow the last click.
    connect(m_noneButton, &QRadioButton::clicked, this, [this](bool checked) {
        m_none = checked;
        m_pruning = m_unpruning = !checked;
    });
    connect(m_pruningButton, &QRadioButton::clicked, this, [this](bool checked) {
        m_pruning = checked;
        m_unpruning = m_none = !checked;
    });
    connect(m_unpruningButton, &QRadioButton::clicked, this, [this](bool checked) {
        m_unpruning = checked;
        m_pruning = m_none = !checked;
    });
    connect(m_statisticsBox, &QCheckBox::clicked, this, [this](bool checked) { m_statistics = checked; });
}

void CSetupTrainingAdvDlg::LoadFields()
{
    m_noneButton->setChecked(m_none);
    m_pruningButton->setChecked(m_pruning);
    m_unpruningButton->setChecked(m_unpruning);
    m_statisticsBox->setChecked(m_statistics);
}

CSetupTrainingPropSht::CSetupTrainingPropSht(const QString& caption, QWidget* parent, int firstPage) : QDialog(parent)
{
    setObjectName(QStringLiteral("CSetupTrainingPropSht"));
    setWindowTitle(caption);
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    m_tabs->addTab(&m_setupDlg, QStringLiteral("Decision Tree Path"));
    m_tabs->addTab(&m_advancedDlg, QStringLiteral("Advanced"));
    // firstPage picks the tab shown first: 0 for the path page, 1 for the advanced page.
    m_tabs->setCurrentIndex(firstPage);
    layout->addWidget(m_tabs);
    auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(box, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(box, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(box);
}

int CSetupTrainingPropSht::exec()
{
    // The controls are loaded from the stored fields so the sheet opens showing them rather than
    // what the controls last held.
    m_setupDlg.LoadField();
    m_advancedDlg.LoadFields();
    return QDialog::exec();
}

void CSetupTrainingPropSht::accept()
{
    m_setupDlg.OnApply();
    QDialog::accept();
}
