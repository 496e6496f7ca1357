// The layout store at real sizes: saving and loading one page of many basic blocks, each next
// to a plain statement over the same rows in the same run (a multi-row INSERT of the rows for
// the save, one SELECT per table for the load), on the embedded SQLite file or through ODBC.
//
// Usage: bench_store [--backend sqlite|odbc-sqlite|odbc-pg] [--blocks N] [--rounds R] [--dump FILE]
//
// odbc-pg needs a server named by VELTRA_TEST_PG_{HOST,PORT,USER,PASSWORD} whose role may
// create databases (scripts/test-postgres.sh starts a throw-away one); the bench makes its own
// database there and drops it again. `--dump FILE` loads a few small layouts full of edge cases
// (equal rectangles, stray rows, labels of no class) and writes everything the load gave:
// two builds whose dumps are equal load layouts alike. With `--blocks N` given, the dump
// ends with the bench's page of N basic blocks.
#include "bench/SyntheticLayout.h"
#include "layout/global/GlobalAnalysis.h"
#include "layout/model/Block.h"
#include "layout/model/Layout.h"
#include "layout/stored/LayoutRules.h"
#include "platform/Database.h"
#include "platform/Paths.h"
#include "platform/Settings.h"
#include "platform/TextFile.h"
#include "store/BlockRecords.h"
#include "store/ClassLabelRecords.h"
#include "store/DocumentRecords.h"
#include "store/LayoutDatabase.h"
#include "store/Schema.h"

#include <QCoreApplication>
#include <QDir>
#include <QSqlError>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <functional>
#include <random>
#include <vector>

namespace {

using namespace bench;

// The user, document and class that every stored row, label and layout of the run is filed under;
// BuildLayout, AddPageRows and LoadPage must agree on them, or a load finds none of the rows a
// save wrote.
const QString kUser = QStringLiteral("bench");
const QString kDoc = QStringLiteral("atlas");
const QString kClass = QStringLiteral("report");

// An unset variable gives an empty string, which ConfigureBackend uses to tell that no PostgreSQL
// server was named.
QString Env(const char* name)
{
    return QString::fromLocal8Bit(qgetenv(name));
}

// ---- timing ----

struct Sample {
    // Milliseconds of the calling thread's CPU time and of the steady clock, taken around the same
    // piece of work.
    double cpuMs = 0;
    double wallMs = 0;
};

// Runs the work once between two readings of each clock; if the work throws, the exception passes
// through and no sample is recorded.
Sample Time(const std::function<void()>& work)
{
    const double cpu = ThreadCpuMs();
    const auto wall = std::chrono::steady_clock::now();
    work();
    return {ThreadCpuMs() - cpu, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - wall).count()};
}

// One sample per round for each column of the report, kept apart so min, median and max can be
// taken of each clock.
struct Figures {
    std::vector<double> cpu, wall;
    void Add(const Sample& s)
    {
        cpu.push_back(s.cpuMs);
        wall.push_back(s.wallMs);
    }
};

// ---- the backend ----

// Every data source of the run in one pair of files of the run's own folder.
QString g_dataSources;

// Writes both driver entries to odbcinst.ini, each driver taken from its environment variable,
// else from the first of three library folders that holds it, else left as a bare file name for
// the driver manager to find.
void AddOdbcDataSource(const QString& dir, const QString& name, const QString& lines)
{
    QDir().mkpath(dir);
    const auto driver = [](const char* variable, const QString& file) {
        const QString configured = Env(variable);
        if (!configured.isEmpty()) return configured;
        for (const char* d : {"/usr/lib/x86_64-linux-gnu/odbc", "/usr/lib/aarch64-linux-gnu/odbc", "/usr/lib/odbc"}) {
            const QString path = QString::fromLatin1(d) + QLatin1Char('/') + file;
            if (QFileInfo::exists(path)) return path;
        }
        return file;
    };
    WriteWholeFile(dir + QStringLiteral("/odbcinst.ini"),
                   QStringLiteral("[VeltraSQLite]\nDriver=%1\n\n[VeltraPostgreSQL]\nDriver=%2\n")
                       .arg(driver("VELTRA_ODBC_SQLITE_DRIVER", QStringLiteral("libsqlite3odbc.so")),
                            driver("VELTRA_ODBC_PG_DRIVER", QStringLiteral("psqlodbcw.so"))));
    // Appended rather than replaced, so odbc.ini keeps the data source of every backend configured
    // earlier; the later reconfigurations of the rounds (fresh=false) rewrite none of these files
    // and rely on it.
    g_dataSources += QStringLiteral("[%1]\n%2\n").arg(name, lines);
    WriteWholeFile(dir + QStringLiteral("/odbc.ini"), g_dataSources);
    // The unixODBC driver manager reads its driver and data source lists from these variables, so
    // the run needs no system-wide ODBC setup.
    qputenv("ODBCSYSINI", QFile::encodeName(dir));
    qputenv("ODBCINI", QFile::encodeName(dir + QStringLiteral("/odbc.ini")));
    Settings::SetValue(SettingsKey::DbDriver, QStringLiteral("QODBC"));
    Settings::SetValue(SettingsKey::DbDataSource, name);
}

