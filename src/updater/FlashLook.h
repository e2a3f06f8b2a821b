#pragma once
// ampflash's look: the shared dark look.

#include "Look.h"

namespace amp::flash {

inline void applyFlashLook(QApplication& app) {
    ui::applyDarkLook(app);
}

} // namespace amp::flash
