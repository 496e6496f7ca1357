/*
 * Pins down the row-level behaviour of CDocumentoSet, CPaginaSet, CImmaginePaginaSet and
 * CClassificazioneSet on the Documento, Pagina, ImmaginePagina and Classificazione tables. Rows
 * are written through the sets or with direct SQL and read back through the getters or direct
 * queries. The checks cover operations that act on the first matching row only, rows that hold the
 * text "NULL" and are skipped, the page order, and the count that decides when an image row is
 * deleted. AddImageTest checks how AddImage records an image row and writes the target file, both
 * from a real source and from given values.
 */
#include "store/DocumentRecords.h"
#include "layout/image/PageImage.h"
#include "platform/PromptService.h"
#include "store/BlockRecords.h"
#include "tests/common/StoredNames.h"
#include "tests/common/TestEnvironment.h"
#include "tests/store/StoreTestSupport.h"

#include <QDir>
#include <QFile>
#include <QImage>

namespace {

const QString kAnna = QStringLiteral("anna");
const QString kDoc = QStringLiteral("letter");

using DocumentRecordsTest = StoreTest;

}  // namespace

// Two rows share user and name, with 2 and 5 pages; one document is named "NULL" and another
// belongs to bruno. ListDocuments appends to what the list already holds, lists both duplicate
// rows and skips "NULL" and other users. Count, page-count setter and classification all act on
// the first row only. A missing document reads as 0 pages and not classified.
TEST_F(DocumentRecordsTest, DocumentsActOnTheFirstRowAndListAllButNull)
{
    CDocumentoSet set;
    set.AddDocument(kAnna, kDoc, 2);
    set.AddDocument(kAnna, QStringLiteral("NULL"), 1);
    set.AddDocument(kAnna, kDoc, 5);
    set.AddDocument(QStringLiteral("bruno"), QStringLiteral("other"), 1);

    QStringList list{QStringLiteral("kept")};
    set.ListDocuments(kAnna, list);
    EXPECT_EQ(list, (QStringList{QStringLiteral("kept"), kDoc, kDoc}));

    EXPECT_EQ(set.GetPageCount(kAnna, kDoc), 2);
    EXPECT_EQ(set.GetPageCount(kAnna, QStringLiteral("missing")), 0);
    set.SetPageCount(kAnna, kDoc, 3);
    EXPECT_EQ(set.GetPageCount(kAnna, kDoc), 3);

    EXPECT_FALSE(set.IsClassified(kAnna, kDoc));  // null type
    set.SetNotClassified(kAnna, kDoc);
    EXPECT_FALSE(set.IsClassified(kAnna, kDoc));
    set.SetClassified(kAnna, kDoc);
    EXPECT_TRUE(set.IsClassified(kAnna, kDoc));
    EXPECT_FALSE(set.IsClassified(kAnna, QStringLiteral("missing")));

    // Only the first row is deleted, so the 5-page, unclassified row now answers.
    set.DeleteDocument(kAnna, kDoc);
    EXPECT_EQ(set.GetPageCount(kAnna, kDoc), 5);  // the second row is now the first
    EXPECT_FALSE(set.IsClassified(kAnna, kDoc));

    // The new login comes first, then the old one. Every row of anna moves to anne except the one
    // named "NULL".
    set.RenameUser(QStringLiteral("anne"), kAnna);
    QStringList renamed, left;
    set.ListDocuments(QStringLiteral("anne"), renamed);
    set.ListDocuments(kAnna, left);
    EXPECT_EQ(renamed, QStringList{kDoc});
    EXPECT_TRUE(left.isEmpty());
    EXPECT_EQ(Db::Scalar(db(), QStringLiteral("SELECT UTENTE FROM \"Documento\" WHERE DOCUMENTO = ?"),
                         {QStringLiteral("NULL")})
                  .toString(),
              kAnna);  // a document named "NULL" keeps its old login
}

