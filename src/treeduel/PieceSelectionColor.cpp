// PieceSelectionColor.cpp - the selection tint.
// Depends on: engine, treeduel.
#include "treeduel/PieceSelectionColor.h"

#include "treeduel/DuelNames.h"
#include "treeduel/DuelView.h"
#include "treeduel/SelectablePiece.h"

namespace ys {

// Follows the node's SelectablePiece through its two signals: selecting paints SelectedColor,
// deselecting paints DefaultColor and removes a highlight. Start reads the default colour before
// connecting, so a tint set through the signal is not taken for it.
void PieceSelectionColor::Start() {
  if (AutoGetDefaultColor)
    if (auto c = duelview::RendererColour(gameObject())) DefaultColor = *c;
  Connect();
}

void PieceSelectionColor::OnDestroy() { Disconnect(); }

void PieceSelectionColor::Connect() {
  auto* sel = GetComponent<SelectablePiece>();
  // A repeated call would register the listeners twice and lose the first tokens.
  if (!sel || connected_) return;
  connected_ = true;
  // The Ref lets the listener find out that this component is gone.
  selectToken_ = sel->OnSelect.AddListener([self = Ref<PieceSelectionColor>(this)](std::optional<FingerId>) {
    if (PieceSelectionColor* p = self.get(); p && p->isActiveAndEnabled()) p->ChangeColor(p->SelectedColor);
  });
  deselectToken_ = sel->OnDeselect.AddListener([self = Ref<PieceSelectionColor>(this)] {
    PieceSelectionColor* p = self.get();
    if (!p || !p->isActiveAndEnabled()) return;
    p->ChangeColor(p->DefaultColor);
    // One selection effect goes per deselection.
    if (Transform* fx = p->transform().Find(duel::kHighlightClone)) p->world().Destroy(&fx->gameObject());
  });
}

void PieceSelectionColor::Disconnect() {
  if (!connected_) return;
  connected_ = false;
  // ConfirmRPC destroys both components, so the SelectablePiece may already be gone, and its
  // signals with it.
  if (auto* sel = GetComponent<SelectablePiece>()) {
    sel->OnSelect.RemoveListener(selectToken_);
    sel->OnDeselect.RemoveListener(deselectToken_);
  }
}

void PieceSelectionColor::ChangeColor(Color c) { duelview::TintRenderers(gameObject(), c); }

}  // namespace ys
