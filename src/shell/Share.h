// Share.h - the share button: a picture of the screen without the interface layer, written
// as an RGB PNG named by the local time into the data folder, then offered to other
// applications through the share bridge.
// Depends on: engine, app (clock, share bridge, data folder), media (screen grabber).
#pragma once
#include <string>

#include "platform/engine/engine.h"

namespace ys {

struct DateTime;

class Share : public Behaviour {
 public:
  // The message that goes out with the picture.
  static constexpr const char* kShareText = "Play Yardstar Online With AR, Can you see my Tree !!!";

  Share();

  Ref<GameObject> UIPanel;  // hidden while the picture is taken

  // Starts ShareScreenshot (each press its own routine).
  void shareBtn();
  // "yyyy-MM-dd-HHmmss.png" of a local time.
  [[nodiscard]] static std::string FileNameFor(const DateTime& localTime);
  // The path of the last picture written, empty before the first.
  [[nodiscard]] const std::string& lastPath() const { return lastPath_; }

 private:
  Coroutine ShareScreenshot();
  void Finish(const std::string& path, bool written);
  void SendRequest(const std::string& path);
  std::string lastPath_;
};

}  // namespace ys
