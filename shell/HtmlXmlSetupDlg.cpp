/*
 * A dialog that edits the rendering settings and the CSS text for a document class. The
 * constructor builds every control and fills it from a copy of the given HtmlXmlSetup. The Load,
 * Save and skeleton buttons change only the CSS editor or a file on disk. accept() is the only
 * place that writes back to m_settings and m_cssText, and it does so only after every number
 * parses and lies in its range, so Cancel leaves the given values. The font chooser and the label
 * source are replaceable function objects, which lets a caller substitute its own before a button
 * is pressed.
 */
#include "shell/HtmlXmlSetupDlg.h"

#include "platform/Errors.h"
#include "platform/Paths.h"
#include "platform/PromptService.h"
#include "platform/TextFile.h"
#include "platform/dialogs/DataExchange.h"
#include "platform/dialogs/OkCancel.h"
#include "store/UserManager.h"

#include <QCheckBox>
#include <QFontDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {

// A Qt file-dialog filter in "description(patterns);;description(patterns)" form, used by both the
// open prompt and the save prompt.
const QString kCssFilter = QStringLiteral("Cascade Style Sheet files(*.css);;All files(*.*)");

// Returns nothing when the font dialog is cancelled, because the ok flag, not the font, tells a
// cancel from a choice. This is the default for m_chooseFont until SetFontChooser replaces it.
std::optional<QFont> AskFont(const QFont& initial)
{
    bool ok = false;
    const QFont font = QFontDialog::getFont(&ok, initial, nullptr, QString(), QFontDialog::FontDialogOptions());
    if (!ok) return std::nullopt;
    return font;
}

}  // namespace

