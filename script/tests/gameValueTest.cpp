/*
 * Checks GameValue, a handle that shares reference-counted GameData, across its kinds: text forms,
 * defaults, equality, sharing, copying and release. Small builders make arrays and typed nils, and
 * most tests compare the printed text with a literal or look at data pointers to tell a shared
 * value from a copied one. Later tests build cycles, very deep nesting and heavily shared arrays,
 * where a plain recursive walk would not end, would exhaust the stack or would cost far too much.
 * A ValueTextLimit object bounds text made during its lifetime, so it has to exist before the text
 * is asked for. Tests that tie arrays into cycles must untie them before they end, since reference
 * counts alone cannot free a cycle.
 */
#include "script/Evaluator/gameDataKinds.hpp"
#include "base/tests/support/recordingAppFrame.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

namespace
{
GameValue MakeArray(std::initializer_list<GameValue> items)
{
  // The handles are copied, not the data behind them, so an array passed in here stays shared with
  // the caller's handle, and later changes to it show through the result.
  GameArrayType array;
  for (const GameValue &item : items) array.Add(item);
  return GameValue(array);
}

GameValue Nil(GameType type)
{
  // The type may be a union of kinds: GameNothing | GameString gives a nil that prints as "string
  // nothing".
  return GameValue(CreateNil(type));
}

// A value of a kind that cannot be copied.
class Opaque : public GameData
{
public:
  // Copying is not overridden, so Duplicate meets what GameData itself does for such a kind.
  GameType GetType() const override { return 0x100; }
  RString GetText() const override { return RString("opaque"); }
  bool IsEqualTo(const GameData *) const override { return true; }
};

// An array nested depth levels deep around a scalar.
GameValue Nest(int depth)
{
  GameValue value(1.0f);
  // The initializer list holds its own handle to the old value, so the old value survives until
  // the new array has taken it. Nest(2) gives [[1]].
  for (int i = 0; i < depth; ++i) value = MakeArray({value});
  return value;
}

// The array's element 0, as a writable handle.
GameValue &First(GameValue &array)
{
  // The array must have at least one element. The reference points into the array's storage, so it
  // must not be used after the array is resized or destroyed.
  return array.GetArray()[0];
}
} // namespace

