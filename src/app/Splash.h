#pragma once
// The splash window: shows the version, accepts the factory access code (F8, three attempts)
// and after 8 seconds, or at once after the code, hands over to the main window.

#include <QWidget>
#include <functional>

class QLabel;
class QTimer;

namespace amp {

class TFormPassword;

class TFormSplash : public QWidget {
    Q_OBJECT
public:
    // startMain creates the main window and runs its start-up, with the factory-mode flag.
    TFormSplash(TFormPassword& password, std::function<void(bool factoryMode)> startMain,
                bool factoryCodeOnCommandLine, QWidget* parent = nullptr);

    bool factoryMode() const { return factoryMode_; }
    // Starts the main window now instead of after the timer (--no-splash).
    void skipWait();

    QLabel* Label1;
    QTimer* Timer1;

signals:
    // The splash was closed: the program ends.
    void closed();

public slots:
    void Timer1Timer();

protected:
    void showEvent(QShowEvent*) override;
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void FormKeyDown();

    TFormPassword& password_;
    std::function<void(bool)> startMain_;
    bool factoryCodeOnCommandLine_;
    bool factoryMode_ = false;
    bool started_ = false;
};

} // namespace amp
