#pragma once
// The program's modal messages and file dialogs: QMessageBox with one OK button (Cancel added
// for confirmations) and the platform's file dialogs. Shown while the progress overlay is up,
// each comes up above the overlay with the keyboard focus.

#include "Dialogs.h"

#include <QPointer>
#include <QWidget>

namespace amp {

class MessageDialogs : public Dialogs {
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
    QPointer<QWidget> parent_;
};

} // namespace amp
