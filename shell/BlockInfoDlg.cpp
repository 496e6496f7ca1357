/*
 * Builds a non-modal tool window of read-only fields for a block's four coordinates, its type name
 * and its number, with a list for its labels. Callers set the public value fields, queue labels
 * with AddLabel, then call Fill to copy everything into the controls.
 */
#include "shell/BlockInfoDlg.h"

#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QVBoxLayout>

namespace {

// Each control carries its numeric id as its object name; for example, kTop gives the name "1000".
QLineEdit* ReadOnlyEdit(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    edit->setReadOnly(true);
    return edit;
}

}  // namespace

CBlockInfoDlg::CBlockInfoDlg(QWidget* parent) : QDialog(parent, Qt::Tool)
{
    setObjectName(QString::number(kResource));
    setWindowTitle(QStringLiteral("Veltra++"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* coordinates = new QGroupBox(QStringLiteral("Block Coordinates"), this);
    auto* coordinateForm = new QFormLayout(coordinates);
    const std::pair<int, const char*> edits[] = {
        {kTop, "Top:"}, {kLeft, "Left:"}, {kBottom, "Bottom:"}, {kRight, "Right:"}};
    // m_edits[0..3] are filled in the order top, left, bottom, right, and Fill writes its values
    // array in that same order, so the two orders must change together.
    for (int i = 0; i < 4; ++i) {
        m_edits[i] = ReadOnlyEdit(coordinates, edits[i].first);
        coordinateForm->addRow(QString::fromLatin1(edits[i].second), m_edits[i]);
    }
    layout->addWidget(coordinates);
    auto* form = new QFormLayout;
    m_edits[4] = ReadOnlyEdit(this, kBlockType);
    m_edits[5] = ReadOnlyEdit(this, kBlockNumber);
    form->addRow(QStringLiteral("Block Type:"), m_edits[4]);
    form->addRow(QStringLiteral("Block number:"), m_edits[5]);
    m_labelList = new QListWidget(this);
    m_labelList->setObjectName(QString::number(kLabels));
    form->addRow(QStringLiteral("Labelling:"), m_labelList);
    layout->addLayout(form);
    // A fixed place on the screen, away from the page.
    move(20, 20);
}

void CBlockInfoDlg::Fill()
{
    const int values[] = {top, left, bottom, right};
    for (int i = 0; i < 4; ++i) m_edits[i]->setText(QString::number(values[i]));
    m_edits[4]->setText(typeName);
    m_edits[5]->setText(QString::number(blockNumber));
    // The list is cleared first so that a second Fill does not add to the labels shown before. The
    // queue is emptied afterwards, so labels queued for the next block start from nothing.
    m_labelList->clear();
    m_labelList->addItems(ClassLabelName::StoredOf(m_labels));
    m_labels.clear();
}
