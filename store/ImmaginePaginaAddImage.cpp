// CImmaginePaginaSet::AddImage, beside the page image it loads and saves.
#include "store/DocumentRecords.h"

#include "layout/image/PageImage.h"

#include <QFile>
#include <QFileInfo>

namespace {

const QString kUrlFilter = QStringLiteral("URLIMGTIFF=?");

// Whether both paths name one existing file (a copy onto itself would rewrite it in place).
bool SameFile(const QString& a, const QString& b)
{
    const QFileInfo first(a), second(b);
    return first.exists() && second.exists() && first.canonicalFilePath() == second.canonicalFilePath();
}

}  // namespace

bool CImmaginePaginaSet::AddImage(const QString& sourcePath, int16_t width, int16_t height, int16_t resolution,
                                  const QString& format, const QString& url, Problems* problems)
{
    if (Count(kUrlFilter, {url}) > 0) return true;  // an existing row is never changed here

    const QStringList columns{QStringLiteral("URLIMGTIFF"), QStringLiteral("RISOLUZIONEIMG"),
                              QStringLiteral("LUNGHIMG"), QStringLiteral("LARGHIMG"), QStringLiteral("FORMATOIMG")};
    QFile source(sourcePath);
    if (source.open(QIODevice::ReadOnly)) {
        source.close();
        CPageImage image;
        Status done = image.Load(sourcePath);
        if (done && !url.isEmpty() && !SameFile(sourcePath, url)) done = image.SaveTiff(url);
        if (!done) {
            if (problems) problems->push_back(done.problem());
            return false;
        }
        InsertWhenAbsent(kUrlFilter, {url}, columns,
                         {url, static_cast<int16_t>(image.GetResolution()), static_cast<int16_t>(image.GetHeight()),
                          static_cast<int16_t>(image.GetWidth()), FormatOf(sourcePath)});
        return true;
    }
    // No file to read (an imported layout whose image is missing): record what the caller knows.
    if (width == 0 || height == 0 || resolution == 0 || format.isEmpty()) return false;
    InsertWhenAbsent(kUrlFilter, {url}, columns, {url, resolution, height, width, format});
    return true;
}
