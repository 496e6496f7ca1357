// "Html/Xml Generator Setup": the rendering settings, the CSS text of the current document
// class (loaded from and saved to CSS files, or started from a skeleton for a chosen font),
// and the class, style sheet path and login it concerns, read-only.
#pragma once

#include "output/HtmlXmlGenerator.h"

#include <QDialog>
#include <QFont>
#include <functional>
#include <optional>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;

// What the dialog shows: the settings and CSS text it edits, and the class, style sheet path
// and login it shows read-only.
struct HtmlXmlSetup {
    CHtmlXmlSettings settings;
    QString cssText;
    std::optional<ClassLabelName> documentClass;  // shown as "none" when there is none
    QString cssFilePath;
    QString userLogin;
};

class CHtmlXmlSetupDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "154";
    static constexpr char kIdCss[] = "1041";
    static constexpr char kIdLoadCss[] = "1043";
    static constexpr char kIdSaveCss[] = "1044";
    static constexpr char kIdSkeleton[] = "1053";
    static constexpr char kIdUserMargins[] = "1045";
    static constexpr char kIdLeft[] = "1046";
    static constexpr char kIdRight[] = "1047";
    static constexpr char kIdTop[] = "1048";
    static constexpr char kIdBreak[] = "1049";
    static constexpr char kIdPixelsPerBreak[] = "1050";
    static constexpr char kIdTabDistance[] = "1073";
    static constexpr char kIdTabSpaces[] = "1060";
    static constexpr char kIdCentreDistance[] = "1051";
    static constexpr char kIdCentreTolerance[] = "1052";
    static constexpr char kIdCentreAll[] = "1061";
    static constexpr char kIdEmbedded[] = "1072";
    static constexpr char kIdClass[] = "1068";
    static constexpr char kIdCssFile[] = "1070";
    static constexpr char kIdLogin[] = "1069";

    // The font dialog of the skeleton: nothing when cancelled.
    using FontChooser = std::function<std::optional<QFont>(const QFont& initial)>;
    // The labels of a class of a user, in the hierarchy's order; empty for an unknown class.
    // Database errors are thrown.
    using LabelSource = std::function<QList<ClassLabelName>(const QString& login, const ClassLabelName& documentClass)>;

    explicit CHtmlXmlSetupDlg(const HtmlXmlSetup& setup, QWidget* parent = nullptr);

    // The settings and CSS text given, or after OK those edited.
    const CHtmlXmlSettings& GetSettings() const { return m_settings; }
    const QString& GetCssText() const { return m_cssText; }

    void SetFontChooser(FontChooser chooser) { m_chooseFont = std::move(chooser); }
    void SetLabelSource(LabelSource labels) { m_labels = std::move(labels); }
    static QFont SkeletonStartFont();

    void OnLoadCss();
    void OnSaveCss();
    void OnUserMargins();
    void OnGenerateCssSkeleton();

public slots:
    void accept() override;

private:
    QLineEdit* AddNumber(const char* id, bool digitsOnly);
    QString CssEditText() const;

    CHtmlXmlSettings m_settings;
    QString m_cssText;
    const std::optional<ClassLabelName> m_documentClass;
    const QString m_userLogin;
    FontChooser m_chooseFont;
    LabelSource m_labels;
    QPlainTextEdit* m_css;
    QCheckBox* m_userMargins;
    QLineEdit* m_left;
    QLineEdit* m_right;
    QLineEdit* m_top;
    QLineEdit* m_break;
    QLineEdit* m_pixelsPerBreak;
    QLineEdit* m_centreDistance;
    QLineEdit* m_centreTolerance;
    QLineEdit* m_tabSpaces;
    QLineEdit* m_centreAll;
    QLineEdit* m_class;
    QLineEdit* m_cssFile;
    QLineEdit* m_login;
    QLineEdit* m_tabDistance;
    QCheckBox* m_embedded;
};
