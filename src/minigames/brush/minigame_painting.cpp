#include "minigames/brush/minigame_painting.h"

#include "app/state_registry.h"
#include "platform/framework/platform.h"
#include "scene/event.h"
#include "scene/graphics.h"
#include "scene/object.h"

cMinigamePainting::cMinigamePainting() : cBrushMaskState(kStateMinigamePainting, kPainting) {
  RegisterHandler("StartMinigame", StartMinigame);
}

cMinigamePainting::~cMinigamePainting() {
  RO50::TPlatform::GetInstance()->OrphanTextureRefreshListener(this);
}

void cMinigamePainting::ShowImage() {
  if (image && !image->IsVisible()) image->SetVisible(true, 0, false);
}

void cMinigamePainting::OnEntry(bool firstEntry) {
  cBrushMaskState::OnEntry(firstEntry);
  if (started && !complete) ShowImage();
}

void cMinigamePainting::ReadSettingsAndCapture() {
  if (!ReadSettings() || complete) return;
  cGraphics* picture = Picture();
  if (!picture) return;
  if (!picture->IsLoaded() || mask.empty() || capturedAlpha.empty())
    SetThreshold(CapturePicture(*picture));
}

void cMinigamePainting::OnCaptured() {
  // Adopting again keeps one registration.
  RO50::TPlatform::GetInstance()->AdoptTextureRefreshListener(this);
}

void cMinigamePainting::Leave() {
  cBrushMaskState::Leave();
  if (image && image->IsVisible()) image->SetVisible(false, 0, false);
}

bool cMinigamePainting::OnTexturesRefreshed() {
  ApplyMask();
  return true;
}

void cMinigamePainting::OnStrokeInBounds() {
  if (brush) brush->OnEvent(OnSliderMoves, false);
}

void cMinigamePainting::CompleteByStroke() {
  cMinigameState::CompleteMinigame(enEventType(42), nullptr);
}

bool cMinigamePainting::StartMinigame(enEventType event, cObject* sender) {
  if (auto* painting = Current<cMinigamePainting>())
    if (painting->image) painting->image->SetVisible(true, 0, false);
  return cMinigameState::StartMinigame(event, sender);
}

void cMinigamePainting::ShowSolved() {
  cBrushMaskState::ShowSolved();
  ShowWholePicture();
}
