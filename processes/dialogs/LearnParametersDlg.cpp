/*
 * Implements three dialogs for learner parameters. CLearnParametersDlg edits m_params directly:
 * number edits with step buttons for MaxStar, Consistent and MaxPs, check boxes that write
 * straight into its flags, and two pairs of lists that move Best_Lef and Ps_Lef criteria between
 * free and chosen. Each criterion that is added or edited asks CLefCriterionDlg for its mode and
 * tolerance. CLefCriterionDlg keeps the tolerance as one-decimal text and steps it by 0.1.
 * CPriorityDlg turns a three-step slider into a priority word.
 */
#include "processes/dialogs/LearnParametersDlg.h"

#include "platform/PromptService.h"
#include "platform/dialogs/DataExchange.h"
#include "platform/dialogs/DialogUnits.h"
#include "platform/dialogs/OkCancel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <climits>
#include <cmath>

namespace {

QPushButton* Button(const QString& text, const char* id, QWidget* parent)
{
    auto* button = new QPushButton(text, parent);
    button->setObjectName(QLatin1String(id));
    // Not auto-default, so a focused step or move button never becomes the default button, and
    // Enter keeps going to the dialog's default button.
    button->setAutoDefault(false);
    return button;
}

QListWidget* ListBox(const char* id, bool sorted, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(QLatin1String(id));
    // Free lists sort themselves; chosen lists keep the order in which criteria were added.
    list->setSortingEnabled(sorted);
    return list;
}

// The decimal integer a text starts with (after blanks, an optional sign); 0 without digits.
int LeadingInteger(const QString& text)
{
    // Leading blanks are skipped first: "  -12abc" gives -12, "x" gives 0.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace()) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+')))
        negative = text[i++] == QLatin1Char('-');
    long long value = 0;
    for (; i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'); ++i)
        value = std::min<long long>(value * 10 + (text[i].unicode() - '0'), static_cast<long long>(INT_MAX) + 1);
    // Positive values are cut to INT_MAX: "99999999999" gives 2147483647, while "-99999999999"
    // gives -2147483648.
    value = negative ? -value : std::min<long long>(value, INT_MAX);
    return static_cast<int>(value);
}

QString OneDecimal(double value)
{
    // No "-0.0": a tolerance never goes below zero.
    if (value <= 0.0) value = 0.0;
    // Rounds to one decimal: 1.26 gives "1.3", and 2 gives "2.0".
    return QString::asprintf("%.1f", value);
}

// The tolerance text as a non-negative decimal number; nothing otherwise.
std::optional<double> ToleranceValue(const QString& text)
{
    bool ok = false;
    const QString trimmed = text.trimmed();
    // The C locale makes '.' the decimal point whatever the user's locale, so "0.5" always reads
    // and "0,5" never does.
    const double value = QLocale::c().toDouble(trimmed, &ok);
    // Text that fails to convert, empty text, infinity, NaN and negatives all count as no value.
    if (!ok || trimmed.isEmpty() || !std::isfinite(value) || value < 0.0) return std::nullopt;
    return value;
}

}  // namespace

// ---- CLefCriterionDlg ----

CLefCriterionDlg::CLefCriterionDlg(const QString& title, const QString& criterion, const QString& mode,
                                   const QString& tolerance, QWidget* parent)
    : QDialog(parent),
      m_tolerance(tolerance),
      m_mode(mode)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(title);
    auto* group = new QGroupBox(criterion, this);
    group->setObjectName(QLatin1String(kIdGroup));
    m_modes = new QComboBox(group);
    m_modes->setObjectName(QLatin1String(kIdModes));
    m_modes->addItems({QStringLiteral("max"), QStringLiteral("min")});
    m_edit = new QLineEdit(group);
    m_edit->setObjectName(QLatin1String(kIdValue));
    m_down = Button(QStringLiteral("<"), kIdDown, group);
    m_up = Button(QStringLiteral(">"), kIdUp, group);
    connect(m_up, &QPushButton::clicked, this, &CLefCriterionDlg::OnStepUp);
    connect(m_down, &QPushButton::clicked, this, &CLefCriterionDlg::OnStepDown);
    // activated fires on the user's choice, not on the setCurrentIndex below, so the mode given by
    // the caller holds until the user picks another.
    connect(m_modes, &QComboBox::activated, this,
            [this](int index) { m_mode = index == 0 ? QStringLiteral("max") : QStringLiteral("min"); });

