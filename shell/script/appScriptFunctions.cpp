// The editor's own script functions.
#include "shell/script/appScriptFunctions.hpp"

#include "base/Strings/stringRes.hpp"
#include "formats/qzAnmImport.hpp"
#include "model/lodObject.hpp"
#include "script/Evaluator/evalError.hpp"
#include "script/Evaluator/gameState.hpp"
#include "script/Model/lodObjectRef.hpp"
#include "script/Model/modelTables.hpp"
#include "script/Model/modelValues.hpp"
#include "shell/app/appUtil.hpp"
#include "shell/app/options.hpp"

#include <cmath>
#include <cstdio>
#include <iterator>

// Implements the script operators and hands them to the evaluator in two tables, one for operators
// with an argument and one for those without. Option functions go straight to GOptions. Functions
// that need the main window, a dialog, the viewer or the document go through this port, which
// starts null, and each of them tests it before use. Functions taking an array check its size
// before they index it. Failure reaches the script as nil, false or a message text, as an error
// set on the state, or, for the viewer, as a raised exception.
IEditorScriptPort *GEditorScriptPort = nullptr;

namespace
{
// Keys for GStringRes: the two failure messages of the animation import and the file filter text
// that vxInputBox hands to FileFilterFor.
enum : uint32_t
{
  IdsLoadError = 148,
  IdsImportFailed = 358,
  IdsFileFilter = 407,
};

// Both bounds are inclusive: 1000 and 1038 are accepted, 999 and 1039 refused.
constexpr int32_t FirstOption = 1000;
constexpr int32_t LastOption = 1038;

// A number argument read as an id: nil reads as 0, the nearest whole number.
int32_t IdOf(const GameValue &value)
{
  float number = value.IsNil() ? 0.0f : value.GetScalar();
  // Written as a negated test so that NaN, which fails every comparison, also gives 0. The bound
  // keeps the cast below within int32_t: 3e9 gives 0, while 1000.4 gives 1000.
  if (!(std::fabs(number) < 2e9f)) return 0;
  return int32_t(std::nearbyint(number));
}

bool InRange(int32_t id)
{
  // GOptions is tested here too, so callers may use it without a test of their own once this
  // returns true.
  return GOptions && id >= FirstOption && id <= LastOption;
}

GameValue Nil(GameType type)
{
  return GameValue(CreateNil(type));
}

GameValue GetConfig(GameState *, const GameValue &argument)
{
  int32_t id = IdOf(argument);
  // An id out of range gives nil, not an empty string, so a script can tell it from an option
  // whose text is empty.
  if (!InRange(id)) return Nil(GameString);
  return GameValue(GOptions->GetString(id));
}

GameValue GetConfigBool(GameState *, const GameValue &argument)
{
  int32_t id = IdOf(argument);
  if (!InRange(id)) return Nil(GameBool);
  return GameValue(GOptions->GetBool(id));
}

GameValue GetConfigScalar(GameState *, const GameValue &argument)
{
  int32_t id = IdOf(argument);
  if (!InRange(id)) return Nil(GameScalar);
  int value = 0;
  // Only a leading whole number counts: "12.7" gives 12, and text that doesn't start with a number
  // gives 0.
  if (std::sscanf(GOptions->GetString(id), "%d", &value) != 1) value = 0;
  return GameValue(float(value));
}

GameValue SetConfig(GameState *, const GameValue &argument)
{
  const GameArrayType &array = argument.GetArray();
  // The operator table promises an array but says nothing of its elements, so the id's type is
  // tested before it is read.
  if (array.Size() != 2 || array[0].GetType() != GameScalar || array[0].IsNil()) return GameValue(false);
  int32_t id = IdOf(array[0]);
  if (!InRange(id)) return GameValue(false);
  const GameValue &value = array[1];
  std::string text;
  // Strings are stored as they are and booleans as "Yes" or an empty text. Other types, and nil of
  // any type, are stored as the text GetText returns.
  if (value.GetType() == GameString && !value.IsNil())
    text = value.GetString().Data();
  else if (value.GetType() == GameBool && !value.IsNil())
    text = value.GetBool() ? "Yes" : "";
  else
    text = value.GetText().Data();
  return GameValue(GOptions->SetString(text.c_str(), id, false));
}

GameValue MenuCommand(GameState *, const GameValue &argument)
{
  if (GEditorScriptPort) GEditorScriptPort->MenuCommand(IdOf(argument));
  return Nil(GameNothing);
}

GameValue EditMaterial(GameState *, const GameValue &argument)
{
  return GameValue(GEditorScriptPort && GEditorScriptPort->EditMaterial(argument.GetString().Data()));
}

// Takes the starting text, the browse flag, the title and an optional file filter. Fewer than
// three elements give nil, while Cancel and a null port give an empty string, the same answer as
// an emptied box.
GameValue InputBox(GameState *, const GameValue &argument)
{
  const GameArrayType &array = argument.GetArray();
  if (array.Size() < 3) return Nil(GameString);
  std::string text = array[0].GetString().Data();
  std::string filter;
  if (array.Size() >= 4)
    filter = array[3].GetString().Data();
  else
    filter = FileFilterFor(text.c_str(), GStringRes.Get(IdsFileFilter));
  std::string result;
  if (!GEditorScriptPort ||
      !GEditorScriptPort->InputBox(text, array[1].GetBool(), array[2].GetString().Data(), filter, result))
    return GameValue("");
  return GameValue(result.c_str());
}

// The answer is a text: empty for success, otherwise a message. Nil is returned when the fourth
// element isn't a usable object level.
GameValue QzAnimImport(GameState *state, const GameValue &argument)
{
  const GameArrayType &array = argument.GetArray();
  if (array.Size() < 4) return GameValue("Less parameters");
  if (array[3].GetType() != GameObjectData || array[3].IsNil())
  {
    state->SetError(EvalType);
    return Nil(GameString);
  }
  ObjectData *level = ModelScript::LevelOf(state, array[3]);
  if (!level) return Nil(GameString);
  std::string path = array[0].GetString().Data();
  QzAnimationImport result = ImportQzAnimation(*level, path.c_str(), array[1].GetScalar(), uint32_t(IdOf(array[2])));
  // A file that couldn't be loaded has no error code or line worth showing, so this is tested
  // before the code.
  if (!result._loaded) return GameValue(GStringRes.Get(IdsLoadError));
  if (result._code == CQZANMImport::Ok) return GameValue("");
  RString message = Format(GStringRes.Get(IdsImportFailed), path.c_str(), CQZANMImport::ErrorText(result._code),
                           int(result._line));
  return GameValue(message);
}

GameValue SetViewerAnimController(GameState *state, const GameValue &argument)
{
  const GameArrayType &array = argument.GetArray();
  if (array.Size() < 2) return Nil(GameArray);
  float first = 0, second = 0;
  // Without the editor there is no viewer link: the viewer's "not initialised" code.
  int32_t code = GEditorScriptPort ? GEditorScriptPort->SetViewerAnimController(array[0].GetString().Data(),
                                                                                  array[1].GetScalar(), first, second)
                                   : 2;
  // Code 0 returns the two numbers as an array; any other code raises an exception holding
  // "ExternalViewerError" and the code.
  if (code == 0)
  {
    GameValue pair = state->CreateGameValue(GameArray);
    pair.GetArray().Add(GameValue(first));
    pair.GetArray().Add(GameValue(second));
    return pair;
  }
  GameValue error = state->CreateGameValue(GameArray);
  error.GetArray().Add(GameValue("ExternalViewerError"));
  error.GetArray().Add(GameValue(float(code)));
  state->RaiseException(error);
  return Nil(GameArray);
}

GameValue NoRunScriptDialog(GameState *)
{
  if (GEditorScriptPort) GEditorScriptPort->HideRunWindow();
  return Nil(GameNothing);
}

GameValue UpdateThisObject(GameState *state)
{
  GameValue self = state->VarGet("this");
  const LODObject *document = GEditorScriptPort ? GEditorScriptPort->DocumentModel() : nullptr;
  // This test must come before the static_cast below, which checks nothing itself.
  if (self.GetType() != GameLODObject || self.IsNil())
  {
    state->SetError(EvalForeign);
    return Nil(GameNothing);
  }
  // The holder replaces every level, so values of the old levels are refused afterwards.
  if (document) static_cast<const GdLODObject *>(self.GetData())->Holder().Assign(*document);
  return Nil(GameNothing);
}

GameValue SaveConfig(GameState *)
{
  if (GOptions) GOptions->Save();
  if (GEditorScriptPort) GEditorScriptPort->OptionsSaved();
  return Nil(GameNothing);
}
} // namespace

