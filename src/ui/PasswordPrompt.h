#pragma once
// The password prompt of both programs: "Enter Password", a masked entry (Edit1) with OK and
// Cancel, always on top. Every showing starts with an empty entry, so a wrong code is never
// left in it for the next try.
//
// The access-code policy: askForCode() asks up to `attempts` times (Cancel or closing the
// window counts as a failed attempt) and is true once the code typed matches exactly.

#include <QDialog>
#include <functional>
#include <string_view>

class QLineEdit;
class QPushButton;

namespace amp::ui {

class PasswordPrompt : public QDialog {
    Q_OBJECT
public:
    explicit PasswordPrompt(QWidget* parent = nullptr);

    // True when `code` was entered within `attempts` showings. `stop`, when given, is asked
    // before each showing: true ends the asking (the program is closing) with false.
    bool askForCode(std::string_view code, int attempts, const std::function<bool()>& stop = {});

    QLineEdit* Edit1;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;

protected:
    void showEvent(QShowEvent* event) override;
};

} // namespace amp::ui
