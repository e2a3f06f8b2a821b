// The windows without amplifiers: splash and factory code, demo mode, the close question, the
// lock image. The simulator runs beside them only to prove that nothing reaches the network.
#include "AppFixture.h"
#include "Contrast.h"
#include "Input.h"
#include "MessageDialogs.h"
#include "Out.h"
#include "Password.h"
#include "QtSupport.h"
#include "Splash.h"
#include "Style.h"
#include "UdpPeer.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTimer>
#include <QtTest>
#include <cmath>

namespace amp::test {

namespace {

// Answers the password prompt whenever it is open: each entry is a text for OK, or an empty
// string for Cancel.
class PasswordAnswers : public QObject {
public:
    PasswordAnswers(TFormPassword& prompt, QStringList answers)
        : prompt_(prompt), answers_(std::move(answers)) {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] { answer(); });
        timer_.start();
    }
    int asked = 0;

private:
    void answer() {
        if (!prompt_.isVisible() || answers_.isEmpty()) return;
        ++asked;
        const QString text = answers_.takeFirst();
        prompt_.Edit1->setText(text);
        (text.isEmpty() ? prompt_.ButtonCancel : prompt_.ButtonOK)->click();
    }
    TFormPassword& prompt_;
    QStringList answers_;
    QTimer timer_;
};

// Answers the question dialog whenever it is open, as a user does: "esc" presses Esc, "close"
// closes its window, "1".."3" click that choice and then OK.
class QuestionAnswers : public QObject {
public:
    QuestionAnswers(TFormdialog& question, QStringList steps)
        : question_(question), steps_(std::move(steps)) {
        timer_.setInterval(5);
        connect(&timer_, &QTimer::timeout, this, [this] { answer(); });
        timer_.start();
    }
    int asked = 0;
    QStringList titles; // Label1 each time it was answered

private:
    void answer() {
        if (!question_.isVisible() || steps_.isEmpty()) return;
        ++asked;
        titles << question_.Label1->text();
        const QString step = steps_.takeFirst();
        if (step == QStringLiteral("esc")) {
            QTest::keyClick(&question_, Qt::Key_Escape);
        } else if (step == QStringLiteral("close")) {
            question_.close();
        } else {
            QRadioButton* radio[] = {question_.Radio1, question_.Radio2, question_.Radio3};
            QTest::mouseClick(radio[step.toInt() - 1], Qt::LeftButton);
            QTest::mouseClick(question_.ButtonOK, Qt::LeftButton);
        }
    }
    TFormdialog& question_;
    QStringList steps_;
    QTimer timer_;
};

// Both editors opened as a user opens them, with the INPUT and OUTPUT buttons.
QList<QWidget*> openEditors(AppFixture& app) {
    QTest::mouseClick(app.fondo->Boutputview, Qt::LeftButton);
    QTest::mouseClick(app.fondo->Binputview, Qt::LeftButton);
    return {app.fondo->device(), app.fondo->ampli()};
}

} // namespace

class WindowsTest : public QObject {
    Q_OBJECT
private slots:
    void factoryCodeAfterF8StartsAtOnce_data();
    void factoryCodeAfterF8StartsAtOnce();
    void threeCancelsEndTheProgram();
    void demoModeShowsFourBoxesAndSendsNothing();
    void muteAndStandbyFollowTheRegistryNotThePaint();
    void clickDuringTheClosingPauseLeavesMeteringOff();
    void dismissedCloseQuestionKeepsTheWindow_data();
    void dismissedCloseQuestionKeepsTheWindow();
    void dismissedStartQuestionIsAskedAgain();
    void cancelledSceneAndSilentNetworkFallBackToDemo();
    void cancelAndContinueRestoresTheOpenWindows();
    void lockImageFlipsOnlyInFactoryMode();
    void selectedLightBlinksAndBoxesDrag();
    void boxAreaFollowsTheWindowAndScrollsToADraggedBox();
    void aboutClosesOnEscape();
    void topBarControlsNeverOverlap();
    void longNameShowsItsBeginningAndTooltip();
    void overlayTextFitsItsLabel_data();
    void overlayTextFitsItsLabel();
    void messageOverTheOverlayIsInFrontWithTheFocus_data();
    void messageOverTheOverlayIsInFrontWithTheFocus();
    void editorSwitchesStandOutFromTheWindow();
    void bandTypesFitTheirSelectors();
    void inputPanelsStayPutOnTwoChannelModels();
    void editorsOpenSideBySideWhereTheScreenAllows();
    void editorsOpenApartAndStayWhereTheUserPutsThem();
};

