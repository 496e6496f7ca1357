// Training and held-out files for the learner benchmark, written with the workbench's own
// page descriptions (the texts the example writers put in training files): seeded random
// pages of two kinds of document that use the same blocks, in two columns of paragraphs,
// short notes, and pictures with a caption.
//
//   classif-train.dat, classif-test.dat  class report (the caption under its picture) or
//                                        catalog (the caption over it): only the relation
//                                        between two areas tells them apart
//   under-train.dat, under-test.dat      report pages with the labels title (the wide block
//                                        on top: a matter of position and size) and caption
//                                        (the short text under a picture: a relation)
//
// Usage: bench_learner_data OUT_FOLDER [TRAIN_PAGES] [TEST_PAGES] [SEED]
#include "layout/model/Layout.h"
#include "relational/PageDescription.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <cstdio>
#include <memory>
#include <random>

namespace {

struct Generator {
    std::mt19937 random;
    int Between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }
};

void Add(CLayout& layout, const Rect& r, int type, const QString& label)
{
    const int index = layout.GetBlockCount(kLevelFrame2);
    auto block = std::make_unique<CBlock>(index, r.left, r.top, r.right, r.bottom, type);
    block->SetLabels({label});
    layout.SetBlock(kLevelFrame2, index, std::move(block));
    layout.SetBlockCount(kLevelFrame2, index + 1);
}

// A page of 600 by 850 layout units: a title across the top, then two columns each filled
// from the top with paragraphs, short notes after paragraphs, and pictures between two
// paragraphs with their caption under (report) or over them (catalog). A note and a caption
// look alike; only the picture next to a caption tells it.
std::unique_ptr<CLayout> MakePage(Generator& g, const QString& documentClass, bool captionUnder)
{
    auto layout = std::make_unique<CLayout>();
    layout->SetDocumentClass(documentClass);
    layout->SetImageLength(3400);
    layout->SetImageWidth(2400);
    Add(*layout, {20, 15, 580, 15 + g.Between(30, 50)}, kBlockText, QStringLiteral("title"));
    for (int column = 0; column < 2; ++column) {
        const int left = column == 0 ? 20 : 310;
        const int right = column == 0 ? 290 : 580;
        int y = 90;
        const auto paragraph = [&] {
            const int h = g.Between(40, 120);
            Add(*layout, {left, y, right, y + h}, kBlockText, QStringLiteral("undefined"));
            y += h + g.Between(10, 14);
        };
        const auto shortText = [&](const QString& label, int gap) {
            const int h = g.Between(12, 24);
            Add(*layout, {left + g.Between(0, 60), y, right - g.Between(0, 60), y + h}, kBlockText, label);
            y += h + gap;
        };
        paragraph();
        while (y < 700) {
            const int kind = g.Between(0, 3);
            if (kind <= 1) {
                paragraph();
            } else if (kind == 2) {
                shortText(QStringLiteral("undefined"), g.Between(10, 14));
                paragraph();
            } else {
                const int h = g.Between(70, 130);
                if (!captionUnder) shortText(QStringLiteral("undefined"), 4);
                Add(*layout, {left, y, right, y + h}, kBlockImage, QStringLiteral("undefined"));
                y += h + 4;
                if (captionUnder)
                    shortText(QStringLiteral("caption"), g.Between(10, 14));
                else
                    y += g.Between(6, 10);
                paragraph();
            }
        }
    }
    return layout;
}

bool WriteFile(const QString& path, const QString& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    QString crlf = text;
    crlf.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return file.write(crlf.toUtf8()) >= 0;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fputs("usage: bench_learner_data OUT_FOLDER [TRAIN_PAGES] [TEST_PAGES] [SEED]\n", stderr);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const int trainPages = argc > 2 ? std::atoi(argv[2]) : 30;
    const int testPages = argc > 3 ? std::atoi(argv[3]) : 30;
    Generator g{std::mt19937(argc > 4 ? unsigned(std::atoi(argv[4])) : 7u)};
    QDir().mkpath(out);

    const QStringList classes{QStringLiteral("report"), QStringLiteral("catalog")};
    const QStringList labels{QStringLiteral("title"), QStringLiteral("caption")};
    for (const bool test : {false, true}) {
        const int pages = test ? testPages : trainPages;
        QString classif =
            PageDescription::TrainingHeader(LearningTask::Classification(), ClassLabelName::FromStore(classes));
        QString under = PageDescription::TrainingHeader(LearningTask::Understanding(), ClassLabelName::FromStore(labels));
        for (int i = 0; i < pages; ++i) {
            const bool report = i % 2 == 0;
            auto page = MakePage(g, report ? classes[0] : classes[1], report);
            PageDescription::PageObject object;
            object.name = QStringLiteral("%1%2").arg(report ? "report" : "catalog").arg(i);
            object.task = &LearningTask::Classification();
            object.documentClass = ClassLabelName::FromStoreIfAny(page->GetDocumentClass());
            object.pageNumber = 1;
            object.pageCount = 1;
            classif += PageDescription::ObjectText(*page, object);

            auto labelled = MakePage(g, classes[0], true);
            object.name = QStringLiteral("page%1").arg(i);
            object.task = &LearningTask::Understanding();
            object.documentClass = ClassLabelName::FromStore(classes[0]);
            object.classLabels = ClassLabelName::FromStore(labels);
            under += PageDescription::ObjectText(*labelled, object);
        }
        const QString suffix = test ? QStringLiteral("-test.dat") : QStringLiteral("-train.dat");
        if (!WriteFile(out + QStringLiteral("/classif") + suffix, classif) ||
            !WriteFile(out + QStringLiteral("/under") + suffix, under)) {
            std::fprintf(stderr, "cannot write into %s\n", qPrintable(out));
            return 1;
        }
    }
    return 0;
}
