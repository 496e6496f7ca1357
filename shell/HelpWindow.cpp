/*
 * Builds a top-level help window over the book from CHelpBook::Instance, with a Contents tree and
 * a Search tab on the left and a browser with Back, Forward and Contents buttons on the right.
 * Each tree item carries its topic in its user data. Each search result row is matched by index in
 * m_resultFiles, so the list and that vector are filled and cleared together. Every way to a page
 * ends in ShowTopic, which loads the page's qrc URL and brings the window forward.
 */
#include "shell/HelpWindow.h"

#include "shell/HelpBook.h"

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QTextBrowser>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <algorithm>

namespace {

QToolButton* NavigationButton(QWidget* parent, const QString& text, QStyle::StandardPixmap icon, const char* name)
{
    auto* button = new QToolButton(parent);
    button->setText(text);
    button->setToolTip(text);
    // The icon comes from the parent's style, so a parent is needed.
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    button->setObjectName(QLatin1String(name));
    return button;
}

}  // namespace

CHelpWindow::CHelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("HelpWindow"));
    setWindowTitle(QStringLiteral("Veltra++ Help"));
    resize(900, 620);

    m_tabs = new QTabWidget(this);
    m_contents = new QTreeWidget(m_tabs);
    m_contents->setObjectName(QStringLiteral("Contents"));
    m_contents->setHeaderHidden(true);
    m_tabs->addTab(m_contents, QStringLiteral("Contents"));

    auto* search = new QWidget(m_tabs);
    search->setObjectName(QStringLiteral("Search"));
    m_query = new QLineEdit(search);
    m_query->setObjectName(QStringLiteral("SearchText"));
    m_query->setPlaceholderText(QStringLiteral("Words to find"));
    auto* find = new QPushButton(QStringLiteral("&Search"), search);
    find->setObjectName(QStringLiteral("SearchButton"));
    m_results = new QListWidget(search);
    m_results->setObjectName(QStringLiteral("SearchResults"));
    auto* searchLayout = new QVBoxLayout(search);
    auto* queryRow = new QHBoxLayout;
    queryRow->addWidget(m_query);
    queryRow->addWidget(find);
    searchLayout->addLayout(queryRow);
    searchLayout->addWidget(m_results);
    m_tabs->addTab(search, QStringLiteral("Search"));

    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    // Links are followed in the browser itself, not handed to the desktop.
    m_browser->setOpenExternalLinks(false);
    m_browser->setOpenLinks(true);

    auto* back = NavigationButton(this, QStringLiteral("Back"), QStyle::SP_ArrowBack, "Back");
    auto* forward = NavigationButton(this, QStringLiteral("Forward"), QStyle::SP_ArrowForward, "Forward");
    auto* home = NavigationButton(this, QStringLiteral("Contents"), QStyle::SP_DirHomeIcon, "Home");
    // Both start disabled; the browser's history signals enable them once there is somewhere to
    // go.
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(home, &QToolButton::clicked, this, [this] { ShowTopic(CHelpBook::ContentsTopic()); });
    connect(m_browser, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);

    auto* reading = new QWidget(this);
    auto* readingLayout = new QVBoxLayout(reading);
    readingLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addWidget(home);
    buttons->addStretch();
    readingLayout->addLayout(buttons);
    readingLayout->addWidget(m_browser);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(m_tabs);
    splitter->addWidget(reading);
    // Extra width on resize goes to the reading side.
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    FillContents();
    connect(m_contents, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { ShowTopic(item->data(0, Qt::UserRole).toString()); });
    // A single click opens the topic as well as activation.
    connect(m_contents, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { ShowTopic(item->data(0, Qt::UserRole).toString()); });
    connect(m_tabs, &QTabWidget::currentChanged, this, [this](int tab) {
        // Tab 1 is the Search tab, the second one added.
        if (tab == 1) m_query->setFocus();
    });
    connect(m_query, &QLineEdit::returnPressed, this, &CHelpWindow::RunSearch);
    connect(find, &QPushButton::clicked, this, &CHelpWindow::RunSearch);
    connect(m_results, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { OpenSearchResult(m_results->row(item)); });
    connect(m_results, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { OpenSearchResult(m_results->row(item)); });
}

