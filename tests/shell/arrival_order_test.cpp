#include "shell/arrival_order.h"

#include <gtest/gtest.h>

#include <vector>

namespace tornivex::shell {
namespace {

TEST(ArrivalOrder, CallsGoOnInTheirOrderOfArrivalWhateverTheOrderOfTheirBodies) {
  ArrivalOrder order;
  std::vector<std::string> ran;
  auto record = [&](Result<std::string> body) { ran.push_back(body ? *body : "error: " + body.error()); };
  auto save = order.arrive(record);   // a large body, read last
  auto read = order.arrive(record);   // a small one, whole at once
  auto failed = order.arrive(record);
  read(std::string("read"));
  failed(error("lost"));
  EXPECT_TRUE(ran.empty());
  save(std::string("save"));
  EXPECT_EQ(ran, (std::vector<std::string>{"save", "read", "error: lost"}));
}

TEST(ArrivalOrder, ACallWithNothingAheadGoesOnAtOnce) {
  ArrivalOrder order;
  std::vector<std::string> ran;
  auto record = [&](Result<std::string> body) { ran.push_back(*body); };
  order.arrive(record)(std::string("light"));
  EXPECT_EQ(ran, std::vector<std::string>{"light"});
  // A call that arrives while another one runs waits for it to end.
  order.arrive([&](Result<std::string> body) {
    order.arrive(record)(std::string("second"));
    ran.push_back(*body);
  })(std::string("first"));
  EXPECT_EQ(ran, (std::vector<std::string>{"light", "first", "second"}));
}

}  // namespace
}  // namespace tornivex::shell
