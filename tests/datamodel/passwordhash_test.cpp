/*
 * Checks how stored passwords are hashed, recognised, verified and upgraded from clear text. A
 * hash is one string, "$pbkdf2-sha256$i=count$salt$hash", and carries its own count and salt, so
 * Verify needs just the password and that string. The iteration count is a static setting that
 * applies to hashes made afterwards; under the fixture they carry 1000. Values without the scheme
 * prefix count as clear passwords, while those with the prefix but a broken body match nothing.
 */
#include <gtest/gtest.h>

#include <string>

#include "cheaphashes.h"
#include "datamodel/passwordhash.h"

namespace {

using kbu::OUString;

OUString U(const std::string& s) { return OUString::fromUtf8(s); }

using PasswordHashTest = caltest::CheapHashTest;

// A failed Hash is reported here but does not stop the test; the caller then gets whatever `h`
// holds.
OUString MustHash(const std::string& password) {
  OUString h;
  EXPECT_TRUE(CxPasswordHash::Hash(U(password), h));
  return h;
}

}  // namespace

TEST_F(PasswordHashTest, HashVerifiesOnlyItsPassword) {
  const OUString h = MustHash("s3cret");
  const std::string text = h.toUtf8();
  // rfind with position 0 can match at the very start alone, so this is a prefix test.
  EXPECT_EQ(text.rfind("$pbkdf2-sha256$i=1000$", 0), 0u) << text;
  EXPECT_EQ(text.find("s3cret"), std::string::npos);
  EXPECT_TRUE(CxPasswordHash::IsHash(h));
  EXPECT_TRUE(CxPasswordHash::Verify(U("s3cret"), h));
  for (const char* wrong : {"", "s3cre", "s3cret ", "S3CRET", "s3cret\xc3\xa4"})
    EXPECT_FALSE(CxPasswordHash::Verify(U(wrong), h)) << wrong;

  // A fresh salt each time.
  const OUString again = MustHash("s3cret");
  EXPECT_FALSE(again.equals(h));
  EXPECT_TRUE(CxPasswordHash::Verify(U("s3cret"), again));

  // Non-ASCII passwords and the empty password hash like any other.
  EXPECT_TRUE(CxPasswordHash::Verify(U("p\xc3\xa4ss\xe2\x82\xac"), MustHash("p\xc3\xa4ss\xe2\x82\xac")));
  EXPECT_TRUE(CxPasswordHash::Verify(U(""), MustHash("")));
  EXPECT_FALSE(CxPasswordHash::Verify(U("x"), MustHash("")));
}

// Verify takes the count from the hash text and not from the setting, so raising the setting to
// 2000 leaves older hashes valid.
TEST_F(PasswordHashTest, AHashKeepsTheCountItWasMadeWith) {
  const OUString h = MustHash("pw");
  CxPasswordHash::SetIterations(2000);
  EXPECT_TRUE(CxPasswordHash::Verify(U("pw"), h));
  EXPECT_EQ(MustHash("pw").toUtf8().rfind("$pbkdf2-sha256$i=2000$", 0), 0u);
  // Changing the count inside a hash breaks it.
  std::string text = h.toUtf8();
  // The replacement has the same length and a valid count, so the text still has the form of a
  // hash, but 1001 rounds derive another value.
  text.replace(text.find("i=1000"), 6, "i=1001");
  EXPECT_TRUE(CxPasswordHash::IsHash(U(text)));
  EXPECT_FALSE(CxPasswordHash::Verify(U("pw"), U(text)));

  // Counts outside the range are clamped to its ends and not refused: 0 becomes 1, and one above
  // the maximum becomes the maximum.
  CxPasswordHash::SetIterations(0);
  EXPECT_EQ(CxPasswordHash::GetIterations(), 1u);
  CxPasswordHash::SetIterations(CxPasswordHash::MaxIterations + 1);
  EXPECT_EQ(CxPasswordHash::GetIterations(), CxPasswordHash::MaxIterations);
}

