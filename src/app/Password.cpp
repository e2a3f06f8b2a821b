/*
 * Builds the modal password dialog: a masked, centred 14-point entry above OK and Cancel, with OK
 * as the default button so Enter accepts. ask clears and focuses the entry, then blocks in exec
 * until the dialog is accepted or rejected.
 */
#include "Password.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace amp {

TFormPassword::TFormPassword(QWidget* parent)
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

PasswordAnswer TFormPassword::ask() {
    // Cleared on every ask, so an earlier entry is never offered again; the typed text is still in
    // Edit1 after exec returns.
    Edit1->clear();
    Edit1->setFocus();
    return exec() == QDialog::Accepted ? PasswordAnswer::Ok : PasswordAnswer::Cancel;
}

} // namespace amp
