// The keyboard's letters on a frame's menu bar (internal to platform/menu): titles that share a letter.
#pragma once

class QMenuBar;

namespace orvmenu {

// Makes the bar's titles that share a letter ("&History" and "&Help") reachable one after the other:
// Alt and the letter always open the first of them, and the letter again in its pop-up goes on to the
// next, wrapping around. Call once the bar's pop-ups are added; the watcher lives with the bar.
void WatchMenuBarMnemonics(QMenuBar* pBar);

} // namespace orvmenu