TEST_F(PasswordHashTest, DefaultCountIsTheSlowOne) {
  // Puts back the count saved by the fixture, which must be the default for the prefix below to
  // show 600000. Hashing and verifying each run the full count, so this test takes noticeably
  // longer.
  CxPasswordHash::SetIterations(saved_);
  ASSERT_EQ(saved_, CxPasswordHash::DefaultIterations);
  const OUString h = MustHash("pw");
  EXPECT_EQ(h.toUtf8().rfind("$pbkdf2-sha256$i=600000$", 0), 0u);
  EXPECT_TRUE(CxPasswordHash::Verify(U("pw"), h));
}

TEST_F(PasswordHashTest, ClearValuesOfOlderStores) {
  // Until it is secured, a clear stored value is compared as text.
  EXPECT_FALSE(CxPasswordHash::IsHash(U("old")));
  EXPECT_TRUE(CxPasswordHash::Verify(U("old"), U("old")));
  EXPECT_FALSE(CxPasswordHash::Verify(U("ol"), U("old")));
  EXPECT_FALSE(CxPasswordHash::Verify(U("old!"), U("old")));
  EXPECT_TRUE(CxPasswordHash::Verify(U(""), U("")));

  const OUString secured = CxPasswordHash::Secure(U("old"));
  EXPECT_TRUE(CxPasswordHash::IsHash(secured));
  EXPECT_TRUE(CxPasswordHash::Verify(U("old"), secured));
  // The text comparison is for clear values alone. Otherwise a stored hash could itself be used as
  // the password.
  EXPECT_FALSE(CxPasswordHash::Verify(secured, secured));
  // Securing twice changes nothing.
  EXPECT_TRUE(CxPasswordHash::Secure(secured).equals(secured));
  EXPECT_TRUE(CxPasswordHash::IsHash(CxPasswordHash::Secure(U(""))));
}

TEST_F(PasswordHashTest, MalformedHashesMatchNothingAndStay) {
  const std::string good = MustHash("pw").toUtf8();
  // "$pbkdf2-sha256$" fills positions 0 to 14 and "i=" positions 15 and 16, so the search from 17,
  // the first digit, finds the '$' that ends the count.
  const std::string tail = good.substr(good.find('$', 17));  // "$salt$hash"
  const std::string salt = tail.substr(1, tail.find('$', 1) - 1);
  const std::string hash = tail.substr(tail.find('$', 1) + 1);
  // The entries keep the scheme prefix and spoil what follows: a count that is missing, zero,
  // zero-padded or too large, a missing salt or hash, or one with a wrong length or character.
  const std::string cases[] = {
      "$pbkdf2-sha256$i=",
      "$pbkdf2-sha256$i=0" + tail,
      "$pbkdf2-sha256$i=01000" + tail,
      "$pbkdf2-sha256$i=10000001" + tail,
      "$pbkdf2-sha256$i=999999999999" + tail,
      "$pbkdf2-sha256$i=1000$" + salt,
      "$pbkdf2-sha256$i=1000$$" + hash,
      "$pbkdf2-sha256$i=1000$" + salt + "$" + hash + "=",
      "$pbkdf2-sha256$i=1000$" + salt + "$" + hash.substr(1),
      "$pbkdf2-sha256$i=1000$" + salt + "$" + hash + "AAAA",
      "$pbkdf2-sha256$i=1000$" + salt + "*$" + hash,
  };
  for (const std::string& c : cases) {
    EXPECT_FALSE(CxPasswordHash::IsHash(U(c))) << c;
    EXPECT_FALSE(CxPasswordHash::Verify(U("pw"), U(c))) << c;
    // The prefix alone rules out the comparison as clear text, so even the identical string does
    // not match.
    EXPECT_FALSE(CxPasswordHash::Verify(U(c), U(c))) << c;
    EXPECT_EQ(CxPasswordHash::Secure(U(c)).toUtf8(), c);
  }
  // Another scheme is no hash of ours: it counts as a clear password.
  EXPECT_TRUE(CxPasswordHash::Verify(U("$2y$10$abc"), U("$2y$10$abc")));
}

TEST(PasswordMask, TellsNothingAboutThePassword) {
  const OUString mask = CxPasswordMask();
  EXPECT_FALSE(mask.isEmpty());
  EXPECT_TRUE(mask.equals(CxPasswordMask()));
  EXPECT_FALSE(CxPasswordHash::IsHash(mask));
}
