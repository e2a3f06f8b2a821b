// The main window's part of the event log: the recorder that the link and the window's
// procedures report to, the EVENTS button in the top bar (it counts the unacknowledged alarms
// and opens the event window on them) and the event window.
#include "Dialogs.h"
#include "EventRecorder.h"
#include "EventWindow.h"
#include "Fondo.h"

#include <QDir>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTimer>

namespace amp {

void TFormFondo::buildEventControls() {
    events_ = std::make_unique<eventlog::EventRecorder>(
        registry_, link_, QDir(workingFolder_).filePath(QStringLiteral("Logs")));
    FormEvents = new eventlog::TFormEvents(*events_, registry_, dialogs_, workingFolder_, this);
    BEvents = new QPushButton(QStringLiteral("EVENTS"), PanelScene);
    BEvents->setObjectName(QStringLiteral("BEvents"));
    BEvents->setMinimumWidth(90);
    BEvents->setToolTip(QStringLiteral("What happened, when, on which amplifier"));
    auto* row = static_cast<QHBoxLayout*>(PanelScene->layout());
    row->insertWidget(row->indexOf(BAdd) + 1, BEvents);
    connect(BEvents, &QPushButton::clicked, this, [this] {
        if (events_->store().unacknowledgedAlarms() > 0)
            FormEvents->showAlarms();
        else
            FormEvents->showAll();
    });
    connect(events_.get(), &eventlog::EventRecorder::alarmsChanged, this, [this](int alarms) {
        BEvents->setText(alarms > 0 ? QStringLiteral("ALARMS: %1").arg(alarms)
                                    : QStringLiteral("EVENTS"));
        BEvents->setStyleSheet(alarms > 0 ? QStringLiteral("color: white; background: #C02020;")
                                          : QString());
    });
    // Shown once the handler that hit the failing disk has returned: a modal message inside a
    // status record's handling would hold the metering up.
    connect(
        events_.get(), &eventlog::EventRecorder::diskWarning, this,
        [this](const QString& text) { dialogs_.information(text); }, Qt::QueuedConnection);
}

} // namespace amp
