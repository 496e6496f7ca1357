// The decoders and encoders behind Image. Each returns "" on success or the reason of
// its failure; a decoder that fails may leave `out` half filled (Image empties it).
#pragma once

#include "platform/Image.h"

namespace ImageCodecs {

QString DecodeTiff(const QByteArray& bytes, Image& out);
QString DecodePng(const QByteArray& bytes, Image& out);
QString DecodeJpeg(const QByteArray& bytes, Image& out);
QString DecodePcx(const QByteArray& bytes, Image& out);
// BMP, GIF, ICO, TGA and WBMP through Qt's image readers.
QString DecodeWithQt(const QByteArray& bytes, ImageFormat format, Image& out);

QString EncodeTiff(const Image& image, QByteArray& out);
QString EncodeJpeg(const Image& image, QByteArray& out);

// A resolution in dots per inch from a value and a unit (1 inch, 2 centimetre), rounded.
int ToDpi(double value, int unit);

}  // namespace ImageCodecs