// Runs one statement on the server's postgres database through a connection of its own name, apart
// from the thread connection the store uses; throws DbError when the server cannot be reached.
void PostgresAdmin(const QString& statement)
{
    // The inner scope ends the QSqlDatabase handle before removeDatabase, as Qt needs for a
    // connection to be removed while nothing still uses it.
    const QString name = QStringLiteral("bench-admin");
    {
        QSqlDatabase admin = QSqlDatabase::addDatabase(QStringLiteral("QODBC"), name);
        admin.setDatabaseName(QStringLiteral("DRIVER={VeltraPostgreSQL};SERVER=%1;PORT=%2;DATABASE=postgres")
                                  .arg(Env("VELTRA_TEST_PG_HOST"), Env("VELTRA_TEST_PG_PORT")));
        admin.setUserName(Env("VELTRA_TEST_PG_USER"));
        admin.setPassword(Env("VELTRA_TEST_PG_PASSWORD"));
        if (!admin.open()) throw DbError(QStringLiteral("Cannot reach the server: ") + admin.lastError().text());
        Db::Exec(admin, statement);
        admin.close();
    }
    QSqlDatabase::removeDatabase(name);
}

// ---- layouts ----

// A page of rows of words: `basicBlocks` basic blocks (one in 50 a copy of the one before,
// with a text of its own), lines of up to 10 words, sets of 5 lines, frame1 of 2 sets, frame2
// of 2 frame1; a text on one basic block in 3, labels of the class and one that is not.
void BuildLayout(CLayout& layout, int pageNumber, int basicBlocks, unsigned seed)
{
    // Seeded per call, so the same seed and count always give the same page; Dump uses seeds 17,
    // 34 and 51 for its three pages.
    std::mt19937 random(seed);
    layout.SetUserName(kUser);
    layout.SetDocumentName(kDoc);
    layout.SetPageNumber(pageNumber);
    layout.SetFileName(QStringLiteral("/scans/atlas%1.tif").arg(pageNumber));
    layout.SetImageWidth(32000);
    layout.SetImageLength(32000);
    layout.SetDocumentClass(kClass);
    // 250 blocks a row at a 31-pixel pitch and 17-pixel row step, each nudged by a few random
    // pixels; since 250 is a multiple of 10, a line never spans two rows. The default 70000 blocks
    // make 280 rows and 7000 lines.
    const int perRow = 250;
    std::vector<std::vector<int>> lines;
    for (int n = 0; n < basicBlocks; ++n) {
        const int row = n / perRow;
        const int col = n % perRow;
        Rect r(col * 31 + int(random() % 4), row * 17 + int(random() % 3), 0, 0);
        r.right = r.left + 20 + int(random() % 8);
        r.bottom = r.top + 8 + int(random() % 5);
        // Every fiftieth block (n = 49, 99, ...) takes the rectangle of the block before it, so
        // the store meets equal rectangles; n - 1 is at least 48 here, so that block exists.
        if (n % 50 == 49) r = layout.GetBlock(0, n - 1)->GetRect();
        // The text mixes an accented word and double quotes, so a save and load must carry
        // non-ASCII and quote characters unchanged.
        const QString text = n % 3 == 0 ? QStringLiteral("w%1 \u00e9t\u00e9 \"%2\"").arg(n).arg(random() % 1000) : QString();
        AppendBlock(layout, 0, r, 1 + int(random() % 6), text, {}, {});
        // Column 0, 10, 20, ... of a row opens a new line, so lines.back() always exists when a
        // block is added; with basicBlocks 0 the loop never runs and every level stays empty.
        if (col % 10 == 0) lines.emplace_back();
        lines.back().push_back(n);
    }
    // Each group becomes one block of the level above, its rectangle the union of its members and
    // its sub-blocks their indices; every seventh group (g = 0, 7, 14, ...) gets the labels.
    const auto group = [&](int level, const std::vector<std::vector<int>>& groups, const QStringList& labels) {
        for (std::size_t g = 0; g < groups.size(); ++g)
            AppendBlock(layout, level, UnionOf(layout, level - 1, groups[g]), 1, {}, groups[g],
                g % 7 == 0 ? labels : QStringList());
    };
    // "stranger" is not among the labels PreparePages and Dump store for the class, so it is the
    // label of no class the store must cope with.
    group(1, lines, {QStringLiteral("title"), QStringLiteral("stranger")});
    group(2, Chunks(layout.GetBlockCount(1), 5), {});
    group(3, Chunks(layout.GetBlockCount(2), 2), {});
    const auto frames2 = Chunks(layout.GetBlockCount(3), 2);
    for (std::size_t g = 0; g < frames2.size(); ++g)
        AppendBlock(layout, 4, UnionOf(layout, 3, frames2[g]), 6, {}, frames2[g],
            {QStringLiteral("body"), QStringLiteral("undefined"), QStringLiteral("body")});
    layout.AddCorrection(QStringLiteral("split(c_0_0_10_10) =. true"));
    layout.AddCorrection(QStringLiteral("group(s_0_0_5_5,s_5_0_10_5) =. true"));
}