    auto* grid = new QGridLayout(group);
    grid->addWidget(new QLabel(QStringLiteral("Mode"), group), 0, 0);
    grid->addWidget(m_modes, 0, 1, 1, 3);
    grid->addWidget(new QLabel(QStringLiteral("Tolerance"), group), 1, 0);
    grid->addWidget(m_down, 1, 1);
    grid->addWidget(m_edit, 1, 2);
    grid->addWidget(m_up, 1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(OkCancelRow(this));
    // The width of the design; the height of the few rows, without empty bands around them.
    resize(DialogUnitsToPixels(*this, 160, 90).width(), sizeHint().height());

    // Any mode other than "min" shows as "max".
    m_modes->setCurrentIndex(m_mode == QLatin1String("min") ? 1 : 0);
    m_edit->setText(m_tolerance);
    // Down is disabled only for the exact text "0.0".
    m_down->setEnabled(m_tolerance != QLatin1String("0.0"));
}

double CLefCriterionDlg::ShownTolerance() const
{
    // The edit's text when it holds a valid tolerance; otherwise the last tolerance the dialog
    // set, or 0.0 if that is not valid either.
    if (const std::optional<double> shown = ToleranceValue(m_edit->text())) return *shown;
    return ToleranceValue(m_tolerance).value_or(0.0);
}

void CLefCriterionDlg::ShowTolerance(double value)
{
    // The member and the edit are set together, so the fallback in ShownTolerance is always the
    // last shown step.
    m_tolerance = OneDecimal(value);
    m_edit->setText(m_tolerance);
}

void CLefCriterionDlg::OnStepUp()
{
    // Each step starts again from the one-decimal text, so steps do not drift.
    const double value = OneDecimal(ShownTolerance()).toDouble();
    // Stepping up from zero turns the down button back on.
    if (value == 0.0) m_down->setEnabled(true);
    ShowTolerance(value + 0.1);
}

void CLefCriterionDlg::OnStepDown()
{
    // Text such as "abc" in the edit falls back to the last tolerance shown.
    const double value = OneDecimal(ShownTolerance()).toDouble();
    if (value <= 0.0) return;
    ShowTolerance(value - 0.1);
    // Down goes grey when a step lands on zero; OneDecimal also turns a result just below zero
    // into "0.0".
    if (m_tolerance == QLatin1String("0.0")) m_down->setEnabled(false);
}

void CLefCriterionDlg::accept()
{
    double value = 0.0;
    // When the text does not read as a number, the dialog stays open.
    if (!DataExchange::ReadDouble(m_edit, value)) return;
    if (value < 0.0) {
        DataExchange::Refuse(m_edit, QStringLiteral("Please enter a tolerance of 0.0 or more."));
        return;
    }
    // The kept tolerance is rounded to one decimal: 0.27 is kept as "0.3".
    m_tolerance = OneDecimal(value);
    // The mode is read from the combo box at acceptance, whatever the activated handler last
    // stored.
    m_mode = m_modes->currentIndex() == 1 ? QStringLiteral("min") : QStringLiteral("max");
    QDialog::accept();
}

// ---- CLearnParametersDlg ----

QCheckBox* DefaultLabelBox(CLearnParameters& params, QWidget* parent)
{
    auto* box = new QCheckBox(QStringLiteral("Default label"), parent);
    box->setObjectName(QLatin1String(CLearnParametersDlg::kIdDefaultLabel));
    box->setToolTip(QStringLiteral("Areas no rule labels get the label of most training areas, "
                                   "never areas of a kind no area of that label is nor areas like "
                                   "those left without a label"));
    // The box writes straight into the params it was given by reference, so those params must
    // outlive it.
    box->setChecked(params.defaultLabel != 0);
    // clicked fires only on the user's toggles, not on setChecked, so loading the state writes
    // nothing back.
    QObject::connect(box, &QCheckBox::clicked, box, [&params](bool on) { params.defaultLabel = on ? 1 : 0; });
    return box;
}

CLearnParametersDlg::CLearnParametersDlg(const CLearnParameters& params, QWidget* parent)
    : QDialog(parent),
      m_params(params)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Veltra++ Learn parameters"));

