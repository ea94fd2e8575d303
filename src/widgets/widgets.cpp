/*
 * Links each widget class listed here to its kind number, so that the object factory can create it
 * as a cObject. Each entry pairs the class's own kKind with a small function that allocates a new
 * object; registering creates no widget by itself. A further widget class needs its include and
 * its own entry here.
 */
#include "widgets/widgets.h"

#include "scene/object_factory.h"
#include "widgets/button.h"
#include "widgets/calendar.h"
#include "widgets/cooldown.h"
#include "widgets/dragged_object.h"
#include "widgets/editbox.h"
#include "widgets/frame.h"
#include "widgets/message.h"
#include "widgets/route.h"
#include "widgets/spinner.h"
#include "widgets/pager.h"
#include "widgets/skip.h"
#include "widgets/slider.h"
#include "widgets/static_text.h"
#include "widgets/cloth.h"
#include "widgets/distortion.h"
#include "widgets/surface.h"
#include "widgets/alpha_mask.h"

void RegisterWidgets() {
  // The lambda captures nothing and returns a plain pointer from new, so each call yields a
  // separate object.
  RegisterObjectKind(GUI::cButton::kKind, [] () -> cObject* { return new GUI::cButton(); });
  RegisterObjectKind(GUI::cStaticText::kKind, [] () -> cObject* { return new GUI::cStaticText(); });
  RegisterObjectKind(GUI::cSkip::kKind, [] () -> cObject* { return new GUI::cSkip(); });
  RegisterObjectKind(GUI::cCooldown::kKind, [] () -> cObject* { return new GUI::cCooldown(); });
  RegisterObjectKind(GUI::cEditbox::kKind, [] () -> cObject* { return new GUI::cEditbox(); });
  RegisterObjectKind(GUI::cSlider::kKind, [] () -> cObject* { return new GUI::cSlider(); });
  RegisterObjectKind(GUI::cFrame::kKind, [] () -> cObject* { return new GUI::cFrame(); });
  RegisterObjectKind(GUI::cMessage::kKind, [] () -> cObject* { return new GUI::cMessage(); });
  RegisterObjectKind(cCloth::kKind, [] () -> cObject* { return new cCloth(); });
  RegisterObjectKind(cDistortion::kKind, [] () -> cObject* { return new cDistortion(); });
  RegisterObjectKind(cRouteObject::kKind, [] () -> cObject* { return new cRouteObject(); });
  RegisterObjectKind(GUI::cSpinner::kKind, [] () -> cObject* { return new GUI::cSpinner(); });
  RegisterObjectKind(cDraggedObject::kKind, [] () -> cObject* { return new cDraggedObject(); });
  RegisterObjectKind(GUI::cCalendar::kKind, [] () -> cObject* { return new GUI::cCalendar(); });
  RegisterObjectKind(cPagerObject::kKind, [] () -> cObject* { return new cPagerObject(); });
  // The cSurface constructor stores this same constant in m_kind, so the registered kind and the
  // kind the object reports agree.
  RegisterObjectKind(cSurface::kKind, [] () -> cObject* { return new cSurface(); });
  RegisterObjectKind(cAlphaMask::kKind, [] () -> cObject* { return new cAlphaMask(); });
}

// Only the frame style cache is cleared; the kind registrations stay as they are.
void ShutdownWidgets() { GUI::ClearFrameStyleCache(); }
