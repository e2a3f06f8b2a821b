/*
 * Builds a fixed-size, modal, always-on-top password dialog. It holds a masked, centred line edit
 * in 14-point white text above OK and Cancel buttons. OK is the default button, so Enter accepts.
 * The two buttons end the dialog through accept and reject.
 */
#include "PasswordDialog.h"

#include <QLineEdit>
#include <QPushButton>

namespace amp::flash {

TFormPassword::TFormPassword(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TFormPassword"));
    setWindowTitle(QStringLiteral("Enter Password"));
    setFixedSize(269, 142);
    setModal(true);

    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setEchoMode(QLineEdit::Password);
    Edit1->setAlignment(Qt::AlignCenter);
    Edit1->setGeometry(24, 24, 221, 32);
    QFont font = Edit1->font();
    font.setPointSize(14);
    Edit1->setFont(font);
    Edit1->setStyleSheet(QStringLiteral("color: white;"));

    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setGeometry(24, 84, 100, 32);
    ButtonOK->setDefault(true);
    ButtonCancel = new QPushButton(QStringLiteral("Cancel"), this);
    ButtonCancel->setObjectName(QStringLiteral("ButtonCancel"));
    ButtonCancel->setGeometry(145, 84, 100, 32);
    connect(ButtonOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(ButtonCancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace amp::flash