// Adds the page row and its image row; pageId receives the page row's key, which the plain
// statements and the stray rows address the page by. The image row's own path is one no file is
// at.
void AddPageRows(int pageNumber, qint64& pageId)
{
    const QString image = QStringLiteral("/scans/atlas%1.tif").arg(pageNumber);
    pageId = CPaginaSet().AddPage(kUser, kDoc, image, pageNumber);
    CImmaginePaginaSet().AddImage(QStringLiteral("/absent/atlas.tif"), 32000, 32000, 300, QStringLiteral("tif"), image);
}

// Only the keys of the page are set; the load fills in everything else from the store.
std::unique_ptr<CLayout> LoadPage(int pageNumber)
{
    auto layout = std::make_unique<CLayout>();
    layout->SetUserName(kUser);
    layout->SetDocumentName(kDoc);
    layout->SetPageNumber(pageNumber);
    CLayoutStore(Db::ThreadConnection()).Load(*layout);
    return layout;
}

// ---- the plain statements of the same rows ----

struct BlockRow {
    qint64 id;
    QString level;
    int type, top, bottom, right, left;
};

// Reads the page's rows of the four tables a load reads, one SELECT each, into plain rows.
std::size_t PlainSelect(qint64 pageId)
{
    // A snapshot transaction keeps the four reads on one state of the tables.
    const QSqlDatabase db = Db::ThreadConnection();
    Db::Transaction snapshot(db, Db::TransactionKind::Snapshot);
    std::vector<BlockRow> blocks;
    QSqlQuery q = Db::Exec(db,
                           QStringLiteral("SELECT IDBLOCCO, TIPOBLOCCO, TIPOCONTENUTO, MARGSUP, MARGINF, MARGDX, MARGSX "
                                          "FROM \"Blocco\" WHERE PAGINA=? ORDER BY IDBLOCCO"),
                           {pageId});
    while (q.next())
        blocks.push_back({q.value(0).toLongLong(), q.value(1).toString(), q.value(2).toInt(), q.value(3).toInt(),
                          q.value(4).toInt(), q.value(5).toInt(), q.value(6).toInt()});
    std::vector<std::pair<qint64, QString>> texts;
    q = Db::Exec(db,
                 QStringLiteral("SELECT BLOCCO, TESTOBLOCCO FROM \"Testo\" WHERE BLOCCO IN "
                                "(SELECT IDBLOCCO FROM \"Blocco\" WHERE PAGINA=?) ORDER BY IDTESTO"),
                 {pageId});
    while (q.next()) texts.emplace_back(q.value(0).toLongLong(), q.value(1).toString());
    std::vector<std::pair<qint64, qint64>> pairs;
    q = Db::Exec(db,
                 QStringLiteral("SELECT BLOCCO, LABEL FROM \"Associazione Label\" WHERE BLOCCO IN "
                                "(SELECT IDBLOCCO FROM \"Blocco\" WHERE PAGINA=?) ORDER BY ROWKEY"),
                 {pageId});
    while (q.next()) pairs.emplace_back(q.value(0).toLongLong(), q.value(1).toLongLong());
    q = Db::Exec(db,
                 QStringLiteral("SELECT BLOCCOCOMPOSTO, BLOCCOCOMPONENTE FROM \"Composizione Blocco\" WHERE "
                                "BLOCCOCOMPOSTO IN (SELECT IDBLOCCO FROM \"Blocco\" WHERE PAGINA=?) ORDER BY ROWKEY"),
                 {pageId});
    while (q.next()) pairs.emplace_back(q.value(0).toLongLong(), q.value(1).toLongLong());
    snapshot.Commit();
    // The total is printed as the rows read per load; with the default page it counts blocks,
    // texts, label rows and composition rows together.
    return blocks.size() + texts.size() + pairs.size();
}

