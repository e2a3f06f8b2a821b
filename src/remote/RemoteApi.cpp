/*
 * Answers the remote page's HTTP requests without I/O. handle() checks host, body size, method and
 * origin, then routes to login, logout, state or action. Each answer is a Reply with status, body,
 * headers, an optional log line and, for an accepted action, the plan to run. Login counts wrong
 * PINs per peer and locks that peer out after too many; a right PIN adds a token to a bounded
 * session list that later cookies must match.
 */
#include "RemoteApi.h"

#include "AmpRegistry.h"
#include "BoxRules.h"
#include "RemoteJson.h"
#include "Text8.h"

#include <algorithm>

namespace amp::remote {

namespace {

// The message goes through jsonQuote, so any text yields a valid body of the form {"error":"..."}.
Reply error(int status, std::string_view message) {
    Reply r;
    r.status = status;
    r.body = "{\"error\":" + jsonQuote(message) + "}";
    return r;
}

Reply ok(std::string body = "{\"ok\":true}") {
    Reply r;
    r.body = std::move(body);
    return r;
}

// Compares without stopping at the first difference, so the time taken says nothing about
// how much of a token or PIN was right.
bool sameSecret(std::string_view a, std::string_view b) {
    // Only a length mismatch returns early. Equal lengths are walked to the end, each byte
    // difference OR-ed into diff, which stays zero only when every byte matched.
    if (a.size() != b.size()) return false;
    unsigned diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i]) ^ static_cast<unsigned char>(b[i]);
    return diff == 0;
}

const char* boolText(bool b) {
    return b ? "true" : "false";
}

// The state is notread whenever the slot is in view.notRead, else offline or online. Only an
// online amplifier is live, and every measured value is blanked for the others.
std::string ampJson(const AmpRegistry& registry, const RigView& view, int slot) {
    const AmpSlot& s = registry.slot(slot);
    const bool offline = view.offline.contains(slot);
    const bool notRead = view.notRead.contains(slot);
    const char* state = notRead ? "notread" : offline ? "offline" : "online";
    const bool live = !offline && !notRead;
    std::string o = "{\"slot\":" + std::to_string(slot);
    o += ",\"name\":" + jsonQuote(fromText8(s.deviceName));
    o += ",\"ip\":" + jsonQuote(s.ipAddress);
    // The memory is shown counting from 1, so currentMemory 0 appears as 1; its name is looked up
    // modulo the bank size so the record index stays inside the bank.
    o += ",\"memory\":" + std::to_string(s.currentMemory + 1);
    o += ",\"memoryName\":" +
         jsonQuote(fromText8(registry.record(slot, s.currentMemory % MemoryBank::kRecords).name()));
    o += ",\"state\":\"" + std::string(state) + "\"";
    o += ",\"standby\":" + std::string(boolText(s.status.standby()));
    o += ",\"locked\":" + std::string(boolText(s.locked()));
    o += ",\"generator\":" + std::string(boolText(s.generatorOn));
    o += ",\"channels\":[";
    for (int ch = 0; ch < 4; ++ch) {
        if (ch > 0) o += ',';
        const float level = s.status.signalLevel(ch);
        const int whole = truncateReading(level);
        o += "{\"shown\":" + std::string(boolText(channelShown(s.modelIndex, ch)));
        o += ",\"mute\":" + std::string(boolText(s.mutes[static_cast<std::size_t>(ch)]));
        // An offline amplifier's last record is old news: its lights are off.
        o += ",\"level\":" + std::to_string(live ? whole : -120);
        o += ",\"signal\":" + std::string(boolText(live && signalLook(level) == kSignalOn));
        o += ",\"clip\":" + std::string(boolText(live && clipLook(level) == kClipOn));
        o +=
            ",\"limiter\":" +
            std::string(boolText(live && limiterLook(s.status.limiterReduction(ch)) == kLimiterOn));
        o += ",\"protect\":" + std::string(boolText(live && s.status.protection(ch)));
        o += '}';
    }
    o += "],\"temps\":[";
    // A temperature is a number only when the amplifier is live and the byte is a temperature
    // reading; otherwise it is null.
    for (int t = 0; t < 4; ++t) {
        if (t > 0) o += ',';
        const std::uint8_t v = s.status.temperature(t);
        o += live && StatusRecord::isTemperatureReading(v) ? std::to_string(v) : "null";
    }
    return o + "]}";
}

