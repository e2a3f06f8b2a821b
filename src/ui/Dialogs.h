#pragma once
// Every modal message and file dialog of the programs goes through this interface, so tests
// can script the answers and record every text shown. The message boxes and file dialogs that
// implement it for the windows are in CommonDialogs.h.

#include <QString>

namespace amp {

class Dialogs {
public:
    virtual ~Dialogs() = default;
    virtual void information(const QString& text) = 0; // information kind, OK button
    virtual void error(const QString& text) = 0;       // error kind, OK button
    // Cancel-able confirmation (OK/Cancel); true for OK.
    virtual bool confirm(const QString& text) = 0;
    // File dialogs: empty string when cancelled.
    virtual QString openFile(const QString& title, const QString& folder,
                             const QString& defaultSuffix, const QString& filter) = 0;
    virtual QString saveFile(const QString& title, const QString& folder,
                             const QString& defaultSuffix, const QString& filter) = 0;
};

} // namespace amp
