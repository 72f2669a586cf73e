// The universal text model format: its words, token kinds, error codes and the token
// state the reader keeps. The writer looks the words up here too.
#pragma once

#include <cstdint>

namespace QzTXT
{
// Codes of the words of the format, as the reader and the writer know them.
enum Keyword : int32_t
{
  KwHeader = 0,
  KwMaterialSection = 1,
  KwLod = 2,
  KwObject = 3,
  KwPoints = 4,
  KwFace = 5,
  KwEdgesSection = 6,
  KwSelection = 7,
  KwEnd = 8,
  KwVersion = 9,
  KwSharp = 10,
  KwAngle = 11,
  KwIndex = 12,
  KwNormal = 13,
  KwUV = 14,
  KwTexture = 15,
  KwMaterial = 16,
  KwSG = 17,
  KwEdges = 18,
  KwNormals = 19,
  KwMass = 20,
  KwIndexBase = 21,
  KwUVChannels = 22,
  KeywordCount = 23
};

// The text of a word as the writer writes it; null for a code outside the table.
const char *KeywordText(int32_t code);
// The code of a word (matched without regard to ASCII case); -1 when none.
int32_t FindKeyword(const char *text, int32_t length);

enum TokenKind : int32_t
{
  TokSection,
  TokKeyword,
  TokInteger,
  TokFloat,
  TokString,
  TokEndOfFile,
  TokError
};

enum ErrorCode : int32_t
{
  ErrInvalidNumber = 0,
  ErrUnknownToken = 1,
  ErrMissingQuotes = 2,
  ErrUnknownCommand = 3,
  ErrFileOpen = 4,
  ErrMissingHeader = 5,
  ErrExpectFloat = 6,
  ErrExpectAngle = 7,
  ErrExpectSharpKind = 8,
  ErrExpectSharp = 9,
  ErrExpectVersion = 10,
  ErrNotImplemented = 11,
  ErrExpectResolution = 12,
  ErrExpectObject = 13,
  ErrExpectSection = 14,
  ErrExpectPoints = 15,
  ErrTooFewVertices = 16,
  ErrTooManyVertices = 17,
  ErrExpectInteger = 18,
  ErrIntegerRange = 19,
  ErrFloatRange = 20,
  ErrExpectString = 21,
  ErrUnexpectedEnd = 22,
  ErrVersion = 23,
  ErrStructure = 24
};

// The message of an error code ("An error (Error description is missing)" for others).
const char *ErrorMessage(int32_t code);

// Longest token text; a polygon holds at most this many corners.
constexpr int32_t MaxTokenLength = 1023;
constexpr int32_t MaxPolygonCorners = 256;
} // namespace QzTXT
