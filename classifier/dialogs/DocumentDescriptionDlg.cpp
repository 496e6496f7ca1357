/*
 * Shows a block description file as a read-only table. The constructor sets up the table, and
 * FillTable parses the file character by character: it starts a row at each line's first comma and
 * shows the line's last field as a type name. SetCell drops any value with no row yet or beyond
 * the last column, and resizeEvent keeps the table inset by kMargin.
 */
#include "classifier/dialogs/DocumentDescriptionDlg.h"

#include "platform/PromptService.h"

#include <QFile>
#include <QHeaderView>
#include <QTableWidget>

namespace {

constexpr int kMargin = 10;

struct Column {
    const char* header;
    int width;
};
// Thirteen columns: the block number, eleven features and the type name.
constexpr Column kColumns[] = {{"Block", 50},  {"Height", 60},  {"Length", 60},    {"Area", 60},     {"Eccen", 80},
                               {"PBlack", 80}, {"Mean Tr", 80}, {"Black Pix", 60}, {"WB Trans", 60}, {"F1", 60},
                               {"F2", 60},     {"F3", 60},      {"Type", 100}};

}  // namespace

CDocumentDescriptionDlg::CDocumentDescriptionDlg(const QString& path, QWidget* parent) : QDialog(parent), m_path(path)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Document Description"));
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint);
    setSizeGripEnabled(true);
    resize(900, 500);
    m_list = new QTableWidget(this);
    m_list->setObjectName(QLatin1String(kIdTable));
    m_list->setSortingEnabled(false);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->verticalHeader()->hide();
    m_list->horizontalHeader()->setSectionsClickable(false);
    FillTable();
}

QString CDocumentDescriptionDlg::TypeName(char digit)
{
    static const char* const kNames[] = {"",        "Text",       "Horizontal line", "Image", "Vertical line",
                                         "Graphic", "Small text", "Handwritten text"};
    // A non-digit counts as 0. '3' gives "Image", while '8' and '9' pass the digit test but lie
    // past the eight names and give an empty string.
    const int index = digit >= '0' && digit <= '9' ? digit - '0' : 0;
    return index < 8 ? QString::fromLatin1(kNames[index]) : QString();
}

void CDocumentDescriptionDlg::SetCell(int row, int column, const QString& text)
{
    // Drops values for row -1, before a line's first comma, and for lines with more fields than
    // columns.
    if (row >= 0 && row < m_list->rowCount() && column < m_list->columnCount())
        m_list->setItem(row, column, new QTableWidgetItem(text));
}

void CDocumentDescriptionDlg::FillTable()
{
    setWindowTitle(windowTitle() + QStringLiteral(" - [") + m_path + QStringLiteral("]"));
    m_list->setColumnCount(static_cast<int>(std::size(kColumns)));
    for (int i = 0; i < static_cast<int>(std::size(kColumns)); ++i) {
        m_list->setHorizontalHeaderItem(i, new QTableWidgetItem(QString::fromLatin1(kColumns[i].header)));
        m_list->setColumnWidth(i, kColumns[i].width);
    }
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        ShowMessage(QStringLiteral("cannot open description file"), PromptIcon::Exclamation);
    } else {
        int row = 0;
        int column = 0;
        int current = -1;  // the table row of the line being read, once its first comma came
        QString token;
        char c;
        while (file.getChar(&c)) {
            // The text before a line's first comma fills the Height column. The Block column is
            // the line's number from zero, which counts lines with no comma too, so block numbers
            // can skip.
            if (c == ',' && column == 0) {
                current = m_list->rowCount();
                m_list->insertRow(current);
                SetCell(current, 0, QString::number(row));
                SetCell(current, 1, token);
                column = 2;
                token.clear();
            } else if (c == ',') {
                SetCell(current, column, token);
                ++column;
                token.clear();
            } else if (c == '\n') {
                const char digit = token.isEmpty() ? '0' : token[0].toLatin1();
                SetCell(current, column, TypeName(digit));
                column = 0;
                current = -1;
                ++row;
                token.clear();
            } else {
                token += QLatin1Char(c);
            }
        }
    }
    m_list->setGeometry(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin));
}

void CDocumentDescriptionDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // m_list is null until the constructor creates it, so a resize before then does nothing.
    if (m_list) m_list->setGeometry(rect().adjusted(kMargin, kMargin, -kMargin, -kMargin));
}
