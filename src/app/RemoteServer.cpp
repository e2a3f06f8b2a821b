/*
 * Serves the tablet remote over HTTP and WebSocket. The constructor loads three page files from
 * resources. start listens and only then creates the RemoteApi, which decides every API reply and
 * which sockets may take pushes. handleRequest serves page files itself and hands /api/ requests
 * to RemoteApi with the window's view plus the kept messages. takePages admits WebSocket pages,
 * and push, driven by a 150 ms timer while any page is open, sends the state JSON to each page
 * still in session.
 */
#include "RemoteServer.h"

#include "AmpRegistry.h"

#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QNetworkRequest>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>

namespace amp {

namespace {

// addMessage keeps at most this many outcome messages and drops the oldest.
constexpr std::size_t kKeptMessages = 20;

std::string newToken() {
    // Sixteen random bytes, filled as four 32-bit words, give a 32-character hex token.
    QByteArray bytes(16, '\0');
    QRandomGenerator::system()->fillRange(reinterpret_cast<quint32*>(bytes.data()), 4);
    return bytes.toHex().toStdString();
}

// Only GET, POST and HEAD are named; every other method reaches RemoteApi as OTHER.
std::string methodText(QHttpServerRequest::Method m) {
    switch (m) {
    case QHttpServerRequest::Method::Get:
        return "GET";
    case QHttpServerRequest::Method::Post:
        return "POST";
    case QHttpServerRequest::Method::Head:
        return "HEAD";
    default:
        return "OTHER";
    }
}

// "::ffff:127.0.0.1" as "127.0.0.1", so one address counts once for the lock-out.
std::string peerText(const QHostAddress& address) {
    bool ok = false;
    const quint32 v4 = address.toIPv4Address(&ok);
    return (ok ? QHostAddress(v4) : address).toString().toStdString();
}

bool isUpgrade(const QHttpServerRequest& request) {
    // An Upgrade header equal to websocket, in any letter case, marks a WebSocket handshake.
    return request.value("Upgrade").compare("websocket", Qt::CaseInsensitive) == 0;
}

} // namespace

RemoteServer::RemoteServer(const AmpRegistry& registry, Hooks hooks, QString pin, bool readOnly,
                           QObject* parent)
    : QAbstractHttpServer(parent), registry_(registry), hooks_(std::move(hooks)),
      pin_(std::move(pin)), readOnly_(readOnly), pushTimer_(new QTimer(this)) {
    // The page's files, read once from the program's resources; the request's path only picks
    // one of these three by name.
    const std::pair<const char*, const char*> files[] = {
        {"/", ":/remote/index.html"},
        {"/remote.css", ":/remote/remote.css"},
        {"/remote.js", ":/remote/remote.js"},
    };
    for (const auto& [path, resource] : files) {
        QFile f{QLatin1String(resource)};
        // A resource that fails to open is left out, so its path answers 404.
        if (f.open(QIODevice::ReadOnly)) files_.insert(QLatin1String(path), f.readAll());
    }
    // 150 ms between pushes, about 6.7 states a second.
    pushTimer_->setInterval(kPushMs);
    connect(pushTimer_, &QTimer::timeout, this, &RemoteServer::push);
    connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &RemoteServer::takePages);
    clock_.start();
}

RemoteServer::~RemoteServer() = default;

bool RemoteServer::start(const QHostAddress& address, quint16 port, QString& error) {
    // listen gives 0 when it fails, and then no RemoteApi is made.
    if (listen(address, port) == 0) {
        error =
            QStringLiteral("The remote cannot listen on %1:%2.").arg(address.toString()).arg(port);
        return false;
    }
    // Bound to every interface, any host name reaches it; the Origin must still be the page's.
    const std::string host = address == QHostAddress::AnyIPv4 || address == QHostAddress::Any
                                 ? std::string()
                                 : address.toString().toStdString() + ":" + std::to_string(port);
    // The name passed in is built from the port; a server on port 8080 gets "ampremote8080".
    api_ = std::make_unique<remote::RemoteApi>(pin_.toStdString(), readOnly_, host, newToken,
                                               "ampremote" + std::to_string(port));
    return true;
}

void RemoteServer::addMessage(const QString& text) {
    messages_.emplace_back(nextMessage_++, text.toStdString());
    // Ids rise from 1 and are never reused, so after the 21st message the list holds ids 2 to 21.
    if (messages_.size() > kKeptMessages) messages_.erase(messages_.begin());
}

remote::RigView RemoteServer::view() const {
    remote::RigView v = hooks_.view();
    // The window's view, with this server's kept messages added.
    v.messages = messages_;
    return v;
}

