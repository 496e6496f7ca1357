// "Acquisition Setup": whether the scanner's own interface is used, whether 300 dpi is forced,
// and which depth the scan is forced to (none, one bit, eight bits).
#pragma once

#include <QDialog>

class QCheckBox;

class CAcquisitionSetupDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "138";
    static constexpr char kIdShowUI[] = "1010";
    static constexpr char kIdForce300[] = "1011";
    static constexpr char kIdNoDepth[] = "1012";
    static constexpr char kIdBlackWhite[] = "1013";
    static constexpr char kIdGrayscale[] = "1014";
    struct Settings {
        int pixelType = 0;  // 0 no forcing, 1 black and white, 2 grey scale
        int showUI = 0;
        int force300 = 0;
    };
    // The dialog showing `settings`.
    explicit CAcquisitionSetupDlg(const Settings& settings, QWidget* parent = nullptr);
    // The settings as shown; after OK, as the user left them.
    Settings GetSettings() const { return m_settings; }

protected:
    void accept() override;

private:
    QCheckBox* m_showUi;
    QCheckBox* m_force300;
    Settings m_settings;
};
