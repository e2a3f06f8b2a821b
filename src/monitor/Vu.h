#pragma once
// The mixer window: for the selected amplifier, the routing of inputs A..D to outputs 1..4,
// the output level meters, limiter bars and lights, the output labels and a mute switch per
// output. It keeps no amplifier state of its own: routing lives in the current record, mutes in
// the slot, meters in the slot's status record. It redraws on every refresh of its host and its
// meters on every metering tick, shown or not. Whoever composes the program shows it.

#include <QWidget>
#include <array>
#include <cstdint>

class QLabel;
class QProgressBar;

namespace amp {

class MonitorHost;
class Shape;

class TFormvu : public QWidget {
    Q_OBJECT
public:
    explicit TFormvu(MonitorHost& host, QWidget* parent = nullptr);

    // Paints everything but the meters from the selected amplifier and its current record.
    void refresh();

    QWidget* Panel1;
    QLabel* Label1;
    Shape* Shapeinbase;
    QLabel* Labinbase;
    std::array<Shape*, 16> Shapein{};
    std::array<QLabel*, 16> labin{};
    std::array<QLabel*, 4> LabV{};
    QLabel* Label9;
    std::array<QProgressBar*, 4> VUMETER{};
    std::array<QLabel*, 4> Labvumeter{};
    QLabel* Label2;
    std::array<Shape*, 4> ShapeLIMback{}; // ShapeLIM11 .. ShapeLIM41
    std::array<Shape*, 4> ShapeLIMbar{};  // ShapeLIM12 .. ShapeLIM42
    std::array<QLabel*, 4> LabelScale{};  // Label47, Label3, Label4, Label5
    std::array<Shape*, 4> LedLim{};
    QLabel* Label10;
    std::array<Shape*, 4> Recta{};
    std::array<QLabel*, 4> Lab{};
    QLabel* Label11;
    std::array<Shape*, 4> Swmute{};
    QLabel* LabLocked; // shown while the selected amplifier is locked

public slots:
    void ShapeinbaseMouseDown(int n);
    void SwmuteMouseDown(int output);
    // Levels, limiter bars and lights from the selected amplifier's status record.
    void meterRefresh();
    // A locked amplifier's routing and labels take no click: the panel is disabled, its
    // crosspoints dimmed and "LOCKED" shown beside ROUTING.
    void showLock(bool locked);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormCreate();
    QLabel* label(QWidget* parent, const QString& name, const QString& text, QRect geometry,
                  int pointSize = 9, bool bold = false);
    void paintRouting();

    MonitorHost& host_;
    // The colour each level meter was last painted in (0: none yet): a style sheet is costly to
    // apply, so only a change of colour sets it.
    std::array<std::uint32_t, 4> meterColours_{};
};

} // namespace amp