    // General
    auto* general = new QGroupBox(QStringLiteral("General"), this);
    auto* generalGrid = new QGridLayout(general);
    struct NumberControls {
        const char* label;
        int* value;
        const char* edit;
        const char* down;
        const char* up;
    };
    // Each entry ties a label and widget names to the int in m_params it edits; the loop builds
    // one row for each entry.
    const NumberControls numberControls[3] = {
        {"MaxStar", &m_params.maxstar, kIdMaxStar, kIdMaxStarDown, kIdMaxStarUp},
        {"Consistent", &m_params.consistent, kIdConsistent, kIdConsistentDown, kIdConsistentUp},
        {"MaxPs", &m_params.maxPs, kIdMaxPs, kIdMaxPsDown, kIdMaxPsUp}};
    for (int i = 0; i < 3; ++i) {
        const NumberControls& c = numberControls[i];
        auto* edit = new QLineEdit(general);
        edit->setObjectName(QLatin1String(c.edit));
        QPushButton* down = Button(QStringLiteral("<"), c.down, general);
        QPushButton* up = Button(QStringLiteral(">"), c.up, general);
        // Number keeps the value pointer together with its edit and down button, so Step and
        // NumberEdited can work on any of the three rows.
        m_numbers[i] = Number{c.value, edit, down};
        // The lambdas capture the index, not the Number, and look the row up in m_numbers on each
        // call.
        connect(down, &QPushButton::clicked, this, [this, i] { Step(m_numbers[i], -1); });
        connect(up, &QPushButton::clicked, this, [this, i] { Step(m_numbers[i], +1); });
        // editingFinished fires on Enter or when focus leaves. The typed text goes into the value
        // leniently at once; accept checks it strictly.
        connect(edit, &QLineEdit::editingFinished, this, [this, i] { NumberEdited(m_numbers[i]); });
        generalGrid->addWidget(new QLabel(QLatin1String(c.label), general), i, 0);
        generalGrid->addWidget(down, i, 1);
        generalGrid->addWidget(edit, i, 2);
        generalGrid->addWidget(up, i, 3);
    }
    m_defaultLabel = DefaultLabelBox(m_params, general);
    generalGrid->addWidget(m_defaultLabel, 3, 0, 1, 4);
    m_pageMeasures = new QCheckBox(QStringLiteral("Page measures"), general);
    m_pageMeasures->setObjectName(QLatin1String(kIdPageMeasures));
    m_pageMeasures->setToolTip(QStringLiteral("Rules may test where areas lie in layout units and the page's size; "
                                              "without, only shares of the page, which carry to volumes scanned "
                                              "at another size"));
    // Clicking stores 1 or 0; a value loaded from elsewhere may hold another number until the user
    // clicks.
    connect(m_pageMeasures, &QCheckBox::clicked, this, [this](bool on) { m_params.pageMeasures = on ? 1 : 0; });
    generalGrid->addWidget(m_pageMeasures, 4, 0, 1, 4);

