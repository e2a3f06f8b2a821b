// The overview of the rig and the group of amplifiers, driven as a user does: the OVERVIEW
// toggle, clicks on rows and boxes with and without Ctrl and Shift, a sorted column, a
// double-click, Ctrl+A and Esc; the frames checked in the simulator's record.
#include "AppFixture.h"
#include "Out.h"
#include "OverviewTable.h"
#include "QtSupport.h"
#include "TempDir.h"

#include <QApplication>
#include <QHeaderView>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSortFilterProxyModel>
#include <QtTest>
#include <set>

namespace amp::test {

namespace {

int slotOf(TFormFondo& fondo, const std::string& address) {
    const AmpRegistry& registry = fondo.registry();
    for (int i = 0; i < registry.count(); ++i)
        if (registry.slot(i).ipAddress == address) return i;
    return -1;
}

// The command frames since `from`, each as its amplifier and bytes.
std::vector<std::pair<int, std::vector<std::uint8_t>>> commandsSince(const SimProcess& sim,
                                                                     std::size_t from) {
    std::vector<std::pair<int, std::vector<std::uint8_t>>> out;
    for (const Recorded& r : since(sim, from))
        if (r.localPort == 2861 && r.bytes.size() == 64 && r.kind() == 4)
            out.emplace_back(r.amp, r.bytes);
    return out;
}

void clickRow(TFormFondo& fondo, int slot, Qt::KeyboardModifiers modifiers = {}) {
    OverviewTable* grid = fondo.GridOverview;
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, modifiers,
                      grid->cellCentre(slot, OverviewColumn::Name));
}

// A double-click as the window system delivers it: press, release, press, double-click,
// release.
void doubleClickRow(TFormFondo& fondo, int slot) {
    OverviewTable* grid = fondo.GridOverview;
    const QPoint at = grid->viewport()->mapTo(&fondo, grid->cellCentre(slot, OverviewColumn::Name));
    QTest::mouseDClick(fondo.windowHandle(), Qt::LeftButton, {}, at);
}

void clickHeader(TFormFondo& fondo, OverviewColumn column) {
    QHeaderView* header = fondo.GridOverview->horizontalHeader();
    const int c = static_cast<int>(column);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(c) + header->sectionSize(c) / 2,
                             header->height() / 2));
}

QString cellText(TFormFondo& fondo, int slot, OverviewColumn column) {
    OverviewTable* grid = fondo.GridOverview;
    return grid->model()
        ->index(grid->shownRow(slot), static_cast<int>(column))
        .data(Qt::ToolTipRole)
        .toString();
}

// The group as both views show it: the boxes with the group's fill, the rows with its
// background. QCOMPARE-able as a set of slots; {-1} when the two views disagree.
std::set<int> shownGroup(TFormFondo& fondo) {
    std::set<int> boxes, rows;
    OverviewTable* grid = fondo.GridOverview;
    for (int i = 0; i < fondo.registry().count(); ++i) {
        if (fondo.box(i)->shownInGroup() && fondo.box(i)->Rectangle1->fill() == kGroupSelectedFill)
            boxes.insert(i);
        const QVariant background =
            grid->model()->index(grid->shownRow(i), 0).data(Qt::BackgroundRole);
        if (background.isValid() && background.value<QColor>().rgba() == kGroupSelectedFill)
            rows.insert(i);
    }
    if (boxes != rows) return {-1};
    return boxes;
}

std::set<int> setOf(const std::vector<int>& v) {
    return {v.begin(), v.end()};
}

} // namespace

class OverviewNetTest : public QObject {
    Q_OBJECT
private slots:
    void rowsAreTheBoxesInAnotherView();
    void aRowClickSendsWhatABoxClickSends();
    void groupByModifiersAlongTheSortedRowsAndKeys();
    void doubleClickOpensTheOutputEditor();
    void theChoiceOfViewIsRemembered();
};

