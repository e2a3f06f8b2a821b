/*
 * Builds the password dialog in code: a masked, centred entry in a 14-point font above OK and
 * Cancel, with OK as the default button so Enter accepts. Each showing clears and focuses the
 * entry in showEvent. askForCode runs the dialog modally up to the given number of times and
 * compares the typed text with the code read as Latin-1.
 */
#include "PasswordPrompt.h"

#include "TextConversion.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace amp::ui {

PasswordPrompt::PasswordPrompt(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TFormPassword"));
    setWindowTitle(QStringLiteral("Enter Password"));
    setFixedSize(269, 142);
    setModal(true);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setAlignment(Qt::AlignCenter);
    QFont f = Edit1->font();
    f.setPointSize(14);
    Edit1->setFont(f);
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ButtonOK);
    buttons->addWidget(ButtonCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Edit1);
    layout->addLayout(buttons);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void PasswordPrompt::showEvent(QShowEvent* event) {
    Edit1->clear();
    Edit1->setFocus();
    QDialog::showEvent(event);
}

bool PasswordPrompt::askForCode(std::string_view code, int attempts,
                                const std::function<bool()>& stop) {
    const QString wanted = fromLatin1Text(code);
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (stop && stop()) return false;
        // Cancel and a wrong entry both just move on to the next attempt. With attempts 3 and a
        // wrong code each time, exec runs three times and the result is false; zero attempts
        // returns false without showing the dialog.
        if (exec() == QDialog::Accepted && Edit1->text() == wanted) return true;
    }
    return false;
}

} // namespace amp::ui
