/*
 * Reports the closing of the list through a queued signal, and turns the navigation keys into
 * opening the list; every other key and the wheel are ignored and passed on to the parent.
 */
#include "ClosingCombo.h"

#include <QAbstractItemView>
#include <QKeyEvent>

namespace amp {

void ClosingCombo::hidePopup() {
    // The visibility is checked before hiding, so hiding a list that is already closed emits
    // nothing.
    const bool wasOpen = view() && view()->isVisible();
    QComboBox::hidePopup();
    if (wasOpen) QMetaObject::invokeMethod(this, &ClosingCombo::closed, Qt::QueuedConnection);
}

void ClosingCombo::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        showPopup();
        break;
    default:
        event->ignore();
        break;
    }
}

void ClosingCombo::wheelEvent(QWheelEvent* event) {
    event->ignore();
}

} // namespace amp
