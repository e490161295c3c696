#pragma once

// The main window as tests meet it: created and shown as start-up does, destroyed afterwards.

// Creates Form1 and shows it; true once it is on the screen.
bool OpenForm1();

void CloseForm1();
