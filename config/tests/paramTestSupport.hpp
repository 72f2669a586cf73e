#pragma once
#include "config/ParamFile/paramFile.hpp"

#include <string>

// Parses a text into the root through a plain memory stream.
inline int32_t ParseText(ParamFile &file, const std::string &text)
{
  QIStrStream in(text.data(), QFileSize(text.size()));
  return file.ParseStream(in);
}

inline std::string SaveTextOf(const ParamFile &file, const char *eol = "\r\n")
{
  QOStrStream out;
  file.SaveText(out, 0, eol);
  return std::string(out.GetData(), out.GetWrittenSize());
}

inline std::string SaveBinOf(ParamFile &file)
{
  QOStrStream out;
  file.SaveBinStream(out);
  return std::string(out.GetData(), out.GetWrittenSize());
}

inline int32_t LoadBinFrom(ParamFile &file, const std::string &bytes)
{
  QIStrStream in(bytes.data(), QFileSize(bytes.size()));
  return file.LoadBinStream(in);
}

// Loads a binarized file whose classes are read when first touched and may be unloaded
// again, as a root that streams its classes does.
inline int32_t LoadStreamed(ParamFile &file, const std::string &name, const char *owner = "Core")
{
  file.Clear();
  file.SetName(name.c_str());
  QIFStreamB in;
  in.AutoOpen(name.c_str());
  SerializeBinStream f(&in);
  ParamFileContext context;
  context._in = &in;
  context._source = new ParamClassOwnerFilename(owner, &file, name.c_str());
  context._loadEverything = false;
  file.SerializeBinFile(context, f);
  // As a whole load ends: the evaluator and its state, then every value bound to the
  // root, so that expressions evaluate alike in both trees.
  if (f.GetError() == SerializeBinStream::EOK)
  {
    if (!file.GetEvaluator()) file.CreateEvaluator(0);
    file.GetEvaluator()->LoadState(f);
    if (in.Fail()) f.SetError(LSStructure);
  }
  if (f.GetError() == SerializeBinStream::EOK) file.SetFile(&file);
  return f.GetError();
}
