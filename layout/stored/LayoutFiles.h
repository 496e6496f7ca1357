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

// The system's message for a layout or correction file that is refused.
inline const QString kBadLayoutInformation = QStringLiteral("Bad layout information!");

// Where a reader found a file wrong: its line (from 1; 0 for a file that could not be opened)
// and whether the file is a layout cut by a later version of the rules than this program has.
struct FileFault {
    int line = 0;
    bool laterVersion = false;
};

// "Bad layout information!" with the file's name as the user gave it and the line of the
// fault.
QString FileFaultText(const QString& fileName, const FileFault& fault);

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
// page, else 0 (also for a file that cannot be opened), with the fault in `fault`. An unknown
// statement is put to `ask` ("PARSER ERROR!\nUnknown Statement: @...@\nTry to continue?"); a
// refusal ends the reading with 0. A block off the page it belongs to (inside out, negative,
// beyond the image's size or, without one, beyond the largest image) or a mark of region cuts
// that no version of the rules has refuses the file before any analysis runs.
int ReadLayFile(CLayout& layout, const QString& path, const AskToContinue& ask = {}, FileFault* fault = nullptr);
// Writes the layout file whole; `pageSet` is the document's page count. Throws FileError.
void WriteLayFile(const CLayout& layout, const QString& path, int pageSet);
// Writes the correction file when the layout has operations; answers 1. Throws FileError.
int WriteOpFile(const CLayout& layout, const QString& path);
// Appends the file's operations to the layout's, up to the first empty line; a missing file
// adds none. Answers 1, or 0 with the fault in `fault` and nothing added when a line is no
// operation's text or names a region off the layout's page.
int ReadOpFile(CLayout& layout, const QString& path, FileFault* fault = nullptr);