TEST(GameValue, TextFormsOfEveryKind)
{
  // The handles in the table below take over these raw pointers and release the data when the
  // table goes.
  GameDataWhile *whileWithCode = new GameDataWhile(GameValue("a < 1"));
  GameDataSwitch *switchOnTwo = new GameDataSwitch;
  switchOnTwo->_value = GameValue(2.0f);
  // A null typeName marks the empty handle, which has no data to name a kind.
  struct Case
  {
    GameValue value;
    const char *text;
    const char *typeName;
  } cases[] = {
      {GameValue(), "<null>", nullptr},
      {Nil(GameScalar), "scalar", "void"},
      {Nil(GameBool), "bool", "void"},
      {Nil(0), "", "void"},
      {Nil(0xFFFFFFFF), "all", "void"},
      {Nil(GameAnyButNothing), "scalar bool array string 0xe0ffffef", "void"},
      {Nil(GameNothing | GameString), "string nothing", "void"},
      {Nil(GameScalar | GameIf), "scalar 0x1000001", "void"},
      {GameValue(new GameDataNothing), "nothing", "nothing"},
      {GameValue(0.5f), "0.5", "float"},
      {GameValue(3.0f), "3", "float"},
      {GameValue(-0.0f), "-0", "float"},
      {GameValue(1e10f), "1e+10", "float"},
      {GameValue(1.5e-7f), "1.5e-07", "float"},
      {GameValue(123456789.0f), "1.23457e+08", "float"},
      {GameValue(100000.0f), "100000", "float"},
      {GameValue(1e6f), "1e+06", "float"},
      {GameValue(0.0001f), "0.0001", "float"},
      {GameValue(1.0f / 3.0f), "0.333333", "float"},
      {GameValue(3.4028235e38f), "3.40282e+38", "float"},
      {GameValue(__builtin_inff()), "inf", "float"},
      {GameValue(-__builtin_inff()), "-inf", "float"},
      {GameValue(true), "true", "bool"},
      {GameValue(false), "false", "bool"},
      {GameValue(""), "\"\"", "string"},
      {GameValue(static_cast<const char *>(nullptr)), "\"\"", "string"},
      {GameValue("say \"hi\""), "\"say \"hi\"\"", "string"},
      {MakeArray({}), "[]", "array"},
      {MakeArray({GameValue(1.0f), GameValue(2.0f), GameValue(true)}), "[1,2,true]", "array"},
      {MakeArray({GameValue("a"), MakeArray({GameValue(), Nil(GameScalar)})}), "[\"a\",[<null>,scalar]]", "array"},
      {GameValue(new GameDataIf(true)), "true", "if"},
      {GameValue(new GameDataWhile), "", "while"},
      {GameValue(whileWithCode), "\"a < 1\"", "while"},
      {GameValue(new GameDataForClass), "ForType <invisible>", "ForType"},
      {GameValue(switchOnTwo), "2", "Switch <invisible>"},
      {GameValue(new GameDataException), "ExceptionType <invisible>", "GameExceptionHelpType"},
  };
  for (const Case &c : cases)
  {
    EXPECT_STREQ(c.value.GetText(), c.text);
    // Debug text is the kind's name, one space and the plain text, such as "float 0.5". The space
    // stays even if the text is empty, as for Nil(0).
    if (c.typeName)
      EXPECT_EQ(std::string(c.value.GetDebugText()), std::string(c.typeName) + " " + c.text);
    else
      EXPECT_STREQ(c.value.GetDebugText(), "<null>");
  }
}

TEST(GameValue, NaNPrintsTheSameInBothBuilds)
{
  GameValue nan(__builtin_nanf(""));
  EXPECT_STREQ(nan.GetText(), "nan");
  // Negation flips the sign bit of a NaN, and the text is expected to show that sign.
  EXPECT_STREQ(GameValue(-__builtin_nanf("")).GetText(), "-nan");
}

TEST(GameValue, AnEmptyHandleAnswersEveryDefault)
{
  // No data stands behind this handle, so each answer has to come from the handle itself. It is
  // not even equal to itself, like the nils in the equality table.
  GameValue empty;
  EXPECT_EQ(empty.GetType(), GameAny);
  EXPECT_TRUE(empty.IsNil());
  EXPECT_EQ(empty.GetScalar(), 0.0f);
  EXPECT_FALSE(empty.GetBool());
  EXPECT_STREQ(empty.GetString(), "");
  EXPECT_EQ(empty.GetArray().Size(), 0);
  EXPECT_FALSE(empty.IsReadOnly());
  EXPECT_FALSE(empty.IsEqualTo(empty));
}

TEST(GameValue, AnswersPerKind)
{
  GameValue scalar(2.5f), yes(true), text("x"), array = MakeArray({GameValue(1.0f)}), cond(new GameDataIf(true));
  GameValue loop(new GameDataWhile(GameValue("c")));
  EXPECT_EQ(yes.GetScalar(), 1.0f);
  EXPECT_EQ(cond.GetScalar(), 1.0f);
  EXPECT_TRUE(cond.GetBool());
  // A number is not converted to a truth value: 2.5 answers false, while a bool does convert the
  // other way and gives 1.
  EXPECT_FALSE(scalar.GetBool());
  EXPECT_EQ(text.GetScalar(), 0.0f);
  EXPECT_STREQ(text.GetString(), "x");
  EXPECT_STREQ(loop.GetString(), "c");
  EXPECT_STREQ(scalar.GetString(), "");
  EXPECT_EQ(array.GetArray().Size(), 1);
  EXPECT_EQ(scalar.GetArray().Size(), 0);
  EXPECT_FALSE(array.IsNil());
  EXPECT_TRUE(Nil(GameScalar).IsNil());
  // A nil made for a kind keeps that kind as its type, unlike the empty handle, which answers
  // GameAny.
  EXPECT_EQ(Nil(GameScalar).GetType(), GameScalar);
}

