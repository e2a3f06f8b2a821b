#pragma once
// The question dialog: three choices. Start-up asks it with its start texts, the close request
// with its close texts. An answer given in advance (command line, scripts, tests) is taken
// without showing the dialog.

#include "Choices.h"

#include <QDialog>
#include <optional>

class QLabel;
class QRadioButton;
class QPushButton;

namespace amp {

class TFormdialog : public QDialog {
    Q_OBJECT
public:
    explicit TFormdialog(QWidget* parent = nullptr);

    void setStartTexts();
    void setCloseTexts();
    // Show the dialog modally with the start or close texts and return the choice made with
    // OK; or the answer given in advance, once. Dismissing the close question (Esc, closing
    // the window) answers "Cancel and continue"; a dismissed start question is asked again.
    // The dialog keeps its start texts afterwards.
    StartChoice askStart();
    CloseChoice askClose();
    // StartChoice::Ask gives no answer in advance.
    void answerInAdvance(StartChoice choice);
    void answerInAdvance(CloseChoice choice) { closeInAdvance_ = choice; }

    QLabel* Label1;
    QLabel* Label2;
    QRadioButton* Radio1;
    QRadioButton* Radio2;
    QRadioButton* Radio3;
    QPushButton* ButtonOK;

public slots:
    void ButtonOKClick();

private:
    // 0, 1 or 2: the checked choice when OK closed the dialog; nothing when it was dismissed.
    std::optional<int> exec3();

    std::optional<StartChoice> startInAdvance_;
    std::optional<CloseChoice> closeInAdvance_;
};

} // namespace amp
