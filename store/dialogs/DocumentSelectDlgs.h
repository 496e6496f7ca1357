// The two document choosers: 229 lists every document of the listed users with its owner
// (an administrator's Open Document); 226 lists one user's documents and answers the
// chosen one's page images in page order (Open Document, Export Layout, learning tasks).
#pragma once

#include <QDialog>
#include <QStringList>

class QListWidget;
class QTreeWidget;

// The "Select User's Document" dialog.
class CSelectUserDocumentDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "229";
    static constexpr char kIdDocuments[] = "1205";
    explicit CSelectUserDocumentDlg(QWidget* parent = nullptr);

    // The logged-in login, whose documents are listed beside every ordinary user's.
    void SetCurrentLogin(const QString& login) { m_currentLogin = login; }

    QString m_documentName;  // after OK
    QString m_userLogin;     // after OK

    void OnInitDialog();

public slots:
    // Without a selection: "Select the document to open", and the dialog stays open.
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QString m_currentLogin;
    QTreeWidget* list_;
    bool initialised_ = false;
};

// The "Open Document" dialog.
class COpenDocumentDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "226";
    static constexpr char kIdDocuments[] = "1196";
    explicit COpenDocumentDlg(QWidget* parent = nullptr);

    QString m_documentName;    // after OK
    QStringList m_pageImages;  // after OK, in page order
    QString m_userLogin;       // set by the caller

    void OnInitDialog();

public slots:
    void accept() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QListWidget* list_;
    bool initialised_ = false;
};

// Export Layout of the document the user picked: its stored layouts are written to the
// user's document folder. Errors are shown.
void ExportDocumentLayouts(const QString& login, const QString& documentName, const QStringList& pageImages);
// Import Layout: asks for a ".lay" or ".mpd" file, proposing `proposed` (a file or a folder;
// empty: the user's document folder), and imports it as a document of the login.
void RunImportLayout(const QString& login, const QString& proposed = QString());
