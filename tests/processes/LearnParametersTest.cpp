/*
 * Tests CLearnParameters, which holds the learner settings and writes each one as a line for the
 * training file. It also tests the dialogs that edit them: CLearnParametersDlg, CLefCriterionDlg
 * and CPriorityDlg. The parameters dialog moves criteria between free lists and the best_lef and
 * ps_lef lists, and asks for each criterion's mode and tolerance through AskCriterion.
 * ScriptedParametersDlg overrides that call to record each question and replay queued answers.
 * Number fields have step buttons, and OK checks their values. Cancel puts the defaults back.
 */
#include "processes/LearnParameters.h"
#include "processes/dialogs/LearnParametersDlg.h"

#include "platform/PromptService.h"
#include "platform/dialogs/OkCancel.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <deque>
#include <gtest/gtest.h>

namespace {

TEST(LearnParameters, DefaultLinesByteForByte)
{
    const CLearnParameters p;
    // The two evaluation-function lines end in " \n", while the other settings end in "\n".
    EXPECT_EQ(p.GetBestLefLine().toUtf8(), QByteArray("best_lef([[poscov,max,0.0],[cost,min,0.0]]). \n"));
    EXPECT_EQ(p.GetPsLefLine().toUtf8(), QByteArray("ps_lef([[negcov,min,0.0],[poscov,max,0.0],[cost,min,0.0]]). \n"));
    EXPECT_EQ(p.GetMaxStarLine().toUtf8(), QByteArray("maxstar(15).\n"));
    EXPECT_EQ(p.GetConsistentLine().toUtf8(), QByteArray("consistent(50).\n"));
    EXPECT_EQ(p.GetMaxPsLine().toUtf8(), QByteArray("max_ps(10).\n"));
    EXPECT_EQ(p.GetVerbosityLine().toUtf8(), QByteArray("verbosity(on,off,on,on,on).\n"));
    EXPECT_EQ(p.GetDefaultLabelLine().toUtf8(), QByteArray("default_label(on).\n"));
}

TEST(LearnParameters, ItemParts)
{
    // An item is "[criterion,mode,tolerance]", and the three Of helpers split it back into its
    // parts.
    EXPECT_EQ(CLearnParameters::MakeItem("negcov", "min", "0.3"), "[negcov,min,0.3]");
    EXPECT_EQ(CLearnParameters::CriterionOf("[negcov,min,0.3]"), "negcov");
    EXPECT_EQ(CLearnParameters::ModeOf("[negcov,min,0.3]"), "min");
    EXPECT_EQ(CLearnParameters::ToleranceOf("[negcov,min,0.3]"), "0.3");
    QStringList items{"[poscov,max,0.0]", "[cost,min,0.0]"};
    // Adding a criterion that is already listed drops the old item and appends the new one at the
    // end.
    CLearnParameters::AddItem(items, "poscov", "min", "0.2");
    EXPECT_EQ(items, QStringList({"[cost,min,0.0]", "[poscov,min,0.2]"}));
}

// The learner parameter dialog with the criterion dialog's answers scripted.
class ScriptedParametersDlg : public CLearnParametersDlg {
public:
    using CLearnParametersDlg::CLearnParametersDlg;
    struct Asked {
        QString title, criterion, mode, tolerance;
    };
    // Each AskCriterion call takes the next answer; std::nullopt stands for a cancelled criterion
    // dialog.
    std::deque<std::optional<Criterion>> answers;
    std::vector<Asked> asked;

protected:
    // Records the question, then returns the answer at the front of the queue, so a test queues
    // one answer per expected question.
    std::optional<Criterion> AskCriterion(const QString& title, const QString& criterion, const QString& mode,
                                          const QString& tolerance) override
    {
        asked.push_back({title, criterion, mode, tolerance});
        std::optional<Criterion> answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

QStringList Texts(const QDialog& dialog, const char* id)
{
    QStringList texts;
    // Finds the list by the object name passed as id and returns its item texts in display order.
    const auto* list = dialog.findChild<QListWidget*>(id);
    for (int i = 0; i < list->count(); ++i) texts.append(list->item(i)->text());
    return texts;
}

void Select(QDialog& dialog, const char* id, const QString& text)
{
    auto* list = dialog.findChild<QListWidget*>(id);
    // When no item matches, value(0) gives a null item, which clears the current selection.
    list->setCurrentItem(list->findItems(text, Qt::MatchExactly).value(0));
}

TEST(LearnParametersDlg, OpensWithTheValuesAndEditsTheEvaluationFunctions)
{
    ScopedScriptedPrompt prompt;
    ScriptedParametersDlg dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Veltra++ Learn parameters");
    EXPECT_EQ(dialog.findChild<QLineEdit*>(CLearnParametersDlg::kIdMaxStar)->text(), "15");
    EXPECT_EQ(dialog.findChild<QLineEdit*>(CLearnParametersDlg::kIdConsistent)->text(), "50");
    EXPECT_EQ(dialog.findChild<QLineEdit*>(CLearnParametersDlg::kIdMaxPs)->text(), "10");
    EXPECT_TRUE(dialog.findChild<QCheckBox*>(CLearnParametersDlg::kIdObjects)->isChecked());
    EXPECT_FALSE(dialog.findChild<QCheckBox*>(CLearnParametersDlg::kIdExamples)->isChecked());
    EXPECT_EQ(Texts(dialog, CLearnParametersDlg::kIdBestLefFree),
              QStringList({"domain", "negcov", "numlet", "perneg", "posiniz", "range"}));
    EXPECT_EQ(Texts(dialog, CLearnParametersDlg::kIdBestLef), QStringList({"poscov", "cost"}));
    EXPECT_EQ(Texts(dialog, CLearnParametersDlg::kIdPsLef), QStringList({"negcov", "poscov", "cost"}));

    // Editing poscov moves it behind cost.
    Select(dialog, CLearnParametersDlg::kIdBestLef, "poscov");
    dialog.answers = {ScriptedParametersDlg::Criterion{"min", "0.2"}};
    // The dialog asks with the item's current values, max and 0.0. The answer replaces the item
    // and appends it behind cost.
    dialog.OnBestLefEdit();
    EXPECT_EQ(dialog.asked.back().title, "Best_Lef");
    EXPECT_EQ(dialog.asked.back().mode, "max");
    EXPECT_EQ(dialog.asked.back().tolerance, "0.0");
    EXPECT_EQ(dialog.GetBestLefLine(), "best_lef([[cost,min,0.0],[poscov,min,0.2]]). \n");
    EXPECT_EQ(Texts(dialog, CLearnParametersDlg::kIdBestLef), QStringList({"cost", "poscov"}));

    // ">>" adds a criterion, asked as min 0.0; a cancelled answer changes nothing.
    Select(dialog, CLearnParametersDlg::kIdPsLefFree, "range");
    dialog.answers = {std::nullopt, ScriptedParametersDlg::Criterion{"max", "0.3"}};
    // The first answer is the cancel, which leaves range free; five free ps_lef criteria remain.
    dialog.OnPsLefAdd();
    EXPECT_EQ(Texts(dialog, CLearnParametersDlg::kIdPsLefFree).size(), 5);
    // A new criterion is asked as min 0.0. The answer max 0.3 puts range at the end of ps_lef.
    dialog.OnPsLefAdd();
    EXPECT_EQ(dialog.asked.back().mode, "min");
    EXPECT_EQ(dialog.asked.back().tolerance, "0.0");
    EXPECT_EQ(dialog.GetPsLefLine(), "ps_lef([[negcov,min,0.0],[poscov,max,0.0],[cost,min,0.0],[range,max,0.3]]). \n");
    EXPECT_EQ(Texts(dialog, CLearnParametersDlg::kIdPsLefFree), QStringList({"domain", "numlet", "perneg", "posiniz"}));
    EXPECT_EQ(Texts(dialog, CLearnParametersDlg::kIdPsLef).back(), "range");

    // Every best_lef item back to the free list: an empty line.
    for (const char* criterion : {"cost", "poscov"}) {
        Select(dialog, CLearnParametersDlg::kIdBestLef, criterion);
        dialog.OnBestLefRemove();
    }
    // With no best_lef items left, the line is empty rather than "best_lef([]).".
    EXPECT_EQ(dialog.GetBestLefLine(), "");
    EXPECT_EQ(Texts(dialog, CLearnParametersDlg::kIdBestLefFree).size(), 8);
    EXPECT_EQ(dialog.Parameters().bestLefFree.size(), 8);

    dialog.findChild<QPushButton*>(kOkButtonId)->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    // Made with what OK answered, the next opening shows it.
    CLearnParametersDlg next(dialog.Parameters());
    EXPECT_EQ(Texts(next, CLearnParametersDlg::kIdBestLef), QStringList());
    EXPECT_EQ(Texts(next, CLearnParametersDlg::kIdPsLef).back(), "range");
    EXPECT_TRUE(prompt.texts().isEmpty());
}

TEST(LearnParametersDlg, NumbersStepAndFollowTheirEdits)
{
    ScopedScriptedPrompt prompt;
    CLearnParametersDlg dialog;
    dialog.show();
    auto* edit = dialog.findChild<QLineEdit*>(CLearnParametersDlg::kIdMaxStar);
    auto* down = dialog.findChild<QPushButton*>(CLearnParametersDlg::kIdMaxStarDown);
    edit->setText("1");
    // The step buttons follow the text only after editingFinished. Down is enabled while the value
    // is above 0.
    emit edit->editingFinished();
    EXPECT_TRUE(down->isEnabled());
    down->click();
    EXPECT_EQ(edit->text(), "0");
    EXPECT_FALSE(down->isEnabled());
    dialog.findChild<QPushButton*>(CLearnParametersDlg::kIdMaxStarUp)->click();
    EXPECT_EQ(edit->text(), "1");
    EXPECT_TRUE(down->isEnabled());
    down->click();
    edit->setText("7");
    emit edit->editingFinished();
    EXPECT_TRUE(down->isEnabled());
    EXPECT_EQ(dialog.GetMaxStarLine(), "maxstar(7).\n");
    edit->setText("x");
    emit edit->editingFinished();
    // Text that is not a number counts as 0 for the line and for the down button.
    EXPECT_EQ(dialog.GetMaxStarLine(), "maxstar(0).\n");
    EXPECT_FALSE(down->isEnabled());

    // OK needs integers.
    dialog.findChild<QPushButton*>(kOkButtonId)->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompt.texts(), QStringList({"Please enter an integer."}));
    // Nor a negative number, which the learner refuses once the run has begun.
    edit->setText("-5");
    // A negative number is refused with a range message.
    dialog.findChild<QPushButton*>(kOkButtonId)->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(prompt.texts().last(), "Please enter an integer between 0 and 2147483647.");
    edit->setText("12");
    // Checking Examples turns the second verbosity flag from off to on.
    dialog.findChild<QCheckBox*>(CLearnParametersDlg::kIdExamples)->click();
    dialog.findChild<QPushButton*>(kOkButtonId)->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.GetMaxStarLine(), "maxstar(12).\n");
    EXPECT_EQ(dialog.GetVerbosityLine(), "verbosity(on,on,on,on,on).\n");
}

TEST(LearnParametersDlg, CancelRestoresEveryDefault)
{
    ScriptedParametersDlg dialog;
    dialog.show();
    // Changes clause selection and default label, raises consistent from 50 to 51 and removes cost
    // from best_lef, then accepts them with OK.
    dialog.findChild<QCheckBox*>(CLearnParametersDlg::kIdClauseSelection)->click();
    auto* defaultLabel = dialog.findChild<QCheckBox*>(CLearnParametersDlg::kIdDefaultLabel);
    EXPECT_TRUE(defaultLabel->isChecked());
    defaultLabel->click();
    dialog.findChild<QPushButton*>(CLearnParametersDlg::kIdConsistentUp)->click();
    Select(dialog, CLearnParametersDlg::kIdBestLef, "cost");
    dialog.OnBestLefRemove();
    dialog.findChild<QPushButton*>(kOkButtonId)->click();
    ASSERT_EQ(dialog.GetConsistentLine(), "consistent(51).\n");
    EXPECT_EQ(dialog.Parameters().GetDefaultLabelLine(), "default_label(off).\n");

    CLearnParametersDlg next(dialog.Parameters());
    next.show();
    EXPECT_EQ(next.findChild<QLineEdit*>(CLearnParametersDlg::kIdConsistent)->text(), "51");
    EXPECT_FALSE(next.findChild<QCheckBox*>(CLearnParametersDlg::kIdDefaultLabel)->isChecked());
    EXPECT_EQ(Texts(next, CLearnParametersDlg::kIdBestLef), QStringList({"poscov"}));
    // Cancel returns the parameters to the defaults, not to the values this dialog opened with:
    // consistent goes back to 50 and best_lef to poscov and cost.
    next.findChild<QPushButton*>(kCancelButtonId)->click();
    const CLearnParameters defaults;
    const CLearnParameters& p = next.Parameters();
    EXPECT_EQ(p.GetConsistentLine(), defaults.GetConsistentLine());
    EXPECT_EQ(p.GetVerbosityLine(), defaults.GetVerbosityLine());
    EXPECT_EQ(p.GetDefaultLabelLine(), defaults.GetDefaultLabelLine());
    EXPECT_EQ(p.bestLefItems, defaults.bestLefItems);
    EXPECT_EQ(p.bestLefFree, defaults.bestLefFree);
    CLearnParametersDlg afterCancel(next.Parameters());
    EXPECT_EQ(Texts(afterCancel, CLearnParametersDlg::kIdBestLef), QStringList({"poscov", "cost"}));
    EXPECT_EQ(afterCancel.findChild<QLineEdit*>(CLearnParametersDlg::kIdConsistent)->text(), "50");
}

TEST(LefCriterionDlg, ToleranceStepsAndItsEdit)
{
    ScopedScriptedPrompt prompt;
    CLefCriterionDlg dialog("Best_Lef", "poscov", "min", "0.0");
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Best_Lef");
    EXPECT_EQ(dialog.findChild<QGroupBox*>(CLefCriterionDlg::kIdGroup)->title(), "poscov");
    EXPECT_EQ(dialog.findChild<QComboBox*>(CLefCriterionDlg::kIdModes)->currentText(), "min");
    auto* edit = dialog.findChild<QLineEdit*>(CLefCriterionDlg::kIdValue);
    auto* down = dialog.findChild<QPushButton*>(CLefCriterionDlg::kIdDown);
    auto* up = dialog.findChild<QPushButton*>(CLefCriterionDlg::kIdUp);
    // Down is disabled at 0.0, and each click of up adds 0.1.
    EXPECT_FALSE(down->isEnabled());
    for (int i = 0; i < 3; ++i) up->click();
    EXPECT_EQ(edit->text(), "0.3");
    EXPECT_TRUE(down->isEnabled());
    for (int i = 0; i < 3; ++i) down->click();
    EXPECT_EQ(edit->text(), "0.0");
    EXPECT_FALSE(down->isEnabled());

    // Only a non-negative decimal is taken, kept with one decimal.
    for (const char* bad : {"-0.5", "abc", ""}) {
        edit->setText(bad);
        dialog.findChild<QPushButton*>(kOkButtonId)->click();
        EXPECT_TRUE(dialog.isVisible()) << bad;
    }
    // A negative value gets the tolerance message. Text that is not a number, or empty text, gets
    // the number message.
    EXPECT_EQ(prompt.texts(), QStringList({"Please enter a tolerance of 0.0 or more.", "Please enter a number.",
                                           "Please enter a number."}));
    edit->setText("0.26");
    // Index 0 of the modes box is max, as GetMode shows after OK.
    dialog.findChild<QComboBox*>(CLefCriterionDlg::kIdModes)->setCurrentIndex(0);
    dialog.findChild<QPushButton*>(kOkButtonId)->click();
    EXPECT_FALSE(dialog.isVisible());
    // 0.26 is kept with one decimal, as 0.3.
    EXPECT_EQ(dialog.GetTolerance(), "0.3");
    EXPECT_EQ(dialog.GetMode(), "max");
}

TEST(PriorityDlg, TheSliderGivesThePriorityWord)
{
    for (const auto& [position, word] : {std::pair{0, "low"}, {3, "high"}, {2, "normal"}}) {
        CPriorityDlg dialog;
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Veltra++ Priority");
        auto* slider = dialog.findChild<QSlider*>(CPriorityDlg::kIdPriority);
        // The slider starts at 1 with a maximum of 3. A zero position skips setValue, so that case
        // checks that the untouched slider at 1 gives "low".
        EXPECT_EQ(slider->value(), 1);
        EXPECT_EQ(slider->maximum(), 3);
        if (position) slider->setValue(position);
        dialog.findChild<QPushButton*>(kOkButtonId)->click();
        EXPECT_EQ(dialog.GetPriority(), word) << position;
    }
}

}  // namespace
