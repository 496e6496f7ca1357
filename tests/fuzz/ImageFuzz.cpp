// Feeds arbitrary bytes to the decoders of the imaging layer: the first byte picks the
// format, the rest is the file. A picture that decodes also goes through the
// conversions the page image applies to it.
#include "platform/Image.h"

#include <QCoreApplication>

namespace {

void DiscardMessage(QtMsgType, const QMessageLogContext&, const QString&) {}

constexpr ImageFormat kFormats[] = {ImageFormat::Tiff, ImageFormat::Png, ImageFormat::Jpeg, ImageFormat::Pcx,
                                    ImageFormat::Bmp,  ImageFormat::Gif, ImageFormat::Ico,  ImageFormat::Tga,
                                    ImageFormat::Wbmp, ImageFormat::Wmf};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qInstallMessageHandler(DiscardMessage);
    static QCoreApplication app(*argc, *argv);  // Qt's image plugins are found through it
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) return 0;
    const ImageFormat format = kFormats[data[0] % std::size(kFormats)];
    Image image;
    if (!image.Decode(QByteArray(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1)), format)) return 0;
    if (std::int64_t(image.GetWidth()) * image.GetHeight() > (1 << 22)) return 0;
    image.ThresholdToOneBit();
    image.Flip();
    Image crop;
    image.Crop(1, 1, image.GetWidth() - 1, image.GetHeight() - 1, crop);
    image.Encode(ImageFormat::Tiff);
    return 0;
}
