// The preprocessor against GNU cpp -P: on the common subset the two agree up to the
// blanks and empty lines the preprocessor's output form allows; where the preprocessor
// has rules of its own, each case below gives its result and what cpp does instead.
#include "base/tests/support/testFiles.hpp"
#include "config/tests/preprocTestSupport.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <fstream>
#include <sstream>

namespace
{
std::string ReadText(const std::string &path, bool &found)
{
  std::ifstream in(path, std::ios::binary);
  found = bool(in);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Opens names relative to one folder of the reference data.
class FolderPreproc final : public Preproc
{
public:
  explicit FolderPreproc(std::string folder) : _folder(std::move(folder)) {}

  QIStream *OpenFile(const char *name) override
  {
    bool found;
    std::string text = ReadText(_folder + "/" + name, found);
    if (!found) return nullptr;
    const std::string &kept = _texts.emplace_back(std::move(text));
    return new QIStrStream(kept.data(), QFileSize(kept.size()));
  }
  void CloseFile(QIStream *stream) override { delete stream; }

private:
  std::string _folder;
  std::deque<std::string> _texts;
};

// The lines that carry text, without their blanks: the preprocessor drops leading blanks
// and keeps the empty lines of directives and the blanks around comments and macros,
// where cpp keeps indentation, folds empty lines and spaces tokens its own way.
std::vector<std::string> Normalised(const std::string &text)
{
  std::vector<std::string> lines;
  std::string line;
  auto flush = [&] {
    if (!line.empty()) lines.push_back(line);
    line.clear();
  };
  for (char c : text)
  {
    if (c == '\n')
      flush();
    else if (c != ' ' && c != '\t' && c != '\r')
      line += c;
  }
  flush();
  return lines;
}

std::vector<std::string> CaseNames()
{
  bool found;
  std::istringstream list(ReadText(TestDataPath("preproc/cases.list"), found));
  std::vector<std::string> names;
  for (std::string name; std::getline(list, name);)
    if (!name.empty()) names.push_back(name);
  return names;
}
} // namespace

TEST(PreprocDiffTest, AgreesWithCppOnTheCommonSubset)
{
  std::vector<std::string> names = CaseNames();
  ASSERT_GE(names.size(), 20u) << "testdata/preproc/cases.list names the cases";
  for (const std::string &name : names)
  {
    std::string folder = TestDataPath("preproc/cases/") + name;
    bool found;
    std::string expected = ReadText(folder + "/expected.txt", found);
    ASSERT_TRUE(found) << name << ": run scripts/preprocFixtures.sh";
    FolderPreproc preproc(folder);
    QOStrStream out;
    EXPECT_TRUE(preproc.Process(out, "main.txt")) << name << ": error " << preproc.GetError() << " in "
                                                  << preproc.GetFileName().Data() << " line " << preproc.GetLine();
    std::string text(out.GetData(), out.GetWrittenSize());
    EXPECT_EQ(Normalised(text), Normalised(expected)) << name << ", the preprocessor wrote:\n" << text;
  }
}

namespace
{
struct Divergence
{
  const char *what;
  const char *source;
  const char *result; // the preprocessor's output
  const char *cpp;    // what cpp -P gives (or does) instead
  bool succeeds;
};

const Divergence Divergences[] = {
  {"blanks that begin a line are dropped", "  a\n\tb", "a\nb", "  a\n b", true},
  {"directive lines stay as empty lines", "#define X 1\nX", "\n1", "1", true},
  {"directive words are never macro names", "#define else 1\nelse", "\nelse", "1", true},
  {"__LINE__ counts from 0", "a\n__LINE__", "a\n1", "a\n2", true},
  {"a block comment keeps its line ends", "a /* x\ny */ b", "a \n b", "a\n b", true},
  {"comments in arguments stay", "#define F(x) [x]\nF(a /* c */)", "\n[a /* c */]", "[a ]", true},
  {"a comment start in a body string cuts the body", "#define U \"http://x\"\nU", "\n\"http:", "\"http://x\"", true},
  {"\"##\" keeps the blanks around it", "#define J(a,b) a ## b\nJ(x,y)", "\nx  y", "xy", true},
  {"\"#\" and a blank do not quote", "#define Q(x) # x\nQ(abc)", "\n abc", "\"abc\"", true},
  {"quoting does not escape quotes", "#define Q(x) #x\nQ(\"a\")", "\n\"\"a\"\"", "\"\\\"a\\\"\"", true},
  {"arguments are expanded before quoting", "#define ONE 1\n#define Q(x) #x\nQ(ONE)", "\n\n\"1\"", "\"ONE\"", true},
  {"an expansion is not rescanned with the text after it", "#define A F\n#define F(x) [x]\nA(1)", "\n\n(1)", "[1]",
   false},
  {"a macro's name as an argument is a failed call", "#define N() 1\n#define C(f) f()\nC(N)", "\n\n", "1", false},
  {"parameters may be separated by blanks", "#define F(a b) a-b\nF(1,2)", "\n1-2", "error: expected comma", true},
  {"a call's line ends stay in place", "#define F(x) [x]\nF(a\nb)\nc", "\n[a\nb]\nc", "[a b]\n\nc", true},
  {"a nested #ifdef in a skipped branch is not counted",
   "#ifdef U\n#ifdef V\n#endif\nx\n#endif", "\nx\n", "(nothing)", false},
  {"a blank between a macro's name and \"(\" fails the call", "#define F(x) x\nF (1)", "\n (1)", "1", false},
  {"a macro that takes arguments used alone fails", "#define F(x) x\nF;", "\n;", "F;", false},
  {"missing arguments fail the call", "#define F(a,b) a\nF(1)", "\n", "error: requires 2 arguments", false},
};
} // namespace

TEST(PreprocDiffTest, OwnRulesWhereCppDiffers)
{
  for (const Divergence &d : Divergences)
  {
    MemoryPreproc preproc;
    std::string text;
    EXPECT_EQ(preproc.Run(d.source, text), d.succeeds) << d.what;
    EXPECT_EQ(text, d.result) << d.what << " (cpp -P: " << d.cpp << ")";
  }
}