void WindowsTest::factoryCodeAfterF8StartsAtOnce_data() {
    QTest::addColumn<QStringList>("answers");
    QTest::newRow("right code") << QStringList{QStringLiteral("QWXZB7391kbnpa")};
    QTest::newRow("wrong, then right")
        << QStringList{QStringLiteral("QWXZB7391KBNPA"), QStringLiteral("QWXZB7391kbnpa")};
}

void WindowsTest::factoryCodeAfterF8StartsAtOnce() {
    QFETCH(QStringList, answers);
    TFormPassword prompt;
    int started = 0;
    bool factory = false;
    TFormSplash splash(
        prompt, [&](bool f) { ++started, factory = f; }, false);
    QSignalSpy closed(&splash, &TFormSplash::closed);
    splash.show();
    PasswordAnswers script(prompt, answers);
    QTest::keyClick(&splash, Qt::Key_F8);
    // The splash's own wait is 8 s (scaled to 1.6 s here); the code starts the window at once.
    QTRY_COMPARE_WITH_TIMEOUT(started, 1, 800);
    QVERIFY(factory);
    QCOMPARE(script.asked, answers.size());
    QVERIFY(!splash.isVisible());
    QCOMPARE(closed.count(), 0);
}

void WindowsTest::threeCancelsEndTheProgram() {
    TFormPassword prompt;
    int started = 0;
    TFormSplash splash(
        prompt, [&](bool) { ++started; }, false);
    QSignalSpy closed(&splash, &TFormSplash::closed);
    splash.show();
    PasswordAnswers script(
        prompt, {QString(), QStringLiteral("nope"), QString(), QStringLiteral("QWXZB7391kbnpa")});
    QTest::keyClick(&splash, Qt::Key_F8);
    QCOMPARE(script.asked, 3);
    QCOMPARE(closed.count(), 1);
    // The splash's wait is stopped, so nothing is left that could start the main window.
    QVERIFY(!splash.Timer1->isActive());
    QCOMPARE(started, 0);
}

void WindowsTest::demoModeShowsFourBoxesAndSendsNothing() {
    SimProcess sim(windowSimArgs({"--amps", "2"}));
    QVERIFY(sim.ready());
    AppFixture app(StartChoice::Demo);
    TFormFondo& fondo = *app.fondo;
    QVERIFY(!app.hudTexts.contains(QStringLiteral("Scanning Devices...")));
    QVERIFY(app.hudTexts.contains(QStringLiteral("Configuring Display...")));
    QVERIFY(fondo.registry().demo());
    QCOMPARE(fondo.findChildren<AmpBox*>(QRegularExpression(QStringLiteral("^caja\\d\\d$"))).size(),
             4);
    QCOMPARE(fondo.LedAlive->fill(), colour::Red);
    QCOMPARE(fondo.LedAlive->stroke(), colour::Maroon);
    QVERIFY(fondo.isVisible() && fondo.PanelScene->isVisible());
    QCOMPARE(app.box(3)->LabelNombre->text(), QStringLiteral("Amplifier 4"));
    QCOMPARE(app.box(3)->Labelip->text(), QStringLiteral("IP: 192.168.0.4"));
    // Every box is whole on the start-up window, none under the group bar at its foot.
    QVERIFY(QTest::qWaitForWindowExposed(&fondo));
    for (int i = 0; i < 4; ++i) {
        const QRect shown(app.box(i)->mapTo(&fondo, QPoint(0, 0)), app.box(i)->size());
        QVERIFY2(shown.bottom() < fondo.PanelGroup->geometry().top(),
                 qPrintable(QString::number(i)));
    }
    // The bar lies on the foot of the visible area, beside a scroll bar only while one shows.
    const QWidget* viewport = fondo.ScrollBox->viewport();
    QTRY_COMPARE(fondo.PanelGroup->geometry().bottomRight(),
                 QRect(viewport->mapTo(&fondo, QPoint(0, 0)), viewport->size()).bottomRight());
    // So does the top bar at its head: across the window, less a scroll bar only while one
    // shows (no strip left at its right once a start-up's scroll bar has gone).
    QTRY_COMPARE(fondo.PanelScene->geometry().right(),
                 QRect(viewport->mapTo(&fondo, QPoint(0, 0)), viewport->size()).right());
    QVERIFY(fondo.windowTitle().startsWith(QStringLiteral("AMPDESK v2.30V025   >   HOST IP: ")));
    QVERIFY(fondo.windowTitle().endsWith(QStringLiteral("   >   Scene: Default")));

    // The controls act on the local state only.
    app.box(1)->SBmute->clicked();
    QCOMPARE(app.box(1)->SBmute->fill(), colour::Red);
    QVERIFY(fondo.registry().slot(1).mutes[3]);
    app.box(2)->LabelNombre->setText(QStringLiteral("Front fill"));
    QTest::keyClick(app.box(2)->LabelNombre, Qt::Key_Return);
    QCOMPARE(fondo.registry().slot(2).deviceName, std::string("Front fill"));
    pickWithMouse(app.box(0)->ComboMemory, 7);
    QTRY_COMPARE(fondo.registry().slot(0).currentMemory, 7);
    QTRY_VERIFY(fondo.TimerVU->isActive()); // the handler has ended
    QVERIFY(app.hudTexts.contains(QStringLiteral("Loading Memory...")));
    // Demo mode listens to no amplifier: amplifiers still streaming to this computer show
    // nothing, and the host ports (discovery, commands, metering) are free for others.
    for (const std::uint16_t port : {1110, 30305, 30306})
        QVERIFY2(UdpPeer("127.0.0.1", port).ok(), qPrintable(QString::number(port)));

    QSignalSpy ending(&fondo, &TFormFondo::applicationEnding);
    app.question.answerInAdvance(CloseChoice::QuitAndSave);
    QVERIFY(fondo.close());
    QCOMPARE(ending.count(), 1);
    QCOMPARE(app.hudTexts.last(), QStringLiteral("Closing Application..."));
    QVERIFY(sim.barrier());
    QCOMPARE(sim.received().size(), 0u);
}

