# libFuzzer targets (clang only): one executable per fuzz/*.cpp, all linked
# against one library of the readers of outside input, built with the same
# sanitizers. Only the sources those readers need are compiled here.
set(TAVRIN_READER_SOURCES
  core/json_number.cpp core/json_reader.cpp core/json_writer.cpp core/parse_number.cpp core/unicode.cpp
  desk/desk_defaults.cpp desk/desk_json_read.cpp desk/desk_json_write.cpp desk/enum_names.cpp
  desk/show_file_read.cpp
  core/async_semaphore.cpp core/wait_queue.cpp core/digest.cpp platform/data_folders.cpp platform/secret_seal.cpp platform/sealing_key.cpp
  channel/action.cpp channel/action_json.cpp channel/readings/camera_reading.cpp channel/channel_state.cpp
  transport/visca/visca_exposure.cpp transport/visca/visca_framer.cpp transport/visca/visca_inquiry.cpp
  transport/visca/visca_over_ip.cpp transport/visca/visca_packet.cpp transport/visca/visca_reply.cpp
  transport/aw/aw_command.cpp transport/aw/aw_commands.cpp transport/aw/aw_values.cpp
  transport/onvif/onvif_reply.cpp transport/onvif/xml_lookup.cpp
  transport/hcrop/hcrop_framing.cpp transport/hcrop/hcrop_message.cpp transport/hcrop/hcrop_range.cpp
  transport/hcrop/hcrop_shutter.cpp transport/hcrop/hcrop_telemetry.cpp
  net/camera_url.cpp net/http_client.cpp net/http_url.cpp net/mdns_packet.cpp
  discover/peer_name.cpp discover/probe_answers.cpp discover/probe_hit.cpp discover/ws_discovery_answer.cpp
  tally/atem_packets.cpp tally/tally_snapshot.cpp tally/vmix_lines.cpp
  tally/obs_session.cpp tally/relvo_stream.cpp
  ndi/record/recorder_output.cpp control/control_line_framer.cpp app/command_args.cpp)
list(TRANSFORM TAVRIN_READER_SOURCES PREPEND ${PROJECT_SOURCE_DIR}/src/)

set(TAVRIN_FUZZ_SANITIZERS -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)

add_library(tavrin_readers STATIC ${TAVRIN_READER_SOURCES})
tavrin_compile_in_batches(tavrin_readers)
target_include_directories(tavrin_readers PUBLIC ${PROJECT_SOURCE_DIR}/src)
target_compile_definitions(tavrin_readers PUBLIC BOOST_ASIO_NO_DEPRECATED)
target_compile_options(tavrin_readers PUBLIC ${TAVRIN_FUZZ_SANITIZERS} -fsanitize=fuzzer-no-link)
target_link_libraries(tavrin_readers PUBLIC
  Boost::headers nlohmann_json::nlohmann_json pugixml::pugixml OpenSSL::Crypto ICU::uc ICU::i18n
  PkgConfig::BROTLI Threads::Threads)

file(GLOB TAVRIN_FUZZ_TARGETS CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/fuzz/*.cpp)
foreach(source ${TAVRIN_FUZZ_TARGETS})
  get_filename_component(name ${source} NAME_WE)
  add_executable(fuzz_${name} ${source})
  target_link_libraries(fuzz_${name} PRIVATE tavrin_readers)
  target_link_options(fuzz_${name} PRIVATE ${TAVRIN_FUZZ_SANITIZERS} -fsanitize=fuzzer)
endforeach()
