// Whole files as text, and what python3's json module makes of them.
#pragma once
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin::test {

inline std::string read_text_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

inline void write_text_file(const std::filesystem::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
}

// json.dumps(json.load(file), indent=2, ensure_ascii=False, sort_keys=`sort_keys`)
// of each file in `paths`, from one python3 run; empty texts when it fails.
inline std::vector<std::string> python_json_dumps(const std::vector<std::filesystem::path>& paths, bool sort_keys) {
  std::string command =
      "python3 -c 'import json, sys\n"
      "for path in sys.argv[1:]:\n"
      "  value = json.load(open(path, encoding=\"utf-8\"))\n"
      "  open(path + \".python\", \"w\", encoding=\"utf-8\", newline=\"\").write("
      "json.dumps(value, indent=2, ensure_ascii=False, sort_keys=";
  command += sort_keys ? "True" : "False";
  command += "))'";
  for (const auto& path : paths) command += " '" + path.string() + "'";
  const bool ran = std::system(command.c_str()) == 0;
  std::vector<std::string> out;
  for (const auto& path : paths) out.push_back(ran ? read_text_file(std::filesystem::path(path) += ".python") : "");
  return out;
}

}  // namespace tavrin::test
