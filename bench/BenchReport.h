#pragma once

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

// One measured figure beside its target, in the line form that
// scripts/bench-all.sh collects into the performance table:
//   figure: <name> = <value> <unit> (target <target>) [met|MISSED]
inline void reportFigure(const std::string& name, double value, const std::string& unit,
                         const std::string& target, bool met) {
  std::printf("figure: %s = %.3g %s (target %s) [%s]\n", name.c_str(), value, unit.c_str(),
              target.c_str(), met ? "met" : "MISSED");
  std::fflush(stdout);
}

// The middle value of a set of measurements (of an even set, the mean of
// the two in the middle).
inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}
