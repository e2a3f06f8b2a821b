// The event lines as any JSON reader sees them: Qt's reader takes each line whole, and what a
// plain JSON writer makes of the same object (indented, members reordered) reads back too.
#include "Event.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <gtest/gtest.h>

namespace amp::eventlog {
namespace {

TEST(PlainJson, EventLinesAreJsonBothWays) {
    Event e;
    e.epochMs = 1'797'172'224'123;
    e.utcOffsetMinutes = -330;
    e.slot = 31;
    e.name = "Stage \"left\"\\ \xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80";
    e.mac = "0A.53.49.4D.00.02";
    e.ip = "192.168.0.7";
    e.kind = "protect";
    e.severity = Severity::Alarm;
    e.detail = "line\nbreak\ttab\x01\x1F and, comma";
    const std::string line = toJsonLine(e);
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(line), &error);
    ASSERT_EQ(error.error, QJsonParseError::NoError) << line;
    const QJsonObject o = doc.object();
    EXPECT_EQ(o.value(QStringLiteral("time")).toString().toStdString(),
              "2026-12-13T09:00:24.123-05:30");
    EXPECT_EQ(o.value(QStringLiteral("slot")).toInt(), 31);
    EXPECT_EQ(o.value(QStringLiteral("name")).toString().toStdString(), e.name);
    EXPECT_EQ(o.value(QStringLiteral("detail")).toString().toStdString(), e.detail);
    EXPECT_EQ(o.value(QStringLiteral("severity")).toString().toStdString(), "alarm");
    EXPECT_EQ(fromJsonLine(doc.toJson(QJsonDocument::Indented).toStdString()), e);
}

} // namespace
} // namespace amp::eventlog
