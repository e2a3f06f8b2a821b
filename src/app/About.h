#pragma once
// The about window: logo, version, credits and support lines; "Close" hides it.

#include <QWidget>

class QKeyEvent;
class QPushButton;
class QTextEdit;

namespace amp {

class TFormabout : public QWidget {
    Q_OBJECT
public:
    explicit TFormabout(QWidget* parent = nullptr);

    QTextEdit* Memo2;
    QPushButton* Button1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace amp
