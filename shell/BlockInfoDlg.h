// The block information window: the coordinates in image pixels, the type
// name, the block's index in its level and its labels, shown while the left button is held
// on a block of the layout view.
#pragma once

#include "platform/ClassLabelName.h"

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;

class CBlockInfoDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kResource = 132;
    static constexpr int kTop = 1000;
    static constexpr int kLeft = 1001;
    static constexpr int kBottom = 1002;
    static constexpr int kRight = 1003;
    static constexpr int kBlockType = 1004;
    static constexpr int kLabels = 1005;
    static constexpr int kBlockNumber = 1008;

    explicit CBlockInfoDlg(QWidget* parent = nullptr);

    int bottom = 0;
    int left = 0;
    int right = 0;
    int top = 0;
    QString typeName;
    int blockNumber = 0;

    void AddLabel(const ClassLabelName& label) { m_labels.append(label); }
    // Moves the values into the controls; the labels are listed in order and then dropped.
    void Fill();

private:
    QList<ClassLabelName> m_labels;
    QLineEdit* m_edits[6] = {};
    QListWidget* m_labelList = nullptr;
};