// The same number of rows as the layout's save writes to each table, in multi-row INSERT
// statements of 100 rows prepared once, in one transaction, no key read back.
void PlainInsert(const CLayout& layout, qint64 pageId)
{
    const QSqlDatabase db = Db::ThreadConnection();
    Db::Transaction transaction(db);
    // Builds "(?,...,?)" once for the column count and sql(n) joins n of them after VALUES; a
    // 100-row statement is prepared on the first full batch and reused, and the rest goes in one
    // statement of its own size. For 250 rows that is two runs of the full statement and one of
    // 50; for no rows nothing is run.
    const auto insert = [&](const QString& table, int columns, const std::vector<QVariantList>& rows) {
        QStringList markers;
        for (int c = 0; c < columns; ++c) markers << QStringLiteral("?");
        const QString one = QLatin1Char('(') + markers.join(QLatin1Char(',')) + QLatin1Char(')');
        const auto sql = [&](std::size_t n) {
            QStringList values;
            for (std::size_t i = 0; i < n; ++i) values << one;
            return QStringLiteral("INSERT INTO %1 VALUES %2").arg(table, values.join(QLatin1Char(',')));
        };
        std::unique_ptr<Db::Statement> full;
        QVariantList pending;
        std::size_t inBatch = 0;
        for (const QVariantList& row : rows) {
            pending += row;
            if (++inBatch < 100) continue;
            if (!full) full = std::make_unique<Db::Statement>(db, sql(100));
            full->Run(pending);
            pending.clear();
            inBatch = 0;
        }
        if (inBatch > 0) Db::Statement(db, sql(inBatch)).Run(pending);
    };
    std::vector<QVariantList> blocks, texts, labels, links;
    // Keys no block has, so the rows hang on none of the measured page's blocks.
    qint64 fakeId = -1;
    // One block row per block of every level, one text row per non-empty text, one label row per
    // label and one composition row per sub-block, the same counts a save writes.
    for (int level = 0; level < kLevelCount; ++level) {
        for (int j = 0; j < layout.GetBlockCount(level); ++j) {
            const CBlock* b = layout.GetBlock(level, j);
            const Rect r = b->GetRect();
            blocks.push_back({pageId, LevelCode(level), b->GetType(), r.top * 4, r.bottom * 4, r.right * 4, r.left * 4});
            if (!b->GetText().isEmpty()) texts.push_back({fakeId, b->GetText()});
            for (int k = 0; k < b->GetLabelList().size(); ++k) labels.push_back({qint64(1), fakeId});
            for (std::size_t k = 0; k < b->GetSubBlocks().size(); ++k) links.push_back({fakeId, fakeId});
            // Each block gets the next lower negative key, so the rows of different blocks never
            // share one.
            --fakeId;
        }
    }
    insert(QStringLiteral("\"Blocco\" (PAGINA, TIPOBLOCCO, TIPOCONTENUTO, MARGSUP, MARGINF, MARGDX, MARGSX)"), 7, blocks);
    insert(QStringLiteral("\"Testo\" (BLOCCO, TESTOBLOCCO)"), 2, texts);
    insert(QStringLiteral("\"Associazione Label\" (LABEL, BLOCCO)"), 2, labels);
    insert(QStringLiteral("\"Composizione Blocco\" (BLOCCOCOMPONENTE, BLOCCOCOMPOSTO)"), 2, links);
    transaction.Commit();
}

// ---- the dump ----

