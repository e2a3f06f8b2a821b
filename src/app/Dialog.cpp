#include "Dialog.h"

#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <utility>

namespace amp {

TFormdialog::TFormdialog(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
    setObjectName(QStringLiteral("TFormdialog"));
    setFixedSize(391, 261);
    setModal(true);
    setStyleSheet(QStringLiteral("#TFormdialog { border: 2px solid #505560; }"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    QFont title = Label1->font();
    title.setPointSize(24);
    Label1->setFont(title);
    Label1->setAlignment(Qt::AlignCenter);
    Label2 = new QLabel(this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setAlignment(Qt::AlignCenter);
    Radio1 = new QRadioButton(this);
    Radio1->setObjectName(QStringLiteral("Radio1"));
    Radio2 = new QRadioButton(this);
    Radio2->setObjectName(QStringLiteral("Radio2"));
    Radio3 = new QRadioButton(this);
    Radio3->setObjectName(QStringLiteral("Radio3"));
    ButtonOK = new QPushButton(QStringLiteral("OK"), this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setDefault(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(40, 16, 40, 16);
    layout->addWidget(Label1);
    layout->addWidget(Label2);
    layout->addSpacing(6);
    // The radio indicators are filled with the Base colour, which is almost black in the dark
    // palette: a lighter one keeps the choices readable against the dialog.
    QPalette choices = palette();
    choices.setColor(QPalette::Base, QColor(0x4A, 0x4D, 0x55));
    for (QRadioButton* r : {Radio1, Radio2, Radio3}) {
        r->setPalette(choices);
        layout->addWidget(r);
    }
    layout->addStretch();
    layout->addWidget(ButtonOK, 0, Qt::AlignHCenter);
    connect(ButtonOK, &QPushButton::clicked, this, &TFormdialog::ButtonOKClick);
    setStartTexts();
}

void TFormdialog::setStartTexts() {
    Label1->setText(QStringLiteral("Welcome"));
    Label2->setText(QStringLiteral("What do you want to do?"));
    Label2->show();
    Radio1->setText(QStringLiteral("Start a new Scene"));
    Radio2->setText(QStringLiteral("Load a Scene"));
    Radio3->setText(QStringLiteral("Enter Offline Demo Mode"));
    Radio1->setChecked(true);
}

void TFormdialog::setCloseTexts() {
    Label1->setText(QStringLiteral("Ready to Close"));
    Label2->hide();
    Radio1->setText(QStringLiteral("Quit and save changes"));
    Radio2->setText(QStringLiteral("Quit and discard changes"));
    Radio3->setText(QStringLiteral("Cancel and continue"));
    Radio1->setChecked(true);
}

void TFormdialog::answerInAdvance(StartChoice choice) {
    if (choice == StartChoice::Ask)
        startInAdvance_.reset();
    else
        startInAdvance_ = choice;
}

std::optional<int> TFormdialog::exec3() {
    // Only OK answers: Esc or closing the window dismisses the question without a choice.
    if (exec() != QDialog::Accepted) return std::nullopt;
    return Radio2->isChecked() ? 1 : Radio3->isChecked() ? 2 : 0;
}

StartChoice TFormdialog::askStart() {
    if (const auto answer = std::exchange(startInAdvance_, std::nullopt)) return *answer;
    constexpr StartChoice kChoices[] = {StartChoice::NewScene, StartChoice::Scene,
                                        StartChoice::Demo};
    // Every choice starts something (a scan, a file dialog, demo mode): a dismissed question
    // is asked again until one is chosen.
    for (;;) {
        setStartTexts();
        if (const auto checked = exec3()) return kChoices[*checked];
    }
}

CloseChoice TFormdialog::askClose() {
    if (const auto answer = std::exchange(closeInAdvance_, std::nullopt)) return *answer;
    setCloseTexts();
    constexpr CloseChoice kChoices[] = {CloseChoice::QuitAndSave, CloseChoice::QuitAndDiscard,
                                        CloseChoice::CancelAndContinue};
    // Dismissing the question is no order to store and quit: the window stays.
    const auto checked = exec3();
    setStartTexts();
    return checked ? kChoices[*checked] : CloseChoice::CancelAndContinue;
}

void TFormdialog::ButtonOKClick() {
    accept();
}

} // namespace amp
