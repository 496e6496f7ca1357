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

    tabs_ = new QTabWidget(this);
    contents_ = new QTreeWidget(tabs_);
    contents_->setObjectName(QStringLiteral("Contents"));
    contents_->setHeaderHidden(true);
    tabs_->addTab(contents_, QStringLiteral("Contents"));

    auto* search = new QWidget(tabs_);
    search->setObjectName(QStringLiteral("Search"));
    query_ = new QLineEdit(search);
    query_->setObjectName(QStringLiteral("SearchText"));
    query_->setPlaceholderText(QStringLiteral("Words to find"));
    auto* find = new QPushButton(QStringLiteral("&Search"), search);
    find->setObjectName(QStringLiteral("SearchButton"));
    results_ = new QListWidget(search);
    results_->setObjectName(QStringLiteral("SearchResults"));
    auto* searchLayout = new QVBoxLayout(search);
    auto* queryRow = new QHBoxLayout;
    queryRow->addWidget(query_);
    queryRow->addWidget(find);
    searchLayout->addLayout(queryRow);
    searchLayout->addWidget(results_);
    tabs_->addTab(search, QStringLiteral("Search"));

    browser_ = new QTextBrowser(this);
    browser_->setObjectName(QStringLiteral("HelpBrowser"));
    browser_->setOpenExternalLinks(false);
    browser_->setOpenLinks(true);

    auto* back = NavigationButton(this, QStringLiteral("Back"), QStyle::SP_ArrowBack, "Back");
    auto* forward = NavigationButton(this, QStringLiteral("Forward"), QStyle::SP_ArrowForward, "Forward");
    auto* home = NavigationButton(this, QStringLiteral("Contents"), QStyle::SP_DirHomeIcon, "Home");
    back->setEnabled(false);
    forward->setEnabled(false);
    connect(back, &QToolButton::clicked, browser_, &QTextBrowser::backward);
    connect(forward, &QToolButton::clicked, browser_, &QTextBrowser::forward);
    connect(home, &QToolButton::clicked, this, [this] { ShowTopic(CHelpBook::ContentsTopic()); });
    connect(browser_, &QTextBrowser::backwardAvailable, back, &QToolButton::setEnabled);
    connect(browser_, &QTextBrowser::forwardAvailable, forward, &QToolButton::setEnabled);

    auto* reading = new QWidget(this);
    auto* readingLayout = new QVBoxLayout(reading);
    readingLayout->setContentsMargins(0, 0, 0, 0);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(back);
    buttons->addWidget(forward);
    buttons->addWidget(home);
    buttons->addStretch();
    readingLayout->addLayout(buttons);
    readingLayout->addWidget(browser_);

    auto* splitter = new QSplitter(this);
    splitter->addWidget(tabs_);
    splitter->addWidget(reading);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({260, 640});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(splitter);

    FillContents();
    connect(contents_, &QTreeWidget::itemActivated, this,
            [this](QTreeWidgetItem* item) { ShowTopic(item->data(0, Qt::UserRole).toString()); });
    connect(contents_, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { ShowTopic(item->data(0, Qt::UserRole).toString()); });
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int tab) {
        if (tab == 1) query_->setFocus();
    });
    connect(query_, &QLineEdit::returnPressed, this, &CHelpWindow::RunSearch);
    connect(find, &QPushButton::clicked, this, &CHelpWindow::RunSearch);
    connect(results_, &QListWidget::itemActivated, this,
            [this](QListWidgetItem* item) { OpenSearchResult(results_->row(item)); });
    connect(results_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { OpenSearchResult(results_->row(item)); });
}

void CHelpWindow::FillContents()
{
    for (const HelpPage& page : CHelpBook::Instance().Pages()) {
        auto* item = new QTreeWidgetItem(contents_, {page.title});
        item->setData(0, Qt::UserRole, page.file);
        for (const HelpSection& section : page.sections) {
            auto* child = new QTreeWidgetItem(item, {section.title});
            child->setData(0, Qt::UserRole, page.file + QLatin1Char('#') + section.anchor);
        }
    }
    contents_->expandToDepth(0);
}

void CHelpWindow::ShowTopic(const QString& topic)
{
    const QUrl url = CHelpBook::Url(topic);
    if (browser_->source() == url)
        browser_->scrollToAnchor(url.fragment());
    else
        browser_->setSource(url);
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
    resize(std::min(width(), room.width()), std::min(height(), room.height()));
    QRect placed(QPoint(0, 0), size());
    placed.moveCenter(parentWidget() ? parentWidget()->frameGeometry().center() : room.center());
    placed.moveLeft(std::clamp(placed.left(), room.left(), room.right() - placed.width()));
    placed.moveTop(std::clamp(placed.top(), room.top(), room.bottom() - placed.height()));
    move(placed.topLeft());
}

void CHelpWindow::ShowContents()
{
    tabs_->setCurrentIndex(0);
    ShowTopic(CHelpBook::ContentsTopic());
}

QStringList CHelpWindow::Search(const QString& text)
{
    tabs_->setCurrentIndex(1);
    query_->setText(text);
    RunSearch();
    QStringList titles;
    for (int row = 0; row < resultFiles_.size(); ++row) titles.append(results_->item(row)->text());
    return titles;
}

void CHelpWindow::RunSearch()
{
    results_->clear();
    resultFiles_.clear();
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}]+"));
    const QStringList words = query_->text().split(separators, Qt::SkipEmptyParts);
    searchedWord_ = words.isEmpty() ? QString() : words.first();
    const QList<const HelpPage*> pages = CHelpBook::Instance().Search(query_->text());
    for (const HelpPage* page : pages) {
        results_->addItem(page->title);
        resultFiles_.append(page->file);
    }
    if (pages.isEmpty() && !words.isEmpty()) {
        // Said in the list itself, so the search never looks as if it had not run.
        auto* none = new QListWidgetItem(QStringLiteral("No page holds all these words."), results_);
        none->setFlags(Qt::NoItemFlags);
    }
}

void CHelpWindow::OpenSearchResult(int row)
{
    if (row < 0 || row >= resultFiles_.size()) return;
    ShowTopic(resultFiles_[row]);
    if (!searchedWord_.isEmpty()) {
        browser_->moveCursor(QTextCursor::Start);
        browser_->find(searchedWord_);
    }
}

QString CHelpWindow::CurrentTopic() const
{
    return CHelpBook::Topic(browser_->source());
}