TEST(GameValue, WritingIntoTheEmptyArrayOfAnotherKindReachesNoOtherValue)
{
  GameValue scalar(1.0f), other(2.0f);
  // A scalar has no array, yet GetArray gives a writable one. What is added to it must not turn up
  // in the empty array that another value answers, through either the writable or the const
  // overload.
  scalar.GetArray().Add(GameValue(5.0f));
  EXPECT_EQ(other.GetArray().Size(), 0);
  EXPECT_EQ(static_cast<const GameValue &>(other).GetArray().Size(), 0);
}

TEST(GameValue, OnlyArraysKeepTheReadOnlyMark)
{
  GameValue array = MakeArray({}), scalar(1.0f);
  array.GetData()->SetReadOnly(true);
  // The call is accepted on a scalar but leaves no mark.
  scalar.GetData()->SetReadOnly(true);
  EXPECT_TRUE(array.IsReadOnly());
  EXPECT_FALSE(scalar.IsReadOnly());
}

TEST(GameValue, EqualityAcrossKinds)
{
  GameValue code("c");
  // While values compare by their code: equal text is enough, letter case counts, and two without
  // code are equal.
  GameValue whileA(new GameDataWhile(code)), whileSameCode(new GameDataWhile(code));
  GameValue whileEqualCode(new GameDataWhile(GameValue("c"))), whileOtherCode(new GameDataWhile(GameValue("C")));
  GameValue whileNoCode(new GameDataWhile), whileNoCode2(new GameDataWhile);
  GameValue array = MakeArray({GameValue(1.0f)});
  // Arrays, nils and empty handles are unequal even to themselves, and values of different kinds
  // never match here, so if-true differs from plain true. Zero equals minus zero, as floats do.
  struct Case
  {
    GameValue a, b;
    bool equal;
  } cases[] = {
      {GameValue(1.0f), GameValue(1.0f), true},
      {GameValue(1.0f), GameValue(2.0f), false},
      {GameValue(0.0f), GameValue(-0.0f), true},
      {GameValue(__builtin_nanf("")), GameValue(__builtin_nanf("")), false},
      {GameValue(1.0f), GameValue(true), false},
      {GameValue(true), GameValue(true), true},
      {GameValue(true), GameValue(false), false},
      {GameValue(new GameDataIf(true)), GameValue(new GameDataIf(true)), true},
      {GameValue(new GameDataIf(true)), GameValue(true), false},
      {GameValue("abc"), GameValue("abc"), true},
      {GameValue("abc"), GameValue("ABC"), false},
      {GameValue(""), GameValue(static_cast<const char *>(nullptr)), true},
      {GameValue("1"), GameValue(1.0f), false},
      {array, array, false},
      {MakeArray({}), MakeArray({}), false},
      {Nil(GameScalar), Nil(GameScalar), false},
      {Nil(GameScalar), GameValue(0.0f), false},
      {GameValue(), GameValue(), false},
      {GameValue(new GameDataNothing), GameValue(new GameDataNothing), false},
      {whileA, whileA, true},
      {whileA, whileSameCode, true},
      {whileA, whileEqualCode, true},
      {whileA, whileOtherCode, false},
      {whileA, whileNoCode, false},
      {whileNoCode, whileNoCode2, true},
      {GameValue(new GameDataForClass), GameValue(new GameDataForClass), false},
      {GameValue(new GameDataSwitch), GameValue(new GameDataSwitch), false},
      {GameValue(new GameDataException), GameValue(new GameDataException), false},
  };
  // Names the failing row, counted from 0 in table order.
  int row = 0;
  for (const Case &c : cases)
  {
    EXPECT_EQ(c.a.IsEqualTo(c.b), c.equal) << "row " << row << ": " << c.a.GetDebugText().Data() << " vs "
                                           << c.b.GetDebugText().Data();
    // Equality must give the same answer from both sides, which matters where the two kinds differ
    // and each side runs its own comparison.
    EXPECT_EQ(c.b.IsEqualTo(c.a), c.equal) << "row " << row << " reversed";
    ++row;
  }
}

