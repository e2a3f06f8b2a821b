// The remote's API against a registry of four amplifiers, with time as a value: logging in,
// lock-out, sessions, origins, request checks, and what an action asks of the group operations.
#include "RemoteApi.h"

#include "AmpRegistry.h"
#include "Text8.h"

#include <gtest/gtest.h>

namespace amp::remote {
namespace {

// kHost is the Host header every request carries and the host the API is built with. kOrigin is
// the one origin that passes: the origin test refuses a different scheme or port.
constexpr const char* kHost = "127.0.0.1:8080";
constexpr const char* kOrigin = "http://127.0.0.1:8080";

struct RemoteApiTest : ::testing::Test {
    RemoteApiTest() {
        registry.setCount(4);
        registry.setDemo(false);
        for (int i = 0; i < 4; ++i)
            registry.slot(i).ipAddress = "127.0.0." + std::to_string(2 + i);
    }

    // The PIN is 314159, and the token maker yields token1, token2 and so on, so a test can
    // predict the first login's cookie value.
    RemoteApi makeApi(bool readOnly = false) {
        return RemoteApi("314159", readOnly, kHost,
                         [this] { return "token" + std::to_string(++tokens); });
    }

    static Request post(std::string path, std::string body, std::string cookie = {},
                        std::string peer = "127.0.0.9") {
        return Request{"POST",  std::move(path),   std::move(peer), kHost,
                       kOrigin, std::move(cookie), std::move(body)};
    }

    // Logs in and returns the cookie header the browser would send back.
    std::string logIn(RemoteApi& api, Millis now = 0) {
        // Only the part of Set-Cookie before the first ';' is kept, dropping Path, HttpOnly and
        // SameSite the way a browser does when it sends the cookie back.
        const Reply r = api.handle(post("/api/login", R"({"pin":"314159"})"), registry, view, now);
        EXPECT_EQ(r.status, 200);
        for (const auto& [name, value] : r.headers)
            if (name == "Set-Cookie") return value.substr(0, value.find(';'));
        ADD_FAILURE() << "no cookie";
        return {};
    }

