// The board of boxes as the main window uses it: a click on any part of a box reaches the board
// with that box's index, and a box removed while it is dragged leaves no drag behind.
#include "BoxBoard.h"

#include <QSignalSpy>
#include <QtTest>

namespace amp::test {

class BoxBoardTest : public QObject {
    Q_OBJECT
private slots:
    void clicksOnABoxReachTheBoardWithItsIndex();
    void removingTheDraggedBoxEndsTheDrag();
};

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
        auto* part = b->findChild<QWidget*>(QString::fromLatin1(c.part));
        QVERIFY2(part != nullptr, c.part);
        QSignalSpy spy(&board, c.signal);
        QTest::mouseClick(part, Qt::LeftButton, {}, QPoint(8, 8));
        QVERIFY2(spy.size() == 1, c.signal);
        QVERIFY2(spy.first().first().toInt() == 5, c.signal);
    }
}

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

} // namespace amp::test

QTEST_MAIN(amp::test::BoxBoardTest)
#include "BoxBoardTest.moc"
