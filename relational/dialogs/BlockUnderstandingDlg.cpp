/*
 * Builds the block dialog from a Block and keeps the user's edits in members the caller reads
 * after exec. The constructor lays out four groups and wires the widgets: the type combo records
 * its index, text edits set a flag, double clicks in the tree and the list go through the
 * CLabelChoice member, and Recognize ends the dialog with its own code. ShowBlock fills every pane
 * once from the block, and accept checks the labels before closing.
 */
#include "relational/dialogs/BlockUnderstandingDlg.h"

#include "platform/ClassLabelName.h"
#include "platform/Errors.h"
#include "platform/PromptService.h"
#include "platform/dialogs/OkCancel.h"
#include "relational/dialogs/ClassTreeWidget.h"
#include "store/ClassLabelHierarchy.h"
#include "store/UserManager.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

const QStringList& CBlockUnderstandingDlg::TypeNames()
{
    // The order fixes each item's index, which the caller reads back through GetTypeIndex, so
    // inserting or reordering names shifts every type after it.
    static const QStringList names{QStringLiteral("Text"), QStringLiteral("Horizontal line"), QStringLiteral("Image"),
                                   QStringLiteral("Vertical line"), QStringLiteral("Graphic"),
                                   // A block of mixed type must show as one and may be made one.
                                   QStringLiteral("Mixed")};
    return names;
}

CBlockUnderstandingDlg::CBlockUnderstandingDlg(const Block& block, QWidget* parent) : QDialog(parent)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Veltra++ "));

    auto* coordinates = new QGroupBox(QStringLiteral("Block Coordinates"), this);
    auto* coordinateForm = new QFormLayout(coordinates);
    const char* const ids[] = {kIdTop, kIdLeft, kIdBottom, kIdRight};
    const char* const labels[] = {"Top:", "Left:", "Bottom:", "Right:"};
    // The coordinates are read-only: the dialog shows them but offers no way to change them.
    for (int i = 0; i < 4; ++i) {
        m_coordinates[i] = new QLineEdit(coordinates);
        m_coordinates[i]->setObjectName(QLatin1String(ids[i]));
        m_coordinates[i]->setReadOnly(true);
        coordinateForm->addRow(QLatin1String(labels[i]), m_coordinates[i]);
    }

    auto* physical = new QGroupBox(QStringLiteral("Physical type"), this);
    m_type = new QComboBox(physical);
    m_type->setObjectName(QStringLiteral("1004"));
    m_type->addItems(TypeNames());
    auto* physicalForm = new QFormLayout(physical);
    physicalForm->addRow(QStringLiteral("Block Type:"), m_type);

    auto* understanding = new QGroupBox(QStringLiteral("Understanding result"), this);
    m_tree = new QTreeWidget(understanding);
    m_tree->setObjectName(QStringLiteral("1020"));
    m_tree->setHeaderHidden(true);
    // A double click picks a label, so it must not also fold or unfold the item.
    m_tree->setExpandsOnDoubleClick(false);
    m_list = new QListWidget(understanding);
    m_list->setObjectName(QStringLiteral("1018"));
    auto* understandingGrid = new QGridLayout(understanding);
    understandingGrid->addWidget(new QLabel(QStringLiteral("Allowed labels:"), understanding), 0, 0);
    understandingGrid->addWidget(new QLabel(QStringLiteral("Recognized labels:"), understanding), 0, 1);
    understandingGrid->addWidget(m_tree, 1, 0);
    understandingGrid->addWidget(m_list, 1, 1);
    m_labelHint = new QLabel(understanding);
    m_labelHint->setObjectName(QLatin1String(kIdLabelHint));
    m_labelHint->setWordWrap(true);
    understandingGrid->addWidget(m_labelHint, 2, 0, 1, 2);

    auto* ocr = new QGroupBox(QStringLiteral("Ocr result"), this);
    m_text = new QPlainTextEdit(ocr);
    m_text->setObjectName(QStringLiteral("1028"));
    m_recognize = new QPushButton(QStringLiteral("Recognize"), ocr);
    m_recognize->setObjectName(QString::number(kRecognize));
    auto* ocrLayout = new QVBoxLayout(ocr);
    ocrLayout->addWidget(m_text);
    ocrLayout->addWidget(m_recognize, 0, Qt::AlignRight);

    // activated comes only from the user's choice, not from setCurrentIndex in ShowBlock, so
    // showing the block's type does not mark it changed.
    connect(m_type, &QComboBox::activated, this, [this](int index) {
        m_typeIndex = index;
        m_typeChanged = 1;
    });
    connect(m_text, &QPlainTextEdit::textChanged, this, [this] {
        // ShowBlock's setPlainText also emits textChanged, and m_initialised turns true only after
        // ShowBlock, so the block's own text is not counted as an edit.
        if (m_initialised) m_textChanged = 1;
    });
    connect(m_tree, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem* item) { OnTreeDoubleClick(item); });
    connect(m_list, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { OnListDoubleClick(m_list->row(item)); });
    connect(m_recognize, &QPushButton::clicked, this, &CBlockUnderstandingDlg::OnRecognize);

    auto* left = new QVBoxLayout;
    left->addWidget(coordinates);
    left->addWidget(physical);
    auto* top = new QHBoxLayout;
    top->addLayout(left);
    top->addWidget(understanding, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(ocr);
    layout->addLayout(OkCancelRow(this));
    ShowBlock(block);
    m_initialised = true;
}

