#pragma once

// A unique temporary folder for one test, removed with everything in it.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace tornivex::testing_support {

class TempTree {
 public:
  TempTree() {
    const char* base = std::getenv("TORNIVEX_TEST_TMP");
    std::filesystem::path parent = base && *base ? base : std::filesystem::temp_directory_path().string();
    std::filesystem::create_directories(parent);
    std::string pattern = (parent / "tnx-XXXXXX").string();
    root_ = mkdtemp(pattern.data());
  }
  ~TempTree() {
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // The full path of `relative` ("" for the root itself).
  std::string path(const std::string& relative = "") const {
    return relative.empty() ? root_.string() : (root_ / relative).string();
  }

  // Writes `bytes` at `relative`, creating its folders; returns the full path.
  std::string write(const std::string& relative, const std::string& bytes) const {
    const auto full = root_ / relative;
    std::filesystem::create_directories(full.parent_path());
    std::ofstream(full, std::ios::binary) << bytes;
    return full.string();
  }

  std::string folder(const std::string& relative) const {
    std::filesystem::create_directories(root_ / relative);
    return path(relative);
  }

 private:
  std::filesystem::path root_;
};

// The whole content of a file.
inline std::string read_all(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace tornivex::testing_support
