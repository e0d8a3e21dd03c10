/*
 * Tests reading RecordingConfig from JSON through core::read_json_text, in object and
 * positional-array forms. Also covers sanitize_recording_config's clamping, trimming and padding,
 * and the compact and indented serialisers with a round trip of every format.
 * load_recording_config falls back to defaults when the file is absent, adds a reason when it
 * cannot be read, and otherwise sanitises what it reads. Reading keeps values as written; only
 * sanitising changes them.
 */
#include "ndi/recording_config.hpp"

#include "support/test_support.hpp"

#include <gtest/gtest.h>

#include <fstream>

namespace tavrin::ndi {
namespace {

// Default config with only armed replaced, for checking how sanitising cuts the list.
RecordingConfig with_armed(std::vector<bool> armed) {
  RecordingConfig config;
  config.armed = std::move(armed);
  return config;
}

void write_file(const std::filesystem::path& path, std::string_view text) {
  // Binary mode writes the text byte for byte, so a BOM or line ending reaches the loader
  // unchanged.
  std::ofstream out(path, std::ios::binary);
  out << text;
}

// Unknown keys are skipped even when they hold nested values, and folderA keeps its blanks on
// reading; trimming belongs to sanitising.
TEST(ReadRecordingConfig, ObjectKeysInAnyOrderOthersSkippedMissingAtDefault) {
  auto config = core::read_json_text<RecordingConfig>(
      R"({"armed":[true],"extra":{"x":[1,null]},"folderA":"  /rec  ","format":"h264","frameRate":30})");
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->format, RecordFormat::H264);
  EXPECT_EQ(config->frameRate, 30u);
  EXPECT_EQ(config->splitMinutes, 0u);
  EXPECT_EQ(config->folderA, "  /rec  ");
  EXPECT_EQ(config->folderB, "");
  EXPECT_EQ(config->armed, std::vector<bool>{true});
}

TEST(ReadRecordingConfig, ArrayOfValuesInKeyOrder) {
  // Positions are format, frameRate, splitMinutes, folderA, folderB and armed. A shorter array
  // leaves the rest at their defaults, whose armed is eight false.
  auto config = core::read_json_text<RecordingConfig>(R"(["proResHQ",50,10,"A","B",[false,true]])");
  ASSERT_TRUE(config) << config.error();
  RecordingConfig expected{RecordFormat::ProResHQ, 50, 10, "A", "B", {false, true}};
  EXPECT_EQ(*config, expected);
  auto short_form = core::read_json_text<RecordingConfig>(R"(["h265"])");
  ASSERT_TRUE(short_form) << short_form.error();
  EXPECT_EQ(short_form->format, RecordFormat::H265);
  EXPECT_EQ(short_form->armed, std::vector<bool>(8, false));
}

TEST(ReadRecordingConfig, FormatAsAnObjectNamingTheValue) {
  // An object whose single key names a format is read as that format; the key's value plays no
  // part.
  auto config = core::read_json_text<RecordingConfig>(R"({"format":{"proResLT":null}})");
  ASSERT_TRUE(config) << config.error();
  EXPECT_EQ(config->format, RecordFormat::ProResLT);
}

TEST(ReadRecordingConfig, RefusesWhatIsNotAConfig) {
  // Each is refused: an unknown format, a frame rate that is a string, negative or fractional,
  // 2^32 minutes, a wrong type, a null, a repeated key, seven array elements, trailing text, a
  // leading BOM or a bare string.
  const char* cases[] = {
      R"({"format":"dnxhd"})",
      R"({"frameRate":"25"})",
      R"({"frameRate":-1})",
      R"({"frameRate":25.5})",
      R"({"splitMinutes":4294967296})",
      R"({"folderA":7})",
      R"({"armed":[true,null]})",
      R"({"folderB":null})",
      R"({"frameRate":25,"frameRate":30})",
      R"(["h264",25,0,"","",[],1])",
      R"({} x)",
      "\xEF\xBB\xBF{}",
      R"("ndiPassthrough")",
  };
  for (const char* text : cases) EXPECT_FALSE(core::read_json_text<RecordingConfig>(text)) << text;
}

TEST(SanitizeRecordingConfig, AppliesTheRules) {
  // Rates other than 25, 30, 50 and 60 become 25, and minutes above 1440 become 1440. Folders lose
  // surrounding blanks, including the ideographic space, and armed is padded with false to eight
  // entries.
  RecordingConfig config{RecordFormat::ProRes4444, 24, 5000, " \t/a \n", "\u3000/b\u3000", {true, false, true}};
  const RecordingConfig clean = sanitize_recording_config(config);
  EXPECT_EQ(clean.format, RecordFormat::ProRes4444);
  EXPECT_EQ(clean.frameRate, 25u);
  EXPECT_EQ(clean.splitMinutes, 1440u);
  EXPECT_EQ(clean.folderA, "/a");
  EXPECT_EQ(clean.folderB, "/b");
  EXPECT_EQ(clean.armed, (std::vector<bool>{true, false, true, false, false, false, false, false}));

  for (std::uint32_t rate : {25u, 30u, 50u, 60u}) {
    config.frameRate = rate;
    EXPECT_EQ(sanitize_recording_config(config).frameRate, rate);
  }
  // Ten armed entries are cut to eight.
  EXPECT_EQ(sanitize_recording_config(with_armed(std::vector<bool>(10, true))).armed, std::vector<bool>(8, true));
}

TEST(SerializeRecordingConfig, CompactAndFileForms) {
  // The compact form lists keys in field order with no spaces; the file form indents two spaces
  // per level and puts each array element on its own line.
  RecordingConfig config{RecordFormat::NdiPassthrough, 25, 0, "D:\\Rec", "", {true, false}};
  EXPECT_EQ(serialize_recording_config(config),
            R"({"format":"ndiPassthrough","frameRate":25,"splitMinutes":0,"folderA":"D:\\Rec","folderB":"",)"
            R"("armed":[true,false]})");
  EXPECT_EQ(serialize_recording_file(config),
            "{\n  \"format\": \"ndiPassthrough\",\n  \"frameRate\": 25,\n  \"splitMinutes\": 0,\n"
            "  \"folderA\": \"D:\\\\Rec\",\n  \"folderB\": \"\",\n  \"armed\": [\n    true,\n    false\n  ]\n}");
  const char* names[] = {"proResProxy", "proResLT", "proRes422", "proResHQ",
                         "proRes4444",  "h264",     "h265",      "ndiPassthrough"};
  // Casting 0-7 to RecordFormat walks every format in the order of names, and each serialised
  // config reads back equal.
  for (std::uint8_t i = 0; i < 8; ++i) {
    config.format = static_cast<RecordFormat>(i);
    const std::string text = serialize_recording_config(config);
    EXPECT_NE(text.find(std::string("\"format\":\"") + names[i] + "\""), std::string::npos);
    EXPECT_EQ(core::read_json_text<RecordingConfig>(text), config);
  }
}

TEST(LoadRecordingConfig, DefaultsWithoutAFile) {
  test::TempDir dir;
  // With no path, or a path to a file that does not exist, the defaults come back with no reason.
  for (const auto& path : {std::optional<std::filesystem::path>(), std::optional(dir.path() / "recording.json")}) {
    const RecordingSettingsRead read = load_recording_config(path);
    EXPECT_EQ(read.config, RecordingConfig{});
    EXPECT_EQ(read.unreadable, std::nullopt);
  }
}

TEST(LoadRecordingConfig, SanitisesWhatItReads) {
  test::TempDir dir;
  const auto path = dir.path() / "recording.json";
  write_file(path, R"(  {"folderA":"  /mnt/rec  ","frameRate":40}  )");
  const RecordingSettingsRead read = load_recording_config(path);
  EXPECT_EQ(read.unreadable, std::nullopt);
  EXPECT_EQ(read.config.folderA, "/mnt/rec");
  EXPECT_EQ(read.config.frameRate, 25u);
  // armed, absent from the file, is filled with eight false by sanitising.
  EXPECT_EQ(read.config.armed, std::vector<bool>(8, false));
}

TEST(LoadRecordingConfig, UnreadableFileGivesTheDefaultsAndTheReason) {
  test::TempDir dir;
  const auto path = dir.path() / "recording.json";
  // A BOM, an unknown format and a truncated object each give the defaults and a reason naming the
  // line and column.
  for (const char* text : {"\xEF\xBB\xBF{\"frameRate\":30}", R"({"format":"dnxhd","frameRate":30})", "{"}) {
    write_file(path, text);
    const RecordingSettingsRead read = load_recording_config(path);
    EXPECT_EQ(read.config, RecordingConfig{}) << text;
    ASSERT_TRUE(read.unreadable) << text;
    EXPECT_NE(read.unreadable->find("line 1 column"), std::string::npos) << *read.unreadable;
  }
  std::filesystem::remove(path);
  // A directory at the path cannot be read as a file, which also gives the defaults and a reason.
  std::filesystem::create_directory(path);
  const RecordingSettingsRead read = load_recording_config(path);
  EXPECT_EQ(read.config, RecordingConfig{});
  EXPECT_TRUE(read.unreadable);
}

}  // namespace
}  // namespace tavrin::ndi
