// The help window: the help book's contents and a search beside the page being read, with
// back, forward and contents buttons. One window for the run, owned by the main window and
// kept open beside it.
#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <QWidget>

class QLineEdit;
class QListWidget;
class QTabWidget;
class QTextBrowser;
class QTreeWidget;

class CHelpWindow : public QWidget {
    Q_OBJECT
public:
    explicit CHelpWindow(QWidget* parent = nullptr);

    // Shows and raises the window at a topic ("page.html" or "page.html#section").
    void ShowTopic(const QString& topic);
    // Shows the opening page with the Contents tab in front.
    void ShowContents();
    // Runs a search as the Search tab does, with the Search tab in front; the titles of the
    // pages found, best first.
    QStringList Search(const QString& text);
    // Opens the page of a row of the search results, at the first word searched for.
    void OpenSearchResult(int row);
    // The topic on screen ("page.html#section"), empty before any.
    QString CurrentTopic() const;

private:
    // Within the screen, over the window it helps with, the first time it shows.
    void FitOnScreen();
    void FillContents();
    void RunSearch();

    QTabWidget* m_tabs;
    QTreeWidget* m_contents;
    QLineEdit* m_query;
    QListWidget* m_results;
    QTextBrowser* m_browser;
    QStringList m_resultFiles;
    QString m_searchedWord;
};