// Another window (the mixer) changes mutes and the stream changes standby in the registry; the
// box switches act on that state, whatever the buttons showed last.
void WindowsTest::muteAndStandbyFollowTheRegistryNotThePaint() {
    AppFixture app(StartChoice::Demo);
    AmpRegistry& registry = app.fondo->registry();
    AmpBox* box = app.box(1);
    QCOMPARE(box->SBmute->fill(), colour::DimGray);

    registry.slot(1).mutes.fill(true); // every output muted elsewhere: MUTE unmutes
    QTest::mouseClick(box->SBmute, Qt::LeftButton);
    QCOMPARE(registry.slot(1).mutes, (std::array<bool, 4>{}));
    QCOMPARE(box->SBmute->fill(), colour::DimGray);

    registry.slot(1).mutes[2] = true; // one output muted: MUTE mutes them all
    QTest::mouseClick(box->SBmute, Qt::LeftButton);
    QVERIFY(registry.slot(1).allMuted());
    QCOMPARE(box->SBmute->fill(), colour::Red);

    // The button shows standby (demo records say so); the amplifier now reports playing.
    QCOMPARE(box->LabON->text(), QStringLiteral("OFF"));
    registry.slot(1).status.setStandbyByte(0);
    QTest::mouseClick(box->SBOn, Qt::LeftButton);
    QVERIFY(registry.slot(1).status.standby());
    QCOMPARE(box->LabON->text(), QStringLiteral("OFF"));
    QTest::mouseClick(box->SBOn, Qt::LeftButton);
    QVERIFY(!registry.slot(1).status.standby());
    QCOMPARE(box->LabON->text(), QStringLiteral("ON"));
}

// A box switch clicked while the window shows "Closing Application..." must not start the
// status refresh again after metering was closed.
void WindowsTest::clickDuringTheClosingPauseLeavesMeteringOff() {
    AppFixture app(StartChoice::Demo);
    QVERIFY(app.fondo->TimerVU->isActive());
    bool clicked = false;
    QObject::connect(&app.hud, &TFormHUD::textChanged, app.fondo.get(), [&](const QString& t) {
        if (t != QStringLiteral("Closing Application...")) return;
        QTimer::singleShot(0, app.fondo.get(), [&] {
            QTest::mouseClick(app.box(0)->SBmute, Qt::LeftButton);
            QTest::mouseClick(app.box(0)->SBOn, Qt::LeftButton);
            clicked = true;
        });
    });
    app.question.answerInAdvance(CloseChoice::QuitAndDiscard);
    QVERIFY(app.fondo->close());
    QVERIFY(clicked);
    QVERIFY(app.fondo->registry().slot(0).allMuted()); // the clicks were handled
    QVERIFY(!app.fondo->TimerVU->isActive());
}

void WindowsTest::dismissedCloseQuestionKeepsTheWindow_data() {
    QTest::addColumn<QString>("dismiss");
    QTest::newRow("Esc") << QStringLiteral("esc");
    QTest::newRow("window closed") << QStringLiteral("close");
}

