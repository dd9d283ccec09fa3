/*
 * Turns message codes into string-table text and builds the driver-error box from a failed action
 * and its code.
 */
#include "control/control_messages.h"

#include <array>
#include <cstdio>

#include "res/resource_ids.h"
#include "res/string_table.h"

namespace zelcam {
namespace {

// The texts live with the window's, in both languages.
constexpr std::array<int, static_cast<std::size_t>(ControlMessage::Count)> kTextIds = {
    IDS_NOT_CONNECTED,
    IDS_GAIN_OUT_OF_RANGE,
    IDS_RECORD_UNAVAILABLE,
    IDS_SET_WORK_MODE_FAILED,
    IDS_SET_EXPOSURE_FAILED,
    IDS_SET_FRAME_RATE_FAILED,
    IDS_SET_GAIN_FAILED,
    IDS_RESTORE_FACTORY_FAILED,
    IDS_READ_EXPOSURE_RANGE_FAILED,
};

}  // namespace

// The enum value indexes the table unchecked, so kTextIds must follow the enum's order and Count
// must not be passed.
const char* MessageText(ControlMessage message) {
  return res::LoadResourceString(kTextIds[static_cast<std::size_t>(message)]);
}

std::string DriverErrorText(ControlMessage failedAction, int32_t lastError) {
  char hex[16];
  // Going through uint32_t keeps a negative code at eight digits where long has 64 bits: -1 gives
  // FFFFFFFF.
  std::snprintf(hex, sizeof hex, "%08lX", static_cast<unsigned long>(static_cast<uint32_t>(lastError)));
  return res::FillIn(res::LoadResourceString(IDS_DRIVER_ERROR),
                     {MessageText(failedAction), std::to_string(static_cast<long>(lastError)), hex});
}

}  // namespace zelcam
