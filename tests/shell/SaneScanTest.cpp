// SANE's virtual scanner as the program's scanner: a page is scanned one-bit grey at 300 dpi
// from Create & Modify Document, saved, stored as the page of a new document, opened and
// analysed; and the document's own Acquire writes the same page.
#include "tests/classifier/BlockFixtures.h"
#include "tests/common/SaneTestBackend.h"
#include "tests/shell/FakeScanSource.h"
#include "tests/shell/ShellFixture.h"
#include "tests/store/ModalScript.h"

#include "classifier/BlockClassifier.h"
#include "layout/dialogs/SpreadFactorDlg.h"
#include "layout/model/Layout.h"
#include "platform/Database.h"
#include "platform/SaneSource.h"
#include "shell/Acquisition.h"
#include "shell/CommandIds.h"
#include "store/DocumentPages.h"
#include "store/Schema.h"
#include "store/dialogs/CreateModifyDocumentDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QListWidget>

namespace {

// The virtual scanner is set up for colour at 75 dpi: the acquisition's capabilities make
// it scan one-bit grey at 300 dpi. Its grid has black and white squares of 10 millimetres,
// the top left one white.
const QStringList kScanner = {"number_of_devices 1",   "mode Color", "depth 8",   "resolution 75.0",
                              "test-picture \"Grid\"", "br_x 100.0", "br_y 120.0"};

class SaneScan : public ShellFixture {
protected:
    void SetUp() override
    {
        ShellFixture::SetUp();
        SaneTestBackend::Configure(kScanner);
        // The documents' database, empty.
        ASSERT_TRUE(QDir().mkpath(Paths::InstallRoot()));
        EnsureSchema(Db::ThreadConnection());
    }

    // The file is the acquisition's TIFF of a grid page at 300 dpi: its header, and a white
    // and a black square where the grid has them.
    void ExpectScannedGrid(const QString& path)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ASSERT_GE(bytes.size(), 178);
        const auto u16 = [&](int at) { return int(std::uint8_t(bytes[at])) | int(std::uint8_t(bytes[at + 1])) << 8; };
        const int width = u16(10 + 12 + 8);
        const int height = u16(10 + 24 + 8);
        EXPECT_NEAR(width, 100 / 25.4 * 300, 2);
        EXPECT_NEAR(height, 120 / 25.4 * 300, 2);
        EXPECT_EQ(bytes.left(178), ScanTiffHeader(width, height));
        const int rowBytes = (width + 7) / 8;
        ASSERT_EQ(bytes.size(), 178 + rowBytes * height);
        const auto pixel = [&](int x, int y) { return (bytes[178 + y * rowBytes + x / 8] >> (7 - x % 8)) & 1; };
        EXPECT_EQ(pixel(20, 20), 1);
        EXPECT_EQ(pixel(140, 20), 0);
        EXPECT_EQ(pixel(20, 140), 0);
        EXPECT_EQ(pixel(140, 140), 1);
    }
};

