#pragma once

// Components and their stored definition as a tree, both ways. Private to
// the layer and its tests; hosts read and write the text (Streaming.h).

#include "vcl/Definition.h"

// The definition of `root` and the components it owns, as the library
// writes it: of each component the published properties that its stored
// condition keeps and that differ from their declared defaults, then the
// values written after them; inside each windowed control its controls in
// child order, inside each menu and menu item its items; after the root's
// controls, the components it owns that have no parent, in creation order.
// Only components that `root` owns are written. Raises EWriteError, naming
// the component and the property, for a value no definition can hold: a
// handler the root does not publish, a reference outside the root, a
// picture without a stored form.
Definition::ObjectNode StoreComponent(const TComponent& root);

// Reads a definition's tree into `root`, as ReadComponentText reads its text.
void ReadComponentTree(TComponent* root, const Definition::ObjectNode& definition);
