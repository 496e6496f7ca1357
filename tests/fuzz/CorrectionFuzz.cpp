// Feeds arbitrary bytes as a page's layout file and correction file, read and replayed the
// way an import does: the bytes up to a line "#corrections" are the layout file (".lay") and
// the rest its correction file (".op"); bytes without that line are the correction file of a
// small page with two columns of two sections each. The same lines also go through the
// reading of recogniser answers.
#include "FuzzSupport.h"
#include "layout/model/CorrectionText.h"
#include "layout/model/Layout.h"
#include "layout/stored/LayoutFiles.h"

namespace {

// Four basic blocks in a 2 x 2 grid with one line each, so that the page has columns and
// sections to split and group.
const QByteArray kPage = "#header\r\n\r\nfileName page.tif\r\nimageLenght 800\r\nimageWidth 800\r\n"
                         "resolution 300\r\npage 1\r\nframeLevel 1\r\nblock 4\r\n"
                         " 0 40 40 120 360 1\r\n()\r\n<<<\r\n>>>\r\n"
                         " 1 40 440 120 760 1\r\n()\r\n<<<\r\n>>>\r\n"
                         " 2 440 40 520 360 1\r\n()\r\n<<<\r\n>>>\r\n"
                         " 3 440 440 520 760 1\r\n()\r\n<<<\r\n>>>\r\n";

const QByteArray kCorrections = "\n#corrections\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString smallPage = fuzz::ScratchFile("small.lay", kPage);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const qsizetype split = bytes.indexOf(kCorrections);
    CLayout layout;
    if (split < 0) {
        if (ReadLayFile(layout, smallPage) != 1) std::abort();
    } else if (ReadLayFile(layout, fuzz::ScratchFile("page.lay", bytes.left(split + 1))) != 1) {
        return 0;
    }
    const QByteArray corrections = split < 0 ? bytes : bytes.mid(split + kCorrections.size());
    if (ReadOpFile(layout, fuzz::ScratchFile("page.op", corrections)) != 1) {
        fuzz::Require(layout.GetCorrections().isEmpty(), "a refused correction file adds no operation");
        return 0;
    }
    const QStringList operations = layout.GetCorrections();
    if (operations.size() > 64) return 0;  // a replay per operation: keep each run short
    for (const QString& operation : operations) {
        (void)ReadGroupNames(operation);
        (void)IsCorrectionAreaName(ReadSplitName(operation));
        // Replayed as an import replays them, whether they apply or not.
        (void)layout.CanApplyCorrection(operation);
        layout.ApplyCorrection(0, operation, layout.GetRegionRows(), layout.GetRegionCols());
    }
    return 0;
}
