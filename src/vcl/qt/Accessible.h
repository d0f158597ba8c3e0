#pragma once

class QWidget;

// Lets assistive technology see a native window of the layer: a form's window
// as a window named by its title, a painted surface with its graphic controls
// as virtual children named and typed by the controls themselves. Call it
// once the widgets are tied to their control. An interface that Qt made for
// them while they were being built knows nothing of the layer, so it goes.
void MakeAccessible(QWidget* window, QWidget* client);

class TControl;

// Tells screen readers that the graphic control on the surface has the
// keyboard focus.
void AnnounceFocus(QWidget* surface, TControl* graphic);