void CBlockUnderstandingDlg::ShowBlock(const Block& block)
{
    const int values[] = {block.top, block.left, block.bottom, block.right};
    for (int i = 0; i < 4; ++i) m_coordinates[i]->setText(QString::number(values[i]));
    const int typeIndex = static_cast<int>(TypeNames().indexOf(block.typeName));
    // indexOf gives -1 for a name that is not in the list, and index -1 leaves the combo with no
    // current item.
    m_type->setCurrentIndex(typeIndex);
    // A type that names no item (mixed blocks) still shows its name.
    if (typeIndex < 0) m_type->setPlaceholderText(block.typeName);
    m_ocrText = block.ocrText;
    m_text->setPlainText(m_ocrText);

    m_tree->clear();
    if (block.documentClass) {
        try {
            CClassLabelHierarchy hierarchy;
            // The label tree comes from the user's hierarchy for the page's class; a class not
            // found in it leaves the tree empty.
            CUserManager::GetClassLabels(block.user, *block.documentClass, hierarchy);
            const int i = hierarchy.FindClass(*block.documentClass);
            if (i >= 0)
                FillClassTree(m_tree, ClassLabelName::StoredOf(hierarchy.LabelNames(i)),
                              ClassLabelName::StoredOf(hierarchy.ParentLabelNames(i)));
        } catch (const VeltraError& error) {
            // The failure is shown at once and the dialog still opens, with an empty tree.
            ShowMessage(error.text(), PromptIcon::Stop);
        }
    }
    // The choice starts with the block's labels both listed and kept.
    m_labels = CLabelChoice(block.labels);
    ShowLabels();
    // Empty panes say why.
    m_labelHint->setText(!block.frame2 ? QStringLiteral("Labels belong to the frame2 areas: show the frame2 level and "
                                                        "double-click an area to see or give its labels.")
                         : !block.documentClass
                             ? QStringLiteral("The labels offered are those of the page's class: classify the page "
                                              "first.")
                             : QString());
    m_labelHint->setVisible(!m_labelHint->text().isEmpty());
    m_recognize->setEnabled(block.recognitionAllowed);
}

void CBlockUnderstandingDlg::ShowLabels()
{
    m_list->clear();
    m_list->addItems(ClassLabelName::StoredOf(m_labels.Listed()));
}

void CBlockUnderstandingDlg::OnTreeDoubleClick(QTreeWidgetItem* item)
{
    // The root item stands for no label.
    if (!item || (!item->parent() && item->text(0) == ClassLabelName::Root().Stored())) return;
    // Pick refuses a label that is already listed, and then the list is left as it is.
    if (m_labels.Pick(ClassLabelName::FromStore(item->text(0)))) ShowLabels();
}

void CBlockUnderstandingDlg::OnListDoubleClick(int row)
{
    // Drop ignores a row outside the list, such as -1; the list is refilled either way.
    m_labels.Drop(row);
    ShowLabels();
}

void CBlockUnderstandingDlg::OnRecognize()
{
    // The text as edited goes to the block before the engine reads it again.
    m_ocrText = m_text->toPlainText();
    // exec returns kRecognize, which the caller tells apart from Accepted and Rejected.
    done(kRecognize);
}

void CBlockUnderstandingDlg::accept()
{
    // A refused label set shows its stop message and keeps the dialog open.
    if (!ShowIfFailed(m_labels.Accept())) return;
    // The text is taken only on OK or Recognize; after Cancel, GetOcrText still gives the block's
    // own text.
    m_ocrText = m_text->toPlainText();
    QDialog::accept();
}
