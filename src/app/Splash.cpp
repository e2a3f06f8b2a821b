/*
 * Shows a frameless, always-on-top splash that hands over to the main window once, through
 * startMain. A single-shot timer normally does the hand-over after the splash delay. F8 stops the
 * timer and asks for the factory code; success restarts it at once, so the hand-over still runs
 * from the timer's slot. The started_ flag keeps both the hand-over and a fresh timer start from
 * happening a second time.
 */
#include "Splash.h"

#include "BoxRules.h"
#include "CommandLine.h"
#include "Password.h"
#include "Style.h"
#include "Timing.h"

#include <QApplication>
#include <QColor>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QTimer>

namespace amp {

namespace {
constexpr int kSplashMs = 8000;
constexpr int kAttempts = 3;
} // namespace

TFormSplash::TFormSplash(TFormPassword& password, std::function<void(bool)> startMain,
                         bool factoryCodeOnCommandLine, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      password_(password), startMain_(std::move(startMain)),
      factoryCodeOnCommandLine_(factoryCodeOnCommandLine) {
    setObjectName(QStringLiteral("TFormSplash"));
    setFixedSize(537, 337);
    // Strong focus lets the splash receive key presses, so F8 reaches keyPressEvent.
    setFocusPolicy(Qt::StrongFocus);
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setText(QStringLiteral("AMPDESK ") +
                    QString::fromLatin1(kVersionText.data(), kVersionText.size()));
    QFont f = Label1->font();
    f.setPointSize(14);
    Label1->setFont(f);
    Label1->setStyleSheet(QStringLiteral("color: %1; background: transparent;")
                              .arg(QColor::fromRgba(colour::DarkOrange).name()));
    Label1->setAlignment(Qt::AlignCenter);
    Label1->setGeometry(0, 270, 537, 30);
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(scaledMs(kSplashMs));
    connect(Timer1, &QTimer::timeout, this, &TFormSplash::Timer1Timer);
}

void TFormSplash::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QLinearGradient g(0, 0, 0, height());
    g.setColorAt(0, QColor(0x26, 0x29, 0x30));
    g.setColorAt(1, QColor(0x08, 0x09, 0x0B));
    p.fillRect(rect(), g);
    p.setOpacity(0.5);
    const QPixmap logo = logoPixmap(240, 200);
    p.drawPixmap((width() - logo.width()) / 2, 50, logo);
    p.setOpacity(1);
    p.setPen(QColor(0x50, 0x55, 0x60));
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFormSplash::showEvent(QShowEvent*) {
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    // A show after the hand-over does not start the timer again.
    if (!started_) Timer1->start();
}

void TFormSplash::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F8 && !started_) {
        FormKeyDown();
        return;
    }
    QWidget::keyPressEvent(event);
}

void TFormSplash::FormKeyDown() {
    Timer1->stop();
    // The timer is stopped first so it cannot fire while the code dialog is open; a failed code
    // closes the splash, and main quits the application on its closed signal.
    factoryMode_ = password_.askForCode(kFactoryCode, kAttempts);
    if (!factoryMode_) {
        close();
        return;
    }
    // One millisecond rather than a direct call, so the hand-over runs from the event loop after
    // this handler has returned.
    Timer1->setInterval(1);
    Timer1->start();
}

void TFormSplash::skipWait() {
    // With interval 0 the timeout fires as soon as the event loop runs; main calls this without
    // ever showing the splash.
    Timer1->setInterval(0);
    Timer1->start();
}

void TFormSplash::Timer1Timer() {
    if (started_) return;
    started_ = true;
    hide();
    Timer1->stop();
    // A factory code given on the command line turns factory mode on without F8.
    if (factoryCodeOnCommandLine_) factoryMode_ = true;
    startMain_(factoryMode_);
}

void TFormSplash::closeEvent(QCloseEvent* event) {
    QWidget::closeEvent(event);
    emit closed();
}

} // namespace amp
