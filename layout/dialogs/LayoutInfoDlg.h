// Layout Information: a loaded layout's image size, resolution, number of
// levels and the block count of each level.
#pragma once

#include <QDialog>
#include <array>
#include <cstdint>

class QGridLayout;

class CLayoutInfoDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its value texts, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "119";
    static constexpr int kIdImageWidth = 1013;
    static constexpr int kIdImageLength = 1014;
    static constexpr int kIdResolution = 1058;
    static constexpr int kIdLevels = 1059;
    // The block counts of levels 0 to 4 (basic blocks, lines, sets of lines, frame1, frame2).
    static constexpr std::array<int, 5> kIdBlockCounts{129, 130, 131, 132, 133};

    struct Values {
        std::int16_t imageWidth = 0;
        std::int16_t imageLength = 0;
        int resolution = 0;
        int levels = 0;
        std::array<int, 5> blockCounts{};
    };
    // The dialog showing `values`.
    explicit CLayoutInfoDlg(const Values& values, QWidget* parent = nullptr);

private:
    void AddRow(QGridLayout* grid, int row, const QString& label, int id, int value);
};

class CLayout;

// The modal Layout Information dialog of the layout.
void ShowLayoutInfo(const CLayout& layout);
