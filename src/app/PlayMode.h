#pragma once

// The frame's play mode: what happens when an animation has played to its end.
enum PlayMode : int {
  FileNotLoop = 0,  // stop at the end
  FileLoop = 1,     // the player repeats the file
  ListLoop = 2,     // go on with the next row of the play list
};