void RegisterAppScriptFunctions(GameState &state)
{
  // A row holds the result type, the script name, the function and the argument type. Scripts call
  // these exact names, so changing a spelling, "vxSetViewerAnimControler" included, breaks them.
  static const UnaryOperatorEntry unary[] = {
      {GameString, "vxGetConfig", GetConfig, GameScalar},
      {GameBool, "vxGetConfigBool", GetConfigBool, GameScalar},
      {GameScalar, "vxGetConfigScalar", GetConfigScalar, GameScalar},
      {GameBool, "vxSetConfig", SetConfig, GameArray},
      {GameNothing, "vxMenuCommand", MenuCommand, GameScalar},
      {GameBool, "vxEditMaterial", EditMaterial, GameString},
      {GameString, "vxInputBox", InputBox, GameArray},
      {GameString, "vxQzAnimImport", QzAnimImport, GameArray},
      {GameArray, "vxSetViewerAnimControler", SetViewerAnimController, GameArray},
  };
  static const NularOperatorEntry nular[] = {
      {GameNothing, "vxNoRunScriptDialog", NoRunScriptDialog},
      {GameNothing, "vxUpdateThisObject", UpdateThisObject},
      {GameNothing, "vxSaveConfig", SaveConfig},
  };
  state.AddUnaryOperators(int32_t(std::size(unary)), unary);
  // The counts come from the tables, so a new row needs no other change here.
  state.AddNularOperators(int32_t(std::size(nular)), nular);
}
