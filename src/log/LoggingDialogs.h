#pragma once
// The messages shown to the user as events: every information and error message (time-outs,
// refusals, failures, operation outcomes) is logged as it is shown, then shown by the dialogs
// it wraps. Confirmations and file dialogs only pass through.

#include "Dialogs.h"

namespace amp::eventlog {

class EventRecorder;

class LoggingDialogs : public Dialogs {
public:
    explicit LoggingDialogs(Dialogs& shown) : shown_(shown) {}
    // Where the messages are logged from now on (nothing is logged before).
    void setRecorder(EventRecorder* recorder) { recorder_ = recorder; }

    void information(const QString& text) override;
    void error(const QString& text) override;
    bool confirm(const QString& text) override { return shown_.confirm(text); }
    QString openFile(const QString& title, const QString& folder, const QString& defaultSuffix,
                     const QString& filter) override {
        return shown_.openFile(title, folder, defaultSuffix, filter);
    }
    QString saveFile(const QString& title, const QString& folder, const QString& defaultSuffix,
                     const QString& filter) override {
        return shown_.saveFile(title, folder, defaultSuffix, filter);
    }

private:
    Dialogs& shown_;
    EventRecorder* recorder_ = nullptr;
};

} // namespace amp::eventlog
