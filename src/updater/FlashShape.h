#pragma once
// ampflash's lights and boxes: the shared shape widget with a 1.5 pixel rim.

#include "Shape.h"

namespace amp {

class FlashShape : public Shape {
public:
    FlashShape(Form form, std::uint32_t fill, std::uint32_t stroke, QWidget* parent)
        : Shape(form, parent) {
        setColours(fill, stroke);
        setStrokeWidth(1.5);
    }
};

} // namespace amp