TEST_F(SaneScan, PageScannedIntoANewDocumentIsStoredOpenedAndAnalysed)
{
    ASSERT_NO_FATAL_FAILURE(blocktest::InstallUserTree("user1", driveRoot()));
    ASSERT_TRUE(Start("user1", "pw1"));
    const QString scan = driveRoot() + "/grid.tif";
    m_prompt.Queue(scan);

    ModalScript script;
    script
        .Then([&](QDialog& d) {
            ASSERT_EQ(d.objectName(), CCreateModifyDocumentDlg::kIdDialog);
            d.findChild<QComboBox*>(CCreateModifyDocumentDlg::kIdNames)->setEditText("scanned");
            ModalScript::Click(d, CCreateModifyDocumentDlg::kIdNewDocument);
            ModalScript::Click(d, CCreateModifyDocumentDlg::kIdAddScanner);
            // The page arrives while the dialog is open.
            auto* list = d.findChild<QListWidget*>(CCreateModifyDocumentDlg::kIdPages);
            ASSERT_TRUE(PumpUntil([list] { return list->count() == 1; }, 60000))
                << m_prompt.texts().join("|").toStdString();
            EXPECT_EQ(list->item(0)->text(), "grid.tif");
            d.findChild<QCheckBox*>(CCreateModifyDocumentDlg::kIdOpenWhenDone)->setChecked(true);
            ModalScript::Click(d, CCreateModifyDocumentDlg::kIdOk);
        })
        .Then([](QDialog& d) { ModalScript::Click(d, CSpreadFactorDlg::kIdOk); });
    ASSERT_TRUE(Commands().Run(Cmd::CreateModifyDocument));
    // No capability was refused and the page came at 300 dpi: nothing to say.
    EXPECT_EQ(m_prompt.texts(), QStringList());
    ExpectScannedGrid(scan);

    // The document's page is stored as a copy in the user's documents; the document opens
    // on the page as listed.
    const QList<StoredPage> stored = ListStoredPages(Db::ThreadConnection(), "user1", "scanned");
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored[0].image, Paths::UserDocDir("user1") + "/grid.tif");
    EXPECT_TRUE(QFile::exists(stored[0].image));
    EXPECT_EQ(Doc().Navigation().GetPages(), QStringList{scan});
    EXPECT_EQ(Doc().Navigation().GetDocumentName(), "scanned");
    ASSERT_EQ(Doc().Page().IsImageLoaded(), 1);

    ASSERT_TRUE(Commands().Run(Cmd::AnalyzeLayout));
    EXPECT_EQ(script.unexpected(), 0);
    ASSERT_EQ(Doc().Page().IsLayoutPresent(), 1) << m_prompt.texts().join("|").toStdString();
    EXPECT_GT(Doc().Page().Layout()->GetBlockCount(0), 0);
}

TEST_F(SaneScan, AcquireWritesThePageWhereTheUserSays)
{
    ASSERT_TRUE(Start("user1", "pw1"));
    const QString scan = driveRoot() + "/acquired.tif";
    m_prompt.Queue(scan);
    ASSERT_TRUE(Commands().Run(Cmd::Acquire));
    ASSERT_TRUE(PumpUntil([&] { return !m_prompt.texts().isEmpty(); }, 60000));
    EXPECT_EQ(m_prompt.texts(), QStringList{"The document has been scanned and saved"});
    EXPECT_FALSE(CAcquisition::IsSourceEnabled());
    ExpectScannedGrid(scan);
}

TEST_F(SaneScan, SelectSourceKeepsTheUsersChoice)
{
    QStringList twoScanners = kScanner;
    twoScanners.replaceInStrings("number_of_devices 1", "number_of_devices 2");
    SaneTestBackend::Configure(twoScanners);
    ASSERT_TRUE(Start("user1", "pw1"));
    ModalScript script;
    script
        .Then([](QDialog& d) {
            ASSERT_EQ(d.objectName(), "SelectSource");
            auto* list = d.findChild<QListWidget*>("Sources");
            ASSERT_EQ(list->count(), 2);
            EXPECT_EQ(list->currentRow(), 0);
            list->setCurrentRow(1);
            ModalScript::Ok(d);
        })
        .Then([](QDialog& d) {
            EXPECT_EQ(d.findChild<QListWidget*>("Sources")->currentRow(), 1);
            ModalScript::Cancel(d);
        });
    ASSERT_TRUE(Commands().Run(Cmd::SelectSource));
    EXPECT_EQ(Settings::Text(SettingsKey::ScanSource), "test:1");
    // A cancelled choice changes nothing and is no failure.
    ASSERT_TRUE(Commands().Run(Cmd::SelectSource));
    EXPECT_EQ(Settings::Text(SettingsKey::ScanSource), "test:1");
    EXPECT_EQ(script.unexpected(), 0);
    EXPECT_EQ(m_prompt.texts(), QStringList());
}

}  // namespace
