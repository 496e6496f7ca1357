// Training and held-out description files of labelled areas on real book pages, written with
// the workbench's own page descriptions: each ground-truth region of data/structure-gt becomes
// a frame2 block (text or picture) labelled with its role, in layout units (a quarter of a
// pixel at 300 dpi), and the pages of the books named for training go to labels-train.dat,
// the others to labels-test.dat.
// Classes: every book of two pages or more is a class; its pages alternate between
// classes-train.dat and classes-test.dat (first, third, ... page learnt from), so a page's
// class is learnt from other pages of the same book.
//
// Usage: bench_real_label_data GT_FOLDER OUT_FOLDER TRAIN_BOOK...
//   a book is the start of a page's name up to its page number: clauren_mimil_1815
#include "layout/Layout.h"
#include "relational/PageDescription.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QRegularExpression>
#include <QTextStream>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

// The role of a region as a label atom, or empty for regions that are no area to label.
QString LabelOf(const QString& kind)
{
    const QString type = kind.section(QLatin1Char(':'), 1);
    const QString element = kind.section(QLatin1Char(':'), 0, 0);
    if (element == QLatin1String("Image") || element == QLatin1String("Graphic")) return QStringLiteral("picture");
    if (element != QLatin1String("Text")) return QString();
    if (type == QLatin1String("header")) return QStringLiteral("running_head");
    if (type == QLatin1String("page-number")) return QStringLiteral("page_number");
    if (type == QLatin1String("paragraph")) return QStringLiteral("body");
    if (type == QLatin1String("footnote") || type == QLatin1String("footnote-continued")) return QStringLiteral("footnote");
    if (type == QLatin1String("signature-mark")) return QStringLiteral("signature_mark");
    if (type == QLatin1String("caption")) return QStringLiteral("caption");
    if (type == QLatin1String("heading")) return QStringLiteral("heading");
    if (type == QLatin1String("marginalia")) return QStringLiteral("marginal_note");
    return QString();
}

const QStringList kLabels{QStringLiteral("running_head"), QStringLiteral("page_number"),  QStringLiteral("body"),
                          QStringLiteral("footnote"),     QStringLiteral("signature_mark"), QStringLiteral("caption"),
                          QStringLiteral("picture"),      QStringLiteral("heading"),      QStringLiteral("marginal_note")};

std::unique_ptr<CLayout> ReadPage(const QString& zones, int width, int height)
{
    QFile file(zones);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return nullptr;
    auto layout = std::make_unique<CLayout>();
    layout->SetDocumentClass(QStringLiteral("book"));
    layout->SetImageWidth(short(width));
    layout->SetImageLength(short(height));
    QTextStream in(&file);
    while (!in.atEnd()) {
        const QStringList f = in.readLine().split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (f.size() != 5) continue;
        const QString label = LabelOf(f[4]);
        if (label.isEmpty()) continue;
        const int left = f[0].toInt() / 4, top = f[1].toInt() / 4;
        const int right = (f[0].toInt() + f[2].toInt()) / 4, bottom = (f[1].toInt() + f[3].toInt()) / 4;
        const int index = layout->GetBlockCount(kLevelFrame2);
        const int type = label == QLatin1String("picture") ? kBlockImage : kBlockText;
        auto block = std::make_unique<CBlock>(index, left, top, std::max(right, left + 1), std::max(bottom, top + 1), type);
        block->SetLabels({label});
        layout->SetBlock(kLevelFrame2, index, std::move(block));
        layout->SetBlockCount(kLevelFrame2, index + 1);
    }
    return layout;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 4) {
        std::fputs("usage: bench_real_label_data GT_FOLDER OUT_FOLDER TRAIN_BOOK...\n", stderr);
        return 2;
    }
    const QDir gt(QString::fromLocal8Bit(argv[1]));
    const QString out = QString::fromLocal8Bit(argv[2]);
    QStringList trainBooks;
    for (int i = 3; i < argc; ++i) trainBooks << QString::fromLocal8Bit(argv[i]);
    QDir().mkpath(out);

    // Page sizes: the README's table, "| name | ... | WxH |" in its last column.
    QFile readme(gt.filePath(QStringLiteral("README.md")));
    if (!readme.open(QIODevice::ReadOnly | QIODevice::Text)) {
        std::fputs("cannot read the README of the ground truth\n", stderr);
        return 1;
    }
    static const QRegularExpression row(QStringLiteral(R"(^\| (\S+) \|.*\| (\d+)x(\d+) \|$)"));
    QString train = PageDescription::TrainingHeader(LearningTask::Understanding(), kLabels);
    QString test = train;
    int pages[2] = {0, 0};
    struct Page {
        QString name, book;
        int width = 0, height = 0;
    };
    std::vector<Page> all;
    for (const QString& line : QString::fromUtf8(readme.readAll()).split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch m = row.match(line.trimmed());
        if (!m.hasMatch() || !QFile::exists(gt.filePath(m.captured(1) + QStringLiteral(".zones")))) continue;
        const QString name = m.captured(1);
        all.push_back({name, name.section(QLatin1Char('_'), 0, -2), m.captured(2).toInt(), m.captured(3).toInt()});
        auto page = ReadPage(gt.filePath(name + QStringLiteral(".zones")), m.captured(2).toInt(), m.captured(3).toInt());
        if (!page || page->GetBlockCount(kLevelFrame2) == 0) continue;
        bool training = false;
        for (const QString& book : trainBooks) training = training || name.startsWith(book + QLatin1Char('_'));
        PageDescription::PageObject object;
        object.name = name;
        object.task = &LearningTask::Understanding();
        object.documentClass = QStringLiteral("book");
        object.classLabels = kLabels;
        (training ? train : test) += PageDescription::ObjectText(*page, object);
        ++pages[training ? 0 : 1];
    }
    QMap<QString, int> pagesOfBook;
    for (const Page& page : all) ++pagesOfBook[page.book];
    QStringList books;
    for (auto it = pagesOfBook.cbegin(); it != pagesOfBook.cend(); ++it)
        if (it.value() >= 2) books << it.key();
    QString classTrain = PageDescription::TrainingHeader(LearningTask::Classification(), books);
    QString classTest = PageDescription::TestHeader(LearningTask::Classification(), books);
    QMap<QString, int> seen;
    for (const Page& page : all) {
        if (!books.contains(page.book)) continue;
        auto layout = ReadPage(gt.filePath(page.name + QStringLiteral(".zones")), page.width, page.height);
        if (!layout) continue;
        layout->SetDocumentClass(page.book);
        PageDescription::PageObject object;
        object.name = page.name;
        object.task = &LearningTask::Classification();
        object.documentClass = page.book;
        (seen[page.book]++ % 2 == 0 ? classTrain : classTest) += PageDescription::ObjectText(*layout, object);
    }
    for (const auto& [text, file] : {std::pair{train, QStringLiteral("/labels-train.dat")},
                                     std::pair{test, QStringLiteral("/labels-test.dat")},
                                     std::pair{classTrain, QStringLiteral("/classes-train.dat")},
                                     std::pair{classTest, QStringLiteral("/classes-test.dat")}}) {
        QFile f(out + file);
        QString crlf = text;
        crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        if (!f.open(QIODevice::WriteOnly) || f.write(crlf.toUtf8()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(out + file));
            return 1;
        }
    }
    std::printf("%d training pages, %d held-out pages\n", pages[0], pages[1]);
    return 0;
}
