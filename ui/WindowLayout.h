#pragma once

#include <QRect>

// The window's geometry as designed, in twips (15 twips to a pixel): the
// client area and each control's Left, Top, Width, Height.
namespace layout {

constexpr int kTwipsPerPixel = 15;

constexpr QRect FromTwips(int left, int top, int width, int height) {
  return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
               height / kTwipsPerPixel);
}

constexpr QSize kClientArea(10860 / kTwipsPerPixel, 5520 / kTwipsPerPixel);  // 724 x 368

constexpr QRect optQZ40 = FromTwips(5880, 1080, 1935, 495);
constexpr QRect cmdEseguiScaricamento = FromTwips(360, 1680, 1575, 615);
constexpr QRect optQZ80 = FromTwips(5880, 1680, 1935, 495);
constexpr QRect optQZ20 = FromTwips(5880, 480, 2175, 495);
// EXIT (4920, 4200, 1455, 615) lies over the bar's designed place (top 4320)
// from 41 % to 64 % of its width; the bar now moves, so it sits right below
// EXIT instead, with its designed left, width and height.
constexpr QRect PrgBarScaricamento = FromTwips(2280, 4860, 6375, 375);
constexpr QRect cmdAvvia_Scrittura = FromTwips(360, 2760, 1575, 615);
constexpr QRect cmdConnessioneDispositivo = FromTwips(360, 360, 1575, 615);
constexpr QRect lblConnessione = FromTwips(2760, 480, 1935, 375);
constexpr QRect LstPorts = FromTwips(600, 3600, 2175, 1425);
constexpr QRect cmdExit = FromTwips(4920, 4200, 1455, 615);
constexpr QRect cmdInvia_dato = FromTwips(3360, 1320, 1575, 735);
constexpr QRect optD4 = FromTwips(5880, 2400, 1575, 375);
constexpr QRect optD5 = FromTwips(8640, 480, 2055, 375);
constexpr QRect optD6 = FromTwips(8640, 1080, 1935, 375);
constexpr QRect optD7 = FromTwips(8640, 1680, 1815, 375);
constexpr QRect optD8 = FromTwips(8610, 2160, 1935, 615);
constexpr QRect lblAttendere = FromTwips(3120, 3360, 5055, 375);

// Two lines of "Dispositivo Hardware Disconnesso" at 8 pt need a little more
// than the 25 pixels given; the label grows down into the empty space below.
constexpr int kConnectionLabelHeight = 34;

}  // namespace layout
