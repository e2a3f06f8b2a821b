#pragma once
// The question dialog: three choices, result 1, 2 or 3 for the checked one. Start-up shows it
// with its start texts, the close request with its close texts. An answer given in advance
// (command line, scripts, tests) is taken without showing the dialog.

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
    // Shows the dialog modally and returns 1, 2 or 3; or the answer given in advance.
    int ask();
    void answerInAdvance(int result) { advance_ = result; }

    QLabel* Label1;
    QLabel* Label2;
    QRadioButton* Radio1;
    QRadioButton* Radio2;
    QRadioButton* Radio3;
    QPushButton* ButtonOK;

public slots:
    void ButtonOKClick();

private:
    std::optional<int> advance_;
};

} // namespace amp
