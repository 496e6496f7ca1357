/*
 * Drives the spread-factor and rotate dialogs through their fields, buttons and keys, and checks
 * what they show, return and refuse. A ScopedScriptedPrompt records each message box instead of
 * showing it, so a refusal is read back as text and icon. Dialogs are either shown modeless and
 * read through result() and isVisible(), or run with DoModal while a zero-delay timer clicks a
 * button inside the modal loop. Each field and button is found by its object name, the decimal
 * form of its id.
 */
#include "layout/dialogs/RotateDlg.h"
#include "layout/dialogs/SpreadFactorDlg.h"
#include "platform/PromptService.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <cmath>
#include <gtest/gtest.h>

namespace {

// Reports a missing field together with its id, but lets the test go on.
QLineEdit* EditOf(QDialog& dialog, int id)
{
    auto* edit = dialog.findChild<QLineEdit*>(QString::number(id));
    EXPECT_NE(edit, nullptr) << id;
    return edit;
}

// ASSERT_NE returns only from this helper, so a missing button skips the click but the calling
// test continues.
void Click(QDialog& dialog, int id)
{
    auto* button = dialog.findChild<QPushButton*>(QString::number(id));
    ASSERT_NE(button, nullptr) << id;
    button->click();
}

// Sends Return as a press and then a release, straight to the widget rather than through focus
// handling.
void PressEnter(QWidget* widget)
{
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// A dialog as the Analyze Layout command fills it for a reduced bitmap of 877 x 624.
struct Thresholds : CSpreadFactorDlg {
    // Values holds Ch 5, Cv 3 and Ca 2, then 877 and 624, then the spread factor shown and the
    // largest spread factor allowed. The refusals below bound Cv by 877 (1 to 877) and Ch by 624
    // (2 to 624).
    explicit Thresholds(double maxSpreadFactor = 3.25)
        : CSpreadFactorDlg(Values{5, 3, 2, 877, 624, 1.0333333333, maxSpreadFactor})
    {
        show();
    }
    // Fills the three threshold fields only; the spread factor field keeps the value shown.
    void Type(const char* ch, const char* cv, const char* ca)
    {
        EditOf(*this, kIdCh)->setText(ch);
        EditOf(*this, kIdCv)->setText(cv);
        EditOf(*this, kIdCa)->setText(ca);
    }
};

}  // namespace

TEST(SpreadFactorDlg, ShowsItsValues)
{
    Thresholds dialog;
    EXPECT_EQ(dialog.windowTitle(), "Spread Factor and Thresholds");
    EXPECT_EQ(EditOf(dialog, CSpreadFactorDlg::kIdSpreadFactor)->text(), "1.0333333");  // 8 significant digits
    EXPECT_EQ(EditOf(dialog, CSpreadFactorDlg::kIdCh)->text(), "5");
    EXPECT_EQ(EditOf(dialog, CSpreadFactorDlg::kIdCv)->text(), "3");
    EXPECT_EQ(EditOf(dialog, CSpreadFactorDlg::kIdCa)->text(), "2");
}

TEST(SpreadFactorDlg, ThresholdsAreCheckedCvThenChThenCa)
{
    struct Case {
        const char *ch, *cv, *ca;
        QString message;  // empty: accepted
    };
    // Only the first refusal is shown, in the order Cv, Ch, Ca. In 700/0/0, Ch is also out of
    // range, yet the Cv message appears. Ca must lie between 1 and Ch minus 1, so with Ch 5 both 5
    // and 0 give "between 1 and 4".
    const std::vector<Case> cases = {
        {"700", "0", "0", "Please enter an integer between 1 and 877."},  // Cv first
        {"5", "878", "2", "Please enter an integer between 1 and 877."},
        {"5", "x", "2", "Please enter an integer."},
        {"1", "3", "0", "Please enter an integer between 2 and 624."},
        {"625", "3", "2", "Please enter an integer between 2 and 624."},
        {"", "3", "2", "Please enter an integer."},
        {"5", "3", "5", "Please enter an integer between 1 and 4."},  // Ca equal to Ch
        {"5", "3", "0", "Please enter an integer between 1 and 4."},
        {"2", "1", "1", ""},
        {" 624 ", "877", "623", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.ch << "/" << c.cv << "/" << c.ca);
        // OK and Modify Analysis run the same checks and differ only in the code the dialog closes
        // with.
        for (const int button : {CSpreadFactorDlg::kIdOk, CSpreadFactorDlg::kModifyAnalysis}) {
            // A new prompt and dialog for each button, so one run's message or result cannot reach
            // the next.
            ScopedScriptedPrompt prompt;
            Thresholds dialog;
            dialog.Type(c.ch, c.cv, c.ca);
            Click(dialog, button);
            if (c.message.isEmpty()) {
                EXPECT_TRUE(prompt.texts().isEmpty());
                EXPECT_FALSE(dialog.isVisible());
                EXPECT_EQ(dialog.result(), button == CSpreadFactorDlg::kIdOk ? CSpreadFactorDlg::kOk
                                                                             : CSpreadFactorDlg::kModifyAnalysis);
                // Ch is compared after trimming, because the last row types " 624 " with spaces
                // and is still accepted.
                EXPECT_EQ(dialog.GetCh(), QString(c.ch).trimmed().toInt());
                EXPECT_EQ(dialog.GetCv(), QString(c.cv).toInt());
                EXPECT_EQ(dialog.GetCa(), QString(c.ca).toInt());
            } else {
                EXPECT_EQ(prompt.texts(), QStringList{c.message});
                ASSERT_EQ(prompt.shown().size(), 1u);
                EXPECT_EQ(prompt.shown()[0].icon, PromptIcon::Exclamation);
                EXPECT_TRUE(dialog.isVisible());
                // A refused dialog stays open and result() stays 0.
                EXPECT_EQ(dialog.result(), 0);
            }
        }
    }
}

TEST(SpreadFactorDlg, RecomputeChecksOnlyTheSpreadFactor)
{
    struct Case {
        const char* typed;
        double read;
        bool accepted;
    };
    // 1e999 reads as HUGE_VAL, so an overflow is refused as out of range rather than taken as no
    // number. 3.2500001 shows that the upper bound is compared without rounding.
    const std::vector<Case> cases = {
        {"2.5", 2.5, true},         {"3.25", 3.25, true},  // the largest itself
        {" 1.5xyz", 1.5, true},                            // read as far as it is a number
        {"abc", 0.0, true},                                // not a number reads as 0
        {"-0.5", -0.5, false},      {"3.2500001", 3.2500001, false},
        {"1e999", HUGE_VAL, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        ScopedScriptedPrompt prompt;
        Thresholds dialog;
        dialog.Type("x", "x", "x");  // the thresholds are not read
        EditOf(dialog, CSpreadFactorDlg::kIdSpreadFactor)->setText(c.typed);
        Click(dialog, CSpreadFactorDlg::kRecompute);
        EXPECT_EQ(dialog.GetSpreadFactor(), c.read);  // kept even when refused
        if (c.accepted) {
            EXPECT_TRUE(prompt.texts().isEmpty());
            EXPECT_EQ(dialog.result(), CSpreadFactorDlg::kRecompute);
        } else {
            // The exact message, three trailing spaces included, is compared.
            EXPECT_EQ(prompt.texts(), QStringList{"Please enter a number between 0 and 3.25   "});
            EXPECT_TRUE(dialog.isVisible());
            EXPECT_EQ(dialog.result(), 0);
        }
    }
}

TEST(SpreadFactorDlg, LargestSpreadFactorIsShownWithSevenDigits)
{
    ScopedScriptedPrompt prompt;
    Thresholds dialog(28.123456789);
    EditOf(dialog, CSpreadFactorDlg::kIdSpreadFactor)->setText("30");
    Click(dialog, CSpreadFactorDlg::kRecompute);
    // 28.123456789 appears as 28.12346: seven significant digits, rounded.
    EXPECT_EQ(prompt.texts(), QStringList{"Please enter a number between 0 and 28.12346   "});
}

TEST(SpreadFactorDlg, ReturnCodesOfTheButtonsAndEnter)
{
    ScopedScriptedPrompt prompt;
    // OK is the default button: Enter in any field presses it. A main window's Alt key
    // (View/Background's Alt+B) types nothing into a field.
    for (const int field : {CSpreadFactorDlg::kIdCh, CSpreadFactorDlg::kIdSpreadFactor}) {
        SCOPED_TRACE(field);
        Thresholds dialog;
        QLineEdit* edit = EditOf(dialog, field);
        const QString before = edit->text();
        // The event carries the text "b", so the check is that a key with Alt held types nothing
        // into the field.
        QKeyEvent altB(QEvent::KeyPress, Qt::Key_B, Qt::AltModifier, QStringLiteral("b"));
        QApplication::sendEvent(edit, &altB);
        EXPECT_EQ(edit->text(), before);
        // Enter closes the dialog with kOk even from the spread-factor field, whose value is not
        // range-checked on this path.
        PressEnter(edit);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.result(), CSpreadFactorDlg::kOk);
    }
    for (const int button : {CSpreadFactorDlg::kEstimated, CSpreadFactorDlg::kCancel, CSpreadFactorDlg::kIdOk,
                             CSpreadFactorDlg::kModifyAnalysis, CSpreadFactorDlg::kRecompute}) {
        SCOPED_TRACE(button);
        Thresholds dialog;
        // The click is queued on the dialog, so it fires inside DoModal's loop. The OK button's id
        // comes back as kOk; every other button returns its own id.
        QTimer::singleShot(0, &dialog, [&] { Click(dialog, button); });
        EXPECT_EQ(dialog.DoModal(), button == CSpreadFactorDlg::kIdOk ? CSpreadFactorDlg::kOk : button);
    }
    Thresholds dialog;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Escape sent to the dialog itself closes it with kCancel, without any prompt.
    QApplication::sendEvent(&dialog, &escape);
    EXPECT_EQ(dialog.result(), CSpreadFactorDlg::kCancel);
    EXPECT_TRUE(prompt.texts().isEmpty());
}

TEST(RotateDlg, ShowsTheSkewAndReadsItBack)
{
    ScopedScriptedPrompt prompt;
    // The skew is held from construction, before the dialog is shown.
    CRotateDlg dialog(-1.234);
    EXPECT_EQ(dialog.GetSkew(), -1.234);
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Rotate");
    QLineEdit* edit = EditOf(dialog, CRotateDlg::kIdSkew);
    EXPECT_EQ(edit->text(), "-1.234");
    EXPECT_EQ(edit->selectedText(), "-1.234");  // typing replaces the angle offered

    // Not a number, or more than the quarter turn a skew can be (400 would turn the page 40°).
    const QString outOfRange = "Please enter a number between -90 and 90.";
    for (const auto& [typed, refusal] : {std::pair<const char*, QString>{"abc", "Please enter a number."},
                                         {"400", outOfRange},
                                         {"-90.5", outOfRange}}) {
        // Cleared for each try, so each check sees only its own message.
        prompt.Clear();
        edit->setText(typed);
        // Button 1 is OK here and 2 is Cancel; these are also the codes the dialog returns.
        Click(dialog, 1);
        EXPECT_EQ(prompt.texts(), QStringList{refusal}) << typed;
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.GetSkew(), -1.234);
    }

    // Surrounding spaces are ignored, so " 2.5 " is accepted as 2.5.
    edit->setText(" 2.5 ");
    PressEnter(edit);  // Enter is OK here
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(dialog.GetSkew(), 2.5);

    CRotateDlg cancelled(3.0);
    QTimer::singleShot(0, &cancelled, [&] {
        EditOf(cancelled, CRotateDlg::kIdSkew)->setText("7");
        Click(cancelled, 2);
    });
    // Cancel keeps the skew given at construction, even though 7 was typed.
    EXPECT_EQ(cancelled.DoModal(), 2);
    EXPECT_EQ(cancelled.GetSkew(), 3.0);
}
