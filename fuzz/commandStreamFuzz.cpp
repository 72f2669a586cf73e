// Replays arbitrary bytes as an action file: a damaged stream must be refused before
// anything runs, with the model unchanged; a stream that replays must undo back to the
// model as it was, and record again to bytes that replay to the same model. Besides the
// test command, the document's editing commands take part (face order, pasted levels,
// merged points, mass) and the tools' (the use of a named selection, which the model
// holds one of: "a", its first point), the simple mesh operations, the mappings and the
// normal lock, the shape tools' primitives, extrude, shape, flatten and bevel, and the
// retopology tools' carving and split / hole.
#include "document/commands/comInt.hpp"
#include "document/commands/comIntPorts.hpp"
#include "document/handlers/editingCommands.hpp"
#include "document/testing/testCommand.hpp"
#include "model/faceT.hpp"
#include "platform/pages.hpp"
#include "tools/toolCommands.hpp"

#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>

namespace
{
class SilentMessageBox final : public IMessageBox
{
public:
  void ShowMessage(const char *, Kind) override {}
};

std::string Bytes(const LODObject &model)
{
  std::ostringstream out(std::ios::binary);
  LODObject::SaveData(out, true, model, false);
  return out.str();
}

// Replays the stream on a fresh two-point model while recording; the bytes recorded.
std::string Replay(const std::string &stream, std::string &result, int32_t &code)
{
  // Uncross and New Face flip quads by the process-wide toggle: each replay starts from
  // the same one, as a fresh editor does.
  FaceT::SetQuadFlipToggle(false);
  LODObject model(0);
  ObjectData &level = *model.Active();
  level.ReservePoints(2);
  Selection first(&level);
  first.Validate();
  first.SetPointWeight(0, 255);
  level.SaveNamedSel("a", &first);
  std::string initial = Bytes(model);
  CComInt interp;
  interp.SetJournal(nullptr);
  interp.Reset(&model);
  auto recording = std::make_unique<std::ostringstream>(std::ios::binary);
  interp.SetRecordStream(std::move(recording));
  std::istringstream in(stream, std::ios::binary);
  code = interp.PlayActionStream(in);
  result = Bytes(model);
  if (code != 0 && result != initial) std::abort();
  if (code == 0 && interp.GetStepCount() != 1) std::abort();
  std::unique_ptr<std::ostream> out = interp.StopRecording();
  std::string recorded = static_cast<std::ostringstream &>(*out).str();
  if (code == 0)
  {
    if (interp.Undo() != 0 || Bytes(model) != initial) std::abort();
  }
  return recorded;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
  static SilentMessageBox silent;
  SetMessageBox(&silent);
  // A primitive of millions of faces is refused as on a machine with little free memory.
  Platform::SetAvailableMemoryCeiling(uint64_t(256) << 20);
  RegisterTestCommand();
  RegisterEditingCommands();
  RegisterToolCommands();
  std::string result;
  int32_t code;
  std::string recorded = Replay(std::string(reinterpret_cast<const char *>(data), size), result, code);
  if (code != 0) return 0;
  std::string again;
  Replay(recorded, again, code);
  if (code != 0 || again != result) std::abort();
  return 0;
}
