// The two document choosers: 229 lists every document of the listed users with its owner
// (an administrator's Open Document); 226 lists one user's documents and answers the
// chosen one's page images in page order (Open Document, Export Layout, learning tasks).
#pragma once

#include "platform/ClassLabelName.h"
#include "platform/Progress.h"

#include <QDialog>
#include <QStringList>
#include <optional>

class QListWidget;
class QTreeWidget;

// The "Select User's Document" dialog.
class CSelectUserDocumentDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "229";
    static constexpr char kIdDocuments[] = "1205";
    // Lists every ordinary user's documents and those of the logged-in login.
    explicit CSelectUserDocumentDlg(const QString& currentLogin, QWidget* parent = nullptr);

    // After OK.
    QString GetDocumentName() const { return m_documentName; }
    QString GetUserLogin() const { return m_userLogin; }

public slots:
    // Without a selection: "Select the document to open", and the dialog stays open.
    void accept() override;

private:
    QString m_documentName;
    QString m_userLogin;
    QTreeWidget* m_list;
};

// The "Open Document" dialog.
class COpenDocumentDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "226";
    static constexpr char kIdDocuments[] = "1196";
    // Lists the documents of `login`; with `documentClass`, only those classified as it.
    explicit COpenDocumentDlg(const QString& login, QWidget* parent = nullptr,
                              const std::optional<ClassLabelName>& documentClass = std::nullopt);

    // After OK; the page images in page order.
    QString GetDocumentName() const { return m_documentName; }
    QStringList GetPageImages() const { return m_pageImages; }

public slots:
    void accept() override;

private:
    QString m_documentName;
    QStringList m_pageImages;
    QString m_userLogin;
    QListWidget* m_list;
};

// Export Layout of the document the user picked: its stored layouts are written to the
// user's document folder, the work run by `longWork`; a Cancel writes no file. Errors are
// shown.
void ExportDocumentLayouts(const QString& login, const QString& documentName, const QStringList& pageImages,
                           const LongWorkRunner& longWork = {});
// Import Layout: asks for a ".lay" or ".mpd" file, proposing `proposed` (a file or a folder;
// empty: the user's document folder), and imports it as a document of the login, the work
// run by `longWork`; a Cancel changes nothing.
void RunImportLayout(const QString& login, const QString& proposed = QString(), const LongWorkRunner& longWork = {});
