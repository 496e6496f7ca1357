// The two stop-word dialogs of the user administration: 214 edits a user's list of stop
// words, 215 asks for one word.
#pragma once

#include <QDialog>
#include <QStringList>
#include <optional>

class QLineEdit;
class QListWidget;
class QPushButton;

// The "StopWord" dialog: one word of at most 20 characters, taken as typed.
class CStopWordDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "215";
    static constexpr char kIdWord[] = "1165";
    explicit CStopWordDlg(QWidget* parent = nullptr);
    QString Word() const;
    void SetWord(const QString& word);

public slots:
    // Refuses an empty word ("Please enter a StopWord") and stays open.
    void accept() override;

private:
    QLineEdit* m_word;
};

// The "Veltra++ User's StopWords" dialog: the stored words of a login, edited in a sorted
// list; after OK the caller reads Words(). The words are read when the dialog is made; a
// database error is shown then, and the dialog closes with Cancel as soon as it shows.
class CUserStopWordsDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "214";
    static constexpr char kIdLogin[] = "1032";
    static constexpr char kIdWords[] = "1164";
    static constexpr char kIdAdd[] = "1161";
    static constexpr char kIdRemove[] = "1162";
    explicit CUserStopWordsDlg(const QString& login, QWidget* parent = nullptr);

    QString Login() const { return m_login; }
    const QStringList& Words() const { return m_words; }
    // Whether the stored words could be read.
    bool IsLoaded() const { return m_loaded; }

    void OnAddStopWord();
    void OnRemoveStopWord();

protected:
    void showEvent(QShowEvent* event) override;
    // Runs the stop-word dialog; nothing when it is cancelled.
    virtual std::optional<QString> AskWord();

private:
    QString m_login;
    QStringList m_words;
    bool m_loaded = false;
    QLineEdit* m_loginEdit;
    QListWidget* m_list;
    QPushButton* m_remove;
};