bool RemoteServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
    // The live state's upgrade is the WebSocket server's, which takes the socket once this
    // returns: a reply written here would go out before its switch.
    if (isUpgrade(request)) return true;
    const QString path = request.url().path();
    using Status = QHttpServerResponder::StatusCode;
    if (!path.startsWith(QLatin1String("/api/"))) {
        const auto file = files_.constFind(path);
        const bool get = request.method() == QHttpServerRequest::Method::Get;
        // Only a GET for one of the loaded paths gets a file. Any other path or method, HEAD
        // included, gets 404.
        if (file == files_.constEnd() || !get) {
            QHttpServerResponse(QByteArrayLiteral("text/plain"), QByteArrayLiteral("not found\n"),
                                Status::NotFound)
                .write(makeResponder(request, socket));
            return true;
        }
        // The type is chosen by suffix: .css, .js, and HTML for anything else, which here can only
        // be "/".
        const QByteArray type = path.endsWith(QLatin1String(".css")) ? "text/css; charset=utf-8"
                                : path.endsWith(QLatin1String(".js"))
                                    ? "text/javascript; charset=utf-8"
                                    : "text/html; charset=utf-8";
        QHttpServerResponse response(type, *file);
        response.addHeader("Cache-Control", "no-store");
        response.addHeader("X-Content-Type-Options", "nosniff");
        response.addHeader("X-Frame-Options", "DENY");
        response.addHeader("Referrer-Policy", "no-referrer");
        response.addHeader("Content-Security-Policy",
                           "default-src 'self'; connect-src 'self'; frame-ancestors 'none'");
        response.write(makeResponder(request, socket));
        return true;
    }
    // Everything RemoteApi needs is copied into a plain Request; peer is the IPv4 form wherever
    // one exists.
    remote::Request r;
    r.method = methodText(request.method());
    r.path = path.toStdString();
    r.peer = peerText(request.remoteAddress());
    r.host = request.value("Host").toStdString();
    r.origin = request.value("Origin").toStdString();
    r.cookie = request.value("Cookie").toStdString();
    r.body = request.body().toStdString();
    remote::Reply reply = api_->handle(r, registry_, view(), clock_.elapsed());
    // RemoteApi's numeric status is cast straight to Qt's status code.
    QHttpServerResponse response(QByteArrayLiteral("application/json"),
                                 QByteArray::fromStdString(reply.body),
                                 static_cast<Status>(reply.status));
    response.addHeader("Cache-Control", "no-store");
    for (const auto& [name, value] : reply.headers)
        response.addHeader(QByteArray::fromStdString(name), QByteArray::fromStdString(value));
    response.write(makeResponder(request, socket));
    // A non-empty log line from RemoteApi reaches the window's log only after the reply is
    // written.
    if (!reply.log.empty()) hooks_.log(QString::fromStdString(reply.log));
    // The operation runs after the reply left: it waits for the amplifiers in its own loop.
    if (reply.action)
        QTimer::singleShot(0, this, [this, plan = *reply.action] { hooks_.run(plan); });
    return true;
}

void RemoteServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
    // A bare 404 with no body.
    makeResponder(request, socket).write(QHttpServerResponder::StatusCode::NotFound);
}

void RemoteServer::takePages() {
    while (hasPendingWebSocketConnections()) {
        std::unique_ptr<QWebSocket> socket = nextPendingWebSocketConnection();
        if (!socket) continue;
        remote::Request r;
        r.method = "GET";
        r.peer = peerText(socket->peerAddress());
        const QNetworkRequest& opened = socket->request();
        r.host = opened.rawHeader("Host").toStdString();
        r.origin = socket->origin().toStdString();
        r.cookie = opened.rawHeader("Cookie").toStdString();
        // The socket is closed as a policy violation when start has made no API, when RemoteApi
        // does not admit it, or when 32 pages are already open.
        if (!api_ || !api_->admitsPush(r) || pages_.size() >= static_cast<std::size_t>(kMaxPages)) {
            socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
            continue;
        }
        // The raw pointer identifies the page in the disconnect handler once ownership has moved
        // into pages_.
        QWebSocket* raw = socket.get();
        connect(raw, &QWebSocket::disconnected, this, [this, raw] {
            // Deleted later: the socket is still emitting.
            const auto it = std::find_if(pages_.begin(), pages_.end(),
                                         [raw](const Page& p) { return p.socket.get() == raw; });
            if (it == pages_.end()) return;
            it->socket.release()->deleteLater();
            pages_.erase(it);
            // The push timer runs only while at least one page is open.
            if (pages_.empty()) pushTimer_->stop();
        });
        pages_.push_back(Page{std::move(socket), std::move(r)});
        if (!pushTimer_->isActive()) pushTimer_->start();
    }
    // Sends the state at once, so a new page does not wait for the next tick.
    push();
}

void RemoteServer::push() {
    if (pages_.empty()) return;
    // One state JSON is built per push, and the same text goes to every page still in session.
    const QString state = QString::fromStdString(remote::stateJson(registry_, view(), readOnly_));
    std::vector<QWebSocket*> ended;
    for (Page& p : pages_) {
        // A page whose session ended (logged out) gets nothing more.
        if (api_->sessionOf(p.request))
            p.socket->sendTextMessage(state);
        else
            ended.push_back(p.socket.get());
    }
    // Closed after the loop: a close may take the page out of the list at once.
    for (QWebSocket* s : ended)
        s->close(QWebSocketProtocol::CloseCodePolicyViolated);
}

} // namespace amp