void CHelpWindow::FillContents()
{
    for (const HelpPage& page : CHelpBook::Instance().Pages()) {
        auto* item = new QTreeWidgetItem(m_contents, {page.title});
        item->setData(0, Qt::UserRole, page.file);
        for (const HelpSection& section : page.sections) {
            auto* child = new QTreeWidgetItem(item, {section.title});
            // A section's topic is its page and anchor, for example "views.html#skew".
            child->setData(0, Qt::UserRole, page.file + QLatin1Char('#') + section.anchor);
        }
    }
    m_contents->expandToDepth(0);
}

void CHelpWindow::ShowTopic(const QString& topic)
{
    const QUrl url = CHelpBook::Url(topic);
    // When the browser already shows this exact URL it is not set again; only its fragment is
    // scrolled to.
    if (m_browser->source() == url)
        m_browser->scrollToAnchor(url.fragment());
    else
        m_browser->setSource(url);
    // Fitted only when hidden, so a window already shown keeps its place and size.
    if (!isVisible()) FitOnScreen();
    show();
    raise();
    activateWindow();
}

void CHelpWindow::FitOnScreen()
{
    const QScreen* screen = parentWidget() ? parentWidget()->screen() : QGuiApplication::primaryScreen();
    if (!screen) return;
    // Room for the window manager's frame around the window.
    const QRect room = screen->availableGeometry().adjusted(8, 40, -8, -8);
    // Shrinks to the room but never grows.
    resize(std::min(width(), room.width()), std::min(height(), room.height()));
    QRect placed(QPoint(0, 0), size());
    placed.moveCenter(parentWidget() ? parentWidget()->frameGeometry().center() : room.center());
    // Kept inside the room: centred on a parent whose centre x is 100, a 900-wide window would
    // start at -350 and is moved to 8.
    placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() - placed.width()));
    placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() - placed.height()));
    move(placed.topLeft());
}

void CHelpWindow::ShowContents()
{
    m_tabs->setCurrentIndex(0);
    ShowTopic(CHelpBook::ContentsTopic());
}

QStringList CHelpWindow::Search(const QString& text)
{
    m_tabs->setCurrentIndex(1);
    m_query->setText(text);
    RunSearch();
    QStringList titles;
    // Counting to the size of m_resultFiles keeps the "no page" line out of the titles returned.
    for (int row = 0; row < m_resultFiles.size(); ++row) titles.append(m_results->item(row)->text());
    return titles;
}

void CHelpWindow::RunSearch()
{
    m_results->clear();
    m_resultFiles.clear();
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    const QStringList words = m_query->text().split(separators, Qt::SkipEmptyParts);
    // Only the first word is kept, to be found in a page opened from the results.
    m_searchedWord = words.isEmpty() ? QString() : words.first();
    const QList<const HelpPage*> pages = CHelpBook::Instance().Search(m_query->text());
    for (const HelpPage* page : pages) {
        m_results->addItem(page->title);
        m_resultFiles.append(page->file);
    }
    // An empty query leaves the list empty instead.
    if (pages.isEmpty() && !words.isEmpty()) {
        // Said in the list itself, so the search never looks as if it had not run.
        auto* none = new QListWidgetItem(QStringLiteral("No page holds all these words."), m_results);
        // Not selectable; its row lies past m_resultFiles, so OpenSearchResult ignores it anyway.
        none->setFlags(Qt::NoItemFlags);
    }
}

void CHelpWindow::OpenSearchResult(int row)
{
    if (row < 0 || row >= m_resultFiles.size()) return;
    ShowTopic(m_resultFiles[row]);
    if (!m_searchedWord.isEmpty()) {
        // Starting from the top, find selects the word's first occurrence, without regard to case.
        m_browser->moveCursor(QTextCursor::Start);
        m_browser->find(m_searchedWord);
    }
}

QString CHelpWindow::CurrentTopic() const
{
    // Empty while the browser shows a URL outside the book.
    return CHelpBook::Topic(m_browser->source());
}
