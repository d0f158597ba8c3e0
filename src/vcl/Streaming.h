#pragma once

#include "vcl/Classes.h"

#include <string>
#include <string_view>

// Reads a stored definition in the text form syntax into `root`, whose class
// must be registered (RegisterClass) and named in the definition. The
// components it describes are created with `root` as owner, in file order;
// their properties are set, handler names bound to the root's published
// methods and references resolved by name once all exist; then Loaded runs on
// the root and on every created component. Bad input raises EReadError naming
// the line, the component path and what was wrong, and leaves nothing of the
// read behind but the root's own properties.
void ReadComponentText(TComponent* root, std::string_view text);

// The same for a definition compiled in as the resource `resourceName`.
void ReadComponentRes(TComponent* root, std::string_view resourceName);

// Starts reading the definition compiled in as `resourceName` on a worker
// thread, as far as it needs no component and no display: its text parsed
// and its JPEG pictures decoded; then the font configuration is read
// (LoadFontConfiguration). ReadComponentRes of that name waits for the
// worker and goes on from there; errors reach it as if it had done the work.
void ReadComponentResAhead(std::string_view resourceName);

// The text form of `root` and the components it owns, as the library writes
// a stored definition: what ReadComponentText reads back into components
// with the same values. Raises EWriteError, naming the component and the
// property, for a value no definition can hold (a handler `root` does not
// publish, a reference to a component it does not own).
std::string WriteComponentText(const TComponent& root);