    AmpRegistry registry;
    RigView view;
    int tokens = 0;
};

// Six or more ASCII digits pass; short, lettered, space-led and full-width-digit PINs fail.
// pinFromRandom keeps the last six decimal digits, zero-padded: 42 gives 000042 and 1234567891
// gives 567891.
TEST(RemotePin, SixDigitsOrMore) {
    EXPECT_TRUE(validPin("000000"));
    EXPECT_TRUE(validPin("12345678"));
    for (const char* bad : {"", "12345", "12345a", " 123456", "１２３４５６"})
        EXPECT_FALSE(validPin(bad)) << bad;
    EXPECT_EQ(pinFromRandom(42), "000042");
    EXPECT_EQ(pinFromRandom(1234567891), "567891");
}

// Only the exact name ampremote with the exact token opens the API: another token, a prefix of it,
// another cookie name or an empty value all get 401. The session cookie is still found among other
// cookies, and logout ends it.
TEST_F(RemoteApiTest, LoginSetsAStrictHttpOnlyCookieThatOpensTheApi) {
    RemoteApi api = makeApi();
    const Reply r = api.handle(post("/api/login", R"({"pin":"314159"})"), registry, view, 0);
    ASSERT_EQ(r.status, 200);
    ASSERT_EQ(r.headers.size(), 1u);
    EXPECT_EQ(r.headers[0].second, "ampremote=token1; Path=/; HttpOnly; SameSite=Strict");

    // A GET with no Origin is served once the cookie is right, so only requests that change
    // something need the page's origin.
    Request state{"GET", "/api/state", "127.0.0.9", kHost, "", "", ""};
    EXPECT_EQ(api.handle(state, registry, view, 0).status, 401);
    for (const char* cookie : {"ampremote=token2", "ampremote=token", "x=token1", "ampremote="}) {
        state.cookie = cookie;
        EXPECT_EQ(api.handle(state, registry, view, 0).status, 401) << cookie;
    }
    state.cookie = "theme=dark; ampremote=token1";
    EXPECT_EQ(api.handle(state, registry, view, 0).status, 200);

    EXPECT_EQ(api.handle(post("/api/logout", "", "ampremote=token1"), registry, view, 0).status,
              200);
    EXPECT_EQ(api.handle(state, registry, view, 0).status, 401);
}

// Both servers hand out the identical token, so only the cookie name keeps the first server's
// session from opening the second.
TEST_F(RemoteApiTest, TwoServersOnOneHostKeepTheirSessionsApart) {
    // Browsers send a host's cookies to each of its ports: the names tell the servers apart.
    RemoteApi first(
        "314159", false, kHost, [] { return std::string("same"); }, "ampremote8080");
    RemoteApi second(
        "314159", false, kHost, [] { return std::string("same"); }, "ampremote8081");
    ASSERT_EQ(first.handle(post("/api/login", R"({"pin":"314159"})"), registry, view, 0).status,
              200);
    Request state{"GET", "/api/state", "127.0.0.9", kHost, "", "ampremote8080=same", ""};
    EXPECT_EQ(first.handle(state, registry, view, 0).status, 200);
    EXPECT_EQ(second.handle(state, registry, view, 0).status, 401);
}

// Lock-out counts wrong PINs per peer address. Four wrong PINs get 403, and the fifth gets 429
// with "locked out" in the log.
TEST_F(RemoteApiTest, FiveWrongPinsLockTheAddressOutForAMinute) {
    RemoteApi api = makeApi();
    const auto attempt = [&](const char* pin, Millis now, const char* peer = "127.0.0.9") {
        return api
            .handle(post("/api/login", std::string(R"({"pin":")") + pin + "\"}", {}, peer),
                    registry, view, now)
            .status;
    };
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(attempt("000000", i), 403);
    // The lock starts at this fifth failure at t = 1000, so it holds up to 1000 + kLockOutMs - 1
    // and lifts at exactly 1000 + kLockOutMs.
    const Reply fifth = api.handle(post("/api/login", R"({"pin":"000001"})"), registry, view, 1000);
    EXPECT_EQ(fifth.status, 429);
    EXPECT_NE(fifth.log.find("locked out"), std::string::npos);
    EXPECT_EQ(attempt("314159", 1000 + kLockOutMs - 1), 429); // even the right PIN
    EXPECT_EQ(attempt("314159", 2000, "127.0.0.10"), 200);    // another address is not locked
    EXPECT_EQ(attempt("314159", 1000 + kLockOutMs), 200);     // the minute is over
    // A right PIN starts the count again.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(attempt("000000", 70'000), 403);
    // After this success the count is zero again, so the next wrong PIN is only the first of five
    // and gets 403, not 429.
    EXPECT_EQ(attempt("314159", 70'000), 200);
    EXPECT_EQ(attempt("000000", 70'000), 403);
}

// A foreign Host is refused with 421. A missing origin, another site, https or another port each
// get 403. Only the 202 reply carries an action.
TEST_F(RemoteApiTest, RequestsThatChangeSomethingNeedThisPagesOrigin) {
    RemoteApi api = makeApi();
    const std::string cookie = logIn(api);
    struct Case {
        const char* host;
        const char* origin;
        int status;
    };
    for (const Case c : {
             Case{kHost, "", 403},
             Case{kHost, "http://evil.example", 403},
             Case{kHost, "https://127.0.0.1:8080", 403},
             Case{kHost, "http://127.0.0.1:8081", 403},
             Case{"evil.example:8080", "http://evil.example:8080", 421},
             Case{kHost, kOrigin, 202},
         }) {
        Request r = post("/api/action", R"({"op":"mute","amps":[1]})", cookie);
        r.host = c.host;
        r.origin = c.origin;
        const Reply reply = api.handle(r, registry, view, 0);
        EXPECT_EQ(reply.status, c.status) << c.host << " " << c.origin;
        EXPECT_EQ(reply.action.has_value(), c.status == 202);
    }
    // admitsPush checks a GET to / the same way: right origin and a live session cookie. A forged
    // cookie or a foreign origin is refused.
    Request push{"GET", "/", "127.0.0.9", kHost, kOrigin, cookie, ""};
    EXPECT_TRUE(api.admitsPush(push));
    push.origin = "http://evil.example";
    EXPECT_FALSE(api.admitsPush(push));
    push.origin = kOrigin;
    push.cookie = "ampremote=forged";
    EXPECT_FALSE(api.admitsPush(push));
    // Login is origin-checked too, although there is no session yet.
    Request login = post("/api/login", R"({"pin":"314159"})");
    login.origin = "http://evil.example";
    EXPECT_EQ(api.handle(login, registry, view, 0).status, 403);
}

TEST_F(RemoteApiTest, ActionsBecomeGroupRequests) {
    RemoteApi api = makeApi();
    const std::string cookie = logIn(api);
    registry.record(2, 5).setName("Show");
    struct Case {
        const char* body;
        ops::GroupOp op;
        std::vector<int> amps;
        int memory;
        std::string name;
    };
    for (const Case& c : {
             Case{R"({"op":"mute","amps":[1]})", ops::GroupOp::Mute, {1}, 0, ""},
             Case{R"({"op":"unmute","amps":[3,0]})", ops::GroupOp::Unmute, {3, 0}, 0, ""},
             Case{R"({"op":"standby","amps":[2]})", ops::GroupOp::Standby, {2}, 0, ""},
             Case{R"({"op":"on","amps":[0,1,2,3]})", ops::GroupOp::On, {0, 1, 2, 3}, 0, ""},
             Case{R"({"op":"recall","amps":[0,2],"memory":64})",
                  ops::GroupOp::Recall,
                  {0, 2},
                  63,
                  ""},
             Case{R"({"op":"recall","amps":[2],"name":"Sh\u00f6w"})",
                  ops::GroupOp::Recall,
                  {2},
                  0,
                  toText8("Shöw")},
         }) {
        // handle only hands back the group request with 202 and a log line; the action is not
        // carried out here.
        const Reply r = api.handle(post("/api/action", c.body, cookie), registry, view, 0);
        ASSERT_EQ(r.status, 202) << c.body << r.body;
        ASSERT_TRUE(r.action);
        EXPECT_EQ(r.action->request.op, c.op) << c.body;
        EXPECT_EQ(r.action->amps, c.amps) << c.body;
        EXPECT_EQ(r.action->request.memory, c.memory) << c.body;
        EXPECT_EQ(r.action->request.name, c.name) << c.body;
        EXPECT_FALSE(r.log.empty());
    }
}

// Each body gets 400 and no action: bad or missing JSON, missing or empty amps, an unknown or
// wrong-case op, an index outside 0..3, a slot not present, a repeated index, amps that are not
// integers, and unknown keys. Recall also needs exactly one of memory 1..64 or a name, and the
// name must be non-empty and at most 32 characters.
TEST_F(RemoteApiTest, BadActionsAreRefusedWithoutAnOperation) {
    RemoteApi api = makeApi();
    const std::string cookie = logIn(api);
    registry.slot(3).present = false;
    for (const char* body : {
             "",
             "not json",
             R"({"op":"mute"})",
             R"({"op":"mute","amps":[]})",
             R"({"op":"lock","amps":[0]})",
             R"({"op":"MUTE","amps":[0]})",
             R"({"op":"mute","amps":[4]})",
             R"({"op":"mute","amps":[-1]})",
             R"({"op":"mute","amps":[3]})",
             R"({"op":"mute","amps":[0,0]})",
             R"({"op":"mute","amps":["0"]})",
             R"({"op":"mute","amps":0})",
             R"({"op":"mute","amps":[0],"memory":1})",
             R"({"op":"mute","amps":[0],"extra":1})",
             R"({"op":"recall","amps":[0]})",
             R"({"op":"recall","amps":[0],"memory":0})",
             R"({"op":"recall","amps":[0],"memory":65})",
             R"({"op":"recall","amps":[0],"memory":"5"})",
             R"({"op":"recall","amps":[0],"memory":5,"name":"x"})",
             R"({"op":"recall","amps":[0],"name":""})",
             R"({"op":"recall","amps":[0],"name":"123456789012345678901234567890123"})",
         }) {
        const Reply r = api.handle(post("/api/action", body, cookie), registry, view, 0);
        EXPECT_EQ(r.status, 400) << body;
        EXPECT_FALSE(r.action) << body;
    }
    // A body longer than kMaxBody gets 413 before its content is looked at.
    const std::string big =
        R"({"op":"mute","amps":[0],"name":")" + std::string(kMaxBody, 'a') + "\"}";
    EXPECT_EQ(api.handle(post("/api/action", big, cookie), registry, view, 0).status, 413);
    // With the view busy, even a valid action gets 409.
    view.busy = true;
    EXPECT_EQ(
        api.handle(post("/api/action", R"({"op":"mute","amps":[0]})", cookie), registry, view, 0)
            .status,
        409);
}

// Read-only refuses actions with 403 even with a valid session, but still serves the state and
// says so in it.
TEST_F(RemoteApiTest, ReadOnlyServesTheStateButNoAction) {
    RemoteApi api = makeApi(true);
    const std::string cookie = logIn(api);
    const Reply r =
        api.handle(post("/api/action", R"({"op":"mute","amps":[0]})", cookie), registry, view, 0);
    EXPECT_EQ(r.status, 403);
    EXPECT_FALSE(r.action);
    Request state{"GET", "/api/state", "127.0.0.9", kHost, "", cookie, ""};
    const Reply s = api.handle(state, registry, view, 0);
    EXPECT_EQ(s.status, 200);
    EXPECT_NE(s.body.find("\"readOnly\":true"), std::string::npos);
}

// Slot 0 has no device name and shows "Amplifier 1". The 0-based current memory 4 shows as 5, with
// its record's name. State comes from view.offline and view.notRead, otherwise online. Slot 3, not
// present, is left out.
TEST_F(RemoteApiTest, StateShowsEachAmplifierAsTheWindowKnowsIt) {
    AmpSlot& a = registry.slot(1);
    a.deviceName = toText8("Bühne \"L\"");
    a.currentMemory = 4;
    registry.record(1, 4).setName("Show");
    a.mutes = {true, false, false, false};
    a.lockState = kLockLocked;
    a.status.setStandbyByte(1);
    // Level -10 counts as signal without clip. Level 0.5 is written as 0 and counts as clip.
    a.status.setSignalLevel(0, -10.f);
    a.status.setSignalLevel(1, 0.5f);
    // Setting one protection byte makes the amplifier report "protect":true, and the first
    // temperature byte, 40, leads the temps list.
    a.status.bytes[StatusRecord::kProtection + 2] = 1;
    a.status.bytes[StatusRecord::kTemperatures] = 40;
    registry.slot(3).present = false;
    view.offline = {2};
    view.notRead = {0};
    view.messages = {{7, "Mute all outputs: done"}};
    const std::string json = stateJson(registry, view, false);
    const auto has = [&](const std::string& part) {
        EXPECT_NE(json.find(part), std::string::npos) << part << "\n" << json;
    };
    has(R"({"slot":0,"name":"Amplifier 1")");
    has(R"("state":"notread")");
    has(R"("state":"offline")");
    has(R"({"slot":1,"name":"Bühne \"L\"","ip":"127.0.0.3","memory":5,"memoryName":"Show",)"
        R"("state":"online","standby":true,"locked":true,)");
    has(R"({"shown":true,"mute":true,"level":-10,"signal":true,"clip":false,)");
    has(R"("level":0,"signal":true,"clip":true,)");
    has(R"("protect":true})");
    has(R"("temps":[40,)");
    has(R"("messages":[{"id":7,"text":"Mute all outputs: done"}])");
    EXPECT_EQ(json.find("\"slot\":3"), std::string::npos);
    // An offline amplifier's lights are off whatever its last record said.
    registry.slot(2).status.setSignalLevel(0, -1.f);
    const std::string again = stateJson(registry, view, false);
    const std::size_t at = again.find("\"slot\":2");
    EXPECT_EQ(again.find("\"signal\":true", at), std::string::npos);
}

} // namespace
} // namespace amp::remote