QString DumpLayout(const CLayout& layout)
{
    // Rectangles print as left,top,right,bottom, as RectText does in the stage bench.
    QString out;
    const auto rect = [](const Rect& r) { return QStringLiteral("%1,%2,%3,%4").arg(r.left).arg(r.top).arg(r.right).arg(r.bottom); };
    out += QStringLiteral("page %1 of %2: image %3 %4x%5 %6 dpi %7, class \"%8\"\n")
               .arg(layout.GetPageNumber())
               .arg(layout.GetDocumentName(), layout.GetFileName())
               .arg(layout.GetImageWidth())
               .arg(layout.GetImageLength())
               .arg(layout.GetResolution())
               .arg(layout.GetImageFormat(), layout.GetDocumentClass());
    for (const QString& op : layout.GetCorrections()) out += QStringLiteral("  op %1\n").arg(op);
    for (int level = 0; level < kLevelCount; ++level) {
        out += QStringLiteral("  level %1: %2 blocks\n").arg(level).arg(layout.GetBlockCount(level));
        for (int j = 0; j < layout.GetBlockCount(level); ++j) {
            const CBlock* b = layout.GetBlock(level, j);
            if (!b) {
                out += QStringLiteral("    %1 missing\n").arg(j);
                continue;
            }
            QStringList subs;
            for (int s : b->GetSubBlocks()) subs << QString::number(s);
            // The text, labels and sub-blocks go in the last arg call, so any percent markers a
            // stored text holds are not replaced by a later argument.
            out += QStringLiteral("    %1 #%2 [%3] type %4 text \"%5\" labels (%6) subs (%7)\n")
                       .arg(j)
                       .arg(b->GetNumber())
                       .arg(rect(b->GetRect()))
                       .arg(b->GetType())
                       .arg(b->GetText(), b->GetLabelList().join(QLatin1Char(',')), subs.join(QLatin1Char(',')));
        }
    }
    // Prints a section or column with its number, name, rectangle, parent and the numbers of its
    // blocks; sections come first, then columns.
    const auto area = [&](const char* kind, const CRegionArea& a) {
        QStringList numbers;
        for (const CBlock* b : a.GetBlocks()) numbers << QString::number(b->GetNumber());
        return QStringLiteral("  %1 %2 %3 [%4] in %5 %6: blocks (%7)\n")
            .arg(QString::fromLatin1(kind))
            .arg(a.GetNumber())
            .arg(a.GetName(), rect(a.GetRect()))
            .arg(a.GetParentNumber())
            .arg(a.GetParentName(), numbers.join(QLatin1Char(',')));
    };
    for (const auto& s : layout.GetSections()) out += area("section", *s);
    for (const auto& c : layout.GetColumns()) out += area("column", *c);
    return out;
}

// Rows no save writes but a database may hold: a second text of a block, a label row that was
// deleted, a label with no name, a link stored twice, links to blocks of the wrong level or of
// another page, a block of no known level.
void AddStrayRows(qint64 pageId, qint64 otherPageId)
{
    const QSqlDatabase db = Db::ThreadConnection();
    // The keys of one level's blocks on one page, in key order, so bb[0], lines[1] and the rest
    // pick the same blocks on every run.
    const auto ids = [&](qint64 page, const QString& level) {
        std::vector<qint64> out;
        QSqlQuery q = Db::Exec(db, QStringLiteral("SELECT IDBLOCCO FROM \"Blocco\" WHERE PAGINA=? AND TIPOBLOCCO=? ORDER BY IDBLOCCO"),
                               {page, level});
        while (q.next()) out.push_back(q.value(0).toLongLong());
        return out;
    };
    // Page 2 of the dump has 247 basic blocks, 25 lines and 5 sets of lines, and page 1 has 127
    // basic blocks, so every index used below exists.
    const std::vector<qint64> bb = ids(pageId, QStringLiteral("BB"));
    const std::vector<qint64> lines = ids(pageId, QStringLiteral("L"));
    const std::vector<qint64> sets = ids(pageId, QStringLiteral("SL"));
    const std::vector<qint64> otherBb = ids(otherPageId, QStringLiteral("BB"));
    Db::Exec(db, QStringLiteral("INSERT INTO \"Testo\" (BLOCCO, TESTOBLOCCO) VALUES (?, ?)"), {bb[0], QStringLiteral("second")});
    Db::Exec(db, QStringLiteral("INSERT INTO \"Testo\" (BLOCCO, TESTOBLOCCO) VALUES (?, NULL)"), {bb[1]});
    const qint64 gone = CLabelSet().AddLabel(kUser, ClassLabelName::FromStore(kClass),
                                             ClassLabelName::FromStore(QStringLiteral("gone")));
    Db::Exec(db, QStringLiteral("DELETE FROM \"ComponenteLogica\" WHERE IDLABEL=?"), {gone});
    const qint64 nameless = Db::Insert(db, QStringLiteral("INSERT INTO \"ComponenteLogica\" (UTENTE, CLASSE, NOMELABEL) VALUES (?, ?, ?)"),
                                       {kUser, kClass, QString(QLatin1String(""))});
    const qint64 title = CLabelSet().GetLabelId(kUser, ClassLabelName::FromStore(kClass),
                                                ClassLabelName::FromStore(QStringLiteral("title")));
    for (qint64 label : {gone, nameless, qint64(0), title, title})
        Db::Exec(db, QStringLiteral("INSERT INTO \"Associazione Label\" (LABEL, BLOCCO) VALUES (?, ?)"), {label, bb[2]});
    const QString link = QStringLiteral("INSERT INTO \"Composizione Blocco\" (BLOCCOCOMPONENTE, BLOCCOCOMPOSTO) VALUES (?, ?)");
    // The same link twice, then a basic block linked straight under a set of lines, a block of
    // page 1 under a line of page 2, and a key of no block of either page.
    Db::Exec(db, link, {bb[3], lines[1]});
    Db::Exec(db, link, {bb[3], lines[1]});
    Db::Exec(db, link, {bb[4], sets[0]});
    Db::Exec(db, link, {otherBb[0], lines[0]});
    Db::Exec(db, link, {qint64(999999999), lines[0]});
    Db::Exec(db, QStringLiteral("INSERT INTO \"Blocco\" (PAGINA, TIPOBLOCCO, TIPOCONTENUTO, MARGSUP, MARGINF, MARGDX, MARGSX) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?)"),
             {pageId, QStringLiteral("XX"), 1, 4, 8, 12, 0});
    // A basic block row with only its page and level, its type and margins left NULL.
    Db::Exec(db, QStringLiteral("INSERT INTO \"Blocco\" (PAGINA, TIPOBLOCCO) VALUES (?, ?)"), {pageId, QStringLiteral("BB")});
}

