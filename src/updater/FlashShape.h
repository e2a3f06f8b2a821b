#pragma once
// A filled shape with a rim, round (a light) or square (a box), optionally with a centred text.
// It keeps its fill and rim as ARGB values, so tests and the refresh read back what is shown.

#include <QWidget>
#include <cstdint>

class QLabel;

namespace amp {

class FlashShape : public QWidget {
    Q_OBJECT
public:
    enum class Form { Circle, Rect };
    FlashShape(Form form, std::uint32_t fill, std::uint32_t stroke, QWidget* parent);

    void setColours(std::uint32_t fill, std::uint32_t stroke);
    std::uint32_t fill() const { return fill_; }
    std::uint32_t stroke() const { return stroke_; }

protected:
    void paintEvent(QPaintEvent*) override;

private:
    Form form_;
    std::uint32_t fill_;
    std::uint32_t stroke_;
};

} // namespace amp
