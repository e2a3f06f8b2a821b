#pragma once
// Small widgets of the channel editors (their selectors are ClosingCombos): the
// marker circle beside a channel button, and the cover over a locked preset.

#include "ClosingCombo.h"

#include <QWidget>
#include <functional>

class QLabel;

namespace amp {

// Where the output and the input editor open the first time in a run, on a screen whose free
// area is `screen`: side by side and centred when the area is wide enough for both, else each
// in its own corner (output top left, input bottom right), so that neither opens squarely on
// top of the other. Afterwards each window stays where the user puts it.
struct EditorPlaces {
    QPoint output;
    QPoint input;
};
EditorPlaces editorPlaces(const QRect& screen, const QSize& output, const QSize& input);

// Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo anywhere in an editor window, also while a
// number field has the keyboard (the fields' own text undo gives way to them). `run` gets
// true for redo.
class HistoryKeys : public QObject {
    Q_OBJECT
public:
    HistoryKeys(QWidget* window, std::function<void(bool redo)> run);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void(bool redo)> run_;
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