int Dump(const QString& file, int benchBlocks)
{
    // Page 4 has page rows but no saved layout, so its load shows what a page never analysed
    // gives; page 5 is added only when --blocks is given.
    const int pages = benchBlocks > 0 ? 5 : 4;
    CDocumentoSet().AddDocument(kUser, kDoc, pages);
    // Indexed by page number, so element 0 stays unused.
    std::vector<qint64> pageIds(pages + 1, 0);
    for (int page = 1; page <= pages; ++page) AddPageRows(page, pageIds[page]);
    for (const char* label : {"title", "body", "undefined"})
        CLabelSet().AddLabel(kUser, ClassLabelName::FromStore(kClass),
                             ClassLabelName::FromStore(QString::fromLatin1(label)));
    for (int page = 1; page <= 3; ++page) {
        CLayout layout;
        // Page 1 gets 127 basic blocks, page 2 gets 247 and page 3 none, an empty layout saved.
        BuildLayout(layout, page, page == 3 ? 0 : 120 * page + 7, 17u * page);
        const Status saved = CLayoutStore(Db::ThreadConnection()).Resave(layout);
        if (!saved.ok()) throw DbError(saved.text());
    }
    if (benchBlocks > 0) {
        CLayout layout;
        BuildLayout(layout, 5, benchBlocks, 7u);
        const Status saved = CLayoutStore(Db::ThreadConnection()).Resave(layout);
        if (!saved.ok()) throw DbError(saved.text());
    }
    // The stray rows go onto page 2, with page 1 as the other page some links point into.
    AddStrayRows(pageIds[2], pageIds[1]);
    QString out;
    for (int page = 1; page <= 4; ++page) out += DumpLayout(*LoadPage(page));
    // Page 2 again as a second document class would see it: the class row is gone.
    CClassificazioneSet().DeleteDocumentClass(kUser, kDoc);
    CDocumentoSet().SetNotClassified(kUser, kDoc);
    out += DumpLayout(*LoadPage(2));
    if (benchBlocks > 0) out += DumpLayout(*LoadPage(5));
    WriteWholeFile(file, out);
    // The count is of layouts written, page 2 counted twice: 5, or 6 with the bench's page.
    std::printf("dump of %d pages written to %s\n", pages + 1, qPrintable(file));
    return 0;
}

struct BackendFigures {
    // Each measured operation beside the plain statement it is compared with; sections is compared
    // with the plain select as well.
    Figures save, insert, load, sections, select;
};

