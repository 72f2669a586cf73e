// The test command: its model changes, its stream record and its checked loader.
#include "document/testing/testCommand.hpp"

#include "document/commands/commandFactory.hpp"
#include "document/commands/commandStream.hpp"
#include "model/binaryStream.hpp"
#include "model/lodObject.hpp"

#include <cstdio>

// Applies one small model change, which Execute picks by the op and feeds from the value, the
// floats and the text. The clock advances first, then a set fail switch overrides the op; both are
// borrowed pointers that must outlive their use and are not saved. Save writes the op, the value,
// the counted floats and the counted text, and CreateFromStream reads them in that order, checking
// each count before it allocates.
CITestCommand::CITestCommand(Op op, int32_t value, std::vector<float> values, std::string text)
    : _op(op), _value(value), _values(std::move(values)), _text(std::move(text))
{
  if (_op == SetActive) _marksModelChanged = false;
}

int32_t CITestCommand::Execute(LODObject *model)
{
  if (_clock) _clock->Advance(_delayMs);
  ObjectData *level = model->Active();
  auto move = [&] {
    if (_values.size() < 3) return;
    Vector3P by(_values[0], _values[1], _values[2]);
    for (int32_t i = 0; i < level->NPoints(); ++i) level->Point(i).SetPosition(level->Point(i).Position() + by);
  };
  if (_failNow && *_failNow)
  {
    // The points move before the failure is returned, so the caller is left with a changed model
    // to roll back.
    move();
    return 9;
  }
  switch (_op)
  {
  case AddPoints:
    // An incomplete last triple is ignored: 7 values append two points.
    for (size_t i = 0; i + 2 < _values.size(); i += 3)
    {
      int32_t at = level->ReservePoints(1);
      level->Point(at).SetPosition(Vector3P(_values[i], _values[i + 1], _values[i + 2]));
    }
    return 0;
  case MovePoints:
    move();
    return 0;
  case SetProperty:
  case SetPropertyMerging:
  {
    // The longest text, -2147483648, takes 11 characters and the zero byte.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%d", int(_value));
    return level->SetNamedProp(_text.c_str(), digits) ? 0 : 1;
  }
  case AddLevel:
    if (_values.empty()) return 1;
    return model->InsertLevel(new ObjectData, _values[0]) >= 0 ? 0 : 1;
  case DeleteLevel:
    if (_value < 0 || _value >= model->NLevels()) return 1;
    return model->DeleteLevel(_value) ? 0 : 1;
  case SetActive:
    return model->SetActive(_value) ? 0 : 1;
  case Fail:
  case FailMerging:
    move();
    // A value of 0 would read as success, hence the 1.
    return _value != 0 ? _value : 1;
  default:
    return 1;
  }
}

void CITestCommand::Save(std::ostream &out) const
{
  ModelIo::PutU32(out, uint32_t(_op));
  ModelIo::PutU32(out, uint32_t(_value));
  ModelIo::PutU32(out, uint32_t(_values.size()));
  for (float v : _values) ModelIo::PutF32(out, v);
  ModelIo::PutU32(out, uint32_t(_text.size()));
  out.write(_text.data(), std::streamsize(_text.size()));
}

bool CITestCommand::CanMergeWith(const CICommand *previous) const
{
  if ((_op != SetPropertyMerging && _op != FailMerging) || previous->GetMacroTypeId() != TypeId) return false;
  auto *other = static_cast<const CITestCommand *>(previous);
  // The names must match exactly, case included, and a failing command is not superseded.
  return (other->_op == SetProperty || other->_op == SetPropertyMerging) && other->_text == _text;
}

CICommand *CITestCommand::CreateFromStream(std::istream &in)
{
  uint32_t op, value, count;
  if (!ModelIo::GetU32(in, op) || !ModelIo::GetU32(in, value) || !ModelIo::GetU32(in, count)) return nullptr;
  // The product is formed in 64 bits: a count of 0x40000000 times 4 would wrap to 0 in 32 bits and
  // pass the check.
  if (op >= uint32_t(OpCount) || int64_t(count) * 4 > StreamBytesLeft(in)) return nullptr;
  std::vector<float> values(count);
  for (float &v : values)
    if (!ModelIo::GetF32(in, v)) return nullptr;
  uint32_t length;
  if (!ModelIo::GetU32(in, length) || length > uint32_t(MaxTextLength) || int64_t(length) > StreamBytesLeft(in))
    return nullptr;
  std::string text(length, '\0');
  if (!in.read(text.data(), length)) return nullptr;
  return new CITestCommand(Op(op), int32_t(value), std::move(values), std::move(text));
}

void RegisterTestCommand() { GetCommandFactory()->Register(CITestCommand::TypeId, &CITestCommand::CreateFromStream); }
