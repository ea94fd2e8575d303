#include "widgets/widgets.h"

#include "scene/object_factory.h"
#include "widgets/button.h"
#include "widgets/frame.h"
#include "widgets/message.h"
#include "widgets/skip.h"
#include "widgets/static_text.h"

void RegisterWidgets() {
  RegisterObjectKind(GUI::cButton::kKind, [] () -> cObject* { return new GUI::cButton(); });
  RegisterObjectKind(GUI::cStaticText::kKind, [] () -> cObject* { return new GUI::cStaticText(); });
  RegisterObjectKind(GUI::cSkip::kKind, [] () -> cObject* { return new GUI::cSkip(); });
  RegisterObjectKind(GUI::cFrame::kKind, [] () -> cObject* { return new GUI::cFrame(); });
  RegisterObjectKind(GUI::cMessage::kKind, [] () -> cObject* { return new GUI::cMessage(); });
}

void ShutdownWidgets() { GUI::ClearFrameStyleCache(); }
