// The material editor host's file name from its command text.
#include "materialhost/hostFileName.hpp"

#include <gtest/gtest.h>

namespace
{
struct NameCase
{
  const char *commandText;
  const char *name;
};

TEST(PigmoraFileName, FollowsTheQuoteRule)
{
  const NameCase cases[] = {
      {nullptr, ""},
      {"", ""},
      {"a.qvmat", "a.qvmat"},
      {"\"a b.qvmat\"", "a b.qvmat"},
      {"\"C:\\mats\\a b.qvmat\"", "C:\\mats\\a b.qvmat"},
      // A lone leading quote: the last character goes whatever it is.
      {"\"a b.qvmat", "a b.qvma"},
      {"\"", ""},
      {"\"\"", ""},
      // Only a leading quote counts.
      {"a.qvmat\"", "a.qvmat\""},
  };
  for (const NameCase &c : cases)
    EXPECT_EQ(PigmoraFileName(c.commandText), c.name) << (c.commandText ? c.commandText : "(null)");
}
} // namespace
