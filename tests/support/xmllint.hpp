// Checks XML with xmllint (libxml2), a parser we did not write.
#pragma once
#include "support/test_support.hpp"

#include <cstdio>
#include <fstream>
#include <string>

namespace tavrin::test {

// What xmllint says about the document: empty when it is well-formed and every
// prefix is declared. (xmllint reports an undeclared prefix but still exits
// with 0, so its output is what counts.)
inline std::string xmllint_complaints(const std::string& xml) {
  TempDir dir;
  auto file = dir.path() / "document.xml";
  std::ofstream(file, std::ios::binary) << xml;
  std::string command = "xmllint --noout '" + file.string() + "' 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return "xmllint did not start";
  std::string output;
  char buffer[256];
  while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
  int status = pclose(pipe);
  if (status != 0 && output.empty()) output = "xmllint exited with " + std::to_string(status);
  return output;
}

}  // namespace tavrin::test