// Dismissing "Ready to Close" is "Cancel and continue": no save, no shutdown, the window and
// its metering stay; the next close asks again.
void WindowsTest::dismissedCloseQuestionKeepsTheWindow() {
    QFETCH(QString, dismiss);
    AppFixture app(StartChoice::Demo);
    TFormFondo& fondo = *app.fondo;
    QSignalSpy ending(&fondo, &TFormFondo::applicationEnding);
    QuestionAnswers script(app.question, {dismiss, QStringLiteral("2")});
    QVERIFY(!fondo.close());
    QCOMPARE(script.asked, 1);
    QCOMPARE(script.titles, QStringList{QStringLiteral("Ready to Close")});
    QCOMPARE(ending.count(), 0);
    QVERIFY(fondo.isVisible());
    QVERIFY(fondo.TimerVU->isActive());
    QVERIFY(!app.hudTexts.contains(QStringLiteral("Closing Application...")));

    QVERIFY(fondo.close()); // "Quit and discard changes" with OK
    QCOMPARE(script.asked, 2);
    QCOMPARE(ending.count(), 1);
}

// Each start choice starts something the user chose; a dismissed start question comes back.
void WindowsTest::dismissedStartQuestionIsAskedAgain() {
    ScriptedDialogs dialogs;
    TFormHUD hud;
    TFormdialog question;
    TFormabout about;
    QStringList hudTexts;
    QObject::connect(&hud, &TFormHUD::textChanged, [&](const QString& t) { hudTexts << t; });
    DeskWindows windows(dialogs, hud, question, about, QStringLiteral("127.0.0.1"));
    TFormFondo& fondo = *windows.fondo;
    QuestionAnswers script(question,
                           {QStringLiteral("esc"), QStringLiteral("close"), QStringLiteral("3")});
    fondo.StartUp();
    QCOMPARE(script.asked, 3);
    QCOMPARE(script.titles, QStringList(3, QStringLiteral("Welcome")));
    QVERIFY(fondo.registry().demo());
    QVERIFY(!hudTexts.contains(QStringLiteral("Scanning Devices...")));
    QVERIFY(dialogs.fileTitles.isEmpty());
}

void WindowsTest::cancelledSceneAndSilentNetworkFallBackToDemo() {
    AppFixture app(StartChoice::Scene); // "Load a Scene", then the file dialog is cancelled
    QCOMPARE(app.dialogs.fileTitles, QStringList{QStringLiteral("Load Scene File")});
    QVERIFY(!app.fondo->registry().sceneLoaded());
    QVERIFY(app.fondo->windowTitle().endsWith(QStringLiteral("   >   Scene: Default")));
    QCOMPARE(app.hudTexts.mid(0, 3),
             (QStringList{QStringLiteral("Scanning Devices..."),
                          QStringLiteral("No Devices found. Switching to Demo Mode..."),
                          QStringLiteral("Configuring Display...")}));
    QVERIFY(app.fondo->registry().demo());
    QCOMPARE(app.fondo->registry().count(), 4);
    QCOMPARE(app.fondo->LedAlive->fill(), colour::Red);
    QCOMPARE(app.box(3)->pos(), QPoint(1010, 80));
    for (const std::uint16_t port : {1110, 30305, 30306}) // given up with the scan
        QVERIFY2(UdpPeer("127.0.0.1", port).ok(), qPrintable(QString::number(port)));
}

void WindowsTest::cancelAndContinueRestoresTheOpenWindows() {
    AppFixture app(StartChoice::Demo);
    QWidget open, closed, unregistered;
    app.fondo->registerEditorWindow(&open, false);
    app.fondo->registerEditorWindow(&closed, true);
    open.show();
    unregistered.show();
    QSignalSpy ending(app.fondo.get(), &TFormFondo::applicationEnding);
    app.question.answerInAdvance(CloseChoice::CancelAndContinue);
    QVERIFY(!app.fondo->close());
    QVERIFY(app.fondo->isVisible());
    QVERIFY(open.isVisible());
    QVERIFY(!closed.isVisible());
    QVERIFY(unregistered.isVisible());
    QCOMPARE(ending.count(), 0);
    QCOMPARE(app.question.Label1->text(), QStringLiteral("Welcome"));
}

