// The keyboard's letters on a frame's menu bar (internal to platform/menu): titles that share a letter.
#pragma once

class QChar;
class QMenuBar;

namespace orvmenu {

// Makes the bar's titles that share a letter ("&History" and "&Help") reachable one after the other:
// Alt and the letter always open the first of them, and the letter again in its pop-up goes on to the
// next, wrapping around. Call once the bar's pop-ups are added; the watcher lives with the bar.
void WatchMenuBarMnemonics(QMenuBar* pBar);
// Opens the first choosable title with the letter, its first item highlighted, as Alt and the letter
// typed in the window do; false when no title has it.
bool OpenMenuBarTitle(QMenuBar* pBar, QChar ch);

} // namespace orvmenu
