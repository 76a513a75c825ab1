#pragma once

#include <QList>
#include <QRect>
#include <QSize>
#include <array>
#include <optional>

// What a panel reserves at the edges of the X screen (_NET_WM_STRUT_PARTIAL):
// left, right, top and bottom widths from the screen's edges, then the
// start and end of each along its edge (left_start_y, left_end_y,
// right_start_y, right_end_y, top_start_x, top_end_x, bottom_start_x,
// bottom_end_x).
using PanelStrut = std::array<int, 12>;

// The monitors' areas less what the struts reserve, the struts given on an
// X screen of size `root`: each strut takes off the rows or columns it
// covers from the monitors its span reaches.
QList<QRect> LessPanelStruts(const QList<QRect>& monitors, const QList<PanelStrut>& struts,
                             const QSize& root);

// On X11 under a window manager that names no work area (_NET_WORKAREA;
// i3 names none), the struts of the shown panels, scaled to the program's
// coordinates, and the X screen's size in them; elsewhere none.
struct PanelStruts {
    QList<PanelStrut> struts;
    QSize root;
};
std::optional<PanelStruts> PanelStrutsWithoutWorkArea();
