// The Image Information dialog: the page image's header, one value per static text.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QGridLayout;

class CImageInfoDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its value texts, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "143";
    static constexpr int kIdWidth = 1013;
    static constexpr int kIdLength = 1014;
    static constexpr int kIdBitsPerSample = 1015;
    static constexpr int kIdCompression = 1016;
    static constexpr int kIdPhotometry = 1017;
    static constexpr int kIdStripOffset = 1018;
    static constexpr int kIdSamplesPerPixel = 1019;
    static constexpr int kIdXResolution = 1020;
    static constexpr int kIdYResolution = 1021;

    struct Values {
        std::int16_t width = 0;
        std::int16_t length = 0;
        std::int16_t bitsPerSample = 0;
        std::int16_t compression = 0;
        std::int16_t photometry = 0;
        std::uint32_t stripOffset = 0;
        std::int16_t samplesPerPixel = 0;
        QString xResolution;
        QString yResolution;
    };
    // The dialog showing `values`.
    explicit CImageInfoDlg(const Values& values, QWidget* parent = nullptr);

private:
    void AddRow(QGridLayout* grid, int row, const QString& label, int id, const QString& value);
};

class CPageImage;

// The modal Image Information dialog of the page image.
void ShowImageInfo(const CPageImage& image);