void WindowsTest::lockImageFlipsOnlyInFactoryMode() {
    for (bool factory : {false, true}) {
        AppFixture app(StartChoice::Demo, factory);
        QWidget editor;
        app.fondo->registerEditorWindow(&editor, true);
        editor.show();
        QTest::mouseClick(app.box(0)->ImLock, Qt::LeftButton);
        const bool locked = app.fondo->registry().slot(0).locked();
        QCOMPARE(locked, factory);
        QCOMPARE(app.box(0)->ImLock->property("imageIndex").toInt(), factory ? 1 : 0);
        // The selected box's name, memory and clone controls follow the lock; FIND, MUTE and
        // standby stay usable.
        QCOMPARE(app.box(0)->ComboMemory->isEnabled(), !factory);
        QCOMPARE(app.box(0)->Rectangle2->isEnabled(), !factory);
        QVERIFY(app.box(0)->SBmute->isEnabled());
        QCOMPARE(editor.isVisible(), !factory);
        if (factory) {
            QVERIFY(app.fondo->windowTitle().endsWith(QStringLiteral("  > FACTORY MODE")));
            app.box(1)->ledSel->clicked(); // an unlocked amplifier enables its controls
            QCOMPARE(app.fondo->registry().selected(), 1);
            QVERIFY(app.box(1)->ComboMemory->isEnabled());
        }
    }
}

void WindowsTest::selectedLightBlinksAndBoxesDrag() {
    AppFixture app(StartChoice::Demo);
    Shape* light = app.box(0)->ledSel;
    QTRY_COMPARE_WITH_TIMEOUT(light->fill(), colour::DeepSkyBlue, 500);
    QTRY_COMPARE_WITH_TIMEOUT(light->fill(), colour::Gray, 500);
    QCOMPARE(app.box(1)->ledSel->fill(), colour::Gray);

    // A box follows the mouse by the distance moved.
    AmpBox* b = app.box(2);
    const QPoint start = b->pos();
    QWidget* body = b->Rectangle1;
    QTest::mousePress(body, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(body, QPoint(60, 40));
    QCOMPARE(b->pos(), start + QPoint(50, 30));
    QTest::mouseRelease(body, Qt::LeftButton, {}, QPoint(60 - 50, 40 - 30 - 900));
    // Let go above the box area, it stops at the top edge, where the scroll bars reach it.
    QCOMPARE(b->pos(), QPoint(start.x() + 50, 0));
    QVERIFY(app.box(0)->Rectangle1->isEnabled());
}

void WindowsTest::boxAreaFollowsTheWindowAndScrollsToADraggedBox() {
    AppFixture app(StartChoice::Demo);
    TFormFondo& fondo = *app.fondo;
    QVERIFY(QTest::qWaitForWindowExposed(&fondo));
    QScrollArea* scroll = fondo.ScrollBox;
    QWidget* area = fondo.Layout1;

    // Enlarged, the box area fills the window: no empty strip past the start-up size.
    fondo.resize(1700, 1000);
    QTRY_COMPARE(fondo.size(), QSize(1700, 1000));
    QTRY_VERIFY(area->width() >= scroll->viewport()->width() &&
                area->height() >= scroll->viewport()->height());
    QVERIFY(area->width() >= 1600 && area->height() >= 900);

    // A box dragged far below the visible area makes the area grow; scrolled down, it is seen.
    AmpBox* b = app.box(3);
    QWidget* body = b->Rectangle1;
    QTest::mousePress(body, Qt::LeftButton, {}, QPoint(10, 10));
    QTest::mouseMove(body, QPoint(40, 10 + 1400));
    QTest::mouseRelease(body, Qt::LeftButton, {}, QPoint(40, 10));
    QVERIFY(b->y() > 1300);
    QVERIFY(area->geometry().height() > b->geometry().bottom());
    QScrollBar* bar = scroll->verticalScrollBar();
    QTRY_VERIFY(bar->isVisible());
    bar->setValue(bar->maximum());
    const QRect seen(-area->pos(), scroll->viewport()->size());
    QVERIFY2(seen.contains(b->geometry()), "the dragged box is within reach of the scroll bar");

    // Made small again, the area still holds the box and the bars still reach it.
    const QSize small(fondo.minimumWidth(), 500);
    fondo.resize(small);
    QTRY_COMPARE(fondo.size(), small);
    bar->setValue(bar->maximum());
    QVERIFY(QRect(-area->pos(), scroll->viewport()->size()).bottom() >= b->geometry().bottom());
}

void WindowsTest::aboutClosesOnEscape() {
    AppFixture app(StartChoice::Demo);
    QTest::mouseClick(app.fondo->Babout, Qt::LeftButton);
    QVERIFY(QTest::qWaitForWindowExposed(&app.about));
    QTest::keyClick(&app.about, Qt::Key_Escape);
    QTRY_VERIFY(!app.about.isVisible());
    QVERIFY(app.fondo->isVisible());
}

void WindowsTest::longNameShowsItsBeginningAndTooltip() {
    AppFixture app(StartChoice::Demo);
    QVERIFY(QTest::qWaitForWindowExposed(app.fondo.get()));
    NameField* field = app.box(1)->LabelNombre;
    QVERIFY(field->toolTip().isEmpty()); // "Amplifier 2" fits

    // Typed over the old name and entered, a name wider than the field keeps every character,
    // shows from its beginning and has the whole name as tooltip.
    const QString longName = QStringLiteral("Main hang left WWWW 0123456789AB");
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, longName);
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(app.fondo->registry().slot(1).deviceName, longName.toStdString());
    QVERIFY(!field->hasFocus());
    QCOMPARE(field->text(), longName);
    const QString shown = field->shownText();
    QVERIFY2(shown.endsWith(QChar(0x2026)) && longName.startsWith(shown.chopped(1)),
             qPrintable(shown));
    QVERIFY(shown.size() > 4);
    QCOMPARE(field->toolTip(), longName);

    // Back in the field, the whole name is edited; a short name again needs no tooltip.
    QTest::mouseClick(field, Qt::LeftButton);
    QTRY_VERIFY(field->hasFocus());
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, QStringLiteral("Sub"));
    QTest::keyClick(field, Qt::Key_Return);
    QCOMPARE(app.fondo->registry().slot(1).deviceName, std::string("Sub"));
    QCOMPARE(field->shownText(), QStringLiteral("Sub"));
    QVERIFY(field->toolTip().isEmpty());
}