// The overview replaces the boxes on the screen, one row per amplifier, and follows what the
// boxes change and what the amplifiers stream.
void OverviewNetTest::rowsAreTheBoxesInAnotherView() {
    SimProcess sim(windowSimArgs({"--amps", "3", "--amp", "2:name=Monitors"}));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::NewScene);
    TFormFondo& fondo = *app.fondo;
    QVERIFY(!fondo.PanelOverview->isVisible());
    QTest::mouseClick(fondo.BOverview, Qt::LeftButton);
    QVERIFY(fondo.PanelOverview->isVisible());
    QVERIFY(!fondo.ScrollBox->isVisible());
    QCOMPARE(fondo.GridOverview->model()->rowCount(), 3);
    const int monitors = slotOf(fondo, "127.0.0.3");
    QCOMPARE(cellText(fondo, monitors, OverviewColumn::Name), QStringLiteral("Monitors"));
    QCOMPARE(cellText(fondo, monitors, OverviewColumn::Address), QStringLiteral("127.0.0.3"));
    // Temperatures arrive with the stream.
    QTRY_VERIFY_WITH_TIMEOUT(
        !cellText(fondo, monitors, OverviewColumn::Temperature).startsWith(QStringLiteral("--")),
        10000);
    QCOMPARE(cellText(fondo, monitors, OverviewColumn::Mutes), QStringLiteral("-"));

    // MUTE on the box (the boxes are hidden, so back to them and again to the rows).
    QTest::mouseClick(fondo.BOverview, Qt::LeftButton);
    QVERIFY(fondo.ScrollBox->isVisible());
    QTest::mouseClick(app.box(monitors)->SBmute, Qt::LeftButton);
    QTest::mouseClick(fondo.BOverview, Qt::LeftButton);
    QTRY_COMPARE(cellText(fondo, monitors, OverviewColumn::Mutes), QStringLiteral("1 2 3 4"));
}

// Clicking a row runs the very selection a click on the box's light runs: the same frames to
// the same amplifiers, in the same order.
void OverviewNetTest::aRowClickSendsWhatABoxClickSends() {
    SimProcess sim(windowSimArgs({"--amps", "3"}));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::NewScene);
    TFormFondo& fondo = *app.fondo;
    const int first = fondo.registry().selected();
    const int other = first == 2 ? 1 : 2;

    std::size_t from = sim.received().size();
    QTest::mouseClick(app.box(other)->ledSel, Qt::LeftButton);
    QVERIFY(sim.barrier());
    const auto byBox = commandsSince(sim, from);
    QVERIFY(!byBox.empty());
    QCOMPARE(fondo.registry().selected(), other);
    QTest::mouseClick(app.box(first)->ledSel, Qt::LeftButton);

    QTest::mouseClick(fondo.BOverview, Qt::LeftButton);
    from = sim.received().size();
    clickRow(fondo, other);
    QVERIFY(sim.barrier());
    QVERIFY(commandsSince(sim, from) == byBox);
    QCOMPARE(fondo.registry().selected(), other);
    QCOMPARE(shownGroup(fondo), std::set<int>{other});
    QCOMPARE(fondo.selectedSlots(), std::vector<int>{other});
    // The editors' amplifier stands out in bold.
    QVERIFY(fondo.GridOverview->model()
                ->index(fondo.GridOverview->shownRow(other), 1)
                .data(Qt::FontRole)
                .value<QFont>()
                .bold());
}

