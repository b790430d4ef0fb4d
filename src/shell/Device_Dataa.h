// Device_Dataa.h - writes what this device tells about itself to the log when it starts:
// four lines (the device, its battery, its system and identity, its processor and graphics).
// Facts the desktop cannot read are written as "unknown"; no identifier is made up.
// Depends on: engine, app (device info).
#pragma once
#include <array>
#include <string>

#include "platform/engine/engine.h"

namespace ys {

struct DeviceInfo;

class Device_Dataa : public Behaviour {
 public:
  void Start() override;
  // The four lines for a device.
  [[nodiscard]] static std::array<std::string, 4> Lines(const DeviceInfo& d);
};

}  // namespace ys
