#pragma once
// The prompts for adding amplifiers after start-up. TFormAddress asks for an IP address (for
// amplifiers whose announcements do not reach this computer): one entry with OK and Cancel. It
// only collects the text; the main window checks it when OK is clicked (or Enter pressed) and
// hides the prompt once it is taken. TFormNewAmplifiers lists the amplifiers heard after
// start-up and read, and asks which to add.

#include <QDialog>

class QLabel;
class QLineEdit;
class QListWidget;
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

class TFormNewAmplifiers : public QDialog {
    Q_OBJECT
public:
    explicit TFormNewAmplifiers(QWidget* parent = nullptr);

    // Lists the amplifiers, one line each, all checked, and shows the question
    // (application-modal, without blocking the caller).
    void offer(const QStringList& lines);

    QLabel* LabelNew;
    QListWidget* ListNew;
    QPushButton* BAddAll;
    QPushButton* BAddChecked;
    QPushButton* BAddNone;

signals:
    // The rows to add, in list order: all of them, the checked ones, or none (also when the
    // question is closed).
    void answered(const QList<int>& rows);

private:
    void finish(const QList<int>& rows);
    QList<int> chosen_;
};

} // namespace amp