// Ctrl- and Shift-clicks on rows (sorted by name) and boxes change the group only, Ctrl+A takes
// every amplifier and Esc none; none of it sends anything or changes the editors' amplifier.
void OverviewNetTest::groupByModifiersAlongTheSortedRowsAndKeys() {
    SimProcess sim(windowSimArgs({"--amps", "4", "--amp", "1:name=Delta", "--amp", "2:name=Alpha",
                                  "--amp", "3:name=Charlie", "--amp", "4:name=Bravo"}));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::NewScene);
    TFormFondo& fondo = *app.fondo;
    const int delta = slotOf(fondo, "127.0.0.2"), alpha = slotOf(fondo, "127.0.0.3"),
              charlie = slotOf(fondo, "127.0.0.4"), bravo = slotOf(fondo, "127.0.0.5");
    QTest::mouseClick(fondo.BOverview, Qt::LeftButton);
    clickHeader(fondo, OverviewColumn::Name);
    QCOMPARE(fondo.GridOverview->shownOrder(), (std::vector<int>{alpha, bravo, charlie, delta}));

    clickRow(fondo, bravo);
    QTRY_COMPARE(fondo.registry().selected(), bravo);
    const std::size_t from = sim.received().size();

    clickRow(fondo, delta, Qt::ShiftModifier);
    QCOMPARE(shownGroup(fondo), (std::set<int>{bravo, charlie, delta}));
    clickRow(fondo, charlie, Qt::ControlModifier);
    QCOMPARE(shownGroup(fondo), (std::set<int>{bravo, delta}));
    clickRow(fondo, alpha, Qt::ControlModifier | Qt::ShiftModifier);
    QCOMPARE(shownGroup(fondo), (std::set<int>{alpha, bravo, charlie, delta}));
    QCOMPARE(setOf(fondo.selectedSlots()), (std::set<int>{alpha, bravo, charlie, delta}));

    QTest::keyClick(&fondo, Qt::Key_Escape);
    QCOMPARE(shownGroup(fondo), std::set<int>{});
    QVERIFY(fondo.selectedSlots().empty());
    QTest::keyClick(&fondo, Qt::Key_A, Qt::ControlModifier);
    QCOMPARE(shownGroup(fondo), (std::set<int>{alpha, bravo, charlie, delta}));
    QTest::keyClick(&fondo, Qt::Key_Escape);

    // On the boxes a Shift-click runs along the slots.
    QTest::mouseClick(fondo.BOverview, Qt::LeftButton);
    QTest::mouseClick(app.box(1)->ledSel, Qt::LeftButton, Qt::ControlModifier);
    QTest::mouseClick(app.box(3)->ledSel, Qt::LeftButton, Qt::ShiftModifier);
    QCOMPARE(shownGroup(fondo), (std::set<int>{1, 2, 3}));
    QTest::mouseClick(app.box(2)->ledSel, Qt::LeftButton, Qt::ControlModifier);
    QCOMPARE(shownGroup(fondo), (std::set<int>{1, 3}));
    // The whole box takes a Ctrl-click, not only its light; the box stays where it was.
    const QPoint place = app.box(0)->pos();
    QTest::mouseClick(app.box(0)->Rectangle1, Qt::LeftButton, Qt::ControlModifier, QPoint(8, 8));
    QCOMPARE(shownGroup(fondo), (std::set<int>{0, 1, 3}));
    QCOMPARE(app.box(0)->pos(), place);
    // A Ctrl-drag moves the box and leaves the group alone.
    QTest::mousePress(app.box(0)->Rectangle1, Qt::LeftButton, Qt::ControlModifier, QPoint(8, 8));
    QTest::mouseMove(app.box(0)->Rectangle1, QPoint(58, 8));
    QTest::mouseRelease(app.box(0)->Rectangle1, Qt::LeftButton, Qt::ControlModifier, QPoint(58, 8));
    QVERIFY(app.box(0)->pos() != place);
    QCOMPARE(shownGroup(fondo), (std::set<int>{0, 1, 3}));

    QVERIFY(sim.barrier());
    QVERIFY(commandsSince(sim, from).empty());
    QCOMPARE(fondo.registry().selected(), bravo);

    // A plain click makes the group one amplifier again, and selects it.
    QTest::mouseClick(app.box(alpha)->ledSel, Qt::LeftButton);
    QCOMPARE(shownGroup(fondo), std::set<int>{alpha});
    QCOMPARE(fondo.registry().selected(), alpha);
}

void OverviewNetTest::doubleClickOpensTheOutputEditor() {
    SimProcess sim(windowSimArgs({"--amps", "2", "--amp", "2:lock=locked"}));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::NewScene);
    TFormFondo& fondo = *app.fondo;
    const int open = slotOf(fondo, "127.0.0.2"), locked = slotOf(fondo, "127.0.0.3");
    QTest::mouseClick(fondo.BOverview, Qt::LeftButton);

    // A locked amplifier's editor stays closed, as its OUTPUT button is disabled.
    doubleClickRow(fondo, locked);
    QTRY_COMPARE(fondo.registry().selected(), locked);
    QVERIFY(!fondo.device()->isVisible());

    doubleClickRow(fondo, open);
    QTRY_VERIFY(fondo.device()->isVisible());
    QCOMPARE(fondo.registry().selected(), open);
    fondo.device()->hide();
}

// OVERVIEW is kept in the program's settings: the next window opens on the view left open.
void OverviewNetTest::theChoiceOfViewIsRemembered() {
    TempDir dir;
    QSettings settings(QString::fromStdString(dir.file("ampdesk.conf")), QSettings::IniFormat);
    {
        AppFixture app(StartChoice::Demo);
        app.fondo->rememberViewIn(&settings);
        QVERIFY(app.fondo->ScrollBox->isVisible());
        QTest::mouseClick(app.fondo->BOverview, Qt::LeftButton);
        QVERIFY(app.fondo->PanelOverview->isVisible());
        QCOMPARE(app.fondo->GridOverview->model()->rowCount(), 4);
    }
    {
        AppFixture app(StartChoice::Demo);
        app.fondo->rememberViewIn(&settings);
        QVERIFY(app.fondo->BOverview->isChecked());
        QVERIFY(app.fondo->PanelOverview->isVisible());
        QVERIFY(!app.fondo->ScrollBox->isVisible());
        QTest::mouseClick(app.fondo->BOverview, Qt::LeftButton);
    }
    AppFixture app(StartChoice::Demo);
    app.fondo->rememberViewIn(&settings);
    QVERIFY(!app.fondo->PanelOverview->isVisible());
}

} // namespace amp::test

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("AMP_TIME_SCALE")) qputenv("AMP_TIME_SCALE", "0.25");
    QApplication app(argc, argv);
    amp::test::OverviewNetTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "OverviewNetTest.moc"