void WindowsTest::topBarControlsNeverOverlap() {
    AppFixture app(StartChoice::Demo);
    TFormFondo& fondo = *app.fondo;
    QVERIFY(QTest::qWaitForWindowExposed(&fondo));
    fondo.resize(500, 400); // narrower than the window allows
    QTRY_VERIFY2(fondo.width() < 1360, qPrintable(QString::number(fondo.width())));
    QCoreApplication::processEvents();
    QList<QWidget*> shown;
    QLayout* row = fondo.PanelScene->layout();
    for (int i = 0; i < row->count(); ++i)
        if (QWidget* w = row->itemAt(i)->widget(); w && w->isVisible()) shown.append(w);
    QVERIFY(shown.size() >= 7);
    for (qsizetype i = 1; i < shown.size(); ++i)
        QVERIFY2(shown[i - 1]->geometry().right() < shown[i]->geometry().left(),
                 qPrintable(shown[i - 1]->objectName() + QStringLiteral(" overlaps ") +
                            shown[i]->objectName()));
    // Nor is any squeezed below its own minimum ("Network Status:" lost its end so).
    for (QWidget* w : shown)
        QVERIFY2(w->width() >= w->minimumSizeHint().width(),
                 qPrintable(w->objectName() + QStringLiteral(" ") +
                            QString::fromLatin1(w->metaObject()->className())));
    QVERIFY(fondo.PanelScene->geometry().right() < fondo.width());
}

void WindowsTest::overlayTextFitsItsLabel_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("fullSize"); // short enough for the overlay's own 18-point font
    QTest::newRow("short") << QStringLiteral("Scanning Devices...") << true;
    QTest::newRow("demo") << QStringLiteral("No Devices found. Switching to Demo Mode...") << false;
    QTest::newRow("widest address")
        << QStringLiteral("Reading Memory: 01 from IP: 127.255.255.255") << false;
    QTest::newRow("activating") << QStringLiteral("Activating Memory: 32 at IP: 127.255.255.255")
                                << false;
    QTest::newRow("one long word") << QStringLiteral("255.255.255.255-255.255.255.255") << false;
}

void WindowsTest::overlayTextFitsItsLabel() {
    QFETCH(QString, text);
    QFETCH(bool, fullSize);
    TFormHUD hud;
    hud.showText(QStringLiteral("Loading"));
    hud.showText(text);
    QVERIFY(QTest::qWaitForWindowExposed(&hud));
    const QLabel* label = hud.Label1;
    QCOMPARE(label->text(), text);
    const QRect room = label->contentsRect();
    const QRect needed =
        QFontMetrics(label->font())
            .boundingRect(room, static_cast<int>(Qt::AlignCenter | Qt::TextWordWrap), text);
    QVERIFY2(room.contains(needed), qPrintable(QStringLiteral("%1 pt: %2x%3 in %4x%5")
                                                   .arg(label->font().pointSize())
                                                   .arg(needed.width())
                                                   .arg(needed.height())
                                                   .arg(room.width())
                                                   .arg(room.height())));
    QVERIFY(label->font().pointSize() >= 8);
    if (fullSize) QCOMPARE(label->font().pointSize(), 18);
}

