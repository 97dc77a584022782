// fontconfig's set-up (reading its configuration files and font caches, several milliseconds) on a
// thread of its own, started when a menu bar is made, so that it overlaps the window's creation and the
// GL driver's loading instead of coming before them. Private to the X11 backend.
#pragma once

namespace fontconfig {

// Starts the set-up in the background once; later calls do nothing. Without a thread the set-up simply
// happens at the first use, as it would anyway.
void StartLoading();

// Every use of fontconfig in the layer (Xft's included) comes after this: it waits for a started set-up
// to end, so that two threads never set it up at once.
void WaitUntilLoaded();

} // namespace fontconfig