    // Verbosity
    auto* verbosity = new QGroupBox(QStringLiteral("Verbosity"), this);
    auto* verbosityLayout = new QVBoxLayout(verbosity);
    struct Switch {
        const char* text;
        const char* id;
        int* flag;
    };
    const Switch switches[5] = {{"Objects", kIdObjects, &m_params.verbosityObjects},
                                {"Examples", kIdExamples, &m_params.verbosityExamples},
                                {"Clause Selection", kIdClauseSelection, &m_params.verbosityClauseSelection},
                                {"Generated clauses", kIdGeneratedClauses, &m_params.verbosityGeneratedClauses},
                                {"Clauses cons. _RR", kIdConsistentClauses, &m_params.verbosityConsistentClauses}};
    for (int i = 0; i < 5; ++i) {
        auto* box = new QCheckBox(QLatin1String(switches[i].text), verbosity);
        box->setObjectName(QLatin1String(switches[i].id));
        int* flag = switches[i].flag;
        // Each box captures its own flag pointer into m_params, so the loop index is not needed
        // later.
        connect(box, &QCheckBox::clicked, this, [flag](bool on) { *flag = on ? 1 : 0; });
        m_verbosity[i] = box;
        verbosityLayout->addWidget(box);
    }

    // Best_Lef and Ps_Lef
    auto lefGroup = [this](const QString& title, QListWidget* freeList, QPushButton* add, QPushButton* remove,
                           QListWidget* itemList) {
        auto* group = new QGroupBox(title, this);
        freeList->setParent(group);
        itemList->setParent(group);
        add->setParent(group);
        remove->setParent(group);
        auto* buttons = new QVBoxLayout;
        buttons->addStretch();
        buttons->addWidget(add);
        buttons->addWidget(remove);
        buttons->addStretch();
        auto* row = new QHBoxLayout(group);
        row->addWidget(freeList);
        row->addLayout(buttons);
        row->addWidget(itemList);
        return group;
    };
    // Created with the dialog as parent before their groups exist; lefGroup then moves them into
    // their group.
    m_bestLefFree = ListBox(kIdBestLefFree, true, this);
    m_bestLefItems = ListBox(kIdBestLef, false, this);
    m_psLefFree = ListBox(kIdPsLefFree, true, this);
    m_psLefItems = ListBox(kIdPsLef, false, this);
    QPushButton* bestAdd = Button(QStringLiteral(">>"), kIdBestAdd, this);
    QPushButton* bestRemove = Button(QStringLiteral("<<"), kIdBestRemove, this);
    QPushButton* psAdd = Button(QStringLiteral(">>"), kIdPsAdd, this);
    QPushButton* psRemove = Button(QStringLiteral("<<"), kIdPsRemove, this);
    connect(bestAdd, &QPushButton::clicked, this, &CLearnParametersDlg::OnBestLefAdd);
    connect(bestRemove, &QPushButton::clicked, this, &CLearnParametersDlg::OnBestLefRemove);
    connect(psAdd, &QPushButton::clicked, this, &CLearnParametersDlg::OnPsLefAdd);
    connect(psRemove, &QPushButton::clicked, this, &CLearnParametersDlg::OnPsLefRemove);
    // Double-clicking a chosen criterion reopens its mode and tolerance.
    connect(m_bestLefItems, &QListWidget::itemDoubleClicked, this, &CLearnParametersDlg::OnBestLefEdit);
    connect(m_psLefItems, &QListWidget::itemDoubleClicked, this, &CLearnParametersDlg::OnPsLefEdit);

    auto* grid = new QGridLayout(this);
    grid->addWidget(general, 0, 0);
    grid->addWidget(verbosity, 0, 1);
    grid->addWidget(lefGroup(QStringLiteral("Best_Lef"), m_bestLefFree, bestAdd, bestRemove, m_bestLefItems), 1, 0, 1,
                    2);
    grid->addWidget(lefGroup(QStringLiteral("Ps_Lef"), m_psLefFree, psAdd, psRemove, m_psLefItems), 2, 0, 1, 2);
    grid->addLayout(OkCancelRow(this), 3, 0, 1, 2);
    resize(DialogUnitsToPixels(*this, 300, 300));

