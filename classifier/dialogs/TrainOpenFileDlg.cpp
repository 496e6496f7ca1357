/*
 * Extends a file dialog with an area that shows the decision tree file and a two-part summary of
 * the training settings. The settings live in m_settings, and both SetTrainingSetup and the Setup
 * button change them. After either change, RefreshSummaries rebuilds the summary strings and
 * ShowFields then copies the name and strings into the area's controls, in that order.
 */
#include "classifier/dialogs/TrainOpenFileDlg.h"

#include "classifier/dialogs/SetupTrainingPropSht.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

// A sunken, centred panel label named by id, with no text until ShowFields fills it.
QLabel* Summary(QWidget* parent, const QString& id)
{
    auto* label = new QLabel(parent);
    label->setObjectName(id);
    label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

}  // namespace

QStringList CTrainOpenFileDlg::NameFilters(const QString& filter)
{
    QStringList filters;
    const QStringList parts = filter.split(QLatin1Char('|'));
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        if (parts[i].isEmpty()) break;
        QString patterns = parts[i + 1];
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        patterns.replace(QStringLiteral("*.*"), QStringLiteral("*"));
        QString name = parts[i];
        const qsizetype open = name.indexOf(QLatin1Char('('));
        if (open >= 0) name = name.left(open).trimmed();
        filters << name + QStringLiteral(" (") + patterns + QStringLiteral(")");
    }
    return filters;
}

CTrainOpenFileDlg::CTrainOpenFileDlg(bool openFileDialog, const QString& defaultExtension, const QString& fileName,
                                     const QString& filter, QWidget* parent)
    : QFileDialog(parent)
{
    // The extra area goes into the dialog's widget layout, which a native dialog would not show.
    setOption(QFileDialog::DontUseNativeDialog);
    setAcceptMode(openFileDialog ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
    setFileMode(openFileDialog ? QFileDialog::ExistingFile : QFileDialog::AnyFile);
    setOption(QFileDialog::ReadOnly, false);
    setDefaultSuffix(defaultExtension);
    if (!fileName.isEmpty()) selectFile(fileName);
    setNameFilters(NameFilters(filter));

    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("163"));
    auto* grid = new QGridLayout(area);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("Decision Tree Name:"), area), 0, 0);
    m_treeNameEdit = new QLineEdit(area);
    m_treeNameEdit->setObjectName(QLatin1String(kIdTreeName));
    // Read-only, so the tree name changes only through the Setup sheet.
    m_treeNameEdit->setReadOnly(true);
    grid->addWidget(m_treeNameEdit, 0, 1, 1, 2);
    m_setup = new QPushButton(QStringLiteral("Setup"), area);
    m_setup->setObjectName(QLatin1String(kIdSetup));
    grid->addWidget(m_setup, 0, 3);
    grid->addWidget(new QLabel(QStringLiteral("Setup summary:"), area), 1, 0);
    m_pruningLabel = Summary(area, QLatin1String(kIdPruningSummary));
    m_testLabel = Summary(area, QLatin1String(kIdTestSummary));
    grid->addWidget(m_pruningLabel, 1, 1);
    grid->addWidget(m_testLabel, 1, 2);
    // The area is added only when the dialog's layout is a grid; it takes a new row under the
    // existing ones and spans all their columns.
    if (auto* dialogGrid = qobject_cast<QGridLayout*>(layout()))
        dialogGrid->addWidget(area, dialogGrid->rowCount(), 0, 1, dialogGrid->columnCount());
    connect(m_setup, &QPushButton::clicked, this, &CTrainOpenFileDlg::OnSetupTraining);
}

void CTrainOpenFileDlg::SetTrainingSetup(CTrainingSetup settings)
{
    m_settings.treeFilePath = settings.treeFilePath;
    m_treeName = settings.treeFilePath;
    m_settings.pruning = settings.pruning;
    m_settings.unpruning = settings.unpruning;
    m_settings.none = settings.none;
    m_settings.test = settings.test;
    // Summaries come first, since ShowFields reads the strings RefreshSummaries writes.
    RefreshSummaries();
    ShowFields();
}

void CTrainOpenFileDlg::RefreshSummaries()
{
    // When more than one of the three flags is set, the last check wins (None over Unpruning over
    // Pruning). When none is set, the pruning summary keeps its earlier text.
    if (m_settings.pruning) m_pruningSummary = QStringLiteral("Pruning");
    if (m_settings.unpruning) m_pruningSummary = QStringLiteral("Unpruning");
    if (m_settings.none) m_pruningSummary = QStringLiteral("None");
    m_testSummary = m_settings.test ? QStringLiteral("Test enabled") : QStringLiteral("Test disabled");
}

void CTrainOpenFileDlg::ShowFields()
{
    m_treeNameEdit->setText(m_treeName);
    m_pruningLabel->setText(m_pruningSummary);
    m_testLabel->setText(m_testSummary);
}

void CTrainOpenFileDlg::OnSetupTraining()
{
    // The sheet edits copies loaded from m_settings, and the test flag travels as the sheet's
    // statistics field.
    CSetupTrainingPropSht sheet(QStringLiteral("Setup Training"), nullptr, 0);
    sheet.m_setupDlg.m_treePath = m_settings.treeFilePath;
    sheet.m_advancedDlg.m_pruning = m_settings.pruning;
    sheet.m_advancedDlg.m_unpruning = m_settings.unpruning;
    sheet.m_advancedDlg.m_none = m_settings.none;
    sheet.m_advancedDlg.m_statistics = m_settings.test;
    // On Cancel or close, the settings and what the area shows stay as they were.
    if (sheet.exec() != QDialog::Accepted) return;
    m_settings.treeFilePath = sheet.m_setupDlg.m_treePath;
    m_treeName = m_settings.treeFilePath;
    m_settings.pruning = sheet.m_advancedDlg.m_pruning;
    m_settings.unpruning = sheet.m_advancedDlg.m_unpruning;
    m_settings.none = sheet.m_advancedDlg.m_none;
    m_settings.test = sheet.m_advancedDlg.m_statistics;
    RefreshSummaries();
    ShowFields();
    update();
}
