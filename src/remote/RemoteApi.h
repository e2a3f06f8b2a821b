#pragma once
// The tablet remote's API, without I/O: who may log in (a PIN of at least six digits, five
// wrong ones from an address lock that address out for 60 s), the sessions (a random token in
// an HttpOnly, SameSite=Strict cookie), which requests are taken (the Origin must be this
// server's, bodies are small, JSON fields and ranges are checked) and what an action asks of
// the group operations. A request that is refused changes nothing. Time comes in as a value;
// the shell supplies the random tokens.
//
// Routes: POST /api/login {"pin":"123456"}, POST /api/logout, GET /api/state,
// POST /api/action {"op":"mute|unmute|standby|on|recall","amps":[0,3],"memory":5|"name":"Show"}.

#include "GroupOps.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace amp {
class AmpRegistry;
}

namespace amp::remote {

using Millis = std::int64_t;

inline constexpr std::size_t kMinPinDigits = 6;
inline constexpr int kMaxWrongPins = 5;
inline constexpr Millis kLockOutMs = 60'000;
inline constexpr std::size_t kMaxBody = 4096;
inline constexpr std::size_t kMaxSessions = 64;
inline constexpr std::string_view kCookieName = "ampremote";

// True for a PIN this server accepts as its own: digits only, at least six of them.
bool validPin(std::string_view pin);
// A six-digit PIN from a random number (zero-padded).
std::string pinFromRandom(std::uint64_t random);

struct Request {
    std::string method; // "GET", "POST"
    std::string path;
    std::string peer;   // the client's address
    std::string host;   // the Host header
    std::string origin; // the Origin header, empty when absent
    std::string cookie; // the Cookie header
    std::string body;
};

// What the page asked the amplifiers to do.
struct ActionPlan {
    ops::GroupRequest request;
    std::vector<int> amps;
};

struct Reply {
    int status = 200;
    std::string body; // JSON
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<ActionPlan> action; // to be run by the shell (202 replies only)
    std::string log;                  // a line for the window's log, empty for none
};

// What the window knows beyond the registry: the amplifiers whose status stream stopped and
// those heard at start-up that did not answer, and the outcome messages of the page's actions.
struct RigView {
    std::set<int> offline;
    std::set<int> notRead;
    std::vector<std::pair<int, std::string>> messages; // id, text (UTF-8), oldest first
    bool busy = false;                                 // an operation is running
};

// The rig as the page shows it.
std::string stateJson(const AmpRegistry& registry, const RigView& view, bool readOnly);

// An action body checked against the rig; none with `error` set when it is not acceptable.
std::optional<ActionPlan> parseAction(std::string_view body, const AmpRegistry& registry,
                                      std::string& error);

class RemoteApi {
public:
    // `expectedHost`: the Host this server answers to ("127.0.0.1:8080"); empty takes any
    // Host, and then the Origin must still match it.
    // `cookieName`: browsers send a host's cookies to all its ports, so two servers on one
    // host need two names.
    RemoteApi(std::string pin, bool readOnly, std::string expectedHost,
              std::function<std::string()> newToken,
              std::string cookieName = std::string(kCookieName));

    const std::string& pin() const { return pin_; }
    bool readOnly() const { return readOnly_; }

    // The reply to one API request (the shell serves the page's files itself).
    Reply handle(const Request& request, const AmpRegistry& registry, const RigView& view,
                 Millis now);

    bool sessionOf(const Request& request) const;
    // A live-state connection (WebSocket) is taken from this server's page with a session
    // only, like any request that changes something.
    bool admitsPush(const Request& request) const;
    bool lockedOut(const std::string& peer, Millis now) const;

private:
    struct Strikes {
        int wrong = 0;
        std::optional<Millis> until;
    };
    Reply login(const Request& request, Millis now);
    Reply logout(const Request& request);
    std::optional<std::string> tokenOf(const Request& request) const;
    bool originMatches(const Request& request) const;

    std::string pin_;
    bool readOnly_;
    std::string expectedHost_;
    std::function<std::string()> newToken_;
    std::string cookieName_;
    std::deque<std::string> sessions_; // oldest first
    std::map<std::string, Strikes, std::less<>> strikes_;
};

} // namespace amp::remote