// The font chooser starts as the real font dialog and the label source as the user manager's
// lookup. SetFontChooser and SetLabelSource can replace either one after construction.
CHtmlXmlSetupDlg::CHtmlXmlSetupDlg(const HtmlXmlSetup& setup, QWidget* parent)
    : QDialog(parent),
      m_settings(setup.settings),
      m_cssText(setup.cssText),
      m_documentClass(setup.documentClass),
      m_userLogin(setup.userLogin),
      m_chooseFont(AskFont),
      m_labels(CUserManager::LabelsOfClass)
{
    setObjectName(QLatin1String(kIdDialog));
    setWindowTitle(QStringLiteral("Html/Xml Generator Setup"));

    auto* cssGroup = new QGroupBox(QStringLiteral("Cascade Style Sheet"), this);
    m_css = new QPlainTextEdit(cssGroup);
    m_css->setObjectName(QLatin1String(kIdCss));
    m_css->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* load = new QPushButton(QStringLiteral("Load CSS"), cssGroup);
    load->setObjectName(QLatin1String(kIdLoadCss));
    auto* save = new QPushButton(QStringLiteral("Save CSS"), cssGroup);
    save->setObjectName(QLatin1String(kIdSaveCss));
    auto* skeleton = new QPushButton(QStringLiteral("Generate css skeleton"), cssGroup);
    skeleton->setObjectName(QLatin1String(kIdSkeleton));
    auto* cssButtons = new QHBoxLayout;
    cssButtons->addWidget(load);
    cssButtons->addWidget(save);
    cssButtons->addWidget(skeleton);
    auto* cssLayout = new QVBoxLayout(cssGroup);
    cssLayout->addWidget(m_css);
    cssLayout->addLayout(cssButtons);

    auto* marginsGroup = new QGroupBox(QStringLiteral("Margins"), this);
    m_userMargins = new QCheckBox(QStringLiteral("User Margins"), marginsGroup);
    m_userMargins->setObjectName(QLatin1String(kIdUserMargins));
    // AddNumber parents each edit to the dialog. QFormLayout::addRow then moves it into the group
    // box that owns the layout.
    m_left = AddNumber(kIdLeft, true);
    m_right = AddNumber(kIdRight, true);
    m_top = AddNumber(kIdTop, true);
    auto* margins = new QFormLayout(marginsGroup);
    margins->addRow(m_userMargins);
    margins->addRow(QStringLiteral("Margin from left:"), m_left);
    margins->addRow(QStringLiteral("Margin from right:"), m_right);
    margins->addRow(QStringLiteral("Margin from top:"), m_top);

    m_break = AddNumber(kIdBreak, true);
    // The edits built with digitsOnly false take any text while typing, including a minus sign.
    // Their value is checked only when OK is pressed.
    m_pixelsPerBreak = AddNumber(kIdPixelsPerBreak, false);
    m_tabDistance = AddNumber(kIdTabDistance, true);
    m_tabSpaces = AddNumber(kIdTabSpaces, false);
    auto* text = new QFormLayout;
    text->addRow(QStringLiteral("Distance from right margin (detect break):"), m_break);
    text->addRow(QStringLiteral("Distance from left margin (detect tab):"), m_tabDistance);
    text->addRow(QStringLiteral("Pixels per Break:"), m_pixelsPerBreak);
    text->addRow(QStringLiteral("Tab Spaces:"), m_tabSpaces);

    auto* centreGroup = new QGroupBox(QStringLiteral("Center Text"), this);
    m_centreDistance = AddNumber(kIdCentreDistance, false);
    m_centreTolerance = AddNumber(kIdCentreTolerance, false);
    m_centreAll = AddNumber(kIdCentreAll, true);
    auto* centre = new QFormLayout(centreGroup);
    centre->addRow(QStringLiteral("Distance from margins:"), m_centreDistance);
    centre->addRow(QStringLiteral("Tolerated difference between left/right distances:"), m_centreTolerance);
    centre->addRow(QStringLiteral("Percentage to center all line:"), m_centreAll);

    auto* renderGroup = new QGroupBox(QStringLiteral("Rendering Options"), this);
    m_embedded = new QCheckBox(QStringLiteral("Use Embedded Style sheet"), renderGroup);
    m_embedded->setObjectName(QLatin1String(kIdEmbedded));
    (new QVBoxLayout(renderGroup))->addWidget(m_embedded);

    m_class = new QLineEdit(this);
    m_class->setObjectName(QLatin1String(kIdClass));
    m_cssFile = new QLineEdit(this);
    m_cssFile->setObjectName(QLatin1String(kIdCssFile));
    m_login = new QLineEdit(this);
    m_login->setObjectName(QLatin1String(kIdLogin));
    auto* about = new QFormLayout;
    // These three only show context. accept() never reads them.
    for (QLineEdit* edit : {m_class, m_cssFile, m_login}) edit->setReadOnly(true);
    about->addRow(QStringLiteral("Class:"), m_class);
    about->addRow(QStringLiteral("Css File:"), m_cssFile);
    about->addRow(QStringLiteral("User Login:"), m_login);

    const OkCancelButtons okCancel = AddOkCancel(this);
    auto* right = new QVBoxLayout;
    right->addLayout(about);
    right->addWidget(marginsGroup);
    right->addLayout(text);
    right->addWidget(centreGroup);
    right->addWidget(renderGroup);
    // The stretch keeps the groups packed at the top of the right column when the dialog grows
    // taller.
    right->addStretch();
    auto* columns = new QHBoxLayout;
    // Stretch factor 1 gives the CSS column all spare width; the right column stays at its size
    // hint.
    columns->addWidget(cssGroup, 1);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(OkCancelRow(okCancel));

    connect(load, &QPushButton::clicked, this, &CHtmlXmlSetupDlg::OnLoadCss);
    connect(save, &QPushButton::clicked, this, &CHtmlXmlSetupDlg::OnSaveCss);
    connect(skeleton, &QPushButton::clicked, this, &CHtmlXmlSetupDlg::OnGenerateCssSkeleton);
    connect(m_userMargins, &QCheckBox::clicked, this, &CHtmlXmlSetupDlg::OnUserMargins);

    m_css->setPlainText(m_cssText);
    // The settings hold these flags as ints, and only the value 1 counts as checked.
    m_userMargins->setChecked(m_settings.userMargins == 1);
    const QList<QPair<QLineEdit*, int>> numbers = {{m_left, m_settings.leftMargin},
                                                   {m_right, m_settings.rightMargin},
                                                   {m_top, m_settings.topMargin},
                                                   {m_break, m_settings.breakDistance},
                                                   {m_pixelsPerBreak, m_settings.pixelsPerBreak},
                                                   {m_centreDistance, m_settings.centringDistance},
                                                   {m_centreTolerance, m_settings.centringTolerance},
                                                   {m_tabSpaces, m_settings.tabSpaces},
                                                   {m_centreAll, m_settings.centreAllPercent},
                                                   {m_tabDistance, m_settings.tabDistance}};
    // Each edit shows its stored integer in decimal; for example, a leftMargin of 12 shows as
    // "12".
    for (const auto& [edit, value] : numbers) edit->setText(QString::number(value));
    m_class->setText(m_documentClass ? m_documentClass->Stored() : QStringLiteral("none"));
    m_cssFile->setText(setup.cssFilePath);
    m_login->setText(setup.userLogin);
    // The box opens with the generator's current choice.
    m_embedded->setChecked(m_settings.embeddedStyleSheet == 1);
    // The enabled state has to be set here as well as in OnUserMargins. That handler is connected
    // to clicked, and setChecked above does not emit clicked.
    for (QLineEdit* edit : {m_left, m_right, m_top}) edit->setEnabled(m_settings.userMargins == 1);
}

QLineEdit* CHtmlXmlSetupDlg::AddNumber(const char* id, bool digitsOnly)
{
    auto* edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(id));
    // "[0-9]*" lets through digits only, and also an empty field. ReadInt decides at OK what an
    // empty field means.
    if (digitsOnly)
        edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), edit));
    return edit;
}

