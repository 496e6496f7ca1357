// The application object's three small dialogs: the splash shown at start-up, the login
// and the About box.
#pragma once

#include <QDialog>
#include <QString>

class QLineEdit;

// A borderless picture with the laboratory's names; a click on it closes it.
class CSplashDlg : public QDialog {
    Q_OBJECT
public:
    explicit CSplashDlg(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// One login and password; OK refuses empty fields with a message and stays open.
class CLoginDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "136";
    static constexpr char kIdLogin[] = "1032";
    static constexpr char kIdPassword[] = "1021";
    explicit CLoginDlg(QWidget* parent = nullptr);
    QString GetLogin() const { return m_login; }
    QString GetPassword() const { return m_password; }

public slots:
    void accept() override;

private:
    QLineEdit* m_loginEdit;
    QLineEdit* m_passwordEdit;
    QString m_login;
    QString m_password;
};

class CAboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit CAboutDlg(QWidget* parent = nullptr);
};

// The program's icon, drawn once.
class QIcon;
QIcon ProgramIcon();
