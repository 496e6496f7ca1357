// Feeds arbitrary bytes to the reader of multipage document lists (".mpd") and checks each
// page name read the way Import Layout does before it builds a path from it.
#include "FuzzSupport.h"
#include "platform/Paths.h"
#include "store/LayoutExport.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzz::Initialize(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    for (const QString& name : ParseMultipageList(bytes)) {
        fuzz::Require(!name.isEmpty() && !name.contains(QLatin1Char('\n')), "one page name per line");
        if (Paths::IsValidNamePart(name, false)) {
            fuzz::Require(!name.contains(QLatin1Char('/')) && name != QLatin1String(".."), "a valid name stays put");
            fuzz::Require(Paths::IsStrictlyInsideUsersDir(Paths::UserDir(name)), "a valid name stays inside");
        }
    }
    return 0;
}
