#pragma once
// A name that is edited in place: while it is being edited the whole text shows and scrolls as
// usual; otherwise a text wider than the field shows its beginning, elided with "…", and the
// whole text is the field's tooltip. Return ends the edit, so the name is seen from its start
// again once it has been entered. text() is always the whole name.

#include <QLineEdit>

namespace amp {

class NameField : public QLineEdit {
    Q_OBJECT
public:
    explicit NameField(QWidget* parent = nullptr);

    // What the field shows while it is not being edited: the text, or its elided beginning.
    QString shownText() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int textWidth() const; // room for text inside the frame and margins
    void updateToolTip();
};

} // namespace amp
