/*
 * Packs a second launch into bytes and unpacks it again. The layout is the argument count, the
 * working folder, then each argument, every text preceded by its length; both directions must keep
 * this order.
 */
#include "shell/instance_message.h"

#include <cstdint>

namespace tornivex::shell {

namespace {

void put_u32(std::string& out, std::uint32_t n) {
  // Lowest byte first whatever the machine's byte order: 258 becomes 02 01 00 00.
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((n >> shift) & 0xFF);
}

bool get_u32(std::string_view& in, std::uint32_t& n) {
  if (in.size() < 4) return false;
  n = 0;
  for (int i = 0; i < 4; ++i) n |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[i])) << (8 * i);
  in.remove_prefix(4);
  return true;
}

bool get_text(std::string_view& in, std::string& text) {
  std::uint32_t size = 0;
  // The length is checked against the bytes left before anything is copied.
  if (!get_u32(in, size) || in.size() < size) return false;
  text.assign(in.substr(0, size));
  in.remove_prefix(size);
  return true;
}

}  // namespace

std::string encode_launch(const SecondLaunch& launch) {
  std::string out;
  put_u32(out, static_cast<std::uint32_t>(launch.arguments.size()));
  put_u32(out, static_cast<std::uint32_t>(launch.working_folder.size()));
  out += launch.working_folder;
  for (const auto& argument : launch.arguments) {
    put_u32(out, static_cast<std::uint32_t>(argument.size()));
    out += argument;
  }
  return out;
}

std::optional<SecondLaunch> decode_launch(std::string_view in) {
  if (in.size() > kMaxLaunchMessage) return std::nullopt;
  std::uint32_t count = 0;
  SecondLaunch launch;
  if (!get_u32(in, count) || !get_text(in, launch.working_folder)) return std::nullopt;
  // Nothing is reserved from the count, so an inflated one merely fails at the first missing
  // argument.
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string argument;
    if (!get_text(in, argument)) return std::nullopt;
    launch.arguments.push_back(std::move(argument));
  }
  // Leftover bytes mean the message is not exactly one launch.
  if (!in.empty()) return std::nullopt;
  return launch;
}

}  // namespace tornivex::shell