// Points the settings at the backend's database, made fresh with the schema when `fresh`;
// answers the PostgreSQL database to drop afterwards, or "".
QString ConfigureBackend(const QString& backend, const QTemporaryDir& dir, bool fresh = true)
{
    // The thread connection is closed first, so the next one opens with the settings of this
    // backend.
    Db::CloseThreadConnection();
    const QString root = dir.filePath(backend);
    // Each backend has a folder and settings file of its own; with fresh false only the settings
    // file is switched back, relying on the ODBC files and variables set when it was made.
    Settings::SetFile(root + QStringLiteral("/settings.ini"));
    if (!fresh) return {};
    Settings::SetValue(SettingsKey::DriveRoot, root);
    QDir().mkpath(Paths::InstallRoot());
    const QString odbc = dir.filePath(QStringLiteral("odbc"));
    QString database;
    if (backend == QLatin1String("sqlite")) {
        Settings::SetValue(SettingsKey::DbDriver, QStringLiteral("QSQLITE"));
    } else if (backend == QLatin1String("odbc-sqlite")) {
        AddOdbcDataSource(odbc, QStringLiteral("VeltraBenchSQLite"),
                          QStringLiteral("Driver=VeltraSQLite\nDatabase=%1\n").arg(Paths::DatabaseFile()));
    } else if (backend == QLatin1String("odbc-pg")) {
        if (Env("VELTRA_TEST_PG_PORT").isEmpty())
            throw DbError(QStringLiteral("odbc-pg needs VELTRA_TEST_PG_{HOST,PORT,USER,PASSWORD}"));
        // The process id makes the database name unique to the run; any database of that name is
        // dropped before it is created.
        database = QStringLiteral("veltra_bench_%1").arg(QCoreApplication::applicationPid());
        AddOdbcDataSource(odbc, QStringLiteral("VeltraBenchPostgreSQL"),
                          QStringLiteral("Driver=VeltraPostgreSQL\nServername=%1\nPort=%2\nDatabase=%3\n")
                              .arg(Env("VELTRA_TEST_PG_HOST"), Env("VELTRA_TEST_PG_PORT"), database));
        PostgresAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
        PostgresAdmin(QStringLiteral("CREATE DATABASE %1").arg(database));
        Settings::SetValue(SettingsKey::DbUserName, Env("VELTRA_TEST_PG_USER"));
        Settings::SetValue(SettingsKey::DbPassword, Env("VELTRA_TEST_PG_PASSWORD"));
    } else {
        throw DbError(QStringLiteral("unknown backend ") + backend);
    }
    // The tables are made on the new database before any page row is written.
    EnsureSchema(Db::ThreadConnection());
    return database;
}

void DropBackend(const QString& pgDatabase)
{
    // The connection is closed before the drop, and WITH (FORCE) ends any other session still on
    // that database; for an empty name only the connection is closed.
    Db::CloseThreadConnection();
    if (!pgDatabase.isEmpty()) PostgresAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(pgDatabase));
}

struct Pages {
    // The save and load work on page 1; the plain insert writes onto page 2, so it never disturbs
    // the rows the load reads.
    qint64 stored = 0;
    qint64 plain = 0;
};

Pages PreparePages()
{
    // The three labels of the class are stored once, so the layout's labels but "stranger" name
    // known labels on every save.
    CDocumentoSet().AddDocument(kUser, kDoc, 2);
    Pages pages;
    AddPageRows(1, pages.stored);
    AddPageRows(2, pages.plain);
    for (const char* label : {"title", "body", "undefined"})
        CLabelSet().AddLabel(kUser, ClassLabelName::FromStore(kClass),
                             ClassLabelName::FromStore(QString::fromLatin1(label)));
    return pages;
}

