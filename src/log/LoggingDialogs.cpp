/*
 * Records each information and error message, once a recorder is set, then shows it through the
 * wrapped dialogs.
 */
#include "LoggingDialogs.h"

#include "EventRecorder.h"

namespace amp::eventlog {

void LoggingDialogs::information(const QString& text) {
    // Logged for slot -1, with whitespace collapsed so that a message of several lines becomes one
    // line.
    if (recorder_ != nullptr)
        recorder_->record(-1, "message", Severity::Info, text.simplified().toStdString());
    shown_.information(text);
}

// Error messages are logged at Warning severity.
void LoggingDialogs::error(const QString& text) {
    if (recorder_ != nullptr)
        recorder_->record(-1, "error", Severity::Warning, text.simplified().toStdString());
    shown_.error(text);
}

} // namespace amp::eventlog