    // Widgets are filled only after they are wired: setText and setChecked emit neither clicked
    // nor editingFinished, so loading fires none of the handlers above.
    for (Number& n : m_numbers) {
        n.edit->setText(QString::number(*n.value));
        // Down is off at zero, the same rule Step keeps.
        n.down->setEnabled(*n.value != 0);
    }
    const int flags[5] = {m_params.verbosityObjects, m_params.verbosityExamples, m_params.verbosityClauseSelection,
                          m_params.verbosityGeneratedClauses, m_params.verbosityConsistentClauses};
    for (int i = 0; i < 5; ++i) m_verbosity[i]->setChecked(flags[i] != 0);
    m_defaultLabel->setChecked(m_params.defaultLabel != 0);
    // Page measures is checked only for a positive value; zero or a negative value shows
    // unchecked.
    m_pageMeasures->setChecked(m_params.pageMeasures > 0);
    auto fill = [](QListWidget* list, const QStringList& texts) { list->addItems(texts); };
    auto names = [](const QStringList& items) {
        QStringList criteria;
        // Chosen lists show the criterion of each stored item, not the whole item.
        for (const QString& item : items) criteria.append(CLearnParameters::CriterionOf(item));
        return criteria;
    };
    fill(m_psLefFree, m_params.psLefFree);
    fill(m_psLefItems, names(m_params.psLefItems));
    fill(m_bestLefFree, m_params.bestLefFree);
    fill(m_bestLefItems, names(m_params.bestLefItems));
}

std::optional<CLearnParametersDlg::Criterion> CLearnParametersDlg::AskCriterion(const QString& title,
                                                                                const QString& criterion,
                                                                                const QString& mode,
                                                                                const QString& tolerance)
{
    CLefCriterionDlg dialog(title, criterion, mode, tolerance, this);
    // Cancel yields nothing, so callers leave the lists and the parameters as they were.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return Criterion{dialog.GetMode(), dialog.GetTolerance()};
}

void CLearnParametersDlg::Add(const QString& title, QListWidget* freeList, QListWidget* itemList, QStringList& free,
                              QStringList& items)
{
    QListWidgetItem* selected = freeList->currentItem();
    // A list can have a current item without a selection; only an item that is actually selected
    // is moved.
    if (!selected || !selected->isSelected()) return;
    const QString criterion = selected->text();
    const std::optional<Criterion> answer =
        AskCriterion(title, criterion, QStringLiteral("min"), QStringLiteral("0.0"));
    if (!answer) return;
    CLearnParameters::AddItem(items, criterion, answer->mode, answer->tolerance);
    // takeItem only detaches the item, so it is deleted here.
    delete freeList->takeItem(freeList->row(selected));
    itemList->addItem(criterion);
    // The parameter lists follow the widgets: the item was added to items above and is dropped
    // from free here.
    CLearnParameters::RemoveFirstContaining(free, criterion);
}

void CLearnParametersDlg::Remove(QListWidget* freeList, QListWidget* itemList, QStringList& free, QStringList& items)
{
    QListWidgetItem* selected = itemList->currentItem();
    if (!selected || !selected->isSelected()) return;
    const QString criterion = selected->text();
    delete itemList->takeItem(itemList->row(selected));
    // The criterion returns to the end of free; the sorted free list puts it in order on screen.
    freeList->addItem(criterion);
    CLearnParameters::RemoveFirstContaining(items, criterion);
    free.append(criterion);
}

void CLearnParametersDlg::Edit(const QString& title, QListWidget* itemList, QStringList& items)
{
    QListWidgetItem* selected = itemList->currentItem();
    if (!selected) return;
    const QString criterion = selected->text();
    QString item;
    for (const QString& candidate : items) {
        // The first stored item that contains the criterion text is taken as its line.
        if (candidate.contains(criterion)) {
            item = candidate;
            break;
        }
    }
    // isNull rather than isEmpty: when no line matches, item stays null and nothing is asked.
    if (item.isNull()) return;
    const std::optional<Criterion> answer =
        AskCriterion(title, criterion, CLearnParameters::ModeOf(item), CLearnParameters::ToleranceOf(item));
    if (!answer) return;
    // The edited item goes to the end of its function, and its line with it.
    CLearnParameters::AddItem(items, criterion, answer->mode, answer->tolerance);
    delete itemList->takeItem(itemList->row(selected));
    itemList->addItem(criterion);
}

