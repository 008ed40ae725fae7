/*
 * Checks who holds the one static input lock after requests, releases and revocations, and who is
 * told about it. Two holders write to a shared log, so a test can compare both the final owner and
 * the notices sent on the way.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/match/UserInputLock.h"

namespace {

using client::UserInputLock;

// Notes its revocations, and may ask for the lock again from its answer.
struct Holder : client::IUserInputLockHandler {
  Holder(std::vector<std::string>& log, std::string name) : log(log), name(std::move(name)) {}
  void OnUserInputLockRevoked() override {
    log.push_back(name + " revoked");
    if (askAgain) {
      // Cleared before the request, because requesting a lock one already holds revokes the holder
      // again; with the flag still set, this answer could call itself without end.
      askAgain = false;
      UserInputLock::Request(this);
    }
  }
  std::vector<std::string>& log;
  std::string name;
  bool askAgain = false;
};

class UserInputLockTest : public ::testing::Test {
 protected:
  // The lock is static and keeps a pointer to a holder. This body runs before the members are
  // destroyed, so no pointer to a dead holder reaches the next test.
  ~UserInputLockTest() override { UserInputLock::Release(); }
  // Must be declared before the holders, which bind a reference to it when they are constructed.
  std::vector<std::string> log_;
  Holder card_{log_, "card"};
  Holder menu_{log_, "menu"};
};

TEST_F(UserInputLockTest, ARequestNotifiesTheHolderFirstEvenWhenItAsksAgain) {
  UserInputLock::Request(&card_);
  EXPECT_TRUE(UserInputLock::HasLock(&card_));
  EXPECT_TRUE(log_.empty()) << "nobody held it";

  UserInputLock::Request(&card_);
  EXPECT_EQ(log_, std::vector<std::string>{"card revoked"}) << "asking again revokes the holder too";
  EXPECT_TRUE(UserInputLock::HasLock(&card_));

  UserInputLock::Request(&menu_);
  EXPECT_EQ(log_.back(), "card revoked");
  EXPECT_TRUE(UserInputLock::HasLock(&menu_));
  EXPECT_FALSE(UserInputLock::HasLock(&card_));
}

TEST_F(UserInputLockTest, ARevokedHolderThatAsksAgainFromItsAnswerStillLosesToTheRequester) {
  UserInputLock::Request(&card_);
  card_.askAgain = true;
  UserInputLock::Request(&menu_);
  // The card's request runs inside the menu's own request, during the notice. The menu is entered
  // as holder after that, so it overwrites whatever the card obtained.
  EXPECT_TRUE(UserInputLock::HasLock(&menu_));
}

TEST_F(UserInputLockTest, ReleasingClearsOnlyTheOwnHoldWithoutNotifyingAndRevokingNotifiesAndClears) {
  UserInputLock::Request(&card_);
  UserInputLock::Release(&menu_);
  EXPECT_TRUE(UserInputLock::HasLock(&card_)) << "another's release changes nothing";
  UserInputLock::Release(&card_);
  EXPECT_EQ(UserInputLock::Holder(), nullptr);
  EXPECT_TRUE(log_.empty());

  UserInputLock::Request(&menu_);
  UserInputLock::Release();
  EXPECT_EQ(UserInputLock::Holder(), nullptr);
  EXPECT_TRUE(log_.empty()) << "the unconditional release notifies nobody";

  UserInputLock::Request(&menu_);
  UserInputLock::Revoke();
  EXPECT_EQ(log_, std::vector<std::string>{"menu revoked"});
  EXPECT_EQ(UserInputLock::Holder(), nullptr);
  UserInputLock::Revoke();
  EXPECT_EQ(log_.size(), 1u) << "revoking with no holder notifies nobody";
}

}  // namespace
