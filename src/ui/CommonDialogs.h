#pragma once
// The programs' modal messages and file dialogs: a message box with one OK button (Cancel added
// for confirmations) and Qt's file dialogs, which add the default suffix to a name typed
// without one, whether a file is opened or saved. Shown while a window that stays on top is
// up (a progress overlay, the mixer), each comes up above it with the keyboard focus.

#include "Dialogs.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace amp::ui {

class MessageDialogs : public Dialogs {
public:
    // `title`: every box's title; empty: each kind's own ("Information", "Error", "Confirm").
    explicit MessageDialogs(QString title = {}) : title_(std::move(title)) {}

    void setParent(QWidget* parent) { parent_ = parent; }

    void information(const QString& text) override;
    void error(const QString& text) override;
    bool confirm(const QString& text) override;
    QString openFile(const QString& title, const QString& folder, const QString& defaultSuffix,
                     const QString& filter) override;
    QString saveFile(const QString& title, const QString& folder, const QString& defaultSuffix,
                     const QString& filter) override;

private:
    QString titleOr(const QString& kind) const { return title_.isEmpty() ? kind : title_; }

    QString title_;
    QPointer<QWidget> parent_;
};

} // namespace amp::ui
