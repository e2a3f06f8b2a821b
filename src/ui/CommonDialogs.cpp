#include "CommonDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QTimer>
#include <algorithm>

namespace amp::ui {

namespace {

// A window that stays on top (the progress overlay) is shown, other than `dialog`.
bool stayOnTopWindowShown(const QWidget* dialog) {
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.begin(), windows.end(), [dialog](const QWidget* w) {
        return w != dialog && w->isVisible() && w->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
    });
}

// A dialog opened while the progress overlay is up would come up under it (the overlay stays
// on top of every other window): only its title bar would show and the program would look
// hung. It stays on top as well then, and being the newer of the two it comes up above the
// overlay; once shown it is raised and takes the keyboard focus. The mixer and the system
// window stay on top too, so a message opened while one of them is shown does the same.
int execInFront(QDialog& dialog) {
    if (stayOnTopWindowShown(&dialog)) dialog.setWindowFlag(Qt::WindowStaysOnTopHint, true);
    QTimer::singleShot(0, &dialog, [&dialog] {
        dialog.raise();
        dialog.activateWindow();
    });
    return dialog.exec();
}

int message(QWidget* parent, QMessageBox::Icon icon, const QString& title, const QString& text,
            QMessageBox::StandardButtons buttons = QMessageBox::Ok) {
    QMessageBox box(icon, title, text, buttons, parent);
    box.setObjectName(QStringLiteral("message"));
    box.setDefaultButton(QMessageBox::Ok);
    return execInFront(box);
}

QString runFileDialog(QWidget* parent, QFileDialog::AcceptMode mode, const QString& title,
                      const QString& folder, const QString& suffix, const QString& filter) {
    QFileDialog dialog(parent, title, folder, filter);
    dialog.setAcceptMode(mode);
    dialog.setFileMode(mode == QFileDialog::AcceptOpen ? QFileDialog::ExistingFile
                                                       : QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    if (execInFront(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    return dialog.selectedFiles().constFirst();
}

} // namespace

void MessageDialogs::information(const QString& text) {
    message(parent_, QMessageBox::Information, titleOr(QStringLiteral("Information")), text);
}

void MessageDialogs::error(const QString& text) {
    message(parent_, QMessageBox::Critical, titleOr(QStringLiteral("Error")), text);
}

bool MessageDialogs::confirm(const QString& text) {
    return message(parent_, QMessageBox::Question, titleOr(QStringLiteral("Confirm")), text,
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

} // namespace amp::ui
