/*
 * Builds the OCR Setup dialog. The offered labels, with duplicates dropped, fill a sorted
 * multi-selection list that starts fully selected. OK copies the selected labels and the edit's
 * path into m_labels and m_executable, which the getters return. Each item stores its index into
 * m_labels, so sorting does not break the mapping.
 */
#include "output/dialogs/OcrSetupDlg.h"

#include "platform/PromptService.h"
#include "platform/dialogs/OkCancel.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

COcrSetupDlg::COcrSetupDlg(const QList<ClassLabelName>& labels, const QString& executable, QWidget* parent)
    : QDialog(parent),
      m_executable(executable)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("OCR Setup"));

    m_list = new QListWidget(this);
    m_list->setObjectName(QLatin1String(kIdLabels));
    m_list->setSortingEnabled(true);
    m_list->setSelectionMode(QAbstractItemView::MultiSelection);

    auto* selectAll = new QPushButton(QStringLiteral("Select All"), this);
    selectAll->setObjectName(QLatin1String(kIdSelectAll));
    selectAll->setAutoDefault(false);
    connect(selectAll, &QPushButton::clicked, this, &COcrSetupDlg::OnSelectAll);

    auto* executableLabel = new QLabel(QStringLiteral("Ocr executable:"), this);
    executableLabel->hide();
    m_executableEdit = new QLineEdit(this);
    m_executableEdit->setObjectName(QLatin1String(kIdExecutable));
    m_executableEdit->hide();
    m_browse = new QPushButton(QStringLiteral("Browse..."), this);
    m_browse->setObjectName(QLatin1String(kIdBrowse));
    m_browse->setAutoDefault(false);
    m_browse->hide();
    connect(m_browse, &QPushButton::clicked, this, &COcrSetupDlg::OnBrowse);

    const OkCancelButtons buttons = AddOkCancel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Available block labels:"), this));
    auto* row = new QHBoxLayout;
    row->addWidget(m_list, 1);
    row->addWidget(selectAll, 0, Qt::AlignTop);
    layout->addLayout(row, 1);
    auto* executableRow = new QHBoxLayout;
    executableRow->addWidget(executableLabel);
    executableRow->addWidget(m_executableEdit, 1);
    executableRow->addWidget(m_browse);
    layout->addLayout(executableRow);
    layout->addLayout(OkCancelRow(buttons));

    // Duplicates are dropped by ClassLabelName equality, keeping the first occurrence.
    for (const ClassLabelName& label : labels)
        if (!m_labels.contains(label)) m_labels.append(label);
    // Each item knows its label by its place among those offered, since the list sorts.
    for (qsizetype i = 0; i < m_labels.size(); ++i) {
        auto* item = new QListWidgetItem(m_labels[i].Stored());
        item->setData(Qt::UserRole, static_cast<int>(i));
        m_list->addItem(item);
    }
    m_list->selectAll();
    m_executableEdit->setText(m_executable);
}

void COcrSetupDlg::OnSelectAll()
{
    m_list->selectAll();
}

void COcrSetupDlg::OnBrowse()
{
    // Browsing starts in the folder of the current edit text. A cancelled dialog, or a choice that
    // is not an existing file, leaves the edit unchanged.
    const std::optional<QString> chosen =
        Prompt().OpenFileName(QStringLiteral("Open"), QFileInfo(m_executableEdit->text()).absolutePath(),
                              QStringLiteral("executable files(*.exe)"));
    if (chosen && QFileInfo(*chosen).isFile()) m_executableEdit->setText(*chosen);
}

void COcrSetupDlg::accept()
{
    QList<ClassLabelName> kept;
    // Rows are walked in display order, so the kept labels come out sorted as shown. Each row's
    // stored index is read against m_labels before m_labels is replaced.
    for (int i = 0; i < m_list->count(); ++i)
        if (m_list->item(i)->isSelected()) kept.append(m_labels[m_list->item(i)->data(Qt::UserRole).toInt()]);
    m_labels = kept;
    m_executable = m_executableEdit->text();
    QDialog::accept();
}
