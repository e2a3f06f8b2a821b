#pragma once
// ampflash's look: Fusion with a dark palette, so the black boxes and white texts of the
// window read as designed.

class QApplication;

namespace amp::flash {

void applyFlashLook(QApplication& app);

} // namespace amp::flash
