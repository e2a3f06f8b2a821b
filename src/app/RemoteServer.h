#pragma once
// The tablet remote's server inside ampdesk: serves the page (compiled in, no path reads a
// file), its API (RemoteApi decides every reply) and the live state, pushed over a WebSocket
// five to seven times a second to the pages that logged in. Actions are handed to the window,
// which runs them as its own group operations after the reply has gone out.

#include "RemoteApi.h"

#include <QAbstractHttpServer>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

class QTimer;
class QWebSocket;

namespace amp {

class AmpRegistry;

class RemoteServer : public QAbstractHttpServer {
    Q_OBJECT
public:
    static constexpr int kPushMs = 150;
    static constexpr int kMaxPages = 32;

    struct Hooks {
        std::function<remote::RigView()> view;              // offline, not read, busy
        std::function<void(const remote::ActionPlan&)> run; // runs a page's action
        std::function<void(const QString&)> log;            // a line in the window's log
    };

    RemoteServer(const AmpRegistry& registry, Hooks hooks, QString pin, bool readOnly,
                 QObject* parent = nullptr);
    ~RemoteServer() override;

    // Listens on address:port only. False, with `error` set, when it cannot.
    bool start(const QHostAddress& address, quint16 port, QString& error);
    QString pin() const { return pin_; }
    // An outcome message of a page's action, shown on every page.
    void addMessage(const QString& text);
    int pages() const { return static_cast<int>(pages_.size()); }

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    struct Page {
        std::unique_ptr<QWebSocket> socket;
        remote::Request request; // what opened it, checked again on every push
    };
    void takePages();
    void push();
    remote::RigView view() const;

    const AmpRegistry& registry_;
    Hooks hooks_;
    QString pin_;
    bool readOnly_;
    std::unique_ptr<remote::RemoteApi> api_; // made by start(), which knows the host name
    QElapsedTimer clock_;
    QHash<QString, QByteArray> files_;
    std::vector<Page> pages_;
    QTimer* pushTimer_;
    std::vector<std::pair<int, std::string>> messages_;
    int nextMessage_ = 1;
};

} // namespace amp