TEST_F(DocumentRecordsTest, PagesAreListedByNumberInTheSelectionSortsOrder)
{
    // Each case lists (number, url) pairs in insertion order and the order ListPageImages must
    // give.
    struct Case {
        const char* name;
        std::vector<std::pair<int, const char*>> stored;
        QStringList expected;
    };
    const std::vector<Case> cases{
        {"3 1 2", {{3, "c"}, {1, "a"}, {2, "b"}}, {"a", "b", "c"}},
        // equal numbers: the swaps leave d before b's twin and c before a
        {"duplicates", {{2, "a"}, {1, "b"}, {2, "c"}, {1, "d"}}, {"b", "d", "c", "a"}},
        {"none", {}, {}},
    };
    CPaginaSet set;
    int document = 0;
    for (const Case& c : cases) {
        const QString doc = QStringLiteral("doc%1").arg(++document);
        for (const auto& [number, url] : c.stored) set.AddPage(kAnna, doc, QString::fromLatin1(url), number);
        QStringList list;
        set.ListPageImages(kAnna, doc, list);
        EXPECT_EQ(list, c.expected) << c.name;
    }
}

TEST_F(DocumentRecordsTest, DocumentsOfAnyLengthAreOrdered)
{
    CPaginaSet set;
    QStringList expected;
    {
        // One transaction around the 251 inserts, committed before reading back.
        Db::Transaction transaction(db());
        for (int number = 1; number <= 250; ++number) expected.append(QStringLiteral("p%1").arg(number));
        for (int number = 250; number >= 1; --number)
            set.AddPage(kAnna, kDoc, QStringLiteral("p%1").arg(number), number);
        // Its number 7 clashes with p7, yet it is skipped because its path is "NULL"; the list is
        // p1 to p250 ascending although pages were added from 250 down.
        set.AddPage(kAnna, kDoc, QStringLiteral("NULL"), 7);  // never listed
        transaction.Commit();
    }
    QStringList list;
    set.ListPageImages(kAnna, kDoc, list);
    EXPECT_EQ(list, expected);
}

TEST_F(DocumentRecordsTest, PageRowOperations)
{
    CPaginaSet set;
    const qint64 first = set.AddPage(kAnna, kDoc, QStringLiteral("/u/p1.tif"), 1);
    const qint64 second = set.AddPage(kAnna, kDoc, QStringLiteral("/u/p2.tif"), 2);
    const qint64 nullPage = set.AddPage(kAnna, kDoc, QStringLiteral("NULL"), 3);
    // The table is fresh for this test, so the first key is 1.
    EXPECT_EQ(first, 1);
    EXPECT_EQ(set.GetPageId(kAnna, kDoc, 2), second);
    EXPECT_EQ(set.GetPageId(kAnna, kDoc, 9), 0);
    EXPECT_EQ(set.GetPageImage(0), QString());
    EXPECT_EQ(set.GetPageImage(second), QStringLiteral("/u/p2.tif"));

    const auto counts = [&](qint64 id) {
        QSqlQuery q = Db::Exec(db(),
                               QStringLiteral("SELECT NUMBB, NUMLINE, NUMSETOFLINE, NUMFRAME1, NUMFRAME2 FROM "
                                              "\"Pagina\" WHERE IDPAGINA = ?"),
                               {id});
        q.next();
        return std::vector<int>{q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toInt(),
                                q.value(4).toInt()};
    };
    int value = 10;
    // Values 10 to 16 go to tags BB, L, SL, F1, F2, F3 and bb. Only the first five land, in NUMBB
    // to NUMFRAME2. "F3" and the lower-case "bb" change nothing, so tags are matched exactly and
    // unknown ones are ignored.
    for (const char* tag : {"BB", "L", "SL", "F1", "F2", "F3", "bb"})
        set.SetLevelCount(first, QString::fromLatin1(tag), value++);
    EXPECT_EQ(counts(first), (std::vector<int>{10, 11, 12, 13, 14}));
    set.ResetLevelCounts(first);
    EXPECT_EQ(counts(first), (std::vector<int>{0, 0, 0, 0, 0}));

    // A page whose image path is "NULL" is not found by the single-page operations.
    set.SetLevelCount(nullPage, QStringLiteral("BB"), 4);
    set.SetPageNumber(nullPage, 8);
    EXPECT_EQ(counts(nullPage)[0], 0);
    // GetPageId still finds it by number 3, so SetPageNumber left that number unchanged.
    EXPECT_EQ(set.GetPageId(kAnna, kDoc, 3), nullPage);  // this lookup does not look at the path

    set.SetPageNumber(second, 5);
    set.SetPageImage(second, QStringLiteral("/u/p5.tif"));
    EXPECT_EQ(set.GetPageId(kAnna, kDoc, 5), second);
    EXPECT_EQ(set.GetPageImage(second), QStringLiteral("/u/p5.tif"));

    // DeletePage returns true on success, and the page can no longer be found by its number.
    EXPECT_TRUE(set.DeletePage(first));
    EXPECT_EQ(set.GetPageId(kAnna, kDoc, 1), 0);

    set.RenameUser(QStringLiteral("anne"), kAnna);
    EXPECT_EQ(set.GetPageId(QStringLiteral("anne"), kDoc, 5), second);
    EXPECT_EQ(set.GetPageId(kAnna, kDoc, 3), nullPage);  // "NULL" path keeps its login
}