// Each handler binds one function's widgets and parameter lists to the shared Add, Remove or Edit.
void CLearnParametersDlg::OnBestLefAdd()
{
    Add(QStringLiteral("Best_Lef"), m_bestLefFree, m_bestLefItems, m_params.bestLefFree, m_params.bestLefItems);
}

void CLearnParametersDlg::OnBestLefRemove()
{
    Remove(m_bestLefFree, m_bestLefItems, m_params.bestLefFree, m_params.bestLefItems);
}

void CLearnParametersDlg::OnPsLefAdd()
{
    Add(QStringLiteral("Ps_Lef"), m_psLefFree, m_psLefItems, m_params.psLefFree, m_params.psLefItems);
}

void CLearnParametersDlg::OnPsLefRemove()
{
    Remove(m_psLefFree, m_psLefItems, m_params.psLefFree, m_params.psLefItems);
}

void CLearnParametersDlg::OnBestLefEdit()
{
    Edit(QStringLiteral("Best_Lef"), m_bestLefItems, m_params.bestLefItems);
}

void CLearnParametersDlg::OnPsLefEdit()
{
    Edit(QStringLiteral("Ps_Lef"), m_psLefItems, m_params.psLefItems);
}

void CLearnParametersDlg::Step(Number& number, int delta)
{
    if (delta < 0) {
        // Down stops at zero, and up stops at INT_MAX, so the increment cannot overflow.
        if (*number.value <= 0) return;
        --*number.value;
        if (*number.value == 0) number.down->setEnabled(false);
    } else {
        if (*number.value == INT_MAX) return;
        if (*number.value == 0) number.down->setEnabled(true);
        ++*number.value;
    }
    // After any step the edit shows the value exactly as it now stands.
    number.edit->setText(QString::number(*number.value));
}

void CLearnParametersDlg::NumberEdited(Number& number)
{
    *number.value = LeadingInteger(number.edit->text());
    number.down->setEnabled(*number.value != 0);
}

void CLearnParametersDlg::accept()
{
    // All three fields are read and checked before any value is written, so a refused field writes
    // none of them.
    int values[3] = {};
    // The learner refuses a negative number; the step buttons never make one.
    for (int i = 0; i < 3; ++i)
        if (!DataExchange::ReadInt(m_numbers[i].edit, values[i]) ||
            !DataExchange::CheckIntRange(m_numbers[i].edit, values[i], 0, INT_MAX))
            return;
    for (int i = 0; i < 3; ++i) *m_numbers[i].value = values[i];
    QDialog::accept();
}

void CLearnParametersDlg::reject()
{
    QDialog::reject();
    // Every change since the wizard began is dropped, not only this opening's.
    m_params = CLearnParameters();
}

// ---- CPriorityDlg ----

CPriorityDlg::CPriorityDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Veltra++ Priority"));
    auto* group = new QGroupBox(QStringLiteral("Process Priority"), this);
    m_slider = new QSlider(Qt::Horizontal, group);
    m_slider->setObjectName(QLatin1String(kIdPriority));
    m_slider->setTickPosition(QSlider::TicksBelow);
    m_slider->setTickInterval(1);
    auto* row = new QHBoxLayout(group);
    row->addWidget(new QLabel(QStringLiteral("Low"), group));
    row->addWidget(m_slider);
    row->addWidget(new QLabel(QStringLiteral("High"), group));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addLayout(OkCancelRow(this));
    // The width of the design; the height of the few rows, without empty bands around them.
    resize(DialogUnitsToPixels(*this, 186, 80).width(), sizeHint().height());

    // Three positions from low to high, starting at low each time the dialog opens.
    m_slider->setRange(1, 3);
    m_slider->setValue(1);
}

void CPriorityDlg::accept()
{
    static const QString words[] = {QStringLiteral("low"), QStringLiteral("normal"), QStringLiteral("high")};
    // The clamp keeps the index inside the three words: 1 gives "low", 2 "normal", 3 "high".
    m_priority = words[std::clamp(m_slider->value(), 1, 3) - 1];
    QDialog::accept();
}
