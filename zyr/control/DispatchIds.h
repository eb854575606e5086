#pragma once

namespace zyr {

// Dispatch identifiers of the player control's operations.
enum DispatchId : int {
  DISPID_SETFILENAME = 1,   // put: string path or "http://" address
  DISPID_SETLOOP = 4,       // put: 32-bit, 1 repeat, 0 play once
  DISPID_GETWIDTH = 7,      // get: 16-bit signed
  DISPID_GETHEIGHT = 8,     // get: 16-bit signed
  DISPID_GETSTATE = 9,      // get: 16-bit signed, a PlayState
  DISPID_PAUSE = 11,
  DISPID_PLAY = 12,
  DISPID_REWIND = 13,
  DISPID_CAPTUREFRAME = 16, // (qint32* size, qint32* buffer) -> 32-bit
  DISPID_QUERYSTRING = 17,  // -> string
  // Frame by frame.
  DISPID_SEEKTOFRAME = 18,      // (32-bit frame): pauses there
  DISPID_GETCURRENTFRAME = 19,  // get: 32-bit, the frame shown
  DISPID_GETFRAMECOUNT = 20,    // get: 32-bit
  DISPID_STEPFRAME = 21,        // (32-bit frames, negative back): pauses there
  DISPID_GETFRAMETIME = 22,     // get: 32-bit, ms from the start to the frame shown
};

}  // namespace zyr
