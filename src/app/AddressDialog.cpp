#include "AddressDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace amp {

TFormAddress::TFormAddress(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormAddress"));
    setWindowTitle(QStringLiteral("Add Amplifier"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    LabelAddress =
        new QLabel(QStringLiteral("IP address of the amplifier (for example 192.168.0.20):"), this);
    LabelAddress->setObjectName(QStringLiteral("LabelAddress"));
    column->addWidget(LabelAddress);
    EditAddress = new QLineEdit(this);
    EditAddress->setObjectName(QStringLiteral("EditAddress"));
    EditAddress->setMaxLength(64);
    column->addWidget(EditAddress);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BAddressOK = new QPushButton(QStringLiteral("OK"), this);
    BAddressOK->setObjectName(QStringLiteral("BAddressOK"));
    BAddressOK->setDefault(true);
    BAddressCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BAddressCancel->setObjectName(QStringLiteral("BAddressCancel"));
    BAddressCancel->setAutoDefault(false);
    buttons->addWidget(BAddressOK);
    buttons->addWidget(BAddressCancel);
    column->addLayout(buttons);
    connect(BAddressOK, &QPushButton::clicked, this,
            [this] { emit addressEntered(EditAddress->text()); });
    connect(BAddressCancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(380);
}

void TFormAddress::ask() {
    EditAddress->clear();
    show();
    raise();
    activateWindow();
    EditAddress->setFocus();
}

} // namespace amp