TEST(GameValue, CopiesShareAndAssignmentReleases)
{
  GameValue a(1.0f);
  GameData *data = a.GetData();
  EXPECT_EQ(data->GetRefCount(), 1);
  // The count word carries a flag bit beside the count. GetRefCount must leave that bit out, so it
  // reads 1 while the flag is set.
  EXPECT_EQ(data->GetCountWord() & MultiThread::SmartRefCount::InterlockedFlag, MultiThread::SmartRefCount::InterlockedFlag);
  {
    GameValue b = a;
    EXPECT_EQ(b.GetData(), data);
    EXPECT_EQ(data->GetRefCount(), 2);
    // Assigning a number points b at new data instead of writing into the shared one: the old
    // count drops from 2 to 1 and a still reads 1 at the end.
    b = 2.0f;
    EXPECT_EQ(data->GetRefCount(), 1);
    EXPECT_EQ(b.GetScalar(), 2.0f);
    b = RString("s");
    EXPECT_STREQ(b.GetText(), "\"s\"");
    b = "t";
    EXPECT_STREQ(b.GetString(), "t");
  }
  // The count is 1 here, so an assignment that released the old data before taking the new would
  // destroy the value it is about to keep.
  a = a;
  EXPECT_EQ(a.GetScalar(), 1.0f);
}

TEST(GameValue, FreeAnswersTheCountItsReleaseLeft)
{
  // One data with two handles and a third handle with none: the releases below leave 1, then 0,
  // and the empty handle has nothing to release and answers 0.
  GameValue a(1.0f), b = a, empty;
  EXPECT_EQ(b.Free(), 1) << "a still holds the data";
  EXPECT_TRUE(b.IsNull());
  EXPECT_EQ(a.Free(), 0) << "the last release destroys the data";
  EXPECT_EQ(empty.Free(), 0);
}

TEST(GameValue, AnArrayMadeFromElementsSharesThem)
{
  GameValue inner = MakeArray({GameValue(1.0f)});
  GameArrayType source;
  source.Add(inner);
  GameValue array(source);
  EXPECT_EQ(array.GetArray()[0].GetData(), inner.GetData());
  GameValue assigned;
  // Assignment from an element list must share in the same way as the constructor above.
  assigned = source;
  EXPECT_EQ(assigned.GetArray()[0].GetData(), inner.GetData());
  // The change made through inner shows in the outer array because both hold the same data.
  inner.GetArray().Add(GameValue(2.0f));
  EXPECT_STREQ(array.GetText(), "[[1,2]]");
}

TEST(GameValue, DuplicateCopiesArraysDeeplyAndTheCopyIsIndependent)
{
  GameValue text("shared");
  GameValue source = MakeArray({MakeArray({GameValue(1.0f), MakeArray({GameValue(2.0f)})}), text});
  // Marks the source so that the copy can be shown not to inherit the mark.
  source.GetData()->SetReadOnly(true);
  GameValue copy;
  copy.Duplicate(source);
  EXPECT_STREQ(copy.GetText(), source.GetText());
  EXPECT_NE(copy.GetData(), source.GetData());
  EXPECT_FALSE(copy.IsReadOnly()) << "a copy is writable";
  // The nested arrays must be new at each level, or a write into the copy would reach the source.
  EXPECT_NE(First(copy).GetData(), First(source).GetData());
  EXPECT_NE(First(copy).GetArray()[1].GetData(), First(source).GetArray()[1].GetData());
  EXPECT_STREQ(copy.GetArray()[1].GetString().Data(), text.GetString().Data());
  EXPECT_EQ(copy.GetArray()[1].GetString().GetRef(), text.GetString().GetRef()) << "texts are shared, not copied";

  // These writes touch each level of the copy: the number 1 becomes 9, the innermost array gains 3
  // and the outer one gains 4. The source must still print its first text.
  First(copy).GetArray()[0] = 9.0f;
  First(First(copy)).GetArray();
  First(copy).GetArray()[1].GetArray().Add(GameValue(3.0f));
  copy.GetArray().Add(GameValue(4.0f));
  EXPECT_STREQ(source.GetText(), "[[1,[2]],\"shared\"]");
  EXPECT_STREQ(copy.GetText(), "[[9,[2,3]],\"shared\",4]");
}

