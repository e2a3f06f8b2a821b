#pragma once
// The event window: the events of this run, newest first and live, filtered by amplifier,
// kind, severity, time range and a search text; the rows shown can be exported as CSV.

#include "EventFilter.h"

#include <QWidget>
#include <deque>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;

namespace amp {

class AmpRegistry;
class Dialogs;

namespace eventlog {

class EventRecorder;
class EventTableModel;

class TFormEvents : public QWidget {
    Q_OBJECT
public:
    TFormEvents(EventRecorder& recorder, AmpRegistry& registry, Dialogs& dialogs,
                const QString& exportFolder, QWidget* parent = nullptr);
    ~TFormEvents() override;

    // Shows the window with every filter cleared.
    void showAll();
    // Shows the window filtered to alarms and acknowledges them.
    void showAlarms();
    // The filter the controls give (also for tests).
    EventFilter filter() const;
    // Rows shown, newest first (the events just added included).
    int rowCount();
    const Event& eventAt(int row);

    QComboBox* ComboAmp;
    QComboBox* ComboKind;
    QComboBox* ComboSeverity;
    QLineEdit* EditSince;
    QLineEdit* EditUntil;
    QLineEdit* EditSearch;
    QLabel* LabelCount;
    QPushButton* BExport;
    QTableView* TableEvents;

public slots:
    void BExportClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void refill();
    void fillChoices();
    void eventAdded(quint64 sequence);
    void applyAdded();
    void showCount();

    EventRecorder& recorder_;
    AmpRegistry& registry_;
    Dialogs& dialogs_;
    QString exportFolder_;
    EventTableModel* model_;
    QTimer* liveTimer_ = nullptr;
    bool filling_ = false;
};

} // namespace eventlog
} // namespace amp
