#pragma once
// The guarded part of the program entry, kept apart from main() so tests can run it.

// Initialises the application object, creates the main window and runs the message loop
// until the main window closes. An exception out of the window's construction or out of
// Run is shown in an error box (in German: an Exception's message, the reason of any other)
// and the loop is skipped; nothing escapes.
void RunLumivant();