// The font first offered by the skeleton's font dialog: pixel size 21, normal weight, with no
// italic, underline or strike-out.
QFont CHtmlXmlSetupDlg::SkeletonStartFont()
{
    QFont font(QStringLiteral("Times New Roman"));
    font.setPixelSize(21);
    font.setWeight(QFont::Normal);
    font.setItalic(false);
    font.setUnderline(false);
    font.setStrikeOut(false);
    return font;
}

// Both saving to a file and storing m_cssText on OK go through this method, so both get CR LF line
// ends. For example, the two lines "a" and "b" become "a\r\nb".
QString CHtmlXmlSetupDlg::CssEditText() const
{
    // The edit keeps lines, not line ends: style sheets are written with CR LF.
    return m_css->toPlainText().replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
}

void CHtmlXmlSetupDlg::OnUserMargins()
{
    // Runs only on user clicks. The three margin edits follow the box; their values stay in place
    // while they are disabled.
    for (QLineEdit* edit : {m_left, m_right, m_top}) edit->setEnabled(m_userMargins->isChecked());
}

void CHtmlXmlSetupDlg::OnLoadCss()
{
    // The open prompt starts with no directory. Cancelling leaves the editor as it was.
    const std::optional<QString> chosen = Prompt().OpenFileName(QStringLiteral("Open"), QString(), kCssFilter);
    if (!chosen) return;
    Problems problems;
    // The editor takes whatever ReadWholeFile returns. Any problems collected during the read are
    // then shown, after the text is replaced.
    m_css->setPlainText(ReadWholeFile(*chosen, &problems));
    ShowProblems(problems);
}

void CHtmlXmlSetupDlg::OnSaveCss()
{
    const std::optional<QString> chosen =
        Prompt().SaveFileName(QStringLiteral("Save As"), Paths::UserXmlHtmlDir(m_userLogin), kCssFilter);
    if (!chosen) return;
    try {
        WriteWholeFile(*chosen, CssEditText());
    } catch (const FileError& error) {
        // A write failure becomes a warning message. The dialog stays open and the editor keeps
        // its text.
        ShowMessage(error.text(), PromptIcon::Exclamation);
    }
}

void CHtmlXmlSetupDlg::OnGenerateCssSkeleton()
{
    // The dialog opens at SkeletonStartFont(). Cancelling leaves the editor unchanged.
    const std::optional<QFont> font = m_chooseFont(SkeletonStartFont());
    if (!font) return;
    QList<ClassLabelName> labels;
    try {
        // Without a document class the label list stays empty.
        if (m_documentClass) labels = m_labels(m_userLogin, *m_documentClass);
    } catch (const VeltraError& error) {
        // A failed label lookup is reported, but the skeleton is still generated, with whatever
        // labels were read, possibly none.
        ShowMessage(error.text(), PromptIcon::Stop);
    }
    m_css->setPlainText(
        CssSkeleton(font->pointSize(), font->family(), font->weight() == QFont::Bold, labels, m_documentClass));
}

void CHtmlXmlSetupDlg::accept()
{
    // One numeric field: its edit, the member it fills in the working copy, and its lower bound.
    // The upper bound is 100 for every field.
    struct Range {
        QLineEdit* edit;
        int* value;
        int min;
    };
    // The fields are filled into a copy, so a rejected entry leaves m_settings untouched.
    CHtmlXmlSettings edited = m_settings;
    // Pixels per break is the only field with a lower bound of 1. A "0" there fails the range
    // check and keeps the dialog open, while a "0" anywhere else passes.
    const std::vector<Range> ranges = {{m_left, &edited.leftMargin, 0},
                                       {m_right, &edited.rightMargin, 0},
                                       {m_top, &edited.topMargin, 0},
                                       {m_break, &edited.breakDistance, 0},
                                       {m_pixelsPerBreak, &edited.pixelsPerBreak, 1},
                                       {m_centreDistance, &edited.centringDistance, 0},
                                       {m_centreTolerance, &edited.centringTolerance, 0},
                                       {m_tabSpaces, &edited.tabSpaces, 0},
                                       {m_centreAll, &edited.centreAllPercent, 0},
                                       {m_tabDistance, &edited.tabDistance, 0}};
    for (const Range& range : ranges) {
        // The loop stops at the first edit that fails to parse or falls out of range. The dialog
        // then stays open, and the fields parsed before it are thrown away with the copy.
        if (!DataExchange::ReadInt(range.edit, *range.value)) return;
        if (!DataExchange::CheckIntRange(range.edit, *range.value, range.min, 100)) return;
    }
    // Each check box is stored as 1 or 0 to match the int flags read in the constructor.
    edited.userMargins = m_userMargins->isChecked() ? 1 : 0;
    edited.embeddedStyleSheet = m_embedded->isChecked() ? 1 : 0;
    m_settings = edited;
    // The CSS text is taken only on OK. A load or skeleton followed by Cancel leaves GetCssText()
    // as it was given.
    m_cssText = CssEditText();
    QDialog::accept();
}
