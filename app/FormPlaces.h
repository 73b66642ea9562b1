// The form's controls where the form puts them: one table of rectangles, read when the controls
// are made and whenever the window's size changes, and the helpers that make a control at its
// place.
#pragma once

#include "Experiment.h"

#include <QRect>
#include <QSize>
#include <QString>
#include <QWidget>
#include <stdexcept>
#include <string_view>

class QCheckBox;
class QColor;
class QComboBox;
class QLabel;
class QLineEdit;

// The client area as the form lays it out; anchored controls follow the difference.
inline constexpr int DesignWidth = 720;
inline constexpr int DesignHeight = 786;
inline constexpr int GridRowHeight = 18; // the string grid's default sizes
inline constexpr int GridColWidth = 96;
// On a screen lower than the form the tabs give way down to this height, then the table down
// to a header and four rows, then the tabs again.
inline constexpr int SmallestTabsHeight = 200;
inline constexpr int SmallestGridHeight = 5 * GridRowHeight + 2;

// How a control follows the size of the client area.
enum class FOLLOWS {
  Nothing,        // stays where the form puts it
  Grid,           // the table: wider with the window, lower once the tabs have given way
  UnderGrid,      // a label under the table: keeps its distance to it
  UnderGridRight, // the same, and its distance to the right edge
  Tabs,           // wider with the window, from under those labels to the window's bottom edge
};
// How a control is sized: by its rectangle, or a label to its text from the rectangle's top
// left corner or, right-justified, growing to the left from its top right one.
enum class SIZED { Rect, Text, TextLeftward };
struct FORM_PLACE {
  const char *Name; // the control's objectName
  QRect Rect;       // in the client area of the form's size
  SIZED Sized = SIZED::Rect;
  FOLLOWS Follows = FOLLOWS::Nothing;
};

// Every control of the form, where the form puts it: read when the controls are made and
// whenever the window's size changes.
inline constexpr FORM_PLACE FormPlaces[] = {
    {"Label1", {8, 8, 0, 0}, SIZED::Text},
    {"LabelSynapse", {566, 8, 50, 13}, SIZED::TextLeftward},
    // The shape, and beside it how the network computes and how a start-over draws its weights.
    {"EditNet", {8, 24, 190, 21}},
    {"LabelSkryte", {206, 28, 0, 0}, SIZED::Text},
    {"ComboBoxSkryte", {244, 24, 84, 21}},
    {"LabelVystup", {336, 28, 0, 0}, SIZED::Text},
    {"ComboBoxVystup", {375, 24, 84, 21}},
    {"LabelVahy", {467, 28, 0, 0}, SIZED::Text},
    {"ComboBoxVahy", {498, 24, 119, 21}},
    {"ButtonBuild", {624, 24, 89, 21}},
    {"Label4", {8, 48, 0, 0}, SIZED::Text},
    {"EditFce", {8, 64, 609, 21}},
    {"ButtonData", {624, 64, 89, 21}},
    {"Label5", {8, 92, 0, 0}, SIZED::Text},
    {"EditOd", {40, 88, 105, 21}},
    {"Label6", {8, 116, 0, 0}, SIZED::Text},
    {"EditDo", {40, 112, 105, 21}},
    {"Label7", {8, 140, 0, 0}, SIZED::Text},
    {"EditPo", {40, 136, 105, 21}},
    {"ButtonSoubor", {151, 88, 154, 21}},
    // The rows held out of training in the free space left of "Start" and the cycle count, under
    // the data file's button, each share with its rows' tint beside it.
    {"LabelTestovaci", {151, 116, 0, 0}, SIZED::Text},
    {"EditTestovaci", {238, 112, 52, 21}},
    {"LabelTestRows", {294, 117, 11, 11}},
    {"LabelValidacni", {151, 140, 0, 0}, SIZED::Text},
    {"EditValidacni", {238, 136, 52, 21}},
    {"LabelValidationRows", {294, 141, 11, 11}},
    {"CheckBoxStart", {320, 100, 45, 17}},
    {"Label9", {320, 120, 0, 0}, SIZED::Text},
    {"EditPocet", {320, 136, 89, 21}},
    {"ProgressBar", {320, 157, 89, 6}}, // under EditPocet, not over its lowest pixel row
    {"Label3", {424, 96, 0, 0}, SIZED::Text},
    {"LabelCelkem", {504, 96, 0, 0}, SIZED::Text},
    // The same start and its seed above the buttons of a run, under "Celkem vzorů".
    {"CheckBoxStejnyStart", {424, 116, 100, 17}},
    {"EditSeed", {528, 114, 89, 21}}, // over ButtonVypocet
    {"ButtonNaucit", {423, 136, 90, 21}},
    {"CheckBoxAuto", {424, 160, 49, 17}},
    {"ButtonVypocet", {528, 136, 89, 21}},
    {"BitBtnLoad", {624, 96, 41, 21}},
    {"BitBtnSave", {672, 96, 41, 21}},
    {"ButtonKod", {624, 136, 41, 21}}, // under "Načíst", left of the icon
    {"ImageIkona", {680, 128, 33, 33}},
    // The method under the cycle count, with the order, Adam's batch and the presets.
    {"LabelMetoda", {8, 168, 0, 0}, SIZED::Text},
    {"ComboBoxMetoda", {78, 164, 140, 21}},
    {"LabelPoradi", {224, 168, 0, 0}, SIZED::Text},
    {"ComboBoxPoradi", {259, 164, 85, 21}},
    {"LabelDavka", {350, 168, 0, 0}, SIZED::Text},
    {"EditDavka", {383, 164, 38, 21}}, // clear of "Auto"
    {"ButtonPredvolby", {624, 164, 89, 21}},
    // The row above the table: its title, the learning settings and, right of them, the two
    // settings that end a run early.
    {"Label8", {8, 192, 0, 0}, SIZED::Text},
    {"LabelRychlost", {188, 192, 0, 0}, SIZED::Text},
    {"EditRychlost", {264, 188, 44, 19}},
    {"LabelMoment", {316, 192, 0, 0}, SIZED::Text},
    {"EditMoment", {359, 188, 44, 19}},
    {"LabelCilova", {480, 192, 0, 0}, SIZED::Text},
    {"EditCilova", {548, 188, 50, 19}},
    {"LabelMaxSelhani", {606, 192, 0, 0}, SIZED::Text},
    {"EditMaxSelhani", {672, 188, 41, 19}},
    {"StringGridData", {8, 208, 705, 153}, SIZED::Rect, FOLLOWS::Grid},
    {"LabelChybaNW", {8, 368, 0, 0}, SIZED::Text, FOLLOWS::UnderGrid},
    {"LabelChybaTest", {196, 368, 0, 0}, SIZED::Text, FOLLOWS::UnderGrid},
    {"LabelChyba", {680, 368, 30, 13}, SIZED::TextLeftward, FOLLOWS::UnderGridRight},
    // Two rows for the fit of every row set, however long their numbers are: the training rows'
    // with, at its right end as "Chyba Y out" above, the rows of each set (room for counts of
    // eight digits), then the held-out sets'. The table gives up rows for them, so that the chart
    // tabs keep their height.
    {"LabelFit", {8, 384, 0, 0}, SIZED::Text, FOLLOWS::UnderGrid},
    {"LabelRadky", {370, 384, 340, 13}, SIZED::Rect, FOLLOWS::UnderGridRight},
    {"LabelFitHeldOut", {8, 400, 0, 0}, SIZED::Text, FOLLOWS::UnderGrid},
    {"ChartTabs", {0, 416, 720, 370}, SIZED::Rect, FOLLOWS::Tabs},
};

