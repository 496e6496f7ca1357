/*
 * Implements read-only text viewers in two families. CFileListDlg is a resizable dialog whose list
 * fills it less a margin, kept so by resizeEvent. Its FillList adds every line of the file.
 * CFilteredFileDlg is a fixed-size dialog with a caption, a list and Close. Its ReadLines gives
 * subclasses the lines that each FillList filters, and an event filter moves focus from the list
 * to Close. Both read through ReadFile and Lines. A file that cannot be read shows a message and
 * leaves its list empty.
 */
#include "relational/dialogs/TextFileDlgs.h"

#include "platform/PromptService.h"
#include "platform/dialogs/DialogUnits.h"

#include <QEvent>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int kMargin = 10;

QListWidget* MakeList(QWidget* parent, const QString& id)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(id);
    list->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Every entry is one line of text. Uniform sizes let the list skip measuring each item, which
    // matters for long files.
    list->setUniformItemSizes(true);
    return list;
}

// The text as the file's lines: a line feed ends a line (a CR before it belongs to the line
// end), a last line without one counts too, and nothing follows the last line.
QStringList Lines(const QByteArray& bytes)
{
    // fromUtf8 replaces invalid bytes rather than failing. Example: "a\r\nb\n" splits to "a\r",
    // "b" and ""; the empty last entry is dropped and the CR chopped, giving "a" and "b". Empty
    // bytes give one empty string, then none.
    QStringList lines = QString::fromUtf8(bytes).split(QLatin1Char('\n'));
    if (lines.last().isEmpty()) lines.removeLast();
    for (QString& line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return lines;
}

bool ReadFile(const QString& path, QByteArray& bytes)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    bytes = file.readAll();
    // A read error after a successful open also counts as failure.
    return file.error() == QFileDevice::NoError;
}

}  // namespace

// ---- Recogniser output and text file viewers ----

CFileListDlg::CFileListDlg(QWidget* parent, const QString& listId) : QDialog(parent)
{
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    m_list = MakeList(this, listId);
    // m_selected follows the current row's text as the user moves through the list.
    connect(m_list, &QListWidget::currentTextChanged, this, [this](const QString& text) { m_selected = text; });
    resize(DialogUnitsToPixels(*this, 320, 200));
    m_list->setGeometry(kMargin, kMargin, width() - 2 * kMargin, height() - 2 * kMargin);
}

void CFileListDlg::FillList(const QString& path, bool tabsToBlanks, const QString& openError)
{
    QByteArray bytes;
    if (!ReadFile(path, bytes)) {
        ShowMessage(openError, PromptIcon::Exclamation);
        return;
    }
    // Taken by value, so the tab replacement alters only this copy.
    for (QString line : Lines(bytes)) {
        if (tabsToBlanks) line.replace(QLatin1Char('\t'), QLatin1Char(' '));
        m_list->addItem(line);
    }
}

void CFileListDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // m_list starts null, so a resize event that arrives before the constructor creates it is
    // passed over.
    if (!m_list) return;
    m_list->setGeometry(kMargin, kMargin, width() - 2 * kMargin, height() - 2 * kMargin);
    m_list->update();
}

CRecognizerOutputDlg::CRecognizerOutputDlg(const QString& path, QWidget* parent)
    : CFileListDlg(parent, QLatin1String(kIdList))
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Recognizer output - [") + path + QStringLiteral("]"));
    FillList(path, false, QStringLiteral("cannot open ") + path);
}

CDescriptionFileDlg::CDescriptionFileDlg(const QString& path, const QString& title, QWidget* parent)
    : CFileListDlg(parent, QStringLiteral("1074"))
{
    setObjectName(QStringLiteral("165"));
    setWindowTitle(title + QStringLiteral(" - [") + path + QStringLiteral("]"));
    // Only this viewer turns tabs into blanks; the recogniser output keeps them.
    FillList(path, true, QStringLiteral("cannot open description file"));
}

// ---- Background knowledge and training data viewers ----

CFilteredFileDlg::CFilteredFileDlg(const QString& path, QWidget* parent, const QString& caption, const QString& text,
                                   const QString& listId)
    : QDialog(parent),
      m_path(path)
{
    setWindowTitle(caption);
    auto* label = new QLabel(text, this);
    m_list = MakeList(this, listId);
    // The list only scrolls; it never selects.
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // The dialog watches the list's focus events through eventFilter.
    m_list->installEventFilter(this);
    m_close = new QPushButton(QStringLiteral("Close"), this);
    m_close->setObjectName(QLatin1String(kIdClose));
    m_close->setDefault(true);
    connect(m_close, &QPushButton::clicked, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(m_close);
    layout->addLayout(row);
    // Fixed size, unlike CFileListDlg, so no resize handling is needed.
    setFixedSize(DialogUnitsToPixels(*this, 300, 200));
}

bool CFilteredFileDlg::ReadLines(QStringList& lines)
{
    QByteArray bytes;
    if (!ReadFile(m_path, bytes)) {
        ShowMessage(QStringLiteral("cannot open ") + m_path, PromptIcon::Exclamation);
        return false;
    }
    lines = Lines(bytes);
    return true;
}

bool CFilteredFileDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_list && event->type() == QEvent::FocusIn) OnSetFocusList();
    // The base filter's answer is returned, so the focus event still reaches the list.
    return QDialog::eventFilter(watched, event);
}

void CFilteredFileDlg::OnSetFocusList()
{
    // Focus returns to Close at once, so Enter and Space keep acting on it.
    m_close->setFocus();
}

CViewBackgroundKnowledgeDlg::CViewBackgroundKnowledgeDlg(const QString& path, QWidget* parent)
    : CFilteredFileDlg(path, parent, QStringLiteral("Veltra++ View Background Knowledge"),
                       QStringLiteral("Background Knowledge"), QStringLiteral("1096"))
{
    setObjectName(QStringLiteral("185"));
    FillList();
}

void CViewBackgroundKnowledgeDlg::FillList()
{
    QStringList lines;
    if (!ReadLines(lines)) return;
    for (const QString& line : lines)
        if (line.contains(QLatin1String("bk"))) m_list->addItem(line);
}

CViewTrainingDataDlg::CViewTrainingDataDlg(const QString& path, QWidget* parent)
    : CFilteredFileDlg(path, parent, QStringLiteral("Veltra++ View Training Data"), QStringLiteral("Training Data"),
                       QLatin1String(kIdList))
{
    setObjectName(QLatin1String(kIdDialog));
    FillList();
}

void CViewTrainingDataDlg::FillList()
{
    QStringList lines;
    if (!ReadLines(lines)) return;
    // A leading empty entry comes before the file's lines. It does not set blank, so a file that
    // starts with an empty line shows two empty entries.
    m_list->addItem(QString());
    // A line that contains any of these words anywhere is left out.
    static const char* const kHidden[] = {"maxstar", "consistent", "max_ps",      "verbosity",
                                          "ps_lef",  "best_lef",   "concept_list"};
    // True when the last listed line was empty. Hidden lines do not reset it, so "",
    // "maxstar(3).", "" lists a single empty entry.
    bool blank = false;
    for (const QString& line : lines) {
        bool hidden = false;
        for (const char* word : kHidden) hidden = hidden || line.contains(QLatin1String(word));
        if (hidden) continue;
        if (line.isEmpty()) {
            if (blank) continue;
            blank = true;
        } else {
            blank = false;
        }
        m_list->addItem(line);
    }
}
