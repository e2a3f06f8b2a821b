/*
 * Fills a SetLock frame: the command code, the lock state in the first argument byte, then the
 * eight stored password bytes.
 */
#include "PanelCommands.h"

namespace amp {

void buildSetLockWithStoredPassword(CommandFrame& frame, std::uint8_t lockState,
                                    const std::array<std::uint8_t, 8>& password) {
    frame.setCommand(CommandCode::SetLock);
    frame.setByte(CommandFrame::kArgs, lockState);
    frame.setBytes(CommandFrame::kArgs + 1, password);
}

} // namespace amp
