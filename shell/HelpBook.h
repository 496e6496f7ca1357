// The program's help book: a few HTML pages built into the program, their contents (each
// page's title and sections, in the order the opening page lists them) and a search over
// their text. No widgets: the help window shows what this finds.
//
// A topic names a page, optionally with a section: "views.html" or "views.html#skew".
#pragma once

#include "shell/ViewMode.h"

#include <QList>
#include <QString>
#include <QUrl>

struct HelpSection {
    QString anchor;
    QString title;
};

struct HelpPage {
    QString file;  // name within the book, e.g. "menus.html"
    QString title;
    QList<HelpSection> sections;
    QString text;  // the page as plain text, for the search
};

class CHelpBook {
public:
    // The book built into the program, read once.
    static const CHelpBook& Instance();

    // The opening page first, then the pages its contents list, in that order.
    const QList<HelpPage>& Pages() const { return m_pages; }
    // nullptr when the book has no such page.
    const HelpPage* Page(const QString& file) const;
    // The raw HTML of a page; empty when there is none.
    static QString Html(const QString& file);

    static QString ContentsTopic() { return QStringLiteral("index.html"); }
    static QUrl Url(const QString& topic);
    // The topic of a URL of the book ("menus.html#file"); empty for any other URL.
    static QString Topic(const QUrl& url);

    // The pages holding every word of `query` (words are runs of letters and digits,
    // compared without case, also inside longer words: "block" finds "blocks"), most hits
    // first, then in contents order. A query without words finds nothing.
    QList<const HelpPage*> Search(const QString& query) const;

    // The topic that tells about the view of a view mode.
    static QString TopicForViewMode(ViewMode mode);

private:
    CHelpBook();
    QList<HelpPage> m_pages;
};
