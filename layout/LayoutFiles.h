// The layout file (".lay": page header and every non-empty level's blocks, CR LF line ends)
// and the correction file (".op": one operation per line, LF line ends) of one page.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>

class CLayout;

// The answer of the token and line readers at the end of a layout file.
inline const QString kEndLayout = QStringLiteral("End Layout");

// The layout file's bytes; `pageSet` is the document's page count written on its line.
QByteArray FormatLayoutFile(const CLayout& layout, int pageSet);

// The next token: blanks, CR and LF skipped; "(" and ")" alone when they come first, else
// the run up to a blank, CR or LF (consumed). "End Layout" once the file has ended.
QString ReadLayoutToken(QIODevice& file);
// A block's text after "<<<": leading CR and LF skipped, then everything up to ">>>" that is
// followed by a line end or the end of the file. "Error" when the file ends first.
QString ReadLayoutText(QIODevice& file);

// The correction file's bytes: each operation followed by LF.
QByteArray FormatOpFile(const CLayout& layout);
