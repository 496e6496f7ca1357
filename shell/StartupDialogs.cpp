/*
 * Builds the start-up dialogs and the icon that the login and About boxes show. ProgramIcon paints
 * a small page on a rounded square. The splash paints a gradient and stacked text lines, sized
 * from its own height, and closes on a left-button release. The login dialog runs its own accept,
 * which refuses empty fields and keeps the entered values for GetLogin and GetPassword. The About
 * box is one row of icon, text and OK button.
 */
#include "shell/StartupDialogs.h"

#include "platform/PromptService.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

QIcon ProgramIcon()
{
    // Each call paints the icon afresh on a transparent 32-by-32 pixmap.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(1, 1, 30, 30, 5, 5);
    p.setBrush(Qt::white);
    p.drawRect(8, 5, 16, 22);
    p.setBrush(QColor(0x1f, 0x4e, 0x79));
    // Five bars, at y = 8, 12, 16, 20 and 24; the one at 16 is 8 pixels wide and the others 12.
    for (int y = 8; y < 25; y += 4) p.drawRect(10, y, y == 16 ? 8 : 12, 2);
    return QIcon(pixmap);
}

CSplashDlg::CSplashDlg(QWidget* parent) : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("144"));
    setModal(true);
    // The fixed 285-by-280 size fixes the fonts that paintEvent derives from the height: 280 / 14
    // gives a 20-pixel title, 280 / 19 a 14-pixel body and 280 / 70 a 4-pixel margin.
    setFixedSize(285, 280);
}

void CSplashDlg::paintEvent(QPaintEvent*)
{
    // The wait cursor is pushed here and popped at the end of the method, so the two calls must
    // stay paired on every path.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QPainter p(this);
    const int w = width();
    const int h = height();
    QLinearGradient background(0, 0, 0, h);
    background.setColorAt(0, QColor(0x1f, 0x4e, 0x79));
    background.setColorAt(1, QColor(0x0b, 0x1d, 0x2e));
    p.fillRect(rect(), background);
    p.setPen(Qt::white);

    QFont title(QStringLiteral("Times New Roman"));
    // The std::max keeps the pixel size at 1 or more for a dialog too short to divide.
    title.setPixelSize(std::max(1, h / 14));
    title.setWeight(QFont::Bold);
    QFont body(QStringLiteral("Sans Serif"));
    body.setPixelSize(std::max(1, h / 19));
    body.setWeight(QFont::DemiBold);

    // Each line centred and placed below the one before (the two last from the bottom up), so
    // no font the system falls back to makes them overlap.
    auto line = [&](const QFont& font, const QString& text, int top) {
        const QFontMetrics metrics(font);
        p.setFont(font);
        p.drawText(QPoint((w - metrics.horizontalAdvance(text)) / 2, top + metrics.ascent()), text);
        return top + metrics.lineSpacing();
    };
    int top = h / 70;
    top = line(title, QStringLiteral("KOLPA"), top);
    top = line(body, QStringLiteral("Laboratory of Document"), top);
    line(body, QStringLiteral("Analysis and Learning"), top);
    const int bodySpacing = QFontMetrics(body).lineSpacing();
    // The top of the last line, so that its line spacing ends a margin above the bottom edge: with
    // a height of 280 and a 17-pixel spacing it is 280 - 4 - 17 = 259. The line above it starts
    // one spacing higher.
    const int last = h - h / 70 - bodySpacing;
    line(body, QStringLiteral("Department of Informatics"), last - bodySpacing);
    line(body, QStringLiteral("University"), last);

    p.setFont(title);
    // Centred on the whole dialog rather than stacked with the other lines, so it sits between the
    // top and bottom groups.
    p.drawText(rect(), Qt::AlignCenter, QStringLiteral("Veltra++"));
    QGuiApplication::restoreOverrideCursor();
}

void CSplashDlg::mouseReleaseEvent(QMouseEvent* event)
{
    QDialog::mouseReleaseEvent(event);
    // The base handler runs first; only a left-button release closes the splash, and with
    // Accepted.
    if (event->button() == Qt::LeftButton) accept();
}

CLoginDlg::CLoginDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Veltra++ - User Identification"));
    setWindowIcon(ProgramIcon());

    m_loginEdit = new QLineEdit(this);
    m_loginEdit->setObjectName(QLatin1String(kIdLogin));
    m_passwordEdit = new QLineEdit(this);
    m_passwordEdit->setObjectName(QLatin1String(kIdPassword));
    m_passwordEdit->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Login:"), m_loginEdit);
    form->addRow(QStringLiteral("Password:"), m_passwordEdit);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The buttons get object names so that they can be found by name like the fields.
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("1"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("2"));
    // The accepted signal goes to the overriding accept, so OK always passes through the field
    // checks.
    connect(buttons, &QDialogButtonBox::accepted, this, &CLoginDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &CLoginDlg::reject);

    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(form);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(buttons);
}

void CLoginDlg::accept()
{
    // The login is checked before the password. An empty field shows a message, takes the focus
    // and leaves the dialog open.
    if (m_loginEdit->text().isEmpty()) {
        ShowMessage(QStringLiteral("Please enter a login."), PromptIcon::Stop);
        m_loginEdit->setFocus();
        return;
    }
    // The login is stored before the password is checked, so a refused password still leaves
    // m_login set. Neither field is trimmed, so a text of spaces passes.
    m_login = m_loginEdit->text();
    if (m_passwordEdit->text().isEmpty()) {
        ShowMessage(QStringLiteral("Please enter a password"), PromptIcon::Stop);
        m_passwordEdit->setFocus();
        return;
    }
    m_password = m_passwordEdit->text();
    // The dialog closes with Accepted only when both fields are non-empty.
    QDialog::accept();
}

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("100"));
    setWindowTitle(QStringLiteral("About Veltra++"));
    auto* icon = new QLabel(this);
    icon->setPixmap(ProgramIcon().pixmap(32, 32));
    auto* text = new QLabel(QStringLiteral("Veltra++ Version 1.0\n"
                                           "A workbench for document image analysis\n"
                                           "KOLPA"),
                            this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    ok->setObjectName(QStringLiteral("1"));
    ok->setDefault(true);
    // OK closes the About box with Accepted; the box has no other button.
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    auto* row = new QHBoxLayout;
    row->addWidget(icon, 0, Qt::AlignTop);
    row->addWidget(text, 1);
    row->addWidget(ok, 0, Qt::AlignTop);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(row);
}
