#pragma once

#include <memory>

#include "support/ScriptedDialogs.h"
#include "support/TempConfig.h"

class CMainFrame;
class CPelmoraDoc;

// A fully created main window for a test: its own settings folder, scripted
// dialogs, shown unless asked otherwise.
class FrameHarness {
 public:
  explicit FrameHarness(bool show = true);
  // A frame that uses `config` (which outlives it), so a second frame can
  // read what the first one wrote at close.
  explicit FrameHarness(TempConfig& config, bool show = true);
  ~FrameHarness();

  CMainFrame& frame() { return *m_frame; }
  CPelmoraDoc& document() { return *m_document; }
  ScriptedDialogs& dialogs() { return m_dialogs; }
  TempConfig& config() { return *m_config; }

  // Closes the window as the user would (settings are written) and destroys it.
  void close();

 private:
  void create(bool show);

  std::unique_ptr<TempConfig> m_ownConfig;
  TempConfig* m_config;
  ScriptedDialogs m_dialogs;
  std::unique_ptr<CPelmoraDoc> m_document;
  std::unique_ptr<CMainFrame> m_frame;
};