TEST(GameValue, DuplicateCopiesAnArrayHeldTwiceTwice)
{
  GameValue inner = MakeArray({GameValue(1.0f)});
  GameValue source = MakeArray({inner, inner});
  GameValue copy;
  copy.Duplicate(source);
  // Sharing inside the source is not kept: the two handles to inner become two separate arrays. A
  // link back to an enclosing array is treated differently, as the cycle tests show.
  EXPECT_NE(copy.GetArray()[0].GetData(), copy.GetArray()[1].GetData());
}

TEST(GameValue, DuplicateOfEachKind)
{
  GameDataException *tryBlock = new GameDataException;
  tryBlock->_scopeId = 42;
  tryBlock->_raised = true;
  tryBlock->_value = GameValue(5.0f);
  tryBlock->_tryCode = GameValue("code");
  GameDataForClass *loop = new GameDataForClass;
  loop->_varName = "_i";
  loop->_to = 10;
  loop->_startCode = GameValue("s");
  // This table keeps loop and tryBlock alive for the rest of the test, so the temporary handles
  // made from the raw pointers further down do not destroy them on release.
  GameValue values[] = {Nil(GameScalar),         GameValue(new GameDataNothing), GameValue(1.5f),
                        GameValue(true),         GameValue("t"),                 GameValue(new GameDataIf(true)),
                        GameValue(new GameDataWhile(GameValue("w"))), GameValue(loop), GameValue(tryBlock)};
  for (const GameValue &value : values)
  {
    GameValue copy;
    copy.Duplicate(value);
    // Even a nil or a number gets data of its own, so no copy is merely a second handle.
    EXPECT_NE(copy.GetData(), value.GetData());
    EXPECT_EQ(copy.GetType(), value.GetType());
    EXPECT_STREQ(copy.GetText(), value.GetText());
  }
  GameValue copy;
  copy.Duplicate(GameValue(tryBlock));
  auto *copied = static_cast<GameDataException *>(copy.GetData());
  EXPECT_EQ(copied->_scopeId, 42u);
  EXPECT_TRUE(copied->_raised);
  EXPECT_TRUE(copied->_value.IsNull()) << "the thrown value is not copied";
  // The code is shared between original and copy; only the block around it is new.
  EXPECT_EQ(copied->_tryCode.GetData(), tryBlock->_tryCode.GetData());
  // Rebinding copy releases the duplicated try block, so the pointer copied must not be used from
  // here on.
  copy.Duplicate(GameValue(loop));
  auto *copiedLoop = static_cast<GameDataForClass *>(copy.GetData());
  EXPECT_STREQ(copiedLoop->_varName, "_i");
  EXPECT_EQ(copiedLoop->_to, 10.0f);
  EXPECT_EQ(copiedLoop->_startCode.GetData(), loop->_startCode.GetData());
  // Source and destination are the same handle, so the source must be read before the old data is
  // released.
  copy.Duplicate(copy);
  EXPECT_EQ(copy.GetType(), GameFor);
  // Copying an empty handle empties the destination rather than leaving its old value.
  copy.Duplicate(GameValue());
  EXPECT_TRUE(copy.IsNull());
}