const std::map<std::string, ops::GroupOp, std::less<>>& opNames() {
    static const std::map<std::string, ops::GroupOp, std::less<>> names{
        {"mute", ops::GroupOp::Mute},       {"unmute", ops::GroupOp::Unmute},
        {"standby", ops::GroupOp::Standby}, {"on", ops::GroupOp::On},
        {"recall", ops::GroupOp::Recall},
    };
    return names;
}

// Null both when the value is not a scalar and when the scalar holds another type, so callers
// treat missing and mistyped fields alike.
template <class T> const T* scalarOf(const JsonValue& v) {
    const auto* s = std::get_if<JsonScalar>(&v.value);
    return s ? std::get_if<T>(&s->value) : nullptr;
}

} // namespace

// At least kMinPinDigits characters, each an ASCII digit; longer PINs pass too.
bool validPin(std::string_view pin) {
    return pin.size() >= kMinPinDigits &&
           std::all_of(pin.begin(), pin.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Fills exactly kMinPinDigits digits from the last one back, taking random % 10 each time, so
// leading zeros stay: random 42 gives a PIN ending in 42 with zeros before it.
std::string pinFromRandom(std::uint64_t random) {
    std::string pin(kMinPinDigits, '0');
    for (std::size_t i = kMinPinDigits; i-- > 0; random /= 10)
        pin[i] = static_cast<char>('0' + random % 10);
    return pin;
}

// Lists only present slots, in slot order, and the view's messages as id and text pairs; first
// keeps commas between items only.
std::string stateJson(const AmpRegistry& registry, const RigView& view, bool readOnly) {
    std::string o = "{\"readOnly\":" + std::string(boolText(readOnly));
    o += ",\"demo\":" + std::string(boolText(registry.demo()));
    o += ",\"busy\":" + std::string(boolText(view.busy));
    o += ",\"amps\":[";
    bool first = true;
    for (int slot = 0; slot < registry.count(); ++slot) {
        if (!registry.slot(slot).present) continue;
        if (!first) o += ',';
        first = false;
        o += ampJson(registry, view, slot);
    }
    o += "],\"messages\":[";
    for (std::size_t i = 0; i < view.messages.size(); ++i) {
        if (i > 0) o += ',';
        o += "{\"id\":" + std::to_string(view.messages[i].first) +
             ",\"text\":" + jsonQuote(view.messages[i].second) + "}";
    }
    return o + "]}";
}

// Checks in a fixed order and stops at the first failure, leaving its text in error for the 400
// answer.
std::optional<ActionPlan> parseAction(std::string_view body, const AmpRegistry& registry,
                                      std::string& error) {
    const std::optional<JsonObject> json = parseJsonObject(body);
    if (!json) {
        error = "the request is not a JSON object";
        return std::nullopt;
    }
    for (const auto& [key, value] : *json) {
        if (key != "op" && key != "amps" && key != "memory" && key != "name") {
            error = "unknown field \"" + key + "\"";
            return std::nullopt;
        }
    }
    const auto field = [&](std::string_view key) -> const JsonValue* {
        const auto it = json->find(key);
        return it == json->end() ? nullptr : &it->second;
    };
    const JsonValue* opField = field("op");
    const std::string* opText = opField ? scalarOf<std::string>(*opField) : nullptr;
    // A missing op, one that is not a string and an unknown name all end at the same error.
    const auto op = opText ? opNames().find(*opText) : opNames().end();
    if (op == opNames().end()) {
        error = "op is not mute, unmute, standby, on or recall";
        return std::nullopt;
    }
    ActionPlan plan;
    plan.request.op = op->second;

    const JsonValue* ampsField = field("amps");
    const auto* amps =
        ampsField ? std::get_if<std::vector<JsonScalar>>(&ampsField->value) : nullptr;
    // amps must be a non-empty list of scalars; any other shape, or a missing field, is rejected.
    if (amps == nullptr || amps->empty()) {
        error = "amps is not a list of amplifiers";
        return std::nullopt;
    }
    for (const JsonScalar& a : *amps) {
        // Each entry must be an integer slot below registry.count() whose amplifier is present,
        // and none may repeat: [2, 2] fails on the second 2. Accepted slots keep the request's
        // order.
        const auto* n = std::get_if<std::int64_t>(&a.value);
        if (n == nullptr || *n < 0 || *n >= registry.count() ||
            !registry.slot(static_cast<int>(*n)).present) {
            error = "amps names an amplifier that is not in the rig";
            return std::nullopt;
        }
        if (std::find(plan.amps.begin(), plan.amps.end(), *n) != plan.amps.end()) {
            error = "amps names an amplifier twice";
            return std::nullopt;
        }
        plan.amps.push_back(static_cast<int>(*n));
    }

    const JsonValue* memory = field("memory");
    const JsonValue* name = field("name");
    if (plan.request.op != ops::GroupOp::Recall) {
        if (memory || name) {
            error = "only recall takes a memory";
            return std::nullopt;
        }
        return plan;
    }
    if ((memory == nullptr) == (name == nullptr)) {
        error = "recall takes a memory number or a name";
        return std::nullopt;
    }
    if (memory) {
        const auto* n = scalarOf<std::int64_t>(*memory);
        if (n == nullptr || *n < 1 || *n > MemoryBank::kRecords) {
            error = "memory is not a number from 1 to 64";
            return std::nullopt;
        }
        plan.request.memory = static_cast<int>(*n - 1);
        return plan;
    }
    const auto* text = scalarOf<std::string>(*name);
    // The length limit applies to the converted text, not the JSON string; a missing or non-string
    // name converts to empty and fails.
    const std::string name8 = text ? toText8(*text) : std::string();
    if (name8.empty() || name8.size() > 32) {
        error = "name is not a memory name of 1 to 32 characters";
        return std::nullopt;
    }
    plan.request.name = name8;
    return plan;
}

RemoteApi::RemoteApi(std::string pin, bool readOnly, std::string expectedHost,
                     std::function<std::string()> newToken, std::string cookieName)
    : pin_(std::move(pin)), readOnly_(readOnly), expectedHost_(std::move(expectedHost)),
      newToken_(std::move(newToken)), cookieName_(std::move(cookieName)) {}

// Splits the Cookie header at ';', drops leading spaces, and returns the value of the first part
// starting with cookieName_ and '='; an empty value is returned too, and sessionOf rejects it.
std::optional<std::string> RemoteApi::tokenOf(const Request& request) const {
    std::string_view rest = request.cookie;
    while (!rest.empty()) {
        const std::size_t semi = rest.find(';');
        std::string_view part = rest.substr(0, semi);
        rest = semi == std::string_view::npos ? std::string_view() : rest.substr(semi + 1);
        while (!part.empty() && part.front() == ' ')
            part.remove_prefix(1);
        if (part.size() > cookieName_.size() && part.starts_with(cookieName_) &&
            part[cookieName_.size()] == '=')
            return std::string(part.substr(cookieName_.size() + 1));
    }
    return std::nullopt;
}

// Compares the token with every session and never stops at a match, so the time taken does not
// show which session, if any, matched.
bool RemoteApi::sessionOf(const Request& request) const {
    const std::optional<std::string> token = tokenOf(request);
    if (!token || token->empty()) return false;
    bool found = false;
    for (const std::string& s : sessions_)
        found |= sameSecret(s, *token);
    return found;
}

// The host, origin and session checks of handle() together, without its method, size or path
// checks.
bool RemoteApi::admitsPush(const Request& request) const {
    return (expectedHost_.empty() || request.host == expectedHost_) && originMatches(request) &&
           sessionOf(request);
}

bool RemoteApi::originMatches(const Request& request) const {
    return !request.host.empty() && request.origin == "http://" + request.host;
}

bool RemoteApi::lockedOut(const std::string& peer, Millis now) const {
    const auto it = strikes_.find(peer);
    return it != strikes_.end() && it->second.until && now < *it->second.until;
}

// A locked-out peer is turned away before the body is parsed, so its tries during the lock-out add
// no strikes.
Reply RemoteApi::login(const Request& request, Millis now) {
    if (lockedOut(request.peer, now))
        return error(429, "too many wrong PINs: try again in a minute");
    const std::optional<JsonObject> json = parseJsonObject(request.body);
    const JsonValue* pinField = nullptr;
    // The body must be an object with the single key pin holding a string; extra keys make it
    // invalid.
    if (json && json->size() == 1 && json->contains("pin")) pinField = &json->find("pin")->second;
    const std::string* pin = pinField ? scalarOf<std::string>(*pinField) : nullptr;
    if (pin == nullptr) return error(400, "the request is not {\"pin\":\"...\"}");

    Strikes& strikes = strikes_[request.peer];
    // A lock-out that has ended clears the peer's strikes, so counting starts afresh.
    if (strikes.until && now >= *strikes.until) strikes = {};
    if (!sameSecret(*pin, pin_)) {
        Reply r;
        // Each wrong PIN adds a strike; the one that reaches kMaxWrongPins starts the lock-out and
        // answers 429 instead of 403.
        if (++strikes.wrong >= kMaxWrongPins) {
            strikes.until = now + kLockOutMs;
            r = error(429, "too many wrong PINs: try again in a minute");
            r.log = "Remote: " + request.peer + " locked out for 60 s after " +
                    std::to_string(kMaxWrongPins) + " wrong PINs";
        } else {
            r = error(403, "wrong PIN");
        }
        return r;
    }
    // A right PIN forgets the peer's strikes; past kMaxSessions the oldest session is dropped.
    strikes_.erase(request.peer);
    std::string token = newToken_();
    sessions_.push_back(token);
    if (sessions_.size() > kMaxSessions) sessions_.pop_front();
    Reply r = ok("{\"ok\":true,\"readOnly\":" + std::string(boolText(readOnly_)) + "}");
    r.headers.emplace_back("Set-Cookie",
                           cookieName_ + "=" + token + "; Path=/; HttpOnly; SameSite=Strict");
    r.log = "Remote: " + request.peer + " logged in";
    return r;
}

Reply RemoteApi::logout(const Request& request) {
    const std::optional<std::string> token = tokenOf(request);
    // Every stored copy of the token is removed; the answer clears the cookie with Max-Age=0
    // either way.
    if (token) std::erase(sessions_, *token);
    Reply r = ok();
    r.headers.emplace_back("Set-Cookie",
                           cookieName_ + "=; Path=/; HttpOnly; SameSite=Strict; Max-Age=0");
    return r;
}

Reply RemoteApi::handle(const Request& request, const AmpRegistry& registry, const RigView& view,
                        Millis now) {
    if (!expectedHost_.empty() && request.host != expectedHost_)
        return error(421, "this server does not answer to that host name");
    if (request.body.size() > kMaxBody) return error(413, "the request is too large");
    const bool post = request.method == "POST";
    if (!post && request.method != "GET") return error(405, "method not allowed");
    // Every request that changes something comes from this server's own page.
    if (post && !originMatches(request)) return error(403, "the request's origin is not this page");

    // Login is the only path answered without a session; a login POST has already passed the
    // origin check.
    if (request.path == "/api/login")
        return post ? login(request, now) : error(405, "method not allowed");
    // Paths other than the four get 404 whether or not a session exists; the three left after
    // login all need one.
    if (request.path != "/api/logout" && request.path != "/api/state" &&
        request.path != "/api/action")
        return error(404, "not found");
    if (!sessionOf(request)) return error(401, "log in first");
    if (request.path == "/api/logout")
        return post ? logout(request) : error(405, "method not allowed");
    if (request.path == "/api/state")
        return post ? error(405, "method not allowed") : ok(stateJson(registry, view, readOnly_));

    // A body error is reported before a busy rig, so a bad request gets 400 even while another
    // operation runs.
    if (!post) return error(405, "method not allowed");
    if (readOnly_) return error(403, "this remote is read-only");
    std::string why;
    std::optional<ActionPlan> plan = parseAction(request.body, registry, why);
    if (!plan) return error(400, why);
    if (view.busy) return error(409, "another operation is running");
    Reply r;
    // 202 with the parsed plan in action: the request is accepted here and the caller carries it
    // out.
    r.status = 202;
    r.body = "{\"ok\":true}";
    r.log = "Remote: " + request.peer + ": " + ops::groupOpText(plan->request);
    r.action = std::move(plan);
    return r;
}

} // namespace amp::remote
