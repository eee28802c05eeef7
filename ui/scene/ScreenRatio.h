#pragma once

// The highest device pixel ratio of the screens the window may show on:
// the scene's images are decoded for it, so that they stay sharp on each.
// Read on the GUI thread by update(), so that the threads that decode may
// ask for it; 1 until then.
namespace ScreenRatio {

void update();
double current();

}
