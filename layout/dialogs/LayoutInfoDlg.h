// Layout Information: a loaded layout's image size, resolution, number of
// levels and the block count of each level.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

class QGridLayout;
class QLabel;

class CLayoutInfoDlg : public QDialog {
    Q_OBJECT
public:
    explicit CLayoutInfoDlg(QWidget* parent = nullptr);

    std::int16_t m_imageWidth = 0;
    std::int16_t m_imageLength = 0;
    int m_resolution = 0;
    int m_levels = 0;
    std::array<int, 5> m_blockCounts{};

    // Puts the values into the static texts; exec() does it before showing.
    void DoDataExchange();
    int exec() override;

private:
    QLabel* AddRow(QGridLayout* grid, int row, const QString& label, int id);

    QLabel* width_;
    QLabel* length_;
    QLabel* resolution_;
    QLabel* levels_;
    std::array<QLabel*, 5> counts_{};
};

class CLayout;

// The modal Layout Information dialog of the layout.
void ShowLayoutInfo(const CLayout& layout);
