// The Image Information dialog: the page image's header, one value per static text.
#pragma once

#include <QDialog>
#include <QString>
#include <cstdint>

class QGridLayout;
class QLabel;

class CImageInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit CImageInfoDlg(QWidget* parent = nullptr);

    std::int16_t m_length = 0;
    std::int16_t m_compression = 0;
    std::int16_t m_photometry = 0;
    std::uint32_t m_stripOffset = 0;
    std::int16_t m_width = 0;
    QString m_xResolution;
    QString m_yResolution;
    std::int16_t m_bitsPerSample = 0;
    std::int16_t m_samplesPerPixel = 0;

    // Puts the values into the static texts; exec() does it before showing.
    void DoDataExchange();
    int exec() override;

private:
    QLabel* AddRow(QGridLayout* grid, int row, const QString& label, int id);

    QLabel* width_;
    QLabel* length_;
    QLabel* bitsPerSample_;
    QLabel* compression_;
    QLabel* photometry_;
    QLabel* stripOffset_;
    QLabel* samplesPerPixel_;
    QLabel* xResolution_;
    QLabel* yResolution_;
};

class CPageImage;

// The modal Image Information dialog of the page image.
void ShowImageInfo(const CPageImage& image);
