// Device_Dataa.cpp - the device lines.
// Depends on: engine, app.
#include "shell/Device_Dataa.h"

#include <fmt/format.h>

#include "platform/app/app.h"
#include "platform/ui/rect.h"

namespace ys {

// Turns a device record into four text lines and writes them to the log at start. Lines reads
// nothing but its argument, so Start can adjust its own copy of the record first and format it
// afterwards.
std::array<std::string, 4> Device_Dataa::Lines(const DeviceInfo& d) {
  return {fmt::format("Device name: {}, model: {}, type: {}", d.deviceName, d.model, d.deviceType),
          fmt::format("Battery level: {}, battery state: {}", d.batteryLevel, d.batteryStatus),
          // A desktop gives no device identifier, and none is invented.
          fmt::format("Operating system: {}, device identifier: {}, graphics memory: {}", d.operatingSystem,
                      DeviceInfo::kUnknown, d.graphicsMemorySize),
          fmt::format("Processors: {} ({}), graphics device: {} ({})", d.processorCount, d.processorType,
                      d.graphicsDeviceId, d.graphicsDeviceName)};
}

void Device_Dataa::Start() {
  DeviceInfo d = AppOf(world()).deviceInfo();
  // A renderer name from the Screen service wins over the one in the record; without a Screen, or
  // with an empty name, the record's stays.
  if (const Screen* screen = world().GetService<Screen>(); screen && !screen->renderer.empty())
    d.graphicsDeviceName = screen->renderer;
  for (const std::string& line : Lines(d)) world().log().Info("{}", line);
}

}  // namespace ys
