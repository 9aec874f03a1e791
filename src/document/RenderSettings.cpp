// Default pen colours and sizes for screen drawing.
#include "document/RenderSettings.h"

namespace orvel {

std::array<ColorRef, kPenCount> DefaultPenColors() {
  std::array<ColorRef, kPenCount> t{};
  const ColorRef drawingPens[16] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF,
                                    0xFFFF00, 0xFFFFFF, 0x8000C0, 0x4080C0, 0x0080FF, 0x80C080,
                                    0xFF8000, 0xFF4080, 0xC0C0C0, 0x808080};
  for (int i = 0; i < 16; ++i) t[i] = drawingPens[i];
  t[kPenTemp] = 0x008000;
  t[kPenScreen] = 0xFAE6E6;
  t[kPenGrid] = 0xFFFFFF;
  t[kPenTitle] = 0xDEC4B0;
  t[kPenTrap] = 0xCBC0FF;
  t[kPenHit] = 0x00D7FF;
  t[kPenXor] = 0xB469FF;
  t[kPenBackPage] = 0xEBCE87;
  t[kPenSeek] = 0x4763FF;
  t[30] = 0xFF00FF;
  t[31] = 0x0000FF;
  t[33] = 0xFF00FF;
  t[34] = 0x00FFFF;
  t[35] = 0x008000;
  return t;
}

RenderSettings DefaultRenderSettings() {
  RenderSettings s;
  s.penColors = DefaultPenColors();
  return s;
}

}  // namespace orvel
