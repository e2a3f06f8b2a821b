#pragma once
// Small widgets of the channel editors: a selector that reports when its list closes, the
// marker circle beside a channel button, and the cover over a locked preset.

#include <QComboBox>
#include <QWidget>

class QLabel;

namespace amp {

// A selector acts when its list closes (whichever item is then chosen), reported once the
// event that closed it has been handled. Keys and the wheel
// open the list instead of stepping through the items, so the chosen item is always the one
// the list closed on.
class ClosingCombo : public QComboBox {
    Q_OBJECT
public:
    using QComboBox::QComboBox;
    void hidePopup() override;

signals:
    void closed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
};

// The small blue circle beside a channel button: opaque on the selected channel.
class ChannelMarker : public QWidget {
    Q_OBJECT
public:
    explicit ChannelMarker(QWidget* parent = nullptr);
    void setOpaque(bool on);
    bool opaque() const { return opaque_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    bool opaque_ = false;
};

// A dim grey panel with a lock picture and a text; it takes every click meant for what lies
// beneath it.
class LockCover : public QWidget {
    Q_OBJECT
public:
    LockCover(const QString& text, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* text_;
};

} // namespace amp
