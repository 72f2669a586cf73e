#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

// The published ISAAC generator with 2^Alpha state words of 32 bits. The seed words go
// into the result array and, unlike the published initialisation, the accumulators a, b
// and c given to Seed are kept: the random tables seed the generator through a alone.
template <int Alpha, class Type>
class QTIsaac
{
  static_assert(std::is_unsigned_v<Type> && sizeof(Type) == 4, "the generator works on 32-bit words");
  static_assert(Alpha >= 3, "the state is mixed in groups of eight words");

public:
  static constexpr int Size = 1 << Alpha;

  struct RandCtx
  {
    Type randcnt;  // results not handed out yet
    Type *randrsl; // Size results
    Type *randmem; // Size memory words
    Type randa;
    Type randb;
    Type randc;
  };

  QTIsaac()
  {
    _ctx.randrsl = new Type[Size];
    _ctx.randmem = new Type[Size];
    Seed(0, 0, 0, nullptr);
  }
  virtual ~QTIsaac()
  {
    delete[] _ctx.randrsl;
    delete[] _ctx.randmem;
  }
  QTIsaac(const QTIsaac &) = delete;
  QTIsaac &operator=(const QTIsaac &) = delete;

  // The next result; a block is used from its last word to its first.
  Type Rand()
  {
    if (_ctx.randcnt == 0)
    {
      Generate(&_ctx);
      _ctx.randcnt = Size;
    }
    return _ctx.randrsl[--_ctx.randcnt];
  }

  // The published initialisation. With useSeed the result array is folded into the
  // memory and the accumulators stay as they are; without it they are cleared first.
  virtual void Init(RandCtx *ctx, bool useSeed)
  {
    if (!useSeed)
    {
      ctx->randa = ctx->randb = ctx->randc = 0;
      ctx->randcnt = 0;
    }
    Type *m = ctx->randmem;
    Type *r = ctx->randrsl;
    Type w[8];
    for (Type &word : w) word = 0x9e3779b9; // the golden ratio
    for (int i = 0; i < 4; ++i) Mix(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);

    auto pass = [&](const Type *source) {
      for (int i = 0; i < Size; i += 8)
      {
        if (source)
          for (int k = 0; k < 8; ++k) w[k] += source[i + k];
        Mix(w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7]);
        for (int k = 0; k < 8; ++k) m[i + k] = w[k];
      }
    };
    if (useSeed)
    {
      pass(r);
      pass(m);
    }
    else
    {
      pass(nullptr);
    }
    Generate(ctx);
    ctx->randcnt = Size;
  }

  // Sets the result array to the seed words (zeros without them) and the accumulators
  // to a, b and c, then initialises with the seed.
  virtual void Seed(Type a, Type b, Type c, const Type *seed)
  {
    if (seed)
      std::memcpy(_ctx.randrsl, seed, sizeof(Type) * Size);
    else
      std::memset(_ctx.randrsl, 0, sizeof(Type) * Size);
    _ctx.randa = a;
    _ctx.randb = b;
    _ctx.randc = c;
    Init(&_ctx, true);
  }

  // The published block step: Size new results.
  virtual void Generate(RandCtx *ctx)
  {
    constexpr int Half = Size / 2;
    Type *mm = ctx->randmem;
    Type *r = ctx->randrsl;
    Type a = ctx->randa;
    Type b = ctx->randb + (++ctx->randc);
    auto step = [&](Type mixed, int i, int i2) {
      Type x = mm[i];
      a = mixed + mm[i2];
      Type y = mm[(x >> 2) & (Size - 1)] + a + b;
      mm[i] = y;
      b = mm[(y >> (Alpha + 2)) & (Size - 1)] + x;
      r[i] = b;
    };
    for (int i = 0; i < Size; i += 4)
    {
      int i2 = (i + Half) & (Size - 1);
      step(a ^ (a << 13), i, i2);
      step(a ^ (a >> 6), i + 1, i2 + 1);
      step(a ^ (a << 2), i + 2, i2 + 2);
      step(a ^ (a >> 16), i + 3, i2 + 3);
    }
    ctx->randb = b;
    ctx->randa = a;
  }

  // The published mixing step of the initialisation.
  virtual void Mix(Type &a, Type &b, Type &c, Type &d, Type &e, Type &f, Type &g, Type &h)
  {
    a ^= b << 11; d += a; b += c;
    b ^= c >> 2;  e += b; c += d;
    c ^= d << 8;  f += c; d += e;
    d ^= e >> 16; g += d; e += f;
    e ^= f << 10; h += e; f += g;
    f ^= g >> 4;  a += f; g += h;
    g ^= h << 8;  b += g; h += a;
    h ^= a >> 9;  c += h; a += b;
  }

private:
  RandCtx _ctx;
};
