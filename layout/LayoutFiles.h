// The layout file (".lay": page header and every non-empty level's blocks, CR LF line ends)
// and the correction file (".op": one operation per line, LF line ends) of one page.
#pragma once

#include <QByteArray>
#include <QIODevice>
#include <QString>
#include <functional>

class CLayout;

// A reader's question to the user (an OK/Cancel message box with this text): true to go
// on. Readers never ask themselves; the caller supplies the asking. An empty function
// answers "go on".
using AskToContinue = std::function<bool(const QString& question)>;

// The answer of the token and line readers at the end of a layout file.
inline const QString kEndLayout = QStringLiteral("End Layout");

// The layout file's bytes; `pageSet` is the document's page count written on its line. An
// image size of 0 (a layout read without one) is left out. Throws FileError when a label,
// a block text (">>>" at a line end) or a header value could not be read back whole.
QByteArray FormatLayoutFile(const CLayout& layout, int pageSet);

// The next token: blanks, CR and LF skipped; "(" and ")" alone when they come first, else
// the run up to a blank, CR or LF (consumed). "End Layout" once the file has ended.
QString ReadLayoutToken(QIODevice& file);
// A block's text after "<<<": leading CR and LF skipped, then everything up to ">>>" that is
// followed by a line end or the end of the file. "Error" when the file ends first.
QString ReadLayoutText(QIODevice& file);

// The correction file's bytes: each operation followed by LF.
QByteArray FormatOpFile(const CLayout& layout);

// Reads a layout file into the layout, then runs its global analysis. 1 for a well-formed
// page, else 0 (also for a file that cannot be opened). An unknown statement is put to
// `ask` ("PARSER ERROR!\nUnknown Statement: @...@\nTry to continue?"); a refusal ends the
// reading with 0.
int ReadLayFile(CLayout& layout, const QString& path, const AskToContinue& ask = {});
// Writes the layout file whole; `pageSet` is the document's page count. Throws FileError.
void WriteLayFile(const CLayout& layout, const QString& path, int pageSet);
// Writes the correction file when the layout has operations; answers 1. Throws FileError.
int WriteOpFile(const CLayout& layout, const QString& path);
// Appends the file's operations to the layout's; a missing file adds none. Answers 1.
int ReadOpFile(CLayout& layout, const QString& path);
