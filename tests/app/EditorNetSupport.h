#pragma once
// What the editor window tests share: the simulator's ParameterChange frames, typing an entry
// and Enter, choosing a selector's item from the keyboard, a channel button's menu item, and
// one live simulated amplifier (or two) with ampdesk and its output editor open.

#include "AppFixture.h"
#include "Out.h"
#include "QtSupport.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QMenu>
#include <QtTest>
#include <memory>

namespace amp::test {

inline constexpr int kDeadlineMs = 10000;

// The ParameterChange frames the simulator received after the first `from` datagrams.
inline QList<QByteArray> parameterChanges(const SimProcess& sim, std::size_t from = 0) {
    QList<QByteArray> out;
    for (const Recorded& r : since(sim, from))
        if (r.isCommand(7)) out.append(qbytes(r.bytes));
    return out;
}

inline QByteArray hexFrame(const char* hex) {
    return QByteArray::fromHex(QByteArray(hex).replace(' ', ""));
}

// A frame matches when it starts with the expected bytes and is a whole 64-byte frame.
inline bool matches(const QByteArray& frame, const QByteArray& expected) {
    return frame.size() == 64 && frame.startsWith(expected);
}

inline void enter(QLineEdit* edit, const QString& text) {
    edit->setFocus();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Enter);
}

// Opens a selector's list from the keyboard, walks to the item and takes it with Enter.
// False when the list did not open or close.
inline bool choose(QComboBox* combo, int index) {
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Space);
    QAbstractItemView* view = combo->view();
    if (!QTest::qWaitFor([&] { return view->isVisible(); }, kDeadlineMs)) return false;
    while (view->currentIndex().row() < index)
        QTest::keyClick(view, Qt::Key_Down);
    while (view->currentIndex().row() > index)
        QTest::keyClick(view, Qt::Key_Up);
    QTest::keyClick(view, Qt::Key_Enter);
    if (!QTest::qWaitFor([&] { return !view->isVisible(); }, kDeadlineMs)) return false;
    // The selector reports its choice once the closing key has been handled.
    QCoreApplication::processEvents();
    return true;
}

// One live simulated amplifier (or two) and ampdesk with its output editor open.
struct Live {
    std::unique_ptr<SimProcess> simProcess;
    std::unique_ptr<AppFixture> app;
    TFormDevice* device = nullptr;

    bool start(const std::vector<std::string>& simArgs,
               StartChoice startAnswer = StartChoice::NewScene) {
        simProcess = std::make_unique<SimProcess>(windowSimArgs(simArgs));
        if (!simProcess->ready()) return false;
        app = std::make_unique<AppFixture>(startAnswer);
        QTest::mouseClick(app->fondo->Boutputview, Qt::LeftButton);
        device = app->fondo->device();
        return device && device->isVisible();
    }
    template <typename W> W* widget(const char* name) const {
        return device->findChild<W*>(QLatin1String(name));
    }
    SimProcess& sim() const { return *simProcess; }
    // Waits until the simulator has received `count` parameter changes after `from`.
    bool waitFor(std::size_t from, qsizetype count) const {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < kDeadlineMs) {
            if (parameterChanges(sim(), from).size() >= count) return true;
            QTest::qWait(10);
        }
        return false;
    }
};

// The channel buttons' menu, as a right click on a button asks for it, with one item clicked.
// False when the menu did not open or close.
inline bool menuItem(Live& live, QPushButton* b, const char* item) {
    const QPoint at = b->rect().center();
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, b->mapToGlobal(at));
    QApplication::sendEvent(b, &request);
    QMenu* menu = live.widget<QMenu>("PopupMenu1");
    if (!QTest::qWaitFor([&] { return menu->isVisible(); }, kDeadlineMs)) return false;
    QAction* action = menu->findChild<QAction*>(QLatin1String(item));
    QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(action).center());
    return QTest::qWaitFor([&] { return !menu->isVisible(); }, kDeadlineMs);
}
inline bool menuItem(Live& live, const char* button, const char* item) {
    return menuItem(live, live.widget<QPushButton>(button), item);
}

} // namespace amp::test
