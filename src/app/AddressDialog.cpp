/*
 * Builds the two prompts used to add amplifiers after start-up. Both are modal but shown with
 * show(), so the caller is not blocked and hears back through signals. TFormAddress emits the
 * entered text on OK and leaves closing to its receiver. TFormNewAmplifiers stores the rows picked
 * by a button, then accepts. A single handler on finished turns every way of closing into one
 * answered signal, carrying those rows or an empty list.
 */
#include "AddressDialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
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
    // OK is the default button, so Enter in the entry clicks it. Cancel is not auto-default, so
    // focusing Cancel does not make it the button that Enter presses.
    BAddressOK->setDefault(true);
    BAddressCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BAddressCancel->setObjectName(QStringLiteral("BAddressCancel"));
    BAddressCancel->setAutoDefault(false);
    buttons->addWidget(BAddressOK);
    buttons->addWidget(BAddressCancel);
    column->addLayout(buttons);
    // OK neither accepts nor closes the prompt: it only emits the text, and the prompt stays open
    // until its receiver hides it.
    connect(BAddressOK, &QPushButton::clicked, this,
            [this] { emit addressEntered(EditAddress->text()); });
    // Cancel closes the prompt without emitting addressEntered.
    connect(BAddressCancel, &QPushButton::clicked, this, &QDialog::reject);
    setMinimumWidth(380);
}

// Clears the entry before showing the prompt, so a previous address is never offered again. Focus
// goes to the entry after the window is activated.
void TFormAddress::ask() {
    EditAddress->clear();
    show();
    raise();
    activateWindow();
    EditAddress->setFocus();
}

TFormNewAmplifiers::TFormNewAmplifiers(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("TFormNewAmplifiers"));
    setWindowTitle(QStringLiteral("New Amplifiers"));
    setModal(true);
    auto* column = new QVBoxLayout(this);
    LabelNew = new QLabel(this);
    LabelNew->setObjectName(QStringLiteral("LabelNew"));
    column->addWidget(LabelNew);
    ListNew = new QListWidget(this);
    ListNew->setObjectName(QStringLiteral("ListNew"));
    column->addWidget(ListNew);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    BAddAll = new QPushButton(QStringLiteral("Add All"), this);
    BAddAll->setObjectName(QStringLiteral("BAddAll"));
    BAddAll->setDefault(true);
    BAddChecked = new QPushButton(QStringLiteral("Add Checked"), this);
    BAddChecked->setObjectName(QStringLiteral("BAddChecked"));
    BAddChecked->setAutoDefault(false);
    BAddNone = new QPushButton(QStringLiteral("None"), this);
    BAddNone->setObjectName(QStringLiteral("BAddNone"));
    BAddNone->setAutoDefault(false);
    buttons->addWidget(BAddAll);
    buttons->addWidget(BAddChecked);
    buttons->addWidget(BAddNone);
    column->addLayout(buttons);
    // Every row, from 0 to count-1, in list order. An empty list still accepts the dialog and
    // answers with an empty list.
    connect(BAddAll, &QPushButton::clicked, this, [this] {
        QList<int> rows;
        for (int i = 0; i < ListNew->count(); ++i)
            rows << i;
        finish(rows);
    });
    // Only checked rows are taken. With none checked, the dialog is still accepted and answers
    // with an empty list.
    connect(BAddChecked, &QPushButton::clicked, this, [this] {
        QList<int> rows;
        for (int i = 0; i < ListNew->count(); ++i)
            if (ListNew->item(i)->checkState() == Qt::Checked) rows << i;
        finish(rows);
    });
    connect(BAddNone, &QPushButton::clicked, this, &QDialog::reject);
    // Every way out answers once: Esc and the window's close button answer "none".
    connect(this, &QDialog::finished, this, [this](int result) {
        emit answered(result == QDialog::Accepted ? chosen_ : QList<int>());
    });
    setMinimumWidth(460);
}

void TFormNewAmplifiers::offer(const QStringList& lines) {
    // One line gives the singular question. Three lines give "3 new amplifiers found. Add them?",
    // and any count other than one uses the plural form.
    LabelNew->setText(lines.size() == 1
                          ? QStringLiteral("New amplifier found. Add it?")
                          : QStringLiteral("%1 new amplifiers found. Add them?").arg(lines.size()));
    ListNew->clear();
    for (const QString& line : lines) {
        auto* item = new QListWidgetItem(line, ListNew);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Checked);
    }
    ListNew->setCurrentRow(0);
    // Drops the previous answer's rows. Only finish() fills chosen_ again for this offer.
    chosen_.clear();
    show();
    raise();
    activateWindow();
    BAddAll->setFocus();
}

void TFormNewAmplifiers::finish(const QList<int>& rows) {
    // chosen_ has to be set before accept(), because accept() emits finished and the handler there
    // reads chosen_ to build the answer.
    chosen_ = rows;
    accept();
}

} // namespace amp
