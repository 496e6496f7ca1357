/*
 * Builds the spread factor dialog and fills its four edits from a copy of the given Values. Every
 * closing slot calls done with its own code. Recompute checks only the spread factor, OK and
 * Modify Analysis read the three thresholds through DoDataExchange, and Estimated and Cancel read
 * nothing. An event filter on each edit drops key presses made with Alt but not Control.
 */
#include "layout/dialogs/SpreadFactorDlg.h"

#include "platform/dialogs/DataExchange.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The object name is the id, which is also the answer some of these buttons give.
QPushButton* Button(QWidget* parent, const QString& text, int id)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QString::number(id));
    // Only the default button (OK) takes Enter.
    button->setAutoDefault(false);
    button->setDefault(false);
    return button;
}

QLineEdit* Edit(QWidget* parent, int id)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::number(id));
    return edit;
}

}  // namespace

CSpreadFactorDlg::CSpreadFactorDlg(const Values& values, QWidget* parent) : QDialog(parent), m_values(values)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Spread Factor and Thresholds"));

    auto* thresholds = new QGroupBox(QStringLiteral("Smoothing thresholds"), this);
    m_chEdit = Edit(thresholds, kIdCh);
    m_cvEdit = Edit(thresholds, kIdCv);
    m_caEdit = Edit(thresholds, kIdCa);
    auto* thresholdGrid = new QGridLayout(thresholds);
    int row = 0;
    // Ch, Cv and Ca fill rows 0, 1 and 2. The & marks each label's mnemonic, and the buddy sends
    // that Alt shortcut to the edit.
    for (const auto& [text, edit] :
         {std::pair{QStringLiteral("C&h"), m_chEdit}, std::pair{QStringLiteral("C&v"), m_cvEdit},
          std::pair{QStringLiteral("C&a"), m_caEdit}}) {
        auto* label = new QLabel(text, thresholds);
        label->setBuddy(edit);
        thresholdGrid->addWidget(label, row, 0);
        thresholdGrid->addWidget(edit, row, 1);
        ++row;
    }

    m_spreadEdit = Edit(this, kIdSpreadFactor);
    auto* spreadLabel = new QLabel(QStringLiteral("&Spread Factor"), this);
    spreadLabel->setBuddy(m_spreadEdit);
    QPushButton* recompute = Button(this, QStringLiteral("Recompute"), kRecompute);
    auto* spreadRow = new QHBoxLayout;
    spreadRow->addWidget(spreadLabel);
    spreadRow->addWidget(m_spreadEdit);
    spreadRow->addWidget(recompute);

    QPushButton* estimated = Button(this, QStringLiteral("Estimated"), kEstimated);
    QPushButton* cancel = Button(this, QStringLiteral("Cancel"), kCancel);
    QPushButton* ok = Button(this, QStringLiteral("OK"), kIdOk);
    // OK is the one button made default again after Button cleared it.
    ok->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(estimated);
    buttons->addWidget(cancel);
    buttons->addWidget(ok);

    auto* interactive = new QGroupBox(QStringLiteral("Interactive Layout Analysis"), this);
    QPushButton* modify = Button(interactive, QStringLiteral("Modify Analysis"), kModifyAnalysis);
    auto* interactiveRow = new QHBoxLayout(interactive);
    interactiveRow->addWidget(modify);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(thresholds);
    layout->addLayout(spreadRow);
    layout->addLayout(buttons);
    layout->addWidget(interactive);

    connect(recompute, &QPushButton::clicked, this, &CSpreadFactorDlg::OnRecompute);
    connect(estimated, &QPushButton::clicked, this, &CSpreadFactorDlg::OnEstimated);
    connect(cancel, &QPushButton::clicked, this, &CSpreadFactorDlg::reject);
    connect(ok, &QPushButton::clicked, this, &CSpreadFactorDlg::OnClickedOk);
    connect(modify, &QPushButton::clicked, this, &CSpreadFactorDlg::OnModifyBasicBlocks);

    // The filter watches all four edits, so the Alt rule holds in each.
    for (QLineEdit* edit : {m_chEdit, m_cvEdit, m_caEdit, m_spreadEdit}) edit->installEventFilter(this);
    // %.8g shows up to 8 significant digits, for example 0.125 as "0.125".
    m_spreadEdit->setText(QString::asprintf("%.8g", m_values.spreadFactor));
    m_chEdit->setText(QString::number(m_values.ch));
    m_cvEdit->setText(QString::number(m_values.cv));
    m_caEdit->setText(QString::number(m_values.ca));
}

bool CSpreadFactorDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress) {
        // AltGr arrives with Control as well and still types its character.
        const Qt::KeyboardModifiers modifiers = static_cast<QKeyEvent*>(event)->modifiers();
        // Returning true keeps the key from the edit; all other events go to the base class.
        if ((modifiers & Qt::AltModifier) && !(modifiers & Qt::ControlModifier)) return true;
    }
    return QDialog::eventFilter(watched, event);
}

bool CSpreadFactorDlg::DoDataExchange()
{
    int cv = 0, ch = 0, ca = 0;
    // Read in the order Cv, Ch, Ca, and each value is stored as soon as it passes. A later refusal
    // therefore leaves the earlier values changed. Ca's upper bound is the Ch just stored minus
    // one, so Ca is always below Ch; for example, Ch 5 allows Ca from 1 to 4. Ch's minimum of 2
    // keeps that range non-empty.
    if (!DataExchange::ReadInt(m_cvEdit, cv) || !DataExchange::CheckIntRange(m_cvEdit, cv, 1, m_values.maxCv)) return false;
    m_values.cv = cv;
    if (!DataExchange::ReadInt(m_chEdit, ch) || !DataExchange::CheckIntRange(m_chEdit, ch, 2, m_values.maxCh)) return false;
    m_values.ch = ch;
    if (!DataExchange::ReadInt(m_caEdit, ca) || !DataExchange::CheckIntRange(m_caEdit, ca, 1, m_values.ch - 1)) return false;
    m_values.ca = ca;
    return true;
}

void CSpreadFactorDlg::OnRecompute()
{
    // The leading number is stored before the check, so a refused value still replaces the spread
    // factor that GetSpreadFactor returns. The negated test also refuses a value that is not a
    // number. For example, with a largest factor of 3.5, typing 4 shows "between 0 and 3.5".
    m_values.spreadFactor = DataExchange::LeadingNumber(m_spreadEdit->text());
    if (!(m_values.spreadFactor >= 0.0 && m_values.spreadFactor <= m_values.maxSpreadFactor)) {
        DataExchange::Refuse(m_spreadEdit, QStringLiteral("Please enter a number between 0 and ") +
                                               QString::asprintf("%2.7g", m_values.maxSpreadFactor) + QStringLiteral("   "));
        return;
    }
    // The thresholds are not read on this path.
    done(kRecompute);
}

void CSpreadFactorDlg::OnClickedOk()
{
    // Both OK and Modify Analysis close only after all three thresholds pass; otherwise the dialog
    // stays open.
    if (DoDataExchange()) done(kOk);
}

void CSpreadFactorDlg::OnModifyBasicBlocks()
{
    if (DoDataExchange()) done(kModifyAnalysis);
}
