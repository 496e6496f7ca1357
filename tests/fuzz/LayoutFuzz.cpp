// Feeds arbitrary bytes to the layout file reader, from seeds that include real stored pages
// (their global analysis is where damaged blocks reach). A page it accepts must write a file
// that reads back as accepted (or be refused by the writer with its error, for a label or
// text the file cannot carry).
#include "FuzzSupport.h"
#include "layout/model/Layout.h"
#include "layout/stored/LayoutFiles.h"
#include "platform/Errors.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    CLayout layout;
    if (ReadLayFile(layout, fuzz::ScratchFile("page.lay", bytes)) != 1) return 0;
    QByteArray written;
    try {
        written = FormatLayoutFile(layout, 1);
    } catch (const FileError&) {
        return 0;
    }
    CLayout again;
    fuzz::Require(ReadLayFile(again, fuzz::ScratchFile("again.lay", written)) == 1, "a written page reads back");
    return 0;
}
