// The name a downloaded clip is saved under, kept for that download alone
// while it runs.
#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace tavrin::camera {

// A destination in `dir` for the clip at `card_path` (one that passes
// `is_clip_path`) that nothing was found at when it was chosen and that no
// other download in this process holds. The file name is the wanted `name`
// cleaned (blanks trimmed, at most 120 characters and, cut between
// characters, few enough bytes that the whole file name with a number and
// ".part" stays within Linux's 255, "/", ":", "\" and control characters made
// "-", then blanks and dots trimmed from its ends until none is left there)
// with the card file's extension; else the card file's stem, with "_720p" for the preview, and its
// extension. When that is taken: "<stem> 2<extension>", "<stem> 3<extension>"
// and so on. The name stays held until the reservation goes.
class ClipFileReservation {
 public:
  ClipFileReservation(const std::filesystem::path& dir, std::string_view card_path, bool preview,
                      const std::optional<std::string>& name);
  ~ClipFileReservation();
  ClipFileReservation(const ClipFileReservation&) = delete;
  ClipFileReservation& operator=(const ClipFileReservation&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace tavrin::camera