TEST(GameValue, AKindThatCannotBeCopiedIsReportedAndGivesNil)
{
  // Has to exist before Duplicate runs, so that the error is recorded and can be compared.
  RecordingAppFrame frame;
  GameValue copy;
  copy.Duplicate(GameValue(new Opaque));
  EXPECT_TRUE(copy.IsNil());
  EXPECT_EQ(copy.GetType(), GameAny);
  EXPECT_EQ(frame.Texts(RecordingAppFrame::Kind::Error), std::vector<std::string>{"Data not cloned: unknown opaque"});
}

TEST(GameValue, AnArrayThatContainsItselfPrintsAndCopiesWithoutEnd)
{
  GameValue array = MakeArray({GameValue(1.0f)});
  // The array now holds a handle to itself, so its count cannot reach zero until that element is
  // removed.
  array.GetArray().Add(array);
  // An array met again while it is still being printed is written as "..." instead of being
  // entered.
  EXPECT_STREQ(array.GetText(), "[1,...]");
  EXPECT_FALSE(array.IsEqualTo(array));
  GameValue copy;
  copy.Duplicate(array);
  EXPECT_EQ(copy.GetArray()[1].GetData(), copy.GetData()) << "the copy contains itself in the same place";
  EXPECT_STREQ(copy.GetText(), "[1,...]");

  // A cycle through a second array.
  GameValue a = MakeArray({}), b = MakeArray({a});
  // b already holds a, so this closes the loop: printing opens a, opens b, then meets a again and
  // gives [[...]].
  a.GetArray().Add(b);
  EXPECT_STREQ(a.GetText(), "[[...]]");
  GameValue copyA;
  copyA.Duplicate(a);
  EXPECT_EQ(First(First(copyA)).GetData(), copyA.GetData());
  EXPECT_STREQ(copyA.GetText(), "[[...]]");

  // The cycles hold themselves; break them so that the test leaks nothing.
  array.GetArray().Resize(1);
  // Element 1 of the copy is its link to itself; keeping one element drops that link.
  copy.GetArray().Resize(1);
  a.GetArray().Resize(0);
  // Two steps down from copyA lies the handle back to copyA, and freeing it opens the copied
  // cycle.
  First(First(copyA)).Free();
}

TEST(GameValue, ACycleThroughManyArraysPrintsAndCopiesWithoutEnd)
{
  for (int length : {2, 31, 32, 33, 100})
  {
    GameValue outer = MakeArray({});
    // Shares data with outer at first, then moves along to the innermost array as the chain grows.
    GameValue inner = outer;
    for (int i = 1; i < length; ++i)
    {
      GameValue next = MakeArray({});
      inner.GetArray().Add(next);
      inner = next;
    }
    inner.GetArray().Add(outer);
    // One bracket pair for each array in the cycle, with the mark where it closes: length 2 gives
    // [[...]].
    std::string expected = std::string(length, '[') + "..." + std::string(length, ']');
    EXPECT_EQ(std::string(outer.GetText().Data()), expected) << length;
    GameValue copy;
    copy.Duplicate(outer);
    EXPECT_EQ(std::string(copy.GetText().Data()), expected) << length;
    GameValue last = copy;
    // The temporary handle keeps the next array alive while last lets go of the current one, since
    // First refers into storage that last may own. After length - 1 steps last is the innermost
    // copy.
    for (int i = 1; i < length; ++i) last = GameValue(First(last));
    EXPECT_EQ(First(last).GetData(), copy.GetData()) << "the copy's cycle closes on the copy, " << length;
    // Cuts the copy's cycle at its closing link; the next line does the same for the source.
    First(last).Free();
    inner.GetArray().Resize(0);
  }
}

TEST(GameValue, DeeplyNestedArraysPrintCopyAndDieWithoutDeepRecursion)
{
  // A walk that used a stack frame or more per level could overflow the stack at this depth.
  constexpr int Depth = 100000;
  GameValue deep = Nest(Depth);
  std::string text(deep.GetText().Data());
  EXPECT_EQ(text, std::string(Depth, '[') + "1" + std::string(Depth, ']'));
  GameValue copy;
  copy.Duplicate(deep);
  EXPECT_EQ(std::string(copy.GetText().Data()), text);
  // Releasing the outermost array sets off the release of the whole chain, which must not recurse
  // once per level either.
  deep.Free();
  copy.Free();
}

