/*
 * Builds a document wired to the scripted dialogs, then a main frame over both, and throws if the
 * frame cannot be created or, when shown, is never exposed. It gives the frame a fixed 1000 by 700
 * size only while the settings file is absent.
 */
#include "support/FrameHarness.h"

#include <QFile>
#include <QTest>
#include <stdexcept>

#include "app/CMainFrame.h"
#include "listfile/CPelmoraDoc.h"

FrameHarness::FrameHarness(bool show)
    : m_ownConfig(std::make_unique<TempConfig>()), m_config(m_ownConfig.get()) {
  create(show);
}

FrameHarness::FrameHarness(TempConfig& config, bool show) : m_config(&config) { create(show); }

void FrameHarness::create(bool show) {
  m_document = std::make_unique<CPelmoraDoc>(m_dialogs);
  m_frame = std::make_unique<CMainFrame>(m_document.get(), &m_dialogs);
  if (!m_frame->Create()) throw std::runtime_error("main frame could not be created");
  if (!QFile::exists(m_config->settingsFile())) m_frame->resize(1000, 700);
  if (show) {
    m_frame->show();
    if (!QTest::qWaitForWindowExposed(m_frame.get())) throw std::runtime_error("window not exposed");
  }
}

// The frame is destroyed before the document and dialogs it holds pointers to.
FrameHarness::~FrameHarness() { m_frame.reset(); }

void FrameHarness::close() {
  // A second call, or one after the frame is already gone, does nothing.
  if (!m_frame) return;
  m_frame->close();
  m_frame.reset();
}
