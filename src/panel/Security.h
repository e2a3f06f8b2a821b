#pragma once
// The security window: locks the selected amplifier with a new password typed twice, or
// unlocks it with its password. The window maps its entries to the lock rules of the core
// (SecurityLock.h) and sends SetLock; the main window then shows the box's lock image and
// applies the lock-dependent enabling. The entries keep their texts from one use to the next.

#include <QDialog>

class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace amp {

class AmpRegistry;
class DeviceLink;
class Dialogs;

class TFormsecurity : public QDialog {
    Q_OBJECT
public:
    explicit TFormsecurity(QWidget* parent = nullptr);

    // Lays the window out for the slot (lock or unlock), sets the caption and shows it
    // modally; 1 for OK, 2 for CANCEL or a closed window.
    int ask(AmpRegistry& registry, int slot);

    // The whole SECURITY flow for the selected amplifier: ask, then lock or unlock, send
    // SetLock (nothing in demo mode) or show the refusal. True when the lock state changed.
    bool run(AmpRegistry& registry, DeviceLink& link, Dialogs& dialogs);

    QLabel* Label1;
    QLabel* Lablockstatus;
    QFrame* Panel1;
    QLabel* Label3;
    QLabel* Labpass1;
    QLineEdit* Edit1;
    QLabel* Labpass2;
    QLineEdit* Edit2;
    QLabel* Label6;
    QPlainTextEdit* Memo1;
    QPushButton* Bok;
    QPushButton* Bcancel;

private:
    void build();
    void centreOnScreen();
};

} // namespace amp
