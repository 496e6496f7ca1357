// The report shown at the end of every update, learning and test run of the block
// classifier: the figures of the run, the lines of the description file it used and the
// classifier's trace. Its contents scroll by 10 pixels a step; resizing moves nothing.
#pragma once

#include "classifier/BlockClassifier.h"

#include <QDialog>

class QListWidget;
class QScrollBar;

class CTreeReportDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdVersion[] = "1054";
    static constexpr char kIdAccuracy[] = "1085";
    static constexpr char kIdTrace[] = "1086";
    // The eleven fields of the report and the lines of its data file.
    explicit CTreeReportDlg(const CTreeReport& report, QWidget* parent = nullptr);

    enum class ScrollAction {
        LineTowardsEnd,
        PageTowardsEnd,
        LineTowardsStart,
        PageTowardsStart,
        Thumb
    };
    void Scroll(Qt::Orientation orientation, ScrollAction action, int thumb = 0);
    int Offset(Qt::Orientation orientation) const { return orientation == Qt::Vertical ? m_vOffset : m_hOffset; }
    int ScrollLimit(Qt::Orientation orientation) const;
    QListWidget* DataList() const { return m_list; }

private:
    void LayOutReport();
    void ListDataFile();

    CTreeReport m_report;
    QWidget* m_content;
    QListWidget* m_list;
    QScrollBar* m_vBar;
    QScrollBar* m_hBar;
    int m_vOffset = 0;
    int m_hOffset = 0;
};

// Makes the block classifier show its reports in this dialog, modally.
void InstallTreeReportDialog();
