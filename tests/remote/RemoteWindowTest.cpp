// The remote's toggle in the main window (demo mode, nothing sent): switched on it serves at
// the address it shows with its PIN, a page's action runs as the window's group operation and
// is logged, switched off nothing answers, and a port in use is reported with the toggle off.
#include "AppFixture.h"
#include "RemoteServer.h"

#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTest>

namespace amp::test {

namespace {

// The defaults, status 0 and NoError with no cookie, are what a request that never finished
// reports.
struct Answer {
    int status = 0;
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    QByteArray cookie;
};

// Sends the Origin the server expects and waits up to ten seconds. Only the name=value part of
// Set-Cookie is kept.
Answer post(QNetworkAccessManager& net, const QString& path, const QByteArray& body,
            const QByteArray& cookie = {}) {
    QNetworkRequest request(QUrl(QStringLiteral("http://127.0.0.1:8080") + path));
    request.setRawHeader("Origin", "http://127.0.0.1:8080");
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    if (!cookie.isEmpty()) request.setRawHeader("Cookie", cookie);
    QNetworkReply* reply = net.post(request, body);
    // On timeout the default Answer comes back, and its status 0 fails any status comparison.
    if (!QTest::qWaitFor([reply] { return reply->isFinished(); }, 10000)) return {};
    Answer a{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->error(),
             reply->rawHeader("Set-Cookie").split(';').first()};
    reply->deleteLater();
    return a;
}

} // namespace

class RemoteWindowTest : public QObject {
    Q_OBJECT
private slots:
    void toggleServesWhatItShows();
    void portInUseLeavesTheToggleOff();
};

// With port 0 and an empty PIN, the label shows port 8080 and a generated six-digit PIN, which the
// test reads back from the label.
void RemoteWindowTest::toggleServesWhatItShows() {
    AppFixture app(StartChoice::Demo);
    TFormFondo& fondo = *app.fondo;
    fondo.setupRemote(RemoteSettings{QStringLiteral("127.0.0.1"), 0, QString(), false});
    QVERIFY(!fondo.BRemote->isChecked());
    QTest::mouseClick(fondo.BRemote, Qt::LeftButton);
    QVERIFY(fondo.BRemote->isChecked());
    const QRegularExpressionMatch shown =
        QRegularExpression(QStringLiteral("^http://127\\.0\\.0\\.1:8080  PIN (\\d{6})$"))
            .match(fondo.LabelRemote->text());
    QVERIFY2(shown.hasMatch(), qPrintable(fondo.LabelRemote->text()));
    const QByteArray pin = shown.captured(1).toLatin1();

    QNetworkAccessManager net;
    // The PIN is random, so a wrong-PIN check with 000000 allows for the case where it is the real
    // PIN.
    QCOMPARE(post(net, QStringLiteral("/api/login"), "{\"pin\":\"000000\"}").status,
             pin == "000000" ? 200 : 403);
    const Answer login = post(net, QStringLiteral("/api/login"), "{\"pin\":\"" + pin + "\"}");
    QCOMPARE(login.status, 200);
    // The cookie name carries the port, keeping servers on one host apart.
    QVERIFY(login.cookie.startsWith("ampremote8080="));
    QCOMPARE(
        post(net, QStringLiteral("/api/action"), "{\"op\":\"mute\",\"amps\":[1]}", login.cookie)
            .status,
        202);
    // QTRY lets the event loop carry out the page's action. Only amplifier 2 (slot 1) is muted.
    QTRY_VERIFY(fondo.registry().slot(1).allMuted());
    QVERIFY(!fondo.registry().slot(0).allMuted());
    QTRY_VERIFY(fondo.link()
                    .log()
                    .join(QLatin1Char('\n'))
                    .contains(QStringLiteral("Remote: Mute all outputs: 1 of 1 amplifiers done.")));
    QVERIFY(app.dialogs.shown.isEmpty()); // no modal message on the desk for the page's action

    // A second click stops the server: the label empties and the port refuses connections.
    QTest::mouseClick(fondo.BRemote, Qt::LeftButton);
    QVERIFY(fondo.LabelRemote->text().isEmpty());
    QCOMPARE(post(net, QStringLiteral("/api/login"), "{}").error,
             QNetworkReply::ConnectionRefusedError);
}

void RemoteWindowTest::portInUseLeavesTheToggleOff() {
    QTcpServer holder;
    QVERIFY(holder.listen(QHostAddress(QStringLiteral("127.0.0.1")), 8080));
    AppFixture app(StartChoice::Demo);
    TFormFondo& fondo = *app.fondo;
    fondo.setupRemote(
        RemoteSettings{QStringLiteral("127.0.0.1"), 0, QStringLiteral("123456"), true});
    QTest::mouseClick(fondo.BRemote, Qt::LeftButton);
    QVERIFY(!fondo.BRemote->isChecked());
    QVERIFY(fondo.remoteServer() == nullptr);
    QCOMPARE(fondo.LabelRemote->text(),
             QStringLiteral("The remote cannot listen on 127.0.0.1:8080."));
}

} // namespace amp::test

// The .moc include is needed because the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(amp::test::RemoteWindowTest)
#include "RemoteWindowTest.moc"
