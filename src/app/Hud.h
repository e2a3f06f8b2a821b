#pragma once
// The progress overlay: a translucent rounded panel with a running indicator and a text that
// wraps and shrinks to fit. It never takes the focus and never blocks the other windows, so the
// program stays usable while it shows.

#include <QWidget>

class QLabel;

namespace amp {

class Indicator : public QWidget {
    Q_OBJECT
public:
    explicit Indicator(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void timerEvent(QTimerEvent*) override;
    void showEvent(QShowEvent*) override;
    void hideEvent(QHideEvent*) override;

private:
    int angle_ = 0;
    int timer_ = 0;
};

class TFormHUD : public QWidget {
    Q_OBJECT
public:
    explicit TFormHUD(QWidget* parent = nullptr);

    // Sets the label and shows the overlay over the given window (or the screen's centre).
    void showText(const QString& text, const QWidget* over = nullptr);
    void setText(const QString& text);
    QString text() const;

    QLabel* Label1;
    Indicator* Indicador;

signals:
    void textChanged(const QString& text);
    // The overlay was shown (true) or hidden (false) by the program, so that a window can keep
    // whether it stands in a value instead of asking the overlay.
    void shownChanged(bool shown);

protected:
    void paintEvent(QPaintEvent*) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    static constexpr int kTextPoints = 18;
    static constexpr int kSmallestTextPoints = 8;
    void fitText();
};

} // namespace amp
