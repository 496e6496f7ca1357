// Feeds arbitrary bytes as a correction file (".op") to a small page with two columns of
// two sections each, and replays every operation read the way an import does; the same
// lines also go through the reading of recogniser answers.
#include "FuzzSupport.h"
#include "layout/CorrectionText.h"
#include "layout/Layout.h"
#include "layout/LayoutFiles.h"

namespace {

// Four basic blocks in a 2 x 2 grid with one line each, so that the page has columns and
// sections to split and group.
const QByteArray kPage = "#header\r\n\r\nfileName page.tif\r\nimageLenght 800\r\nimageWidth 800\r\n"
                         "resolution 300\r\npage 1\r\nframeLevel 1\r\nblock 4\r\n"
                         " 0 40 40 120 360 1\r\n()\r\n<<<\r\n>>>\r\n"
                         " 1 40 440 120 760 1\r\n()\r\n<<<\r\n>>>\r\n"
                         " 2 440 40 520 360 1\r\n()\r\n<<<\r\n>>>\r\n"
                         " 3 440 440 520 760 1\r\n()\r\n<<<\r\n>>>\r\n";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const QString page = fuzz::ScratchFile("page.lay", kPage);
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CLayout layout;
    if (ReadLayFile(layout, page) != 1) std::abort();
    ReadOpFile(layout, fuzz::ScratchFile("page.op", bytes));
    const QStringList operations = layout.GetCorrections();
    if (operations.size() > 64) return 0;  // a replay per operation: keep each run short
    for (const QString& operation : operations) {
        (void)ReadGroupNames(operation);
        (void)IsCorrectionAreaName(ReadSplitName(operation));
        if (layout.CanApplyCorrection(operation))
            layout.ApplyCorrection(0, operation, layout.GetRegionRows(), layout.GetRegionCols());
    }
    return 0;
}
