#pragma once
// ampflash's password prompt: "Enter Password", a masked entry that keeps its text from one
// showing to the next, OK and Cancel. Always on top, centred.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace amp::flash {

class TFormPassword : public QDialog {
    Q_OBJECT
public:
    explicit TFormPassword(QWidget* parent = nullptr);

    QLineEdit* Edit1;
    QPushButton* ButtonOK;
    QPushButton* ButtonCancel;
};

} // namespace amp::flash
