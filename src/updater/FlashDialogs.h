#pragma once
// ampflash's message and file dialogs: message boxes and the standard file dialogs over the
// updater window.

#include "Dialogs.h"

class QWidget;

namespace amp::flash {

class FlashDialogs : public Dialogs {
public:
    void setParent(QWidget* parent) { parent_ = parent; }
    void information(const QString& text) override;
    void error(const QString& text) override;
    bool confirm(const QString& text) override;
    QString openFile(const QString& title, const QString& folder, const QString& defaultSuffix,
                     const QString& filter) override;
    QString saveFile(const QString& title, const QString& folder, const QString& defaultSuffix,
                     const QString& filter) override;

private:
    QWidget* parent_ = nullptr;
};

} // namespace amp::flash
