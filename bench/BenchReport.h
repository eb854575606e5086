#pragma once

#include <cstdio>
#include <string>

// One measured figure beside its target, in the line form that
// scripts/bench-all.sh collects into the performance table:
//   figure: <name> = <value> <unit> (target <target>) [met|MISSED]
inline void reportFigure(const std::string& name, double value, const std::string& unit,
                         const std::string& target, bool met) {
  std::printf("figure: %s = %.3g %s (target %s) [%s]\n", name.c_str(), value, unit.c_str(),
              target.c_str(), met ? "met" : "MISSED");
  std::fflush(stdout);
}