void WindowsTest::messageOverTheOverlayIsInFrontWithTheFocus_data() {
    QTest::addColumn<bool>("overlay");
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("answer"); // what confirm returns
    QTest::newRow("error") << true << QStringLiteral("error") << int(Qt::Key_Return) << false;
    QTest::newRow("information") << true << QStringLiteral("information") << int(Qt::Key_Space)
                                 << false;
    QTest::newRow("confirm, Return")
        << true << QStringLiteral("confirm") << int(Qt::Key_Return) << true;
    QTest::newRow("confirm, Esc") << true << QStringLiteral("confirm") << int(Qt::Key_Escape)
                                  << false;
    QTest::newRow("no overlay") << false << QStringLiteral("error") << int(Qt::Key_Return) << false;
    QTest::newRow("file dialog") << true << QStringLiteral("open") << int(Qt::Key_Escape) << false;
}

// A time-out message during a memory exchange came up under the progress overlay, which stays
// on top of every window: only its title bar showed. The program's real message box, asked
// while the overlay is up, stays on top as well (the newer of the two, so above the overlay),
// is the active window and takes the keys that answer it; so does the file dialog.
void WindowsTest::messageOverTheOverlayIsInFrontWithTheFocus() {
    QFETCH(bool, overlay);
    QFETCH(QString, kind);
    QFETCH(int, key);
    QFETCH(bool, answer);
    QWidget window;
    window.resize(800, 600);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    TFormHUD hud;
    if (overlay) hud.showText(QStringLiteral("Reading Memory: 01 from IP: 127.0.0.2"), &window);
    MessageDialogs dialogs;
    dialogs.setParent(&window);

    bool seen = false, active = false, onTop = false, focused = false, answered = false;
    QString text;
    QTimer poll;
    QDeadlineTimer deadline(5000);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (box == nullptr || seen) return;
        // Waits for the window system to activate it (or gives up and records that it did not).
        if (QApplication::activeWindow() != box && !deadline.hasExpired()) return;
        seen = true;
        if (auto* message = qobject_cast<QMessageBox*>(box)) text = message->text();
        active = QApplication::activeWindow() == box;
        onTop = box->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        QWidget* focus = QApplication::focusWidget();
        focused = focus != nullptr && box->isAncestorOf(focus);
        QTest::keyClick(focused ? focus : box, static_cast<Qt::Key>(key));
        answered = !box->isVisible();
        if (!answered) box->done(-1); // the key did not reach it
    });
    poll.start(5);
    bool confirmed = false;
    if (kind == QStringLiteral("error")) dialogs.error(QStringLiteral("Time-out"));
    if (kind == QStringLiteral("information")) dialogs.information(QStringLiteral("Time-out"));
    if (kind == QStringLiteral("confirm")) confirmed = dialogs.confirm(QStringLiteral("Time-out"));
    if (kind == QStringLiteral("open"))
        QVERIFY(dialogs
                    .openFile(QStringLiteral("Load Memory File"), QDir::tempPath(),
                              QStringLiteral("mem"), QStringLiteral("Memory Files(*.mem)"))
                    .isEmpty());
    poll.stop();

    QVERIFY(seen);
    if (kind != QStringLiteral("open")) QCOMPARE(text, QStringLiteral("Time-out"));
    QVERIFY(active);
    QVERIFY(focused);
    QVERIFY(answered);
    QCOMPARE(onTop, overlay);
    QCOMPARE(confirmed, answer);
    QCOMPARE(hud.isVisible(), overlay); // the overlay stays where it was
}

// Unchecked switches drew a box in the field colour on the dark window (about 1.1:1): the box
// of every switch in both editors, unchecked, stands out from what surrounds it.
void WindowsTest::editorSwitchesStandOutFromTheWindow() {
    AppFixture app(StartChoice::Demo);
    for (QWidget* editor : openEditors(app)) {
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        const QList<QCheckBox*> switches = editor->findChildren<QCheckBox*>();
        QVERIFY(switches.size() >= 2);
        for (QCheckBox* s : switches)
            s->setChecked(false);
        const QImage shown = editor->grab().toImage();
        for (QCheckBox* s : switches) {
            if (!s->isVisible()) continue;
            QStyleOptionButton option;
            option.initFrom(s);
            const QRect box = s->style()
                                  ->subElementRect(QStyle::SE_CheckBoxIndicator, &option, s)
                                  .translated(s->mapTo(editor, QPoint()));
            const QColor inside = shown.pixelColor(box.center());
            const QColor beside = shown.pixelColor(box.right() + 3, box.center().y());
            const double ratio = contrast(inside, beside);
            QVERIFY2(ratio >= 3.0, qPrintable(s->objectName() + QStringLiteral(" \"") + s->text() +
                                              QStringLiteral("\": %1:1").arg(ratio, 0, 'f', 2)));
        }
    }
}