TEST_F(DocumentRecordsTest, DeletePageReportsItsOwnDatabaseError)
{
    Db::Exec(db(), QStringLiteral("DROP TABLE \"Pagina\""));
    Problems problems;
    // Without the Pagina table DeletePage returns false and adds exactly one Stop problem. Its
    // text ends with "Errore maledetto" and is longer than that suffix.
    EXPECT_FALSE(CPaginaSet().DeletePage(1, &problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_TRUE(problems[0].text.endsWith(QStringLiteral("Errore maledetto")));
    EXPECT_GT(problems[0].text.size(), QStringLiteral("Errore maledetto").size());
    EXPECT_EQ(problems[0].icon, PromptIcon::Stop);
}

TEST_F(DocumentRecordsTest, ImageRowsAreDeletedOnlyWhenExactlyOnePageUsesThem)
{
    CPaginaSet pages;
    CImmaginePaginaSet images;
    const QString url = QStringLiteral("/u/shared.tif");
    const auto imageRows = [&] {
        return Db::Scalar(db(), QStringLiteral("SELECT COUNT(*) FROM \"ImmaginePagina\" WHERE URLIMGTIFF = ?"), {url})
            .toInt();
    };
    Db::Exec(db(), QStringLiteral("INSERT INTO \"ImmaginePagina\" (URLIMGTIFF) VALUES (?)"), {url});

    // IsImageShared answers 1 both with no page and with two pages, and 0 only when exactly one
    // page uses the url. DeleteImageIfUnused removes the row only in that 0 case, here after page
    // a is deleted and one page remains.
    EXPECT_EQ(pages.IsImageShared(url), 1);  // no page
    images.DeleteImageIfUnused(url);
    EXPECT_EQ(imageRows(), 1);

    const qint64 a = pages.AddPage(kAnna, kDoc, url, 1);
    pages.AddPage(kAnna, QStringLiteral("copy"), url, 1);
    EXPECT_EQ(pages.IsImageShared(url), 1);  // two pages
    images.DeleteImageIfUnused(url);
    EXPECT_EQ(imageRows(), 1);

    pages.DeletePage(a);
    EXPECT_EQ(pages.IsImageShared(url), 0);  // one page
    images.DeleteImageIfUnused(url);
    EXPECT_EQ(imageRows(), 0);
}

TEST_F(DocumentRecordsTest, ImageInfoRenameAndSize)
{
    CImmaginePaginaSet images;
    Db::Exec(
        db(),
        QStringLiteral("INSERT INTO \"ImmaginePagina\" (URLIMGTIFF, RISOLUZIONEIMG, LUNGHIMG, LARGHIMG, FORMATOIMG) "
                       "VALUES (?, ?, ?, ?, ?)"),
        {QStringLiteral("/u/a.tif"), 300, 3508, 2496, QStringLiteral("bmp")});
    int16_t width = -1, height = -1;
    int resolution = -1;
    QString format = QStringLiteral("kept");
    // A missing url returns false and leaves every output as it was.
    EXPECT_FALSE(images.GetImageInfo(QStringLiteral("/u/missing.tif"), width, height, resolution, format));
    EXPECT_EQ(width, -1);
    EXPECT_EQ(format, QStringLiteral("kept"));

    // The new url comes first, then the old one. SetImageSize changes width and height, while
    // resolution and format stay as inserted.
    images.RenameImage(QStringLiteral("/u/b.tif"), QStringLiteral("/u/a.tif"));
    images.SetImageSize(QStringLiteral("/u/b.tif"), 1240, 1754);
    EXPECT_TRUE(images.GetImageInfo(QStringLiteral("/u/b.tif"), width, height, resolution, format));
    EXPECT_EQ(width, 1240);
    EXPECT_EQ(height, 1754);
    EXPECT_EQ(resolution, 300);
    EXPECT_EQ(format, QStringLiteral("bmp"));
}

TEST(ImageFormatTest, FormatIsTheSuffixAfterTheFileNamesLastDot)
{
    // Only the file name's last dot counts, so dots in folders are ignored, the case is kept, and
    // a name with no dot gives an empty format.
    EXPECT_EQ(CImmaginePaginaSet::FormatOf(QStringLiteral("/home/anna/scans/page1.bmp")), QStringLiteral("bmp"));
    EXPECT_EQ(CImmaginePaginaSet::FormatOf(QStringLiteral("/home/a.b/v1.2/page1.tif")), QStringLiteral("tif"));
    EXPECT_EQ(CImmaginePaginaSet::FormatOf(QStringLiteral("/home/a.b/page1.scan.PNG")), QStringLiteral("PNG"));
    EXPECT_EQ(CImmaginePaginaSet::FormatOf(QStringLiteral("/home/a.b/page1")), QString());
}

TEST_F(DocumentRecordsTest, DocumentClassIsStoredOncePerDocument)
{
    CClassificazioneSet set;
    EXPECT_EQ(set.GetDocumentClass(kAnna, kDoc), std::nullopt);
    // Setting a class twice and then another class keeps one row whose value is the last class
    // set.
    set.SetDocumentClass(kAnna, kDoc, StoredName(QStringLiteral("invoice")));
    set.SetDocumentClass(kAnna, kDoc, StoredName(QStringLiteral("invoice")));
    set.SetDocumentClass(kAnna, kDoc, StoredName(QStringLiteral("letter")));
    EXPECT_EQ(set.GetDocumentClass(kAnna, kDoc), StoredName(QStringLiteral("letter")));
    EXPECT_EQ(RowCount(QStringLiteral("\"Classificazione\"")), 1);
    set.DeleteDocumentClass(kAnna, kDoc);
    EXPECT_EQ(set.GetDocumentClass(kAnna, kDoc), std::nullopt);
}

TEST_F(DocumentRecordsTest, PageHasLayoutWhenItHasStoredBlocks)
{
    CPaginaSet pages;
    // 0 for a page that is not stored and for a stored page without blocks; 1 once one block is
    // stored.
    EXPECT_EQ(pages.PageHasLayout(kAnna, kDoc, 1), 0);  // page not stored
    const qint64 id = pages.AddPage(kAnna, kDoc, QStringLiteral("/u/p1.tif"), 1);
    EXPECT_EQ(pages.PageHasLayout(kAnna, kDoc, 1), 0);
    CBlockSet(db()).AddBlock(id, QStringLiteral("BB"), 1, Rect(0, 0, 5, 5));
    EXPECT_EQ(pages.PageHasLayout(kAnna, kDoc, 1), 1);
}

namespace {

// Reads every ImmaginePagina row for a url, and makes folders under the test's own root.
class AddImageTest : public StoreTest {
protected:
    struct ImageRow {
        int resolution = -1, height = -1, width = -1;
        QString format;
    };
    std::vector<ImageRow> Rows(const QString& url) const
    {
        std::vector<ImageRow> rows;
        QSqlQuery q = Db::Exec(db(),
                               QStringLiteral("SELECT RISOLUZIONEIMG, LUNGHIMG, LARGHIMG, FORMATOIMG FROM "
                                              "\"ImmaginePagina\" WHERE URLIMGTIFF = ?"),
                               {url});
        while (q.next())
            rows.push_back({q.value(0).toInt(), q.value(1).toInt(), q.value(2).toInt(), q.value(3).toString()});
        return rows;
    }
    QString Folder(const QString& name) const
    {
        const QString path = driveRoot() + QLatin1Char('/') + name;
        QDir().mkpath(path);
        return path;
    }
};

}  // namespace

// With zero sizes and an empty format, AddImage takes width, height and resolution from the source
// file. It writes a TIFF copy at the target path, whose name has a space, and records one row.
TEST_F(AddImageTest, CopiesTheSourceToTiffAndRecordsItsRealSize)
{
    const QString source = TestEnvironment::RealPagesDir() + QStringLiteral("/leptonica/feyn.tif");
    ASSERT_TRUE(QFile::exists(source)) << "missing fixture " << source.toStdString();
    const QString url = Folder(QStringLiteral("Users/anna/Doc")) + QStringLiteral("/feyn 1.tif");
    CImmaginePaginaSet set;
    Problems problems;
    ASSERT_TRUE(set.AddImage(source, 0, 0, 0, QString(), url, &problems))
        << (problems.empty() ? std::string() : problems[0].text.toStdString());
    EXPECT_TRUE(problems.empty());
    const auto rows = Rows(url);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].width, 2528);
    EXPECT_EQ(rows[0].height, 3300);
    EXPECT_EQ(rows[0].resolution, 300);
    EXPECT_EQ(rows[0].format, QStringLiteral("tif"));

    CPageImage copy;
    ASSERT_TRUE(copy.Load(url).ok());
    EXPECT_EQ(copy.GetWidth(), 2528);
    EXPECT_EQ(copy.GetHeight(), 3300);

    // A row that exists is never changed, whatever the new source.
    const QByteArray before = TestEnvironment::ReadBytes(url);
    // The url already has a row, so this call returns true and changes neither the row nor the
    // file, although the source does not exist.
    EXPECT_TRUE(set.AddImage(QStringLiteral("/nowhere/other.bmp"), 10, 20, 72, QStringLiteral("bmp"), url));
    EXPECT_EQ(Rows(url).size(), 1u);
    EXPECT_EQ(Rows(url)[0].format, QStringLiteral("tif"));
    EXPECT_EQ(TestEnvironment::ReadBytes(url), before);
}

