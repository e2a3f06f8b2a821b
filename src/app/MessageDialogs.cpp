/*
 * Wraps QMessageBox and QFileDialog so every message and file prompt is parented to parent_. The
 * open and save prompts share one runner that differs only in accept mode and file mode.
 */
#include "MessageDialogs.h"

#include <QFileDialog>
#include <QMessageBox>

namespace amp {

namespace {

QString runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& title,
                      const QString& folder, const QString& suffix, const QString& filter) {
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(mode);
    // Opening requires an existing file, while saving accepts any name; the default suffix is
    // added when the name has none.
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    // Cancelling, or accepting with nothing selected, returns an empty string.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

void MessageDialogs::information(const QString& text) {
    QMessageBox::information(parent_, QStringLiteral("Information"), text);
}

void MessageDialogs::error(const QString& text) {
    QMessageBox::critical(parent_, QStringLiteral("Error"), text);
}

bool MessageDialogs::confirm(const QString& text) {
    // True only for Ok; Cancel or closing the box counts as no.
    return QMessageBox::question(parent_, QStringLiteral("Confirm"), text,
                                 QMessageBox::Ok | QMessageBox::Cancel) == QMessageBox::Ok;
}

QString MessageDialogs::openFile(const QString& title, const QString& folder,
                                 const QString& defaultSuffix, const QString& filter) {
    return runFileDialog(parent_, QFileDialog::AcceptOpen, title, folder, defaultSuffix, filter);
}

QString MessageDialogs::saveFile(const QString& title, const QString& folder,
                                 const QString& defaultSuffix, const QString& filter) {
    return runFileDialog(parent_, QFileDialog::AcceptSave, title, folder, defaultSuffix, filter);
}

} // namespace amp