constexpr const FORM_PLACE &PlaceOf(std::string_view name)
{
  for (const FORM_PLACE &place : FormPlaces)
    if (name == place.Name)
      return place;
  throw std::logic_error("a control without a place in the form");
}

inline constexpr QRect GridPlace = PlaceOf("StringGridData").Rect;
inline constexpr QRect TabsPlace = PlaceOf("ChartTabs").Rect;
// The tabs fill the client area's width and reach its bottom edge, no further.
static_assert(TabsPlace.left() == 0 && TabsPlace.width() == DesignWidth &&
              TabsPlace.top() + TabsPlace.height() == DesignHeight);

// The control's rectangle in a client area of `client` size (for a label sized to its text, the
// corner that it keeps).
QRect FormRect(const FORM_PLACE &place, QSize client);
// Puts `control` where the form's table says, for a client area of `client` size.
void Put(QWidget *control, QSize client);

// A window manager's title bar and borders, while the window has none yet to measure.
inline const QSize FrameAllowance(16, 48);

// A control of the form, at its place in the form's table.
template <class Control> Control *Place(QWidget *form, const char *name)
{
  auto *control = new Control(form);
  control->setObjectName(QLatin1String(name));
  Put(control, form->size());
  return control;
}
QLabel *PlaceLabel(QWidget *form, const char *name, const QString &caption);
QLineEdit *PlaceEdit(QWidget *form, const char *name, const QString &text);
// A square of `colour` where the form's table puts it, hidden until there are rows of that tint;
// its tooltip names them.
QLabel *PlaceSwatch(QWidget *form, const char *name, const QColor &colour, const QString &rows);
// A choice of the form with the values of `choice`: each value's label, its name as its data.
QComboBox *PlaceChoice(QWidget *form, const char *name, CHOICE choice);
QCheckBox *PlaceCheckBox(QWidget *form, const char *name, const QString &caption);
// A label of the form shows `text`, sized to it where the form's table puts it.
void SetLabel(QLabel *label, const QString &text);