// One round on the backend the settings name: save, plain insert, load, plain select.
void Round(const CLayout& layout, const Pages& pages, BackendFigures& f, std::size_t& rows)
{
    CLayout copy;
    // The save works on a copy, which leaves layout unchanged for the plain insert and the later
    // rounds.
    copy.CopyFrom(layout);
    // Each save replaces the page's rows, as Save Layout does; the plain insert writes onto an
    // emptied page of its own.
    f.save.Add(Time([&] {
        const Status saved = CLayoutStore(Db::ThreadConnection()).Resave(copy);
        if (!saved.ok()) throw DbError(saved.text());
    }));
    // Untimed, so the plain insert starts on an empty page each round, as the save does after
    // replacing its rows.
    DeleteLayoutRows(Db::ThreadConnection(), pages.plain);
    f.insert.Add(Time([&] { PlainInsert(layout, pages.plain); }));
    std::unique_ptr<CLayout> loaded;
    f.load.Add(Time([&] { loaded = LoadPage(1); }));
    // A load that gives a different count of basic blocks than the layout has ends the run with an
    // error rather than a figure.
    if (loaded->GetBlockCount(0) != layout.GetBlockCount(0)) throw DbError(QStringLiteral("the load lost blocks"));
    // The sections and columns the load ends with, made again alone: what of the load is not
    // the rows and their blocks.
    f.sections.Add(Time([&] {
        GlobalAnalysis(*loaded, loaded->GetRegionRows(), loaded->GetRegionCols(), StoredRules::OfLayout(*loaded).global);
    }));
    // The plain select reads page 1, the rows the save just wrote and the load read back.
    f.select.Add(Time([&] { rows = PlainSelect(pages.stored); }));
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList backends{QStringLiteral("sqlite")};
    QString dump;
    // Defaults: the embedded SQLite backend, 70000 basic blocks, 3 rounds.
    int blocks = 70000;
    bool blocksGiven = false;
    int rounds = 3;
    // Every option needs a value after it; an unknown option or a missing value prints the usage
    // and ends with 2.
    for (int i = 1; i < argc; ++i) {
        const QString arg = QString::fromLocal8Bit(argv[i]);
        const bool hasValue = i + 1 < argc;
        if (arg == QLatin1String("--backend") && hasValue)
            backends = QString::fromLocal8Bit(argv[++i]).split(QLatin1Char(','), Qt::SkipEmptyParts);
        else if (arg == QLatin1String("--blocks") && hasValue)
            blocks = std::max(10, atoi(argv[++i])), blocksGiven = true;
        else if (arg == QLatin1String("--rounds") && hasValue)
            rounds = std::max(1, atoi(argv[++i]));
        else if (arg == QLatin1String("--dump") && hasValue)
            dump = QString::fromLocal8Bit(argv[++i]);
        else {
            std::fprintf(stderr,
                         "usage: %s [--backend sqlite,odbc-sqlite,odbc-pg] [--blocks N] [--rounds R] [--dump FILE]\n",
                         argv[0]);
            return 2;
        }
    }

    QTemporaryDir dir;
    int status = 0;
    // One name per backend, empty for all but odbc-pg, so the cleanup below can drop whatever was
    // made even after a failure.
    std::vector<QString> pgDatabases(backends.size());
    try {
        if (!dump.isEmpty()) {
            // A dump uses only the first backend named.
            pgDatabases[0] = ConfigureBackend(backends.front(), dir);
            status = Dump(dump, blocksGiven ? blocks : 0);
        } else {
            CLayout layout;
            BuildLayout(layout, 1, blocks, 7u);
            // With the default page this counts 70000 + 7000 + 1400 + 700 + 350 = 79450 blocks.
            int allBlocks = 0;
            for (int l = 0; l < kLevelCount; ++l) allBlocks += layout.GetBlockCount(l);
            std::vector<Pages> pages(backends.size());
            // Every backend's database is made and filled with its pages before any timing starts.
            for (qsizetype b = 0; b < backends.size(); ++b) {
                pgDatabases[b] = ConfigureBackend(backends[b], dir);
                pages[b] = PreparePages();
            }
            // Rounds interleave the backends, so a busy spell of the machine falls on all.
            std::vector<BackendFigures> figures(backends.size());
            std::size_t rows = 0;
            for (int round = 0; round < rounds; ++round)
                for (qsizetype b = 0; b < backends.size(); ++b) {
                    // Only switches the settings back to this backend's database; nothing is made
                    // again.
                    ConfigureBackend(backends[b], dir, /*fresh=*/false);
                    Round(layout, pages[b], figures[b], rows);
                }
            std::printf("%d basic blocks, %d blocks in all, %zu rows read per load; %d rounds; ms min/median/max; "
                        "sections: the sections and columns the load ends with, made again alone\n",
                        layout.GetBlockCount(0), allBlocks, rows, rounds);
            // Prints both clocks of the operation and of its peer, and the ratio of their medians;
            // above 1 means the store's operation took longer than the plain statements.
            const auto line = [](const char* what, const Figures& f, const char* peer, const Figures& p) {
                std::printf("  %-8s cpu %-22s wall %-22s | %-12s cpu %-20s wall %-20s | x%.2f cpu, x%.2f wall\n", what,
                            qPrintable(Range(f.cpu)), qPrintable(Range(f.wall)), peer, qPrintable(Range(p.cpu)),
                            qPrintable(Range(p.wall)), Median(f.cpu) / Median(p.cpu), Median(f.wall) / Median(p.wall));
            };
            for (qsizetype b = 0; b < backends.size(); ++b) {
                std::printf("%s\n", qPrintable(backends[b]));
                line("save", figures[b].save, "plain insert", figures[b].insert);
                line("load", figures[b].load, "plain select", figures[b].select);
                line("sections", figures[b].sections, "plain select", figures[b].select);
            }
            // Each further backend's save is set against the first backend's.
            for (qsizetype b = 1; b < backends.size(); ++b)
                std::printf("save on %s: x%.2f wall of %s's save (x%.2f cpu)\n", qPrintable(backends[b]),
                            Median(figures[b].save.wall) / Median(figures[0].save.wall), qPrintable(backends[0]),
                            Median(figures[b].save.cpu) / Median(figures[0].save.cpu));
        }
    } catch (const VeltraError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        status = 1;
    }
    // Each drop has its own try, so a failing drop leaves the others to run and does not change
    // the exit status.
    for (const QString& database : pgDatabases) {
        try {
            DropBackend(database);
        } catch (const VeltraError& e) {
            std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        }
    }
    Settings::SetFile({});
    return status;
}
