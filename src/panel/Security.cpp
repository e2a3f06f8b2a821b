/*
 * Builds a fixed-size modal dialog for setting or clearing an amplifier's lock password and sends
 * the lock command on OK. run() takes the registry's selected slot. ask() sets the labels and
 * visibility from securityLayout for the slot's current lock, then waits in exec(). Only an OK
 * result goes on to confirmSecurity, which gets both entries and the slot. A Locked or Unlocked
 * outcome sends SetLock with the slot's lock state and password; any other outcome is reported
 * through dialogs.error and nothing is sent.
 */
#include "Security.h"

#include "AmpModel.h"
#include "AmpRegistry.h"
#include "DeviceLink.h"
#include "Dialogs.h"
#include "PanelCommands.h"
#include "SecurityLock.h"
#include "TextBridge.h"
#include "TextConversion.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>

namespace amp {

namespace {

constexpr int kWidth = 403;
constexpr int kHeight = 352;

// Sets the object name and returns the same pointer, so a widget can be created, named and stored
// in one expression.
template <typename W> W* named(W* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QLineEdit* passwordEdit(const char* name, QWidget* parent, QRect geometry) {
    auto* edit = named(new QLineEdit(QStringLiteral("90417263"), parent), name);
    edit->setEchoMode(QLineEdit::Password);
    // Limits entry to 8 characters, the length of the stored password array.
    edit->setMaxLength(8);
    edit->setGeometry(geometry);
    return edit;
}

} // namespace

TFormsecurity::TFormsecurity(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowStaysOnTopHint | Qt::MSWindowsFixedSizeDialogHint |
                          Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("TFormsecurity"));
    setModal(true);
    setFixedSize(kWidth, kHeight);
    build();
}

void TFormsecurity::build() {
    QFont big = font();
    big.setPointSize(18);
    big.setBold(true);
    Label1 = named(new QLabel(QStringLiteral("Lock status:"), this), "Label1");
    Label1->setFont(big);
    Label1->setGeometry(24, 16, 170, 36);
    Lablockstatus = named(new QLabel(QStringLiteral("Not Set"), this), "Lablockstatus");
    Lablockstatus->setFont(big);
    Lablockstatus->setStyleSheet(QStringLiteral("color: #ffff00;"));
    Lablockstatus->setGeometry(200, 16, 180, 36);

    Panel1 = named(new QFrame(this), "Panel1");
    Panel1->setFrameShape(QFrame::StyledPanel);
    Panel1->setGeometry(16, 62, kWidth - 32, 156);
    Label3 = named(new QLabel(Panel1), "Label3");
    Label3->setGeometry(12, 8, kWidth - 56, 24);
    Labpass1 = named(new QLabel(QStringLiteral("Enter password:"), Panel1), "Labpass1");
    Labpass1->setGeometry(12, 44, 140, 26);
    Edit1 = passwordEdit("Edit1", Panel1, {160, 44, 180, 26});
    Labpass2 = named(new QLabel(QStringLiteral("Confirm password:"), Panel1), "Labpass2");
    Labpass2->setGeometry(12, 82, 140, 26);
    Edit2 = passwordEdit("Edit2", Panel1, {160, 82, 180, 26});
    Label6 = named(new QLabel(QStringLiteral("(8 characters)"), Panel1), "Label6");
    Label6->setGeometry(160, 116, 180, 22);

    Memo1 = named(new QPlainTextEdit(this), "Memo1");
    Memo1->setPlainText(QStringLiteral("Alert: Use this function at your own risk as it is not "
                                       "possible to unlock a device without the password."));
    Memo1->setReadOnly(true);
    // Disabled as well as read-only, so the warning cannot take focus or a text cursor.
    Memo1->setEnabled(false);
    Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Memo1->setFrameShape(QFrame::NoFrame);
    Memo1->setStyleSheet(
        QStringLiteral("QPlainTextEdit { color: #ffff00; background: transparent; }"));
    Memo1->setGeometry(16, 226, kWidth - 32, 60);

    Bok = named(new QPushButton(QStringLiteral("OK"), this), "Bok");
    Bok->setGeometry(kWidth / 2 - 130, 300, 120, 34);
    Bok->setDefault(true);
    Bcancel = named(new QPushButton(QStringLiteral("CANCEL"), this), "Bcancel");
    Bcancel->setGeometry(kWidth / 2 + 10, 300, 120, 34);
    // OK ends exec() with 1 and CANCEL with 2. ask() maps any other result, such as closing the
    // dialog, to 2.
    connect(Bok, &QPushButton::clicked, this, [this] { done(1); });
    connect(Bcancel, &QPushButton::clicked, this, [this] { done(2); });
}

void TFormsecurity::centreOnScreen() {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
}

int TFormsecurity::ask(AmpRegistry& registry, int slot) {
    const AmpSlot& s = registry.slot(slot);
    // The layout depends only on whether the slot is locked now. The first entry, its label and
    // the warning are shown only when the layout asks for them.
    const SecurityLayout layout = securityLayout(s.locked());
    Lablockstatus->setText(ui::fromLatin1Text(layout.lockStatus));
    Label3->setText(ui::fromLatin1Text(layout.instruction));
    Labpass2->setText(ui::fromLatin1Text(layout.secondLabel));
    Labpass1->setVisible(layout.firstEntryShown);
    Edit1->setVisible(layout.firstEntryShown);
    Memo1->setVisible(layout.firstEntryShown);
    setWindowTitle(fromRecordText(securityCaption(modelFor(s.modelIndex).name, s.ipAddress)));
    centreOnScreen();
    (layout.firstEntryShown ? Edit1 : Edit2)->setFocus();
    return exec() == 1 ? 1 : 2;
}

bool TFormsecurity::run(AmpRegistry& registry, DeviceLink& link, Dialogs& dialogs) {
    const int slot = registry.selected();
    if (ask(registry, slot) != 1) return false;
    AmpSlot& s = registry.slot(slot);
    const LockOutcome outcome =
        confirmSecurity(s, toRecordText(Edit1->text()), toRecordText(Edit2->text()));
    // Any outcome other than Locked or Unlocked is shown as an error, and nothing is sent.
    if (outcome != LockOutcome::Locked && outcome != LockOutcome::Unlocked) {
        dialogs.error(QString::fromLatin1(lockOutcomeText(outcome)));
        return false;
    }
    // Filled after confirmSecurity so that the frame carries the slot's lock state and password as
    // that call left them.
    buildSetLockWithStoredPassword(link.frame(), s.lockState, s.password);
    link.SendCommand(FrameKind::Command, slot);
    return true;
}

} // namespace amp
