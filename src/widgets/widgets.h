#pragma once
// The widget module's entry: puts its widget classes into the object factory in place of the
// plain stand-ins of their kinds. Called once at start-up, before any object file is read.
void RegisterWidgets();
