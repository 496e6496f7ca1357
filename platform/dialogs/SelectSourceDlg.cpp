/*
 * Builds and runs the scanner-source picker. The constructor fills a list with one row per source
 * and preselects a row, and Chosen reads the selected row back. DialogScanSourceChooser runs the
 * dialog modally over the active window and turns the result into the chooser's row index, or
 * nothing.
 */
#include "platform/dialogs/SelectSourceDlg.h"

#include "platform/dialogs/OkCancel.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

CSelectSourceDlg::CSelectSourceDlg(const QList<ScanSourceIdentity>& sources, int current, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectSource"));
    setWindowTitle(QStringLiteral("Select Source"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("Sources"));
    // A source with a product name shows as "product (name)"; one without shows only its name.
    for (const ScanSourceIdentity& source : sources)
        m_list->addItem(source.productName.isEmpty()
                            ? source.name
                            : source.productName + QStringLiteral(" (") + source.name + QLatin1Char(')'));
    // An out-of-range current, such as -1, falls back to the first row.
    m_list->setCurrentRow(current >= 0 && current < sources.size() ? current : 0);
    const OkCancelButtons buttons = AddOkCancel(this);
    buttons.ok->setText(QStringLiteral("Select"));
    connect(m_list, &QListWidget::itemDoubleClicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Sources:"), this));
    layout->addWidget(m_list, 1);
    layout->addLayout(OkCancelRow(buttons));
}

int CSelectSourceDlg::Chosen() const
{
    return m_list->currentRow();
}

ScanSourceChooser DialogScanSourceChooser()
{
    return [](const QList<ScanSourceIdentity>& sources, int current) -> std::optional<int> {
        CSelectSourceDlg dialog(sources, current, QApplication::activeWindow());
        // Cancel, or a list with no selected row, gives no choice.
        if (dialog.exec() != QDialog::Accepted || dialog.Chosen() < 0) return std::nullopt;
        return dialog.Chosen();
    };
}
