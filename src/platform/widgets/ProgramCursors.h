#pragma once
// The program's own cursors by number, as the desktop's nearest shapes: 32
// (a click runs or plays something) and 33 (a click plays the sound) the
// pointing hand, 238 (a sound with nothing to play) the forbidden sign; any
// other number the arrow.
#include <Qt>

Qt::CursorShape CustomCursorShape(int Id);

// The cursor of a control whose click plays a sound.
inline constexpr int SoundCursor = 33;
