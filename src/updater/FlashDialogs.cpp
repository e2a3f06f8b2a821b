/*
 * Shows ampflash's message boxes and file dialogs over parent_, each titled kTitle.
 */
#include "FlashDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace amp::flash {

namespace {
const QString kTitle = QStringLiteral("ampflash");
}

void FlashDialogs::information(const QString& text) {
    QMessageBox::information(parent_, kTitle, text, QMessageBox::Ok);
}

void FlashDialogs::error(const QString& text) {
    QMessageBox::critical(parent_, kTitle, text, QMessageBox::Ok);
}

// True only when the user presses Ok; any other answer gives false.
bool FlashDialogs::confirm(const QString& text) {
    return QMessageBox::information(parent_, kTitle, text, QMessageBox::Ok | QMessageBox::Cancel) ==
           QMessageBox::Ok;
}

QString FlashDialogs::openFile(const QString& title, const QString& folder, const QString&,
                               const QString& filter) {
    return QFileDialog::getOpenFileName(parent_, title, folder, filter);
}

QString FlashDialogs::saveFile(const QString& title, const QString& folder,
                               const QString& defaultSuffix, const QString& filter) {
    QFileDialog dialog(parent_, title, folder, filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(defaultSuffix);
    // Gives an empty string when the dialog is cancelled, otherwise the first selected file; Qt
    // appends defaultSuffix when the typed name has none.
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles().value(0) : QString();
}

} // namespace amp::flash
