#pragma once
// The password prompt: a masked entry with OK and Cancel. The caller reads Edit1.

#include "Choices.h"

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace amp {

class TFormPassword : public QDialog {
    Q_OBJECT
public:
    explicit TFormPassword(QWidget* parent = nullptr);

    // Clears the entry, shows the prompt modally and returns the button pressed; closing the
    // window counts as Cancel.
    PasswordAnswer ask();

    QLineEdit* Edit1;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
};

} // namespace amp
