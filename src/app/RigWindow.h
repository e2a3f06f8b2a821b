#pragma once
// "Backup rig..." and "Verify rig..." in the bar at the main window's foot, and the window that
// shows verify's report. Both run the rig core over the main window's link: every memory of every
// amplifier read at once, the progress in the overlay. The backup goes into a new folder
// "Backups/backup-YYYYMMDD-HHMMSS" in the working folder; verify asks for a backup's index.csv.

#include "RigBackup.h"

#include <QString>
#include <QWidget>
#include <string>
#include <vector>

class QLabel;
class QPushButton;
class QTableWidget;

namespace amp {

class TFormFondo;

// Verify's report: one row per differing field (amplifier, memory, field, file value,
// amplifier value), one per amplifier that is equal or could not be compared, one per file no
// amplifier took; "Save as Text" writes the report as text.
class TFormRig : public QWidget {
    Q_OBJECT
public:
    explicit TFormRig(TFormFondo& fondo);

    void showReport(const rig::VerifyReport& report, const QString& folder);

    QLabel* LabelRigSummary;
    QTableWidget* GridRig;
    QPushButton* BRigSave;
    QPushButton* BRigClose;

public slots:
    void BRigSaveClick();

private:
    void addRow(const QStringList& cells);
    TFormFondo& fondo_;
    std::string text_;
};

// The two top-bar buttons and what they run.
class TRigRun : public QObject {
    Q_OBJECT
public:
    explicit TRigRun(TFormFondo& fondo);

    QPushButton* BBackupRig;
    QPushButton* BVerifyRig;
    TFormRig* FormRig;

public slots:
    void BBackupRigClick();
    void BVerifyRigClick();

private:
    // The amplifiers that can be read (present and read at start-up), or none with a message.
    std::vector<int> readable();
    // Reads every memory of `chosen` at once with the overlay showing the progress.
    std::vector<rig::RigAmp> readAll(const std::vector<int>& chosen, const QString& title);
    TFormFondo& fondo_;
    bool running_ = false;
};

} // namespace amp