// "High Shelv" lost its last letter to the selector's arrow in both editors.
void WindowsTest::bandTypesFitTheirSelectors() {
    AppFixture app(StartChoice::Demo);
    for (QWidget* editor : openEditors(app)) {
        const QList<QComboBox*> selectors =
            editor->findChildren<QComboBox*>(QRegularExpression(QStringLiteral("^eqcombo\\d\\d$")));
        QCOMPARE(selectors.size(), 8);
        for (QComboBox* c : selectors) {
            QVERIFY(c->findText(QStringLiteral("High Shelv")) >= 0);
            QStyleOptionComboBox option;
            option.initFrom(c);
            const int room =
                c->style()
                    ->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, c)
                    .width();
            for (int i = 0; i < c->count(); ++i)
                QVERIFY2(c->fontMetrics().horizontalAdvance(c->itemText(i)) <= room,
                         qPrintable(c->objectName() + QStringLiteral(": ") + c->itemText(i)));
        }
    }
}

// A two-channel model hides the input buttons C and D; LEVEL, INPUT DELAY and TEST GENERATOR
// stay where they are (they moved 68 pixels up).
void WindowsTest::inputPanelsStayPutOnTwoChannelModels() {
    AppFixture app(StartChoice::Demo);
    TFormampli* input = app.fondo->ampli();
    openEditors(app);
    const QList<QWidget*> fixed{input->MaskEditlevel, input->Editdelayin, input->CheckNoise,
                                input->EditLevelNoise};
    const auto places = [&] {
        QList<QPoint> at;
        for (QWidget* w : fixed)
            at << w->mapTo(input, QPoint());
        return at;
    };
    QCoreApplication::processEvents();
    const QList<QPoint> fourChannels = places();
    app.fondo->registry().slot(0).modelIndex = 1; // Quenz DSP: inputs A and B
    app.fondo->refreshEditors();
    QTRY_VERIFY(!input->SBChan[2]->isVisible() && !input->SBChan[3]->isVisible());
    QVERIFY(input->SBChan[1]->isVisible());
    QCoreApplication::processEvents();
    QCOMPARE(places(), fourChannels);
}

void WindowsTest::editorsOpenSideBySideWhereTheScreenAllows() {
    const QSize output(TFormDevice::kWidth, TFormDevice::kHeight);
    const QSize input(TFormampli::kWidth, TFormampli::kHeight);
    for (const QRect& screen :
         {QRect(0, 0, 2560, 1400), QRect(1920, 0, 3840, 2100), QRect(0, 0, 1920, 1040),
          QRect(0, 30, 1366, 738), QRect(0, 0, 800, 600)}) {
        const EditorPlaces at = editorPlaces(screen, output, input);
        const QRect o(at.output, output), i(at.input, input);
        const QString where = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
        QVERIFY2(o.topLeft() != i.topLeft(), qPrintable(where));
        QVERIFY2(screen.contains(o.topLeft()) && screen.contains(i.topLeft()), qPrintable(where));
        if (screen.width() >= output.width() + input.width() + 40) {
            // Side by side, frames and all, within the screen.
            QVERIFY2(o.right() + 12 < i.left(), qPrintable(where));
            QVERIFY2(screen.contains(o) && screen.contains(i), qPrintable(where));
        } else {
            // Each in its own corner: the overlap is as small as the screen allows.
            QCOMPARE(o.topLeft(), screen.topLeft());
            QVERIFY2(i.right() >= screen.right() - 20 || i.left() == screen.left(),
                     qPrintable(where));
        }
    }
}

// The editors opened exactly over each other; they open apart, and each later opening keeps
// the place the user moved it to.
void WindowsTest::editorsOpenApartAndStayWhereTheUserPutsThem() {
    AppFixture app(StartChoice::Demo);
    const QList<QWidget*> editors = openEditors(app);
    const EditorPlaces at = editorPlaces(QGuiApplication::primaryScreen()->availableGeometry(),
                                         editors[0]->size(), editors[1]->size());
    QCOMPARE(editors[0]->pos(), at.output);
    QCOMPARE(editors[1]->pos(), at.input);

    editors[0]->move(40, 50);
    editors[1]->move(70, 90);
    for (QWidget* w : editors)
        w->close();
    openEditors(app);
    QCOMPARE(editors[0]->pos(), QPoint(40, 50));
    QCOMPARE(editors[1]->pos(), QPoint(70, 90));
}

} // namespace amp::test

int main(int argc, char** argv) {
    // Pauses and the splash's wait run at a fifth of their length.
    qputenv("AMP_TIME_SCALE", "0.2");
    QApplication app(argc, argv);
    amp::applyDarkStyle(app); // as the program looks
    amp::test::WindowsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "WindowsTest.moc"
