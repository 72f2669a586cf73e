#pragma once
// The script services' command tables. A host registers them on a fresh interpreter
// state after the engine's own tables: the editor's registration road places the string
// table fourth, the stream table seventh and the preprocessing table thirteenth; the
// console runner registers all three.

class GameState;

// The string and array commands: 8 binary entries ("@" on arrays and texts by index
// and by range, "find", "findi", "sortBy", "strCmp"), then 10 unary ones ("count" of a
// text, "CEsc", "chr", "asc", "splitPath", "val", "fromHex", "toHex", "tolower",
// "toupper").
void RegisterStringCommands(GameState &state);

// The preprocessing commands: 1 binary ("preprocFile"), 1 unary ("readTextFile"), then
// 2 nular entries ("preprocError", "preprocCurLevel").
void RegisterPreprocCommands(GameState &state);

// The stream group: the type IOStream, then 13 binary entries ("<<", "exploreFor",
// "skipUntil", "get", "ignore", "testXMLTag", "seekOutput", "seekInput", "inForm" of a
// number and of a text, "copyFileTo", "shell", "renameFileTo"), 26 unary ones (the
// opening, scanning, reading and position commands, then the file, folder and process
// commands) and 6 nular ones ("openStandardIO", "openErrorIO", "eoln", "homeFolder",
// "hostingApp", "GetCD").
void RegisterStreamCommands(GameState &state);
