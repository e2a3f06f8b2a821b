// The board of boxes as the main window uses it: a click on any part of a box reaches the board
// with that box's index, a box removed while it is dragged leaves no drag behind, and whether a
// box can be used follows its state and the board.
#include "BoxBoard.h"

#include <QSignalSpy>
#include <QtTest>

namespace amp::test {

// Qt test class: QTEST_MAIN runs each private slot as one test case on a real BoxBoard that holds
// AmpBox children.
class BoxBoardTest : public QObject {
    Q_OBJECT
private slots:
    void clicksOnABoxReachTheBoardWithItsIndex();
    void removingTheDraggedBoxEndsTheDrag();
    void aBoxIsUsableByItsStateWhileTheBoardIsEnabled();
};

// A second box with index 2 sits beside box 5, so a signal that carried the wrong index would fail
// the comparison with 5. The board must be shown and exposed before clicking, because the QTest
// mouse events go to visible widgets.
void BoxBoardTest::clicksOnABoxReachTheBoardWithItsIndex() {
    BoxBoard board;
    board.resize(1400, 700);
    board.add(2, {20, 80})->show();
    AmpBox* b = board.add(5, {350, 80});
    b->show();
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));

    struct Case {
        const char* part;
        const char* signal;
    };
    const Case cases[] = {
        {"ledSel", SIGNAL(selectClicked(int))},
        {"SBOn", SIGNAL(standbyClicked(int))},
        {"SBmute", SIGNAL(muteClicked(int))},
        {"ImLock", SIGNAL(lockClicked(int))},
        {"BLoadMemory", SIGNAL(loadClicked(int))},
        {"BSaveMemory", SIGNAL(saveClicked(int))},
        {"Bsavemem", SIGNAL(saveChangesClicked(int))},
        {"SBFind", SIGNAL(findPressed(int, Qt::MouseButton))},
        {"SBFind", SIGNAL(findReleased(int, Qt::MouseButton))},
        {"Rectangle1", SIGNAL(bodyPressed(int, Qt::MouseButton, QPoint))},
        {"Rectangle1", SIGNAL(bodyReleased(int, QPoint))},
    };
    for (const Case& c : cases) {
        // Parts are looked up by object name, and a missing name fails the case with that name as
        // its message.
        auto* part = b->findChild<QWidget*>(QString::fromLatin1(c.part));
        QVERIFY2(part != nullptr, c.part);
        // Each case gets a new spy, so emissions from earlier clicks are not counted. SBFind and
        // Rectangle1 each appear twice because one mouseClick sends both a press and a release,
        // and each of those has its own board signal.
        QSignalSpy spy(&board, c.signal);
        // The click lands at (8, 8), just inside the part's top-left corner.
        QTest::mouseClick(part, Qt::LeftButton, {}, QPoint(8, 8));
        QVERIFY2(spy.size() == 1, c.signal);
        QVERIFY2(spy.first().first().toInt() == 5, c.signal);
    }
}

// Starting a drag on box 1 makes the other box's Rectangle1 ignore the mouse and refuses a second
// drag. Removing box 1 must undo both; otherwise box 0 would stay unclickable and no later drag
// could begin.
void BoxBoardTest::removingTheDraggedBoxEndsTheDrag() {
    BoxBoard board;
    AmpBox* stays = board.add(0, {20, 80});
    board.add(1, {350, 80});
    QVERIFY(board.beginDrag(1, QPoint(10, 10)));
    QVERIFY(stays->Rectangle1->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(!board.beginDrag(0, QPoint(10, 10)));

    board.remove(1);
    QCOMPARE(board.box(1), nullptr);
    QVERIFY(!board.dragging());
    QVERIFY(!stays->Rectangle1->testAttribute(Qt::WA_TransparentForMouseEvents));
    QVERIFY(stays->Rectangle1->isEnabled());
    QVERIFY2(board.beginDrag(0, QPoint(10, 10)), "the next drag may start");
}

// Only Live and Offline count as usable, an index with no box is never usable, and a disabled
// board makes every box unusable whatever its state.
void BoxBoardTest::aBoxIsUsableByItsStateWhileTheBoardIsEnabled() {
    BoxBoard board;
    const BoxState states[] = {BoxState::Live, BoxState::Reading, BoxState::NotFound,
                               BoxState::NotRead, BoxState::Offline};
    // All five boxes share one position because usable() depends only on state and on the board
    // being enabled.
    for (int i = 0; i < 5; ++i)
        board.add(i, {20, 80})->showState(states[i]);
    const bool usable[] = {true, false, false, false, true};
    for (int i = 0; i < 5; ++i)
        QCOMPARE(board.usable(i), usable[i]);
    QVERIFY2(!board.usable(5), "no box there");
    board.setEnabled(false);
    for (int i = 0; i < 5; ++i)
        QVERIFY(!board.usable(i));
}

} // namespace amp::test

QTEST_MAIN(amp::test::BoxBoardTest)
#include "BoxBoardTest.moc"
