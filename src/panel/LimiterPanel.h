#pragma once
// The factory panel of the amplifier's power limiters (PanelPLimiter): peak and RMS threshold,
// attack and release. Enter in an edit stores the value (PowerLimiter.h) and sends it to the
// selected amplifier at once; the hidden Memo2 logs each value sent.

#include "PowerLimiter.h"

#include <QFrame>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

namespace amp {

class AmpRegistry;
class DeviceLink;

class PowerLimiterPanel : public QFrame {
    Q_OBJECT
public:
    PowerLimiterPanel(AmpRegistry& registry, DeviceLink& link, QWidget* parent = nullptr);

    const PowerLimiterValues& values() const { return values_; }

    QLabel* Label2; // "POWER PEAK LIMITER"
    QLabel* Label3; // "POWER RMS LIMITER"
    QLineEdit* EdittresholdP;
    QLineEdit* EditattackP;
    QLineEdit* EditreleaseP;
    QLineEdit* EdittresholdR;
    QLineEdit* EditattackR;
    QLineEdit* EditreleaseR;
    QPlainTextEdit* Memo2;

private:
    QLineEdit* addRow(const char* editName, const char* initialText, const QString& caption,
                      const QString& unit, int x, int y);
    // Enter in one edit: store, log and send the value, or put a text back into the edit.
    void confirm(LimiterColumn column, LimiterValue value, QLineEdit* edit);

    AmpRegistry& registry_;
    DeviceLink& link_;
    PowerLimiterValues values_;
};

} // namespace amp
