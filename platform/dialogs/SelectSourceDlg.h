// The source manager's choice of scanner: the sources found, the one chosen last selected.
#pragma once

#include "platform/ScanSource.h"

#include <QDialog>

class QListWidget;

class CSelectSourceDlg : public QDialog {
    Q_OBJECT
public:
    CSelectSourceDlg(const QList<ScanSourceIdentity>& sources, int current, QWidget* parent = nullptr);
    // The chosen row, or -1.
    int Chosen() const;

private:
    QListWidget* m_list;
};

// Asks with the dialog above, over the active window.
ScanSourceChooser DialogScanSourceChooser();
