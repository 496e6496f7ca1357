// The Qt prompt service: the save file chooser gives a name typed without extension the
// filter's, and replaces an existing file of that name only after the question; the open
// chooser shows its columns whole; a message box gives the keys back to the field that had them.
#include "tests/common/TestEnvironment.h"
#include "tests/store/ModalScript.h"

#include "platform/dialogs/QtPromptService.h"

#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMessageBox>
#include <QTreeView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class QtPromptServiceTest : public TestEnvironment::FreshInstall {};

TEST_F(QtPromptServiceTest, SaveNamesGetTheFiltersExtensionBeforeTheReplaceQuestion)
{
    const QString folder = driveRoot();
    QFile existing(folder + "/scan.tif");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.close();
    QtPromptService service;
    auto type = [](const QString& name) {
        return [name](QDialog& d) {
            auto& chooser = static_cast<QFileDialog&>(d);
            chooser.selectFile(name);
            QMetaObject::invokeMethod(&chooser, "accept");
        };
    };
    ModalScript script;
    script.Then(type(folder + "/page"))
        .Then([&](QDialog& d) {
            type(folder + "/scan")(d);
            // Not replaced: the chooser stays open, and is cancelled.
            EXPECT_TRUE(d.isVisible());
            d.reject();
        })
        .Then([](QDialog& d) {
            auto* box = qobject_cast<QMessageBox*>(&d);
            ASSERT_NE(box, nullptr);
            EXPECT_TRUE(box->text().contains("scan.tif")) << box->text().toStdString();
            box->button(QMessageBox::No)->click();
        });
    const QString filter = QStringLiteral("Tif files(*.tif)");
    EXPECT_EQ(service.SaveFileName("Save", folder, filter), std::optional<QString>(folder + "/page.tif"));
    EXPECT_EQ(service.SaveFileName("Save", folder, filter), std::nullopt);
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_EQ(script.unexpected(), 0);
}

// The open chooser (Import Rules', Batch Train's) shows the name, size, type and date of
// its files whole, side by side.
TEST_F(QtPromptServiceTest, OpenChoosersShowEveryColumnWhole)
{
    const QString folder = driveRoot();
    QFile rules(folder + "/bookNaxoTrain.rul");
    ASSERT_TRUE(rules.open(QIODevice::WriteOnly));
    rules.close();
    QtPromptService service;
    ModalScript script;
    script.Then([](QDialog& d) {
        auto* tree = d.findChild<QTreeView*>("treeView");
        ASSERT_NE(tree, nullptr);
        ASSERT_TRUE(tree->isVisible());
        QHeaderView* header = tree->header();
        EXPECT_EQ(header->count(), 4);
        EXPECT_LE(header->length(), tree->viewport()->width());
        // The size, type and date columns are as wide as their texts, whatever the folder holds.
        for (int section = 1; section < header->count(); ++section) {
            EXPECT_FALSE(header->isSectionHidden(section)) << section;
            EXPECT_EQ(header->sectionResizeMode(section), QHeaderView::ResizeToContents) << section;
        }
        d.reject();
    });
    EXPECT_EQ(service.OpenFileName("Import Rules", folder, QStringLiteral("Rule files(*.rul)")), std::nullopt);
    EXPECT_EQ(script.pending(), 0u);
}

// A refused field keeps the keys after its message: the box hands them back to the window
// and the field that had them, not to the first field of the dialog or to no one.
TEST_F(QtPromptServiceTest, AMessageGivesTheKeysBackToTheFieldThatHadThem)
{
    QDialog dialog;
    auto* first = new QLineEdit(&dialog);
    auto* second = new QLineEdit(&dialog);
    auto* layout = new QVBoxLayout(&dialog);
    layout->addWidget(first);
    layout->addWidget(second);
    dialog.show();
    dialog.activateWindow();
    second->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), second);

    QtPromptService service;
    ModalScript script;
    script.Then([](QDialog& d) {
        auto* box = qobject_cast<QMessageBox*>(&d);
        ASSERT_NE(box, nullptr);
        box->button(QMessageBox::Ok)->click();
    });
    EXPECT_EQ(service.MessageBox("Please enter an integer.", "Veltra++", PromptIcon::Exclamation, PromptButtons::Ok),
              PromptAnswer::Ok);
    QApplication::processEvents();
    EXPECT_EQ(script.pending(), 0u);
    EXPECT_EQ(QApplication::activeWindow(), &dialog);
    EXPECT_EQ(QApplication::focusWidget(), second);
}

}  // namespace
