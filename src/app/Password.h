#pragma once
// The password prompt: a masked entry with OK (result 1) and Cancel (result 2). The caller
// reads Edit1.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace amp {

class TFormPassword : public QDialog {
    Q_OBJECT
public:
    explicit TFormPassword(QWidget* parent = nullptr);

    // Clears the entry, shows the prompt modally and returns 1 (OK) or 2 (Cancel).
    int ask();

    QLineEdit* Edit1;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
};

} // namespace amp
