#pragma once
// A list that acts when it closes, whichever item is then chosen (also the current one). The
// close is reported once the event that closed it has been handled: Qt makes the picked item
// current only after hiding the list, by mouse and keyboard alike. Keys and the wheel open the
// list instead of stepping through the items, so the shown item never runs ahead of what was
// acted on. The box's memory list and the editors' selectors are such lists.

#include <QComboBox>

namespace amp {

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

} // namespace amp
