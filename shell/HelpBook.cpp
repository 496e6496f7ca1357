/*
 * Reads the help pages compiled into the Qt resources under :/help/ and answers lookups and
 * searches over them. The single book is built on the first call to Instance. It reads index.html
 * first, then each page index.html links in a list item, skipping repeats and missing files. Each
 * page's title, anchored h2 sections and plain text are pulled out once with regular expressions;
 * Search only counts words in that stored text, while Html reads raw HTML afresh on every call.
 */
#include "shell/HelpBook.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextDocumentFragment>

#include <algorithm>

// Resources of a static library are registered by name, outside any namespace.
static void InitHelpResource()
{
    Q_INIT_RESOURCE(help);
}

namespace {

const QString kResourceFolder = QStringLiteral(":/help/");

QString PlainText(const QString& html)
{
    // Markup is dropped and runs of whitespace collapse to single spaces, so titles and search
    // text hold no line breaks.
    return QTextDocumentFragment::fromHtml(html).toPlainText().simplified();
}

HelpPage ReadPage(const QString& file)
{
    HelpPage page;
    page.file = file;
    const QString html = CHelpBook::Html(file);
    static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                          QRegularExpression::DotMatchesEverythingOption);
    page.title = PlainText(title.match(html).captured(1));
    // Only headings written exactly as an h2 opening with an empty named anchor become sections;
    // other h2 forms stay out of the contents.
    static const QRegularExpression section(QStringLiteral("<h2><a name=\"([^\"]+)\"></a>(.*?)</h2>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    for (auto it = section.globalMatch(html); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        page.sections.append({match.captured(1), PlainText(match.captured(2))});
    }
    page.text = PlainText(html);
    return page;
}

int CountOccurrences(const QString& text, const QString& word)
{
    int count = 0;
    // Counts matches that do not overlap, ignoring case: "aa" in "aaaa" counts 2.
    for (qsizetype at = text.indexOf(word, 0, Qt::CaseInsensitive); at >= 0;
         at = text.indexOf(word, at + word.size(), Qt::CaseInsensitive))
        ++count;
    return count;
}

}  // namespace

CHelpBook::CHelpBook()
{
    InitHelpResource();
    m_pages.append(ReadPage(ContentsTopic()));
    // The opening page's links to other pages of the book make the contents.
    static const QRegularExpression link(QStringLiteral("<li><a href=\"([a-z-]+\\.html)\">"));
    for (auto it = link.globalMatch(Html(ContentsTopic())); it.hasNext();) {
        const QString file = it.next().captured(1);
        if (!Page(file) && QFile::exists(kResourceFolder + file)) m_pages.append(ReadPage(file));
    }
}

const CHelpBook& CHelpBook::Instance()
{
    static const CHelpBook book;
    return book;
}

const HelpPage* CHelpBook::Page(const QString& file) const
{
    for (const HelpPage& page : m_pages)
        if (page.file == file) return &page;
    return nullptr;
}

QString CHelpBook::Html(const QString& file)
{
    // Registered here as well, so Html works before Instance has built the book.
    InitHelpResource();
    QFile in(kResourceFolder + file);
    // A name with a slash is refused, keeping reads inside the help folder.
    if (file.contains(QLatin1Char('/')) || !in.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(in.readAll());
}

QUrl CHelpBook::Url(const QString& topic)
{
    return QUrl(QStringLiteral("qrc:/help/") + topic);
}

QString CHelpBook::Topic(const QUrl& url)
{
    if (url.scheme() != QLatin1String("qrc") || !url.path().startsWith(QLatin1String("/help/"))) return {};
    // Drops the six characters of "/help/": qrc:/help/menus.html#file gives "menus.html#file".
    QString topic = url.path().mid(6);
    if (url.hasFragment()) topic += QLatin1Char('#') + url.fragment();
    return topic;
}

QList<const HelpPage*> CHelpBook::Search(const QString& query) const
{
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    const QStringList words = query.split(separators, Qt::SkipEmptyParts);
    QList<std::pair<int, const HelpPage*>> found;
    if (words.isEmpty()) return {};
    for (const HelpPage& page : m_pages) {
        const QString text = page.title + QLatin1Char(' ') + page.text;
        int hits = 0;
        for (const QString& word : words) {
            const int count = CountOccurrences(text, word);
            // One missing word makes the page no match at all.
            if (count == 0) {
                hits = 0;
                break;
            }
            hits += count;
        }
        if (hits > 0) found.append({hits, &page});
    }
    // Most hits come first, and the stable sort keeps contents order among ties: scores 5, 2, 5
    // list the first page, then the third, then the second.
    std::stable_sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    QList<const HelpPage*> pages;
    for (const auto& [hits, page] : found) pages.append(page);
    return pages;
}

QString CHelpBook::TopicForViewMode(ViewMode mode)
{
    switch (mode) {
    case ViewMode::Image: return QStringLiteral("views.html#image");
    case ViewMode::Skew: return QStringLiteral("views.html#skew");
    case ViewMode::Layout:
    case ViewMode::LayoutOverImage:
    case ViewMode::ImageInLayoutView: return QStringLiteral("views.html#layout");
    case ViewMode::EditBasicBlocks: return QStringLiteral("views.html#basic-blocks");
    case ViewMode::CorrectGlobalAnalysis: return QStringLiteral("views.html#correct-global");
    }
    return ContentsTopic();
}
