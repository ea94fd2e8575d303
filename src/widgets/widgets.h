#pragma once
// The widget module's entry: puts its widget classes into the object factory in place of the
// plain objects of their kinds. Called once at start-up, before any object file is read.
void RegisterWidgets();
// Lets go of what the widgets keep for the whole run (the frames' style templates); at
// shutdown, after the object trees and before the renderer.
void ShutdownWidgets();
