/*
 * Fills command frames and the 262-byte DSP flash frames in place. The flash builders share
 * setHead for bytes 0..5 and then either clear or fill the page area from byte 6, so a frame
 * reused after a page write carries no stale page.
 */
#include "FlashFrames.h"

#include "Commands.h"

#include <algorithm>

namespace amp {

namespace {

// Byte offsets and values within a SetLock command frame: the lock state at byte 3 and the
// password in bytes 4..11.
constexpr std::size_t kLockState = 3;
constexpr std::size_t kPassword = 4;
constexpr std::size_t kPasswordSize = 8;
constexpr std::uint8_t kLock = 0x40;
constexpr std::uint8_t kUnlock = 0xFF;

// The address is cut to its low 24 bits, low byte first: 0x012345 gives bytes 2..4 = 0x45, 0x23,
// 0x01, and any higher bits are dropped.
void setHead(FlashFrame& frame, FrameKind kind, std::uint32_t address) {
    frame.bytes[0] = static_cast<std::uint8_t>(kind);
    frame.bytes[1] = 0;
    frame.bytes[2] = static_cast<std::uint8_t>(address);
    frame.bytes[3] = static_cast<std::uint8_t>(address >> 8);
    frame.bytes[4] = static_cast<std::uint8_t>(address >> 16);
    frame.bytes[5] = 0;
}

void clearPage(FlashFrame& frame) {
    std::fill(frame.bytes.begin() + FlashFrame::kData, frame.bytes.end(), 0);
}

} // namespace

void buildWriteFactoryRecord(CommandFrame& frame, const FactoryRecord& record) {
    frame.setCommand(CommandCode::WriteFactoryRecord).setBytes(CommandFrame::kArgs, record.bytes);
}

void buildSetLock(CommandFrame& frame, bool locked, std::string_view password8) {
    frame.setCommand(CommandCode::SetLock)
        .setByte(kLockState, locked ? kLock : kUnlock)
        .setText(kPassword, kPasswordSize, password8);
}

void buildRequestSensors(CommandFrame& frame) {
    buildCommand(frame, CommandCode::RequestSensors);
}

void buildSetFlashAccess(FlashFrame& frame, bool on) {
    // The on flag travels as the address, so byte 2 is 1 or 0 and bytes 3 and 4 are zero.
    setHead(frame, FrameKind::SetFlashAccess, on ? 1 : 0);
    clearPage(frame);
}

void buildEraseFlashSector(FlashFrame& frame, std::uint32_t address) {
    setHead(frame, FrameKind::EraseFlashSector, address);
    clearPage(frame);
}

void buildWriteFlashPage(FlashFrame& frame, std::uint32_t address,
                         std::span<const std::uint8_t, FlashFrame::kPageSize> page) {
    setHead(frame, FrameKind::WriteFlashPage, address);
    // The page's type fixes it at kPageSize bytes, so it fills exactly bytes 6..261.
    std::copy(page.begin(), page.end(), frame.bytes.begin() + FlashFrame::kData);
}

} // namespace amp
