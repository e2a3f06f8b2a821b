#pragma once
// The windows of ampdesk as the program builds them (DeskWindows: the main window, the mixer and
// the system window), with scripted message dialogs, the question dialog answered in advance
// and the loopback host address.

#include "About.h"
#include "DeskWindows.h"
#include "Dialog.h"
#include "Hud.h"
#include "ScriptedDialogs.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QStringList>
#include <QTest>
#include <memory>
#include <string>
#include <vector>

namespace amp::test {

// The simulator's options for a window test: announcing every 20 ms (inside the scaled
// discovery window) and its boot loader on an unprivileged port, then `extra`.
inline std::vector<std::string> windowSimArgs(std::vector<std::string> extra) {
    std::vector<std::string> args{"--announce-interval", "20", "--boot-port", "6969"};
    args.insert(args.end(), extra.begin(), extra.end());
    return args;
}

// Picks item `index` of a list as a user does with the mouse: a click opens the list, a click on
// the item picks it. The list ignores releases for a double-click interval after it opened
// (the opening click's own release), so the item is clicked again until the list closes.
inline void pickWithMouse(QComboBox* combo, int index) {
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());
    const QModelIndex item = view->model()->index(index, 0);
    view->scrollTo(item);
    const QPoint at = view->visualRect(item).center();
    const QDeadlineTimer deadline(10000);
    while (view->isVisible() && !deadline.hasExpired()) {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        if (view->isVisible()) QTest::qWait(20); // the next click, as a user tries again
    }
    QVERIFY(!view->isVisible());
}

// The same with the keyboard: Down opens the list, `steps` more Downs move, Return picks.
inline void pickWithKeys(QComboBox* combo, int steps) {
    combo->setFocus();
    QTest::keyClick(combo, Qt::Key_Down);
    QAbstractItemView* view = combo->view();
    QTRY_VERIFY(view->isVisible());
    for (int i = 0; i < steps; ++i)
        QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
    QTRY_VERIFY(!view->isVisible());
}

struct AppFixture {
    ScriptedDialogs dialogs;
    TFormHUD hud;
    TFormdialog question;
    TFormabout about;
    QStringList hudTexts;
    // Boxes that show an amplifier's state when each overlay text appeared (none before the
    // boxes are built): the reads at once fill them in one by one.
    QList<int> boxesShownAtText;
    DeskWindows windows{dialogs, hud, question, about, QStringLiteral("127.0.0.1")};
    std::unique_ptr<TFormFondo>& fondo = windows.fondo;

    // StartChoice::Scene takes the file from openAnswers (the file dialog); fastScan reads the
    // amplifiers at once (--fast-scan).
    explicit AppFixture(StartChoice startAnswer, bool factoryMode = false,
                        const QStringList& openAnswers = {}, bool fastScan = false) {
        dialogs.openAnswers = openAnswers;
        QObject::connect(&hud, &TFormHUD::textChanged, [this](const QString& t) {
            hudTexts.append(t);
            int shown = 0;
            for (int i = 0; fondo && i < AmpRegistry::kSlots; ++i)
                shown += box(i) != nullptr && !box(i)->Labalive->isVisibleTo(box(i));
            boxesShownAtText.append(shown);
        });
        fondo->setFactoryMode(factoryMode);
        fondo->setFastScan(fastScan);
        question.answerInAdvance(startAnswer);
        fondo->StartUp();
    }

    AmpBox* box(int i) const { return fondo->box(i); }
};

} // namespace amp::test
