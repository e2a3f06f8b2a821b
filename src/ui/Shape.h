#pragma once
// The drawn parts of both windows: round lights, rounded rectangles that act as buttons or
// badges, boxes. Each keeps its fill and stroke as ARGB values, so tests and the status refresh
// read back exactly what is shown.

#include <QWidget>
#include <cstdint>

namespace amp {

// A filled shape with a stroke; round (a light) or a rounded rectangle.
class Shape : public QWidget {
    Q_OBJECT
public:
    enum class Form { Circle, RoundRect, Rect };
    explicit Shape(Form form, QWidget* parent = nullptr);

    void setColours(std::uint32_t fill, std::uint32_t stroke);
    void setFill(std::uint32_t fill);
    std::uint32_t fill() const { return fill_; }
    std::uint32_t stroke() const { return stroke_; }
    void setStrokeWidth(qreal width);
    void setRadius(int radius);

signals:
    void pressed(Qt::MouseButton button, QPoint pos);
    void moved(QPoint pos);
    void released(Qt::MouseButton button, QPoint pos);
    void clicked();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    Form form_;
    std::uint32_t fill_ = 0xFF808080;
    std::uint32_t stroke_ = 0xFF000000;
    qreal strokeWidth_ = 1;
    int radius_ = 6;
};

} // namespace amp
