#pragma once
// The prompt for adding an amplifier by its IP address (for amplifiers whose announcements do
// not reach this computer): one entry with OK and Cancel. It only collects the text; the main
// window checks it when OK is clicked (or Enter pressed) and hides the prompt once it is taken.

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

namespace amp {

class TFormAddress : public QDialog {
    Q_OBJECT
public:
    explicit TFormAddress(QWidget* parent = nullptr);

    // Clears the entry and shows the prompt (application-modal, without blocking the caller).
    void ask();

    QLabel* LabelAddress;
    QLineEdit* EditAddress;
    QPushButton* BAddressOK;
    QPushButton* BAddressCancel;

signals:
    void addressEntered(const QString& text); // OK clicked or Enter pressed
};

} // namespace amp
