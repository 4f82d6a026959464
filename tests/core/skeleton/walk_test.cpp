// Folder walks: each folder is entered once per walk, however many links
// lead to it.

#include "skeleton/walk.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <mutex>

#include "ajout/master_env.h"
#include "json/writer.h"
#include "skeleton/calls.h"
#include "skeleton/records.h"

namespace tornivex::skeleton {
namespace {

namespace fs = std::filesystem;
using ipc::Json;

// The real file system, counting the listings of each folder (by its real path).
class DisqueCompteur : public fichiers::DisqueSysteme {
 public:
  std::error_code lister(const std::string& dossier, std::vector<fichiers::EntreeDossier>& entrees) override {
    {
      std::lock_guard verrou(verrou_);
      ++listages[fs::canonical(dossier).string()];
    }
    return DisqueSysteme::lister(dossier, entrees);
  }
  std::size_t total() const {
    std::size_t n = 0;
    for (const auto& [dossier, fois] : listages) n += fois;
    return n;
  }
  std::map<std::string, int> listages;

 private:
  std::mutex verrou_;
};

class Marche : public testing::Test {
 protected:
  // n0 … n20, where each level holds two links, "a" and "b", to the next
  // one, and the last one program: 2^20 paths lead to it.
  Marche() {
    for (int i = 0; i <= kNiveaux; ++i) env_.tree.folder("n" + std::to_string(i));
    for (int i = 0; i < kNiveaux; ++i)
      for (const char* lien : {"a", "b"})
        fs::create_directory_symlink("../n" + std::to_string(i + 1), env_.tree.path("n" + std::to_string(i)) + "/" + lien);
    env_.tree.write("n" + std::to_string(kNiveaux) + "/P.nc", "G0 X40\n");
  }

  std::string appeler(std::string_view nom, const Json& arguments) { return commands_.call(nom, arguments); }

  static constexpr int kNiveaux = 20;
  testing_support::MasterEnvironment env_;
  DisqueCompteur disque_;
  testing_support::Commands commands_{AppHandle{}, &disque_};
};

TEST_F(Marche, AFamilyScanEntersEachFolderOnce) {
  Model model;
  model.source = "G0 X40\n";
  const std::string reponse =
      appeler("scan_family_folder_cmd", {{"folder", env_.tree.path("n0")}, {"model", Json::parse(json::to_json(model))}});
  const Json scan = Json::parse(reponse.substr(5));
  ASSERT_EQ(scan["total_files"], 1) << reponse;
  std::string relatif;
  for (int i = 0; i < kNiveaux; ++i) relatif += "a/";
  EXPECT_EQ(scan["files"][0]["relative_path"], relatif + "P.nc");
  EXPECT_EQ(disque_.listages.size(), static_cast<std::size_t>(kNiveaux + 1));
  for (const auto& [dossier, fois] : disque_.listages) EXPECT_EQ(fois, 1) << dossier;
}

TEST_F(Marche, AFolderAnalysisEndsQuickly) {
  const std::string reponse = appeler("analyser_dossier", {{"chemin", env_.tree.path("n0")}});
  const Json analyse = Json::parse(reponse.substr(5));
  std::string relatif;
  for (int i = 1; i < kNiveaux; ++i) relatif += "a/";
  // Each link of the root is a machine of its own, walked once.
  EXPECT_EQ(analyse["machines"], Json::parse(R"([{"nom":"a","programmes":[")" + relatif + R"(P.nc"]},)"
                                             R"({"nom":"b","programmes":[")" + relatif + R"(P.nc"]}])"))
      << reponse;
  // A few listings per folder, not one per path.
  EXPECT_LT(disque_.total(), 400u);
}

}  // namespace
}  // namespace tornivex::skeleton
