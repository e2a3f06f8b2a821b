// The shared window parts as a user meets them: the password prompt typed into and clicked,
// and the file dialog with a name typed without its suffix; the locale's decimal separator.
#include "CommonDialogs.h"
#include "Look.h"
#include "PasswordPrompt.h"
#include "TempDir.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace amp::test {

namespace {

constexpr std::string_view kCode = "Ab7391kq";
const QString kCancel = QStringLiteral("<cancel>");
const QString kEscape = QStringLiteral("<esc>");

// Answers the prompt each time it is shown: types the next answer and clicks OK, or clicks
// Cancel / presses Esc. Notes what the entry held when the prompt came up.
class PromptUser : public QObject {
public:
    PromptUser(ui::PasswordPrompt& prompt, QStringList answers)
        : prompt_(prompt), answers_(std::move(answers)) {
        connect(&timer_, &QTimer::timeout, this, [this] { answer(); });
        timer_.start(10);
    }
    QStringList heldWhenShown;

private:
    void answer() {
        if (!prompt_.isVisible() || QApplication::activeModalWidget() != &prompt_ ||
            answers_.isEmpty())
            return;
        heldWhenShown << prompt_.Edit1->text();
        const QString next = answers_.takeFirst();
        if (next == kCancel) {
            QTest::mouseClick(prompt_.ButtonCancel, Qt::LeftButton);
        } else if (next == kEscape) {
            QTest::keyClick(prompt_.Edit1, Qt::Key_Escape);
        } else {
            QTest::keyClicks(prompt_.Edit1, next);
            QTest::mouseClick(prompt_.ButtonOK, Qt::LeftButton);
        }
    }
    ui::PasswordPrompt& prompt_;
    QStringList answers_;
    QTimer timer_;
};

} // namespace

class UiTest : public QObject {
    Q_OBJECT
private slots:
    void accessCodePolicy_data();
    void accessCodePolicy();
    void theAskingStopsWhenTheProgramCloses();
    void fileDialogsAddTheDefaultSuffix_data();
    void fileDialogsAddTheDefaultSuffix();
    void decimalSeparatorFromTheLocale_data();
    void decimalSeparatorFromTheLocale();
};

void UiTest::accessCodePolicy_data() {
    const QString code = QString::fromLatin1(kCode.data(), static_cast<qsizetype>(kCode.size()));
    QTest::addColumn<QStringList>("answers");
    QTest::addColumn<bool>("granted");
    QTest::addColumn<int>("shown");
    QTest::newRow("right at once") << QStringList{code} << true << 1;
    QTest::newRow("right after a wrong one")
        << QStringList{QStringLiteral("wrong"), code} << true << 2;
    QTest::newRow("right on the third") << QStringList{kCancel, kEscape, code} << true << 3;
    QTest::newRow("three wrong") << QStringList{QStringLiteral("a"), QStringLiteral("b"),
                                                QStringLiteral("c"), code}
                                 << false << 3;
    QTest::newRow("exact text only")
        << QStringList{code + QLatin1Char(' '), code.toUpper(), code.left(7)} << false << 3;
}

void UiTest::accessCodePolicy() {
    QFETCH(QStringList, answers);
    QFETCH(bool, granted);
    QFETCH(int, shown);
    ui::PasswordPrompt prompt;
    PromptUser user(prompt, answers);
    QCOMPARE(prompt.askForCode(kCode, 3), granted);
    QCOMPARE(user.heldWhenShown.size(), shown);
    // No wrong code is left in the entry for the next try.
    QCOMPARE(user.heldWhenShown, QStringList(QList<QString>(shown, QString())));
    QVERIFY(!prompt.isVisible());
}

void UiTest::theAskingStopsWhenTheProgramCloses() {
    ui::PasswordPrompt prompt;
    bool closing = false;
    int asked = 0;
    QTimer user;
    connect(&user, &QTimer::timeout, &prompt, [&] {
        if (!prompt.isVisible()) return;
        ++asked;
        closing = true; // the program is told to close while the prompt is up
        QTest::keyClicks(prompt.Edit1, QStringLiteral("wrong"));
        QTest::mouseClick(prompt.ButtonOK, Qt::LeftButton);
    });
    user.start(10);
    QVERIFY(!prompt.askForCode(kCode, 3, [&] { return closing; }));
    QCOMPARE(asked, 1);
}

void UiTest::fileDialogsAddTheDefaultSuffix_data() {
    QTest::addColumn<bool>("save");
    QTest::addColumn<QString>("title");
    QTest::newRow("open, ampflash") << false << QStringLiteral("ampflash");
    QTest::newRow("open, ampdesk") << false << QString();
    QTest::newRow("save, ampflash") << true << QStringLiteral("ampflash");
}

void UiTest::fileDialogsAddTheDefaultSuffix() {
    QFETCH(bool, save);
    QFETCH(QString, title);
    TempDir dir;
    dir.write("preset.lbr", {1, 2, 3});
    dir.write("preset", {4}); // the name as typed: taken only where no suffix is added
    const QString folder = QString::fromStdString(dir.path().string());
    ui::MessageDialogs dialogs(title);
    bool typed = false;
    QTimer user;
    connect(&user, &QTimer::timeout, this, [&] {
        if (typed) { // the name was not taken (a "not found" box, the dialog): give up
            if (auto* open = qobject_cast<QDialog*>(QApplication::activeModalWidget()))
                open->reject();
            return;
        }
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        if (name == nullptr) return;
        typed = true;
        // Set, not typed: the name completer would otherwise choose among the files.
        name->setText(save ? QStringLiteral("scene") : QStringLiteral("preset"));
        QTest::keyClick(name, Qt::Key_Return);
    });
    user.start(50);
    const QString chosen =
        save ? dialogs.saveFile(QStringLiteral("Save"), folder, QStringLiteral("lbr"),
                                QStringLiteral("Libraries (*.lbr)"))
             : dialogs.openFile(QStringLiteral("Open"), folder, QStringLiteral("lbr"),
                                QStringLiteral("Libraries (*.lbr)"));
    QCOMPARE(chosen,
             folder + (save ? QStringLiteral("/scene.lbr") : QStringLiteral("/preset.lbr")));
}

void UiTest::decimalSeparatorFromTheLocale_data() {
    QTest::addColumn<QString>("localePoint");
    QTest::addColumn<char>("separator");
    QTest::newRow("point") << QStringLiteral(".") << '.';
    QTest::newRow("comma") << QStringLiteral(",") << ',';
    // Arabic locales: a separator no 8-bit number text can hold (its Latin-1 value is 0).
    QTest::newRow("arabic") << QString(QChar(0x066B)) << '.';
    QTest::newRow("none") << QString() << '.';
    QTest::newRow("two characters") << QStringLiteral(",,") << '.';
    QTest::newRow("control") << QString(QChar(0x01)) << '.';
}

void UiTest::decimalSeparatorFromTheLocale() {
    QFETCH(QString, localePoint);
    QFETCH(char, separator);
    QCOMPARE(ui::decimalSeparatorFor(localePoint), separator);
}

} // namespace amp::test

QTEST_MAIN(amp::test::UiTest)
#include "UiTest.moc"
