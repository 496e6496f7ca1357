/*
 * Checks the dialogs that show a text file line by line in a list: the recogniser output, a
 * description file, background knowledge and training data. Each test writes a file into a
 * temporary folder through the fixture, builds the dialog on its path, shows it, and compares the
 * list entries and the window title. A scripted prompt stands in for message boxes, so a file that
 * cannot be opened is checked by the text it would have shown. The background-knowledge test also
 * checks that the Close button, not the list, ends up with the focus.
 */
#include "relational/dialogs/TextFileDlgs.h"
#include "platform/PromptService.h"

#include <QApplication>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The text of each list row, in order, to compare with what the file held.
QStringList Entries(const QListWidget* list)
{
    QStringList entries;
    for (int i = 0; i < list->count(); ++i) entries.append(list->item(i)->text());
    return entries;
}

class TextFileDlgs : public ::testing::Test {
protected:
    QString File(const QByteArray& text)
    {
        // Each call gets a new numbered name (file1.dat, file2.dat, ...), so a test can write
        // several files without overwriting one.
        const QString path = m_dir.filePath(QStringLiteral("file%1.dat").arg(++m_count));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path;
    }
    // A path in the temporary folder that File never writes, so opening it fails.
    QString Missing() const { return m_dir.filePath(QStringLiteral("missing.out")); }

    QTemporaryDir m_dir;
    int m_count = 0;
    // Records prompts instead of showing them; texts() holds the messages shown so far in this
    // test.
    ScopedScriptedPrompt m_prompt;
};

}  // namespace

TEST_F(TextFileDlgs, RecognizerOutputShowsEveryLineWithItsTabs)
{
    // The same three lines, once with CRLF endings and once with LF and no final newline, must
    // give the same entries with the tab kept.
    for (const QByteArray& text : {QByteArray("a\tb\r\nsecond\r\nthird\r\n"), QByteArray("a\tb\nsecond\nthird")}) {
        const QString path = File(text);
        CRecognizerOutputDlg dialog(path);
        dialog.show();
        EXPECT_EQ(dialog.windowTitle(), "Recognizer output - [" + path + "]");
        EXPECT_EQ(Entries(dialog.List()), (QStringList{"a\tb", "second", "third"}));
        EXPECT_EQ(dialog.List()->objectName(), CRecognizerOutputDlg::kIdList);
        dialog.resize(400, 300);
        QApplication::processEvents();
        // The list fills the dialog with a 10-pixel margin on each side: 400 by 300 gives 380 by
        // 280 at (10, 10).
        EXPECT_EQ(dialog.List()->geometry(), QRect(10, 10, 380, 280));
    }
    // Readable files raise no message.
    EXPECT_TRUE(m_prompt.texts().isEmpty());

    CRecognizerOutputDlg missing(Missing());
    missing.show();
    // An unreadable file raises a message naming it, yet the dialog still opens, with an empty
    // list.
    EXPECT_EQ(m_prompt.texts(), QStringList{"cannot open " + Missing()});
    EXPECT_EQ(missing.List()->count(), 0);
    EXPECT_TRUE(missing.isVisible());
}

TEST_F(TextFileDlgs, DescriptionFileShowsTabsAsBlanksUnderItsTitle)
{
    const QString path = File("rule(1,\t[a(X)=.b],[]).\r\n\r\nlast");
    CDescriptionFileDlg dialog(path, QStringLiteral("Rule Description"));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Rule Description - [" + path + "]");
    // The tab becomes a single blank and the empty middle line stays as an empty entry.
    EXPECT_EQ(Entries(dialog.List()), (QStringList{"rule(1, [a(X)=.b],[]).", "", "last"}));

    CDescriptionFileDlg missing(Missing(), QString());
    missing.show();
    // This message names no path, unlike the recogniser output dialog's.
    EXPECT_EQ(m_prompt.texts(), QStringList{"cannot open description file"});
    EXPECT_EQ(missing.List()->count(), 0);
}

TEST_F(TextFileDlgs, BackgroundKnowledgeShowsTheLinesHoldingBk)
{
    CViewBackgroundKnowledgeDlg dialog(File("concept_list([title(_)=.true]).\r\n\r\n"
                                            "bk(1, [at_page(X)=.first], [part_of(Y,X)=.true, page(Y)=.first]).\r\n"
                                            "object('a',[],[]).\r\n"
                                            "% the subkey of a clause\r\n"
                                            "bk(4, [at_page(X)=.last], [part_of(Y,X)=.true, page(Y)=.last]).\r\n"));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Veltra++ View Background Knowledge");
    // Only lines holding "bk" are kept: the comment line stays because "subkey" holds those
    // letters, while the concept_list line, the object line and the empty lines are dropped.
    EXPECT_EQ(Entries(dialog.List()), (QStringList{"bk(1, [at_page(X)=.first], [part_of(Y,X)=.true, page(Y)=.first]).",
                                                   "% the subkey of a clause",
                                                   "bk(4, [at_page(X)=.last], [part_of(Y,X)=.true, page(Y)=.last])."}));
    // The list never keeps the focus.
    dialog.activateWindow();
    // Focus given to the list by hand must not stick; once the events have run it is on Close.
    dialog.List()->setFocus();
    QApplication::processEvents();
    EXPECT_FALSE(dialog.List()->hasFocus());
    EXPECT_EQ(dialog.focusWidget(), dialog.CloseButton());
    EXPECT_EQ(dialog.CloseButton()->objectName(), CFilteredFileDlg::kIdClose);
    // Close is also the default button.
    EXPECT_TRUE(dialog.CloseButton()->isDefault());
}

TEST_F(TextFileDlgs, TrainingDataHidesTheParametersAndFoldsEmptyLines)
{
    CViewTrainingDataDlg dialog(File("concept_list([class(_)=.a]).\r\n\r\n\r\n"
                                     "descriptor(width(block)=.width,real(1,640),0).\r\n"
                                     "descriptor(height(block)=.height,real(1,875),0).\r\n"
                                     "\r\nbest_lef([[poscov,max,0.0],[cost,min,0.0]]).\r\n"
                                     "ps_lef([[negcov,min,0.0],[poscov,max,0.0],[cost,min,0.0]]).\r\n\r\n"
                                     "maxstar(15).\r\nconsistent(50).\r\nmax_ps(10).\r\n\r\n"
                                     "verbosity(on,off,on,on,on).\r\n\r\n\r\n"
                                     "object('consistent',[class(1)=.a],\r\n[width(2)=.4]).\r\n\r\n"));
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Veltra++ View Training Data");
    // The concept_list and parameter lines are hidden, and so is the object line, while its
    // continuation line is shown, so hiding goes line by line. The two empty lines after the first
    // line stay, while the empty lines around the hidden parameters come out as one empty entry.
    EXPECT_EQ(Entries(dialog.List()),
              (QStringList{"", "", "descriptor(width(block)=.width,real(1,640),0).",
                           "descriptor(height(block)=.height,real(1,875),0).", "", "[width(2)=.4]).", ""}));
}
