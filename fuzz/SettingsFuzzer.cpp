// Feeds arbitrary bytes to the settings-file parser, then writes the result
// and parses that again: what Pelmora writes it must read back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "app/SettingsFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  SettingsValues values;
  settings::parse(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)),
                  values);
  const QByteArray written = settings::format(values);
  SettingsValues again;
  settings::parse(written, again);
  if (settings::format(again) != written) std::abort();
  return 0;
}