TEST_F(AddImageTest, AnImageRecordedInPlaceIsNotRewritten)
{
    QImage picture(200, 100, QImage::Format_Mono);
    picture.fill(1);
    picture.setDotsPerMeterX(11811);  // 300 dpi
    picture.setDotsPerMeterY(11811);
    const QString path = Folder(QStringLiteral("scans.v2")) + QStringLiteral("/page1.bmp");
    ASSERT_TRUE(picture.save(path, "BMP"));
    const QByteArray before = TestEnvironment::ReadBytes(path);

    // Source and target are the same BMP. The file is not rewritten and the row records format
    // "bmp".
    EXPECT_TRUE(CImmaginePaginaSet().AddImage(path, 0, 0, 0, QString(), path));
    EXPECT_EQ(TestEnvironment::ReadBytes(path), before);
    const auto rows = Rows(path);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].format, QStringLiteral("bmp"));
    EXPECT_EQ(rows[0].height, 100);
    // 200 pixels of one bit need 6.25 words of 32 bits, rounded up to 7, so 7 x 32 = 224 is
    // recorded.
    EXPECT_EQ(rows[0].width, 224);  // whole 32-bit words per row
}

TEST_F(AddImageTest, AMissingSourceIsRecordedOnlyWithEveryValueGiven)
{
    ScopedScriptedPrompt prompt;
    CImmaginePaginaSet set;
    const QString missing = driveRoot() + QStringLiteral("/missing.tif");
    struct Case {
        int16_t width, height, resolution;
        const char* format;
        bool stored;
    };
    int n = 0;
    // A source that does not exist is recorded only when width, height, resolution and format are
    // all given. Each later case leaves out one value and must store nothing and return false.
    for (const Case& c :
         {Case{2480, 3508, 300, "tif", true}, Case{0, 3508, 300, "tif", false}, Case{2480, 0, 300, "tif", false},
          Case{2480, 3508, 0, "tif", false}, Case{2480, 3508, 300, "", false}}) {
        const QString url = QStringLiteral("/u/imported%1.tif").arg(++n);
        EXPECT_EQ(set.AddImage(missing, c.width, c.height, c.resolution, QString::fromLatin1(c.format), url), c.stored)
            << n;
        EXPECT_EQ(Rows(url).size(), c.stored ? 1u : 0u) << n;
    }
    int16_t width = 0, height = 0;
    int resolution = 0;
    QString format;
    set.GetImageInfo(QStringLiteral("/u/imported1.tif"), width, height, resolution, format);
    EXPECT_EQ(width, 2480);
    EXPECT_EQ(height, 3508);
    EXPECT_EQ(resolution, 300);
    EXPECT_EQ(format, QStringLiteral("tif"));

    // A file that exists but is no image: nothing is stored and the caller learns it.
    const QString bogus = driveRoot() + QStringLiteral("/bogus.tif");
    QFile file(bogus);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not an image");
    file.close();
    // An existing file that cannot be read as an image returns false and stores no row, even with
    // every value given.
    EXPECT_FALSE(set.AddImage(bogus, 10, 10, 300, QStringLiteral("tif"), QStringLiteral("/u/bogus.tif")));
    EXPECT_TRUE(Rows(QStringLiteral("/u/bogus.tif")).empty());
}