TEST(GameValue, ArraysReachedThroughOtherKindsStopPrintingAtALimit)
{
  GameValue value(1.0f);
  for (int i = 0; i < 100; ++i)
  {
    // A switch prints as its value's text and adds no mark of its own, so the text shows just the
    // brackets of the arrays.
    GameDataSwitch *over = new GameDataSwitch;
    over->_value = MakeArray({value});
    value = GameValue(over);
  }
  std::string text(value.GetText().Data());
  // Printing goes through 64 arrays and writes "..." for the next one. The 100000 arrays nested
  // directly in the test above meet no such limit.
  EXPECT_EQ(text, std::string(64, '[') + "..." + std::string(64, ']'));
}

namespace
{
// The text of an array written the plain way, by recursion: the oracle of the walk that
// takes a shared sub-array's text again where it comes again.
void PlainText(const GameValue &array, std::vector<const GameData *> &path, std::string &out)
{
  // The path lists the arrays open at this moment, from the root down. Each is removed on leaving,
  // so a sub-array shared by two neighbours is written out twice and just a link to an enclosing
  // array gives "...".
  path.push_back(array.GetData());
  out += '[';
  const GameArrayType &items = array.GetArray();
  for (int32_t i = 0; i < items.Size(); ++i)
  {
    if (i > 0) out += ',';
    const GameValue &item = items[i];
    if (item.GetType() != GameArray)
      out += item.GetText().Data();
    else if (std::find(path.begin(), path.end(), item.GetData()) != path.end())
      out += "...";
    else
      PlainText(item, path, out);
  }
  out += ']';
  path.pop_back();
}
} // namespace

TEST(GameValue, TheTextOfSharedAndCyclicArraysIsTheTextWrittenPlainly)
{
  // The fixed seed makes each run build the same arrays, so a failing round can be repeated.
  std::mt19937 random(89);
  for (int round = 0; round < 300; ++round)
  {
    // A few arrays whose elements are numbers, texts and the arrays themselves: shared
    // halves, long shared texts and cycles.
    const int count = 2 + int(random() % 7);
    std::vector<GameValue> arrays;
    for (int i = 0; i < count; ++i) arrays.push_back(MakeArray({}));
    for (int i = 0; i < count; ++i)
    {
      const int size = int(random() % 5);
      for (int k = 0; k < size; ++k)
      {
        GameValue item;
        switch (random() % 6)
        {
        // Eighths from 0 to 249.875 are exact in a float and fit in the six significant digits
        // that are printed.
        case 0: item = GameValue(float(int(random() % 2000)) / 8); break;
        case 1: item = GameValue(RString(std::string(random() % 90, 'x').c_str())); break;
        // Leaves the handle empty, which prints as <null>.
        case 2: break;
        // Half of the rolls land here. Three in four of those pick an index from i to count - 1,
        // so with count 5 and i 3 they give 3 or 4; picking i itself makes an array that directly
        // contains itself.
        default:
          // Mostly later arrays, so that most walks are deep and free of cycles.
          item = arrays[random() % 4 == 0 ? random() % count : i + random() % (count - i)];
        }
        // The handle shares the array it names, so elements added to that array in later passes
        // show up here too.
        arrays[i].GetArray().Add(item);
      }
    }
    std::vector<const GameData *> path;
    std::string plain;
    PlainText(arrays[0], path, plain);
    // Tries a limit far above the text, one that fits exactly, one that is a character short and a
    // random one that may be 0. The text has at least its two brackets, so no limit is negative.
    for (int64_t limit : {int64_t(1) << 28, int64_t(plain.size()), int64_t(plain.size()) - 1, int64_t(random() % (plain.size() + 1))})
    {
      ValueTextLimit scope(limit);
      std::string text(arrays[0].GetText().Data());
      std::string context = "round " + std::to_string(round) + ", limit " + std::to_string(limit);
      ASSERT_EQ(text, plain.substr(0, size_t(limit))) << context;
      EXPECT_EQ(scope.Cut(), int64_t(plain.size()) > limit) << context;
      const auto *array = static_cast<const GameDataArray *>(arrays[0].GetData());
      // Measuring stops one past the limit, which is enough to tell that the text is too long: 10
      // characters under a limit of 9 measure 10, and under a limit of 4 measure 5.
      EXPECT_EQ(array->TextLength(), std::min<int64_t>(int64_t(plain.size()), limit + 1)) << context;
    }
    // The cycles hold themselves; break them so that the test leaks nothing.
    for (GameValue &array : arrays) array.GetArray().Clear();
  }
}

