// The learner's parameters, one criterion of an evaluation function and the
// priority of a run, as the learning wizard's summary page runs them.
#pragma once

#include "processes/LearnParameters.h"

#include <QDialog>
#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSlider;

// The mode ("max" or "min") and the tolerance of one criterion. The tolerance
// moves in steps of 0.1, never below 0; OK takes only a non-negative decimal, kept with one
// decimal ("%.1f").
class CLefCriterionDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "161";
    static constexpr char kIdGroup[] = "1049";
    static constexpr char kIdModes[] = "1047";
    static constexpr char kIdValue[] = "1048";
    static constexpr char kIdDown[] = "1051";
    static constexpr char kIdUp[] = "1050";
    // The dialog titled `title` for `criterion`, showing its `mode` and `tolerance`.
    CLefCriterionDlg(const QString& title, const QString& criterion, const QString& mode, const QString& tolerance,
                     QWidget* parent = nullptr);

    // The values given, or after OK those chosen.
    QString GetTolerance() const { return m_tolerance; }
    QString GetMode() const { return m_mode; }

    void OnStepUp();
    void OnStepDown();

public slots:
    void accept() override;

private:
    // The shown tolerance as a number; the one held by the dialog when the edit holds none.
    double ShownTolerance() const;
    void ShowTolerance(double value);

    QString m_tolerance;
    QString m_mode;
    QComboBox* m_modes;
    QLineEdit* m_edit;
    QPushButton* m_down;
    QPushButton* m_up;
};

// The learner's parameters. The wizard keeps what the dialog answers for its next opening,
// so values confirmed with OK survive later openings; Cancel answers every default.
class CLearnParametersDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "170";
    static constexpr char kIdMaxStar[] = "1033";
    static constexpr char kIdMaxStarDown[] = "1031";
    static constexpr char kIdMaxStarUp[] = "1032";
    static constexpr char kIdConsistent[] = "1036";
    static constexpr char kIdConsistentDown[] = "1034";
    static constexpr char kIdConsistentUp[] = "1035";
    static constexpr char kIdMaxPs[] = "1039";
    static constexpr char kIdMaxPsDown[] = "1037";
    static constexpr char kIdMaxPsUp[] = "1038";
    static constexpr char kIdObjects[] = "1024";
    static constexpr char kIdExamples[] = "1027";
    static constexpr char kIdClauseSelection[] = "1028";
    static constexpr char kIdGeneratedClauses[] = "1025";
    static constexpr char kIdConsistentClauses[] = "1026";
    static constexpr char kIdDefaultLabel[] = "1052";
    static constexpr char kIdPageMeasures[] = "1053";
    static constexpr char kIdBestLefFree[] = "1045";
    static constexpr char kIdBestLef[] = "1015";
    static constexpr char kIdPsLefFree[] = "1017";
    static constexpr char kIdPsLef[] = "1016";
    static constexpr char kIdBestAdd[] = "1046";
    static constexpr char kIdBestRemove[] = "1005";
    static constexpr char kIdPsAdd[] = "1007";
    static constexpr char kIdPsRemove[] = "1008";
    struct Criterion {
        QString mode;
        QString tolerance;
    };

    // The dialog showing `params`.
    explicit CLearnParametersDlg(const CLearnParameters& params = CLearnParameters(), QWidget* parent = nullptr);

    // The parameters as edited; after Cancel the defaults.
    const CLearnParameters& Parameters() const { return m_params; }
    QString GetBestLefLine() const { return m_params.GetBestLefLine(); }
    QString GetPsLefLine() const { return m_params.GetPsLefLine(); }
    QString GetMaxStarLine() const { return m_params.GetMaxStarLine(); }
    QString GetConsistentLine() const { return m_params.GetConsistentLine(); }
    QString GetMaxPsLine() const { return m_params.GetMaxPsLine(); }
    QString GetVerbosityLine() const { return m_params.GetVerbosityLine(); }

    void OnBestLefAdd();
    void OnBestLefRemove();
    void OnPsLefAdd();
    void OnPsLefRemove();
    void OnBestLefEdit();  // double-click in the best criteria list
    void OnPsLefEdit();    // double-click in the pre-selection criteria list

public slots:
    void accept() override;
    void reject() override;

protected:
    // Runs the criterion dialog; nothing when it is cancelled.
    virtual std::optional<Criterion> AskCriterion(const QString& title, const QString& criterion, const QString& mode,
                                                  const QString& tolerance);

private:
    // One of the three numbers with its edit and its "<" button.
    struct Number {
        int* value;
        QLineEdit* edit;
        QPushButton* down;
    };
    void Step(Number& number, int delta);
    void NumberEdited(Number& number);
    void Add(const QString& title, QListWidget* freeList, QListWidget* itemList, QStringList& free, QStringList& items);
    void Remove(QListWidget* freeList, QListWidget* itemList, QStringList& free, QStringList& items);
    void Edit(const QString& title, QListWidget* itemList, QStringList& items);

    CLearnParameters m_params;
    Number m_numbers[3];
    QCheckBox* m_verbosity[5];
    QCheckBox* m_defaultLabel = nullptr;
    QCheckBox* m_pageMeasures = nullptr;
    QListWidget* m_bestLefFree;
    QListWidget* m_bestLefItems;
    QListWidget* m_psLefFree;
    QListWidget* m_psLefItems;
};

// The "Default label" check box: shows the default label's switch of `params` and sets it when
// clicked. Learn Parameters and the learning wizard's summary page both offer it.
QCheckBox* DefaultLabelBox(CLearnParameters& params, QWidget* parent);

// The priority of the run, "low", "normal" or "high" from a slider that starts at "low".
class CPriorityDlg : public QDialog {
    Q_OBJECT
public:
    // Object names of the dialog and its controls, which tests and scripts find them by.
    static constexpr char kIdDialog[] = "172";
    static constexpr char kIdPriority[] = "1011";
    explicit CPriorityDlg(QWidget* parent = nullptr);
    QString GetPriority() const { return m_priority; }

public slots:
    void accept() override;

private:
    QSlider* m_slider;
    QString m_priority;
};
