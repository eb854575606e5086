#pragma once

namespace zyr {

// The player's state as the control reports it (16-bit values).
enum PlayState : short {
  PS_NONE = 0,      // nothing loaded, or loading failed
  PS_PLAYING = 1,
  PS_PAUSED = 2,    // also the state right after a file is loaded
  PS_FINISHED = 3,  // played to its end (never while looping)
};

}  // namespace zyr
