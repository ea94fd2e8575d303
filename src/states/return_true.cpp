/*
 * Accepts any command without looking at the event or sender.
 */
#include "states/return_true.h"

bool ReturnTrue(enEventType, cObject*) { return true; }