namespace
{
// A value of another kind that counts how often its text is asked for.
class CountedText : public GameData
{
public:
  // GetText is const, so the counter must be mutable to be raised there.
  mutable int64_t asked = 0;
  GameType GetType() const override { return 0x100; }
  RString GetText() const override
  {
    ++asked;
    return RString("leaf");
  }
  bool IsEqualTo(const GameData *) const override { return false; }
};
} // namespace

TEST(GameValue, TheTextOfSharedHalvesCostsWhatItWrites)
{
  // The raw pointer stays usable for reading the counter because array holds the leaf until the
  // test ends.
  CountedText *leaf = new CountedText;
  GameValue array = MakeArray({GameValue(leaf), GameValue(2.5f)});
  // Both elements are the same array, so 40 levels add just 40 arrays while the text grows from n
  // to 2n + 3 characters: 10, 23, 49 and so on, to about fourteen trillion.
  for (int level = 0; level < 40; ++level) array = MakeArray({array, array});
  {
    // Each level doubles the text: a walk into every share would ask the leaf for its
    // text once per copy written, a million times for these 8 MiB.
    ValueTextLimit limit(int64_t(8) << 20);
    RString text = array.GetText();
    EXPECT_EQ(text.GetLength(), int64_t(8) << 20);
    EXPECT_TRUE(limit.Cut());
    EXPECT_LT(leaf->asked, 100) << "a shared sub-array's text is taken again, not written again";
    // The full text opens with 41 brackets, one per array down to the first leaf, so the first 24
    // characters are brackets.
    EXPECT_EQ(std::string(text.Data(), 24), "[[[[[[[[[[[[[[[[[[[[[[[[");
    // Looks at the last 40 characters, far from the start, to see that text taken again is still
    // correct there.
    const std::string tail(text.Data() + text.GetLength() - 40);
    EXPECT_NE(tail.find("[leaf,2.5],[leaf,2.5]"), std::string::npos) << tail;
  }
  // Restarts the count so that the measuring below is judged on its own.
  leaf->asked = 0;
  ValueTextLimit limit(int64_t(256) << 20);
  EXPECT_EQ(static_cast<const GameDataArray *>(array.GetData())->TextLength(), (int64_t(256) << 20) + 1)
      << "measured without writing: past the limit";
  // Unlike GetText, which gives the part that fits, GetWholeText gives an empty text when the
  // whole would pass the limit.
  EXPECT_EQ(static_cast<const GameDataArray *>(array.GetData())->GetWholeText().GetLength(), 0);
  EXPECT_TRUE(limit.Cut()) << "a text that would pass the limit is not written for a caller that wants it whole";
  EXPECT_LT(leaf->asked, 100);
  // The nine characters of the next array fit this limit, so the whole text comes back and no cut
  // is recorded.
  ValueTextLimit small(1000);
  GameValue few = MakeArray({GameValue(1.0f), MakeArray({GameValue("x")})});
  EXPECT_STREQ(static_cast<const GameDataArray *>(few.GetData())->GetWholeText(), "[1,[\"x\"]]");
  EXPECT_FALSE(small.Cut());
}
