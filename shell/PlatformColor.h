#pragma once
// Colour numbers as the settings files store them: a plain colour is 0x00BBGGRR, a system colour
// is 0x80000000 | index of the colour in the platform's system colour table. Files hold the number
// in signed decimal ("-2147483637" is the inactive border colour).
#include <QColor>
#include <QPalette>
#include <QString>

#include <cstdint>

using TColor = std::int32_t;

namespace platformcolor {

inline constexpr TColor clSystemColor = static_cast<TColor>(0x80000000u);

// The system colours (index into the platform's system colour table).
inline constexpr TColor clScrollBar = clSystemColor | 0;
inline constexpr TColor clBackground = clSystemColor | 1;
inline constexpr TColor clActiveCaption = clSystemColor | 2;
inline constexpr TColor clInactiveCaption = clSystemColor | 3;
inline constexpr TColor clMenu = clSystemColor | 4;
inline constexpr TColor clWindow = clSystemColor | 5;
inline constexpr TColor clWindowFrame = clSystemColor | 6;
inline constexpr TColor clMenuText = clSystemColor | 7;
inline constexpr TColor clWindowText = clSystemColor | 8;
inline constexpr TColor clCaptionText = clSystemColor | 9;
inline constexpr TColor clActiveBorder = clSystemColor | 10;
inline constexpr TColor clInactiveBorder = clSystemColor | 11;
inline constexpr TColor clAppWorkSpace = clSystemColor | 12;
inline constexpr TColor clHighlight = clSystemColor | 13;
inline constexpr TColor clHighlightText = clSystemColor | 14;
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clBtnShadow = clSystemColor | 16;
inline constexpr TColor clGrayText = clSystemColor | 17;
inline constexpr TColor clBtnText = clSystemColor | 18;
inline constexpr TColor clInactiveCaptionText = clSystemColor | 19;
inline constexpr TColor clBtnHighlight = clSystemColor | 20;
inline constexpr TColor cl3DDkShadow = clSystemColor | 21;
inline constexpr TColor cl3DLight = clSystemColor | 22;
inline constexpr TColor clInfoText = clSystemColor | 23;
inline constexpr TColor clInfoBk = clSystemColor | 24;
inline constexpr TColor clHotLight = clSystemColor | 26;
inline constexpr TColor clGradientActiveCaption = clSystemColor | 27;
inline constexpr TColor clGradientInactiveCaption = clSystemColor | 28;
inline constexpr TColor clMenuHighlight = clSystemColor | 29;
inline constexpr TColor clMenuBar = clSystemColor | 30;

// A few plain colours.
inline constexpr TColor clBlack = 0x000000;
inline constexpr TColor clWhite = 0xFFFFFF;
inline constexpr TColor clRed = 0x0000FF;
inline constexpr TColor clBlue = 0xFF0000;

inline constexpr bool isSystemColor(TColor c) { return c < 0; }

/// The colour on screen: a plain colour from its red, green and blue bytes, a system colour from
/// the corresponding role of `palette` (an unknown index gives black).
QColor toQColor(TColor c, const QPalette& palette);
/// The same with the application's palette.
QColor toQColor(TColor c);
/// The plain colour number of a colour (0x00BBGGRR).
TColor fromQColor(const QColor& color);

/// The colour number of a decimal text, signed ("-2147483637") or unsigned ("2147483659");
/// false when the text is not such a number.
bool parse(const QString& text, TColor* result);
/// The signed decimal text of a colour number, as the files hold it.
QString toText(TColor c);

} // namespace platformcolor
