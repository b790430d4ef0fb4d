// PieceSelectionColor.h - tints a duel node while it is selected, and on deselection puts
// its colour back and removes the selection effect the selector hung on it.
// Depends on: engine, treeduel (SelectablePiece, DuelView).
#pragma once
#include "platform/engine/engine.h"
#include "platform/media/texture.h"
#include "coins/Signal.h"

namespace ys {

class PieceSelectionColor : public Behaviour {
 public:
  bool AutoGetDefaultColor = true;
  Color DefaultColor{1, 1, 1, 1};
  Color SelectedColor{0.45f, 0.75f, 1.0f, 1};

  // Sets the colour of every active renderer on and below the node.
  void ChangeColor(Color c);

  void Start() override;
  void OnDestroy() override;

 private:
  void Connect();
  void Disconnect();
  Signal<>::Token deselectToken_ = 0;
  uint64_t selectToken_ = 0;
  bool connected_ = false;
};

}  // namespace ys
