#pragma once
#include "config/PreprocC/preproc.hpp"

#include <map>
#include <string>
#include <vector>

// A preprocessor over files held in memory by name; it records what it was asked to open.
class MemoryPreproc final : public Preproc
{
public:
  std::map<std::string, std::string> files;
  std::vector<std::string> opened;
  int32_t open = 0;
  int32_t maxOpen = 0;
  int32_t newLines = 0;

  QIStream *OpenFile(const char *name) override
  {
    opened.push_back(name);
    auto found = files.find(name);
    if (found == files.end()) return nullptr;
    maxOpen = std::max(maxOpen, ++open);
    return new QIStrStream(found->second.data(), QFileSize(found->second.size()));
  }
  void CloseFile(QIStream *stream) override
  {
    --open;
    delete stream;
  }
  void OnNewLine(QOStream &) override { ++newLines; }

  void SetExpansionLimit(int64_t limit) { _expansionLimit = limit; }

  // Preprocesses the text as the file "main"; the output goes to `text`.
  bool Run(const std::string &source, std::string &text, const char *name = "main")
  {
    files[name] = source;
    QOStrStream out;
    bool done = Process(out, name);
    text.assign(out.GetData(), out.GetWrittenSize());
    return done;
  }
  std::string Text(const std::string &source)
  {
    std::string text;
    Run(source, text);
    return text;
  }
};
