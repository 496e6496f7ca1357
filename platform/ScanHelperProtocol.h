// What the workbench and its scanner helper (tools/scan, `veltra-scan`) say to each other
// over the helper's standard input and output. The workbench sends one request a line; the
// helper answers each request with one line, except that a scan's page comes later as its
// own message, after "reading" lines that show the device is still delivering:
//
//   (helper starts)        -> "ready" | "fail"
//   "devices"              -> "ok N", then N lines "NAME PRODUCT"
//   "open NAME"            -> "ok" | "fail"
//   "close"                -> "ok"
//   "set CAPABILITY VALUE" -> "ok" | "fail"
//   "scan"                 -> "ok", then "reading" lines and at last the page message
//   "cancel"               -> "ok" once a scan under way has ended (its page message first)
//   "end"                  -> "ok" (ends the device's scan, pages still held included)
//   end of input           -> the helper closes everything and exits
//
// The page message is "page good WIDTH HEIGHT BITS XPPM YPPM BYTES" followed by BYTES raw
// bytes of the image (ScanImage's contract), "page cancelled", or "page failed REASON".
// Names, products and reasons are percent-encoded UTF-8, so they hold no blank.
#pragma once

#include "platform/ScanSource.h"

#include <QByteArray>
#include <QString>
#include <memory>
#include <optional>

namespace ScanHelperProtocol {

QByteArray EncodeText(const QString& text);
QString DecodeText(const QByteArray& text);

// How a scan ended.
enum class PageEnd {
    Good,
    Cancelled,
    Failed
};

struct PageHeader {
    PageEnd end = PageEnd::Failed;
    QString reason;       // Failed: what went wrong, in words
    ScanImage shape;      // Good: every field but the bits
    std::size_t bytes = 0;  // Good: how many bytes of image follow
};

// The header line of a page message, without its line feed.
QByteArray PageLine(PageEnd end, const ScanImage* image = nullptr, const QString& reason = {});
// Nothing when the line is not a page header or announces an image that makes no sense
// (sizes out of range, fewer or more bytes than its rows need).
std::optional<PageHeader> ParsePageLine(const QByteArray& line);

}  // namespace ScanHelperProtocol
